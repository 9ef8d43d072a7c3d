// Draws the toolbar button images of the main window into the resource folder:
// tb_<name>.png, 32 x 32 RGBA, each a flat, softly shaded picture with a
// darker outline of its own colour. The "-sel" images (a table side shown, a
// pocket shown) carry the same picture on a highlighted rounded plate.
//
//   toolbar-art <resource folder> [--sheet sheet.png]
//
// With --sheet it also draws a contact sheet: every image at its own size on
// a light and a dark toolbar, magnified pixel for pixel, and drawn large.
//
// Every picture is drawn in a 32-unit square, so it can be drawn at any size.
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QString>
#include <QTransform>
#include <cmath>
#include <cstdio>
#include <vector>
#include "tools/art_kit.h"
#include "tools/tool_kit.h"

namespace {

constexpr int kSize = 32;

// The palette.
const QColor kInk(52, 61, 82);
const QColor kBlue(70, 140, 230);
const QColor kGreen(76, 178, 92);
const QColor kRed(232, 92, 80);
const QColor kYellow(255, 200, 64);
const QColor kOrange(248, 150, 52);
const QColor kPurple(146, 104, 222);
const QColor kWood(206, 146, 86);
const QColor kFelt(64, 158, 104);
const QColor kSteel(150, 160, 178);
const QColor kPaper(252, 252, 250);
const QColor kGlass(196, 228, 252);

QColor outlineOf(const QColor &fill) { return fill.darker(170); }

// Fills a shape with its colour, lighter at the top, and outlines it in the
// colour's dark shade.
void shape(QPainter &p, const QPainterPath &path, const QColor &fill, qreal width = 1.5)
{
    const QRectF b = path.boundingRect();
    QLinearGradient g(b.topLeft(), b.bottomLeft());
    g.setColorAt(0, fill.lighter(118));
    g.setColorAt(1, fill);
    p.setBrush(g);
    QPen pen(outlineOf(fill), width);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(width > 0 ? pen : QPen(Qt::NoPen));
    p.drawPath(path);
}

void flat(QPainter &p, const QPainterPath &path, const QColor &fill)
{
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(path);
}

void stroke(QPainter &p, const QPainterPath &path, const QColor &c, qreal width,
            Qt::PenCapStyle cap = Qt::RoundCap)
{
    QPen pen(c, width, Qt::SolidLine, cap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

QPainterPath rounded(const QRectF &r, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

QPainterPath ellipse(const QPointF &c, qreal rx, qreal ry)
{
    QPainterPath path;
    path.addEllipse(c, rx, ry);
    return path;
}

// A jigsaw piece: a square body with, per side (top, right, bottom, left), a
// knob out (+1), a hole in (-1) or a straight edge (0).
QPainterPath piece(const QRectF &body, int top, int right, int bottom, int left)
{
    const QPointF corners[4] = {body.topLeft(), body.topRight(), body.bottomRight(), body.bottomLeft()};
    const int sides[4] = {top, right, bottom, left};
    // Neck half-width, head radius and head-centre distance, in edge lengths.
    const qreal w = 0.1, r = 0.16, d = 0.17;
    const qreal c = std::sqrt(r * r - w * w);
    QPolygonF pts;
    for (int e = 0; e < 4; ++e) {
        const QPointF a = corners[e], b = corners[(e + 1) % 4];
        const qreal len = std::hypot(b.x() - a.x(), b.y() - a.y());
        const QPointF u = (b - a) / len;
        const QPointF n(u.y(), -u.x()); // outward on a clockwise walk
        pts << a;
        if (sides[e] == 0)
            continue;
        const QPointF out = n * qreal(sides[e]) * len;
        auto at = [&](qreal along, qreal away) { return a + u * (along * len) + out * away; };
        pts << at(0.5 - w, 0) << at(0.5 - w, d - c);
        const qreal a0 = std::atan2(-c, -w), a1 = std::atan2(-c, w) - 2 * M_PI;
        constexpr int steps = 28;
        for (int k = 1; k < steps; ++k) {
            const qreal t = a0 + (a1 - a0) * k / steps;
            pts << at(0.5 + r * std::cos(t), d + r * std::sin(t));
        }
        pts << at(0.5 + w, d - c) << at(0.5 + w, 0);
    }
    QPainterPath path;
    path.addPolygon(pts);
    path.closeSubpath();
    return path;
}

// The highlight plate of the "-sel" images.
void selectedPlate(QPainter &p)
{
    const QPainterPath plate = rounded(QRectF(0.75, 0.75, 30.5, 30.5), 6);
    QLinearGradient g(0, 0, 0, 32);
    g.setColorAt(0, QColor(255, 240, 180));
    g.setColorAt(1, QColor(255, 204, 102));
    p.setBrush(g);
    p.setPen(QPen(QColor(214, 140, 30), 1.5));
    p.drawPath(plate);
}

// A white glossy spot along the upper left of a round shape.
void gloss(QPainter &p, const QPointF &c, qreal radius)
{
    QPainterPath arc;
    arc.arcMoveTo(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), 150);
    arc.arcTo(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), 150, -55);
    stroke(p, arc, QColor(255, 255, 255, 170), 1.6);
}

// ---------------------------------------------------------------------------
// Glyphs, drawn as strokes so they look the same everywhere.

QPainterPath glyphOne(const QPointF &c, qreal h)
{
    const qreal s = h / 12;
    QPainterPath g;
    g.moveTo(c + QPointF(-3.0, -3.4) * s);
    g.lineTo(c + QPointF(0.6, -6) * s);
    g.lineTo(c + QPointF(0.6, 6) * s);
    return g;
}

QPainterPath glyphTwo(const QPointF &c, qreal h)
{
    const qreal s = h / 12;
    const qreal r = 3.6 * s;
    const QPointF o = c + QPointF(0, -2.4) * s;
    QPainterPath g;
    g.arcMoveTo(QRectF(o.x() - r, o.y() - r, 2 * r, 2 * r), 160);
    g.arcTo(QRectF(o.x() - r, o.y() - r, 2 * r, 2 * r), 160, -195);
    g.lineTo(c + QPointF(-3.9, 6) * s);
    g.lineTo(c + QPointF(4.1, 6) * s);
    return g;
}

void glyphQuestion(QPainter &p, const QPointF &c, const QColor &col)
{
    const qreal r = 4.4;
    const QPointF o = c + QPointF(0, -3.2);
    const QRectF box(o.x() - r, o.y() - r, 2 * r, 2 * r);
    QPainterPath g;
    g.arcMoveTo(box, 165);
    g.arcTo(box, 165, -225);
    g.quadTo(c + QPointF(0, 0.4), c + QPointF(0, 3.0));
    stroke(p, g, col, 3.2);
    flat(p, ellipse(c + QPointF(0, 7.4), 2.0, 2.0), col);
}

void glyphInfo(QPainter &p, const QPointF &c, const QColor &col)
{
    flat(p, ellipse(c + QPointF(0, -6.6), 2.2, 2.2), col);
    QPainterPath stem;
    stem.moveTo(c + QPointF(-2.2, -1.6));
    stem.lineTo(c + QPointF(0.4, -1.6));
    stem.lineTo(c + QPointF(0.4, 7.2));
    stroke(p, stem, col, 3.4, Qt::RoundCap);
    QPainterPath foot;
    foot.moveTo(c + QPointF(-2.6, 7.6));
    foot.lineTo(c + QPointF(3.4, 7.6));
    stroke(p, foot, col, 2.2, Qt::RoundCap);
}

// ---------------------------------------------------------------------------
// The pictures.

// A white sheet with two written lines, the first `top` units below its top.
void writtenSheet(QPainter &p, const QRectF &r, qreal top)
{
    shape(p, rounded(r, 1.2), kPaper, 1.2);
    QPainterPath lines;
    for (qreal y : {r.top() + top, r.top() + top + 3})
        lines.moveTo(r.left() + 3, y), lines.lineTo(r.right() - 3, y);
    stroke(p, lines, QColor(170, 180, 196), 1.2);
}

void drawOpen(QPainter &p)
{
    QPainterPath back;
    back.moveTo(3, 26.5);
    back.lineTo(3, 8);
    back.quadTo(3, 6.5, 4.5, 6.5);
    back.lineTo(11, 6.5);
    back.lineTo(13.5, 9);
    back.lineTo(25.5, 9);
    back.quadTo(27, 9, 27, 10.5);
    back.lineTo(27, 26.5);
    back.closeSubpath();
    shape(p, back, kYellow.darker(118));
    writtenSheet(p, QRectF(7.5, 5.5, 15, 12), 3);
    QPainterPath front;
    front.moveTo(2.5, 26.5);
    front.lineTo(6.5, 14.5);
    front.lineTo(30, 14.5);
    front.lineTo(26.5, 26.5);
    front.closeSubpath();
    shape(p, front, kYellow);
}

void drawSave(QPainter &p)
{
    QPainterPath body;
    body.moveTo(6, 4);
    body.lineTo(23.5, 4);
    body.lineTo(28, 8.5);
    body.lineTo(28, 26);
    body.quadTo(28, 28, 26, 28);
    body.lineTo(6, 28);
    body.quadTo(4, 28, 4, 26);
    body.lineTo(4, 6);
    body.quadTo(4, 4, 6, 4);
    shape(p, body, kBlue);
    // The metal shutter with its slot.
    shape(p, rounded(QRectF(9.5, 4, 12.5, 8.5), 1), kSteel.lighter(120), 1.2);
    flat(p, rounded(QRectF(17, 5.6, 3, 5.2), 0.8), outlineOf(kSteel));
    writtenSheet(p, QRectF(8, 16.5, 16, 11.5), 3.5);
}

void drawDownload(QPainter &p)
{
    // The tray the arrow drops into.
    QPainterPath tray;
    tray.moveTo(3.5, 19);
    tray.lineTo(3.5, 26);
    tray.quadTo(3.5, 28.5, 6, 28.5);
    tray.lineTo(26, 28.5);
    tray.quadTo(28.5, 28.5, 28.5, 26);
    tray.lineTo(28.5, 19);
    stroke(p, tray, outlineOf(kSteel), 4.6);
    stroke(p, tray, kSteel.lighter(115), 2.2);
    QPainterPath arrow;
    arrow.moveTo(12.5, 3);
    arrow.lineTo(19.5, 3);
    arrow.lineTo(19.5, 12.5);
    arrow.lineTo(25, 12.5);
    arrow.lineTo(16, 23);
    arrow.lineTo(7, 12.5);
    arrow.lineTo(12.5, 12.5);
    arrow.closeSubpath();
    shape(p, arrow, kGreen);
}

// A painter's palette with four dabs of paint.
void palette(QPainter &p, const QTransform &t)
{
    QPainterPath board = ellipse(QPointF(16, 16), 13, 11);
    board = board.subtracted(ellipse(QPointF(27, 22.5), 5.5, 4.2));
    board = board.subtracted(ellipse(QPointF(20.5, 21), 2.3, 2.0));
    shape(p, t.map(board), kWood);
    const QPointF dabs[4] = {{9, 13.5}, {14, 9.5}, {20.5, 9.5}, {24.5, 14}};
    const QColor colours[4] = {kRed, kYellow, kGreen, kBlue};
    for (int k = 0; k < 4; ++k)
        shape(p, t.map(ellipse(dabs[k], 2.7, 2.5)), colours[k], 1.2);
}

void drawBkg(QPainter &p) { palette(p, QTransform()); }

// One play window, its inside painted, and the palette in front of it.
void drawBkgCur(QPainter &p)
{
    shape(p, rounded(QRectF(2.5, 3, 22, 18), 2), QColor(96, 178, 206));
    QPainterPath bar = rounded(QRectF(2.5, 3, 22, 5), 2).united(rounded(QRectF(2.5, 5, 22, 3), 0));
    shape(p, bar, kInk.lighter(140), 0);
    stroke(p, rounded(QRectF(2.5, 3, 22, 18), 2), outlineOf(QColor(96, 178, 206)), 1.5);
    QTransform t;
    t.translate(9.5, 10.5);
    t.scale(0.68, 0.68);
    palette(p, t);
}

// A framed landscape: the picture of the puzzle.
void drawThumb(QPainter &p)
{
    shape(p, rounded(QRectF(2.5, 4.5, 27, 23), 2), kWood);
    const QRectF pic(6.5, 8.5, 19, 15);
    QLinearGradient sky(pic.topLeft(), pic.bottomLeft());
    sky.setColorAt(0, QColor(120, 186, 244));
    sky.setColorAt(1, QColor(206, 234, 255));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRect(pic);
    p.save();
    p.setClipRect(pic);
    flat(p, ellipse(QPointF(20.5, 12.5), 2.4, 2.4), kYellow);
    QPainterPath hills;
    hills.moveTo(pic.left(), 20);
    hills.quadTo(11, 14.5, 16, 19);
    hills.quadTo(20, 16, 26, 18.5);
    hills.lineTo(pic.right(), pic.bottom());
    hills.lineTo(pic.left(), pic.bottom());
    hills.closeSubpath();
    flat(p, hills, kGreen);
    p.restore();
    p.setPen(QPen(outlineOf(kWood), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(pic);
}

void drawInfo(QPainter &p)
{
    shape(p, ellipse(QPointF(16, 16), 13.25, 13.25), kBlue);
    gloss(p, QPointF(16, 16), 10.5);
    glyphInfo(p, QPointF(16, 16.5), Qt::white);
}

void drawHelp(QPainter &p)
{
    shape(p, ellipse(QPointF(16, 16), 13.25, 13.25), kPurple);
    gloss(p, QPointF(16, 16), 10.5);
    glyphQuestion(p, QPointF(16, 16), Qt::white);
}

// A table seen from the front: a felt top in a wooden rim on four legs, with
// the side's number on the felt.
void tableSide(QPainter &p, int side)
{
    // Legs.
    for (qreal x : {5.0, 27.0})
        shape(p, rounded(QRectF(x - 1.6, 20, 3.2, 9.5), 1), kWood.darker(125), 1.2);
    for (qreal x : {8.5, 23.5})
        shape(p, rounded(QRectF(x - 1.3, 18, 2.6, 7), 1), kWood.darker(145), 1.0);
    // The rim's front band.
    shape(p, rounded(QRectF(1.5, 19.5, 29, 3.5), 1), kWood.darker(110), 1.2);
    QPainterPath top;
    top.moveTo(6, 5);
    top.lineTo(26, 5);
    top.lineTo(30.5, 20.5);
    top.lineTo(1.5, 20.5);
    top.closeSubpath();
    shape(p, top, kWood, 1.4);
    QPainterPath felt;
    felt.moveTo(7.8, 7.2);
    felt.lineTo(24.2, 7.2);
    felt.lineTo(27.6, 18.6);
    felt.lineTo(4.4, 18.6);
    felt.closeSubpath();
    shape(p, felt, kFelt, 1.0);
    const QPainterPath digit = side == 0 ? glyphOne(QPointF(16, 12.9), 9.6) : glyphTwo(QPointF(16, 12.9), 9.6);
    stroke(p, digit, outlineOf(kFelt), 4.6);
    stroke(p, digit, Qt::white, 2.4);
}

// A pouch of cloth, open at the top: empty, its inside shows; full, pieces
// stick out of it.
void pouch(QPainter &p, bool full)
{
    const QColor cloth = kPurple.lighter(104);
    const QPointF mouth(16, 12);
    const qreal mx = 8.5, my = 2.6;
    // The inside of the opening.
    shape(p, ellipse(mouth, mx, my), cloth.darker(190), 1.2);
    if (full) {
        p.save();
        QTransform t;
        t.translate(7.6, 2.5);
        t.rotate(-14);
        shape(p, t.map(piece(QRectF(0, 1, 7, 7), 1, -1, 0, 0)), kRed, 1.2);
        QTransform t2;
        t2.translate(17.5, 0.5);
        t2.rotate(12);
        shape(p, t2.map(piece(QRectF(0, 1.5, 7, 7), 0, 0, 0, -1)), kYellow, 1.2);
        QTransform t3;
        t3.translate(12.5, 4.5);
        shape(p, t3.map(piece(QRectF(0, 1, 6.5, 6.5), 1, 0, 0, 0)), kBlue, 1.2);
        p.restore();
    }
    // The body, hanging from the front lip of the opening.
    const qreal belly = full ? 13 : 11.5;
    QPainterPath body;
    body.moveTo(mouth.x() - mx, mouth.y());
    body.arcTo(QRectF(mouth.x() - mx, mouth.y() - my, 2 * mx, 2 * my), 180, 180);
    body.cubicTo(mouth.x() + mx + 1, 15, 16 + belly, 19, 16 + belly * 0.92, 24);
    body.cubicTo(16 + belly * 0.8, 28.5, 16 + belly * 0.5, 29.5, 16, 29.5);
    body.cubicTo(16 - belly * 0.5, 29.5, 16 - belly * 0.8, 28.5, 16 - belly * 0.92, 24);
    body.cubicTo(16 - belly, 19, mouth.x() - mx - 1, 15, mouth.x() - mx, mouth.y());
    body.closeSubpath();
    shape(p, body, cloth);
    // The drawstring, loose under the lip, with its two ends.
    QPainterPath cord;
    cord.moveTo(mouth.x() - mx + 0.4, 15.5);
    cord.quadTo(16, 18, mouth.x() + mx - 0.4, 15.5);
    stroke(p, cord, kYellow.darker(112), 1.6);
    QPainterPath ends;
    ends.moveTo(16, 16.75);
    ends.quadTo(15, 19.5, 13.2, 21.5);
    ends.moveTo(16, 16.75);
    ends.quadTo(17.5, 19.5, 18.4, 22);
    stroke(p, ends, kYellow.darker(112), 1.5);
    flat(p, ellipse(QPointF(16, 16.75), 1.5, 1.5), kYellow.darker(125));
}

void drawSelect(QPainter &p)
{
    const QRectF box(3.5, 3.5, 25, 25);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 140, 230, 56));
    p.drawRect(box);
    QTransform t;
    t.translate(16, 16.5);
    t.rotate(-8);
    shape(p, t.map(piece(QRectF(-5.5, -5.5, 11, 11), 1, -1, 1, 1)), kOrange, 1.3);
    QPen dash(kBlue.darker(115), 1.5, Qt::CustomDashLine, Qt::FlatCap);
    dash.setDashPattern({2.0, 1.4});
    p.setPen(dash);
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
    for (const QPointF &c : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
        shape(p, rounded(QRectF(c.x() - 1.8, c.y() - 1.8, 3.6, 3.6), 0.6), kPaper, 1.1);
}

void drawArrange(QPainter &p)
{
    const QColor colours[4] = {kRed, kYellow, kGreen, kBlue};
    for (int k = 0; k < 4; ++k) {
        const qreal x = k % 2 ? 17.5 : 3.5, y = k / 2 ? 17.5 : 3.5;
        shape(p, rounded(QRectF(x, y, 11, 11), 2.2), colours[k]);
    }
}

void drawGlass(QPainter &p)
{
    const QPointF c(13, 13);
    QPainterPath handle;
    handle.moveTo(20, 20);
    handle.lineTo(27.5, 27.5);
    stroke(p, handle, outlineOf(kWood.darker(120)), 6.4);
    stroke(p, handle, kWood.darker(120), 3.6);
    // The lens with its rim.
    QRadialGradient lens(c + QPointF(-2.5, -2.5), 10);
    lens.setColorAt(0, Qt::white);
    lens.setColorAt(1, kGlass);
    p.setBrush(lens);
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, 8.6, 8.6);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(outlineOf(kSteel), 4.2));
    p.drawEllipse(c, 8.6, 8.6);
    p.setPen(QPen(kSteel.lighter(112), 1.8));
    p.drawEllipse(c, 8.6, 8.6);
    gloss(p, c, 5.2);
}

// A weight with a ring on top, its base between x0 and x1 at yBase.
QPainterPath weightBody(qreal x0, qreal x1, qreal top, qreal yBase)
{
    const qreal inset = (x1 - x0) * 0.16;
    QPainterPath body;
    body.moveTo(x0 + inset + 1.5, top);
    body.lineTo(x1 - inset - 1.5, top);
    body.quadTo(x1 - inset, top, x1 - inset + 0.3, top + 1.5);
    body.lineTo(x1, yBase - 1.8);
    body.quadTo(x1 + 0.2, yBase, x1 - 2, yBase);
    body.lineTo(x0 + 2, yBase);
    body.quadTo(x0 - 0.2, yBase, x0, yBase - 1.8);
    body.lineTo(x0 + inset - 0.3, top + 1.5);
    body.quadTo(x0 + inset, top, x0 + inset + 1.5, top);
    return body;
}

void drawWeightWith(QPainter &p, bool withPiece)
{
    const qreal x0 = 4.5, x1 = 27.5, top = 11, base = 28.5;
    const QColor metal(98, 110, 134);
    // The ring.
    const QPointF ring(16, 7.2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(outlineOf(metal), 4.6));
    p.drawEllipse(ring, 3.9, 3.7);
    p.setPen(QPen(metal.lighter(125), 2.2));
    p.drawEllipse(ring, 3.9, 3.7);
    shape(p, weightBody(x0, x1, top, base), metal);
    // A shine down its left side.
    QPainterPath shine;
    shine.moveTo(x0 + (x1 - x0) * 0.16 + 1.4, top + 2.4);
    shine.lineTo(x0 + 2.2, base - 2.8);
    stroke(p, shine, QColor(255, 255, 255, 130), 1.5);
    if (withPiece)
        shape(p, piece(QRectF(11.2, 16, 8.5, 8.5), 1, 1, 0, -1), kOrange, 1.2);
}

void drawWeight(QPainter &p) { drawWeightWith(p, false); }

// The weight holding a piece down: the piece on its face.
void drawWeightJig(QPainter &p) { drawWeightWith(p, true); }

void drawOptions(QPainter &p)
{
    const QPointF c(16, 16);
    const int teeth = 8;
    const qreal ro = 13.5, ri = 10.2;
    QPolygonF pts;
    for (int k = 0; k < teeth; ++k) {
        const qreal a = 2 * M_PI * k / teeth;
        const qreal half = M_PI / teeth;
        // Tooth: a flat top (narrower) on a wider base.
        const qreal spans[4][2] = {{-half * 0.95, ri}, {-half * 0.5, ro}, {half * 0.5, ro}, {half * 0.95, ri}};
        for (const auto &s : spans)
            pts << c + QPointF(std::cos(a + s[0]), std::sin(a + s[0])) * s[1];
    }
    QPainterPath gear;
    gear.addPolygon(pts);
    gear.closeSubpath();
    gear = gear.subtracted(ellipse(c, 4.4, 4.4));
    shape(p, gear, kSteel, 1.4);
    p.setPen(QPen(QColor(255, 255, 255, 110), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 7.2, 7.2);
}

struct Picture {
    const char *name;
    void (*draw)(QPainter &);
    bool selected;
};

const Picture kPictures[] = {
    {"tb_open", drawOpen, false},
    {"tb_save", drawSave, false},
    {"tb_download", drawDownload, false},
    {"tb_bkg", drawBkg, false},
    {"tb_bkg_cur", drawBkgCur, false},
    {"tb_thumb", drawThumb, false},
    {"tb_info", drawInfo, false},
    {"tb_side1", [](QPainter &p) { tableSide(p, 0); }, false},
    {"tb_side1-sel", [](QPainter &p) { tableSide(p, 0); }, true},
    {"tb_side2", [](QPainter &p) { tableSide(p, 1); }, false},
    {"tb_side2-sel", [](QPainter &p) { tableSide(p, 1); }, true},
    {"tb_pocket_empty", [](QPainter &p) { pouch(p, false); }, false},
    {"tb_pocket_empty-sel", [](QPainter &p) { pouch(p, false); }, true},
    {"tb_pocket_full", [](QPainter &p) { pouch(p, true); }, false},
    {"tb_pocket_full-sel", [](QPainter &p) { pouch(p, true); }, true},
    {"tb_select", drawSelect, false},
    {"tb_arrange", drawArrange, false},
    {"tb_glass", drawGlass, false},
    {"tb_weight", drawWeight, false},
    {"tb_weight_jig", drawWeightJig, false},
    {"tb_options", drawOptions, false},
    {"tb_help", drawHelp, false},
};

QImage render(const Picture &pic, int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(qreal(size) / kSize, qreal(size) / kSize);
    if (pic.selected)
        selectedPlate(p);
    pic.draw(p);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

// Every picture on a light and a dark toolbar, then magnified 4 times pixel
// for pixel, then drawn at 128 pixels.
QImage contactSheet()
{
    const int n = int(std::size(kPictures));
    const int cell = 140, rowH = 2 * 40 + 128 + 128 + 24;
    QImage sheet(cell * 8, rowH * ((n + 7) / 8), QImage::Format_ARGB32);
    sheet.fill(QColor(236, 236, 236));
    QPainter p(&sheet);
    for (int k = 0; k < n; ++k) {
        const int x = (k % 8) * cell, y = (k / 8) * rowH;
        const QImage small = render(kPictures[k], kSize);
        p.fillRect(QRect(x, y, cell, 40), QColor(239, 239, 239));
        p.drawImage(x + 54, y + 4, small);
        p.fillRect(QRect(x, y + 40, cell, 40), QColor(53, 56, 62));
        p.drawImage(x + 54, y + 44, small);
        p.drawImage(QRect(x + 6, y + 84, 128, 128), small.scaled(128, 128, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        p.fillRect(QRect(x, y + 212, cell, 128), Qt::white);
        p.drawImage(x + 6, y + 212, render(kPictures[k], 128));
        p.setPen(Qt::black);
        p.drawText(QRect(x, y + 340, cell, 24), Qt::AlignCenter, QString::fromLatin1(kPictures[k].name));
    }
    p.end();
    return sheet;
}

} // namespace

static const char *const kToolName = "toolbar-art";
static const char *const kToolUsage =
    "usage: toolbar-art <resource folder> [--sheet sheet.png]\n  Draws the toolbar button images; --sheet also a contact sheet.\n";

static int toolMain(int argc, char **argv)
{
    return artkit::drawButtons(kToolName, "toolbar images", argc, argv, kPictures,
                               [](const Picture &pic) { return render(pic, kSize); }, contactSheet);
}

int main(int argc, char **argv) {
    return toolkit::runTool(kToolName, kToolUsage, argc, argv, [&] {
        // The output folder first, before anything is drawn.
        if (argc >= 2 && argv[1][0] != '-' && !toolkit::outputFolder(kToolName, argv[1])) return 1;
        return toolMain(argc, argv);
    });
}
