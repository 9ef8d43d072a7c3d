// Draws the pictures of the options dialog into the resource folder:
//   opt-sound.png       32 x 32   the sound page
//   opt-rotate-cw.png   64 x 48   turning a piece clockwise
//   opt-rotate-ccw.png  64 x 48   turning it counter-clockwise
//   opt-wheel.png       64 x 48   turning with the mouse wheel
//   opt-move-ow.png     64 x 48   sending a group to the other table side
//   opt-single-win.png  64 x 48   one table side only
//   opt-stuck.png       64 x 48   the join tolerance: two pieces meeting
//   opt-star.png        64 x 48   the sparkle on a join
//   opt_emboss.png     100 x 120  the emboss preview's sample piece, opaque
//                                 inside its outline, transparent around it
//
//   options-art <resource folder>
//
// Everything is drawn with vector paths, so the output depends only on this
// program and Qt's rasteriser.
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>
#include <cmath>
#include <cstdio>
#include <functional>
#include "tools/art_kit.h"
#include "tools/tool_kit.h"

namespace {

const QColor kInk(48, 56, 76);
const QColor kPiece(236, 168, 72);
const QColor kPieceB(98, 164, 226);
const QColor kArrow(210, 64, 56);
const QColor kTable(70, 150, 100);
const QColor kTable2(120, 110, 190);
const QColor kGold(255, 204, 64);

// A jigsaw piece on the square `body`: per side (top, right, bottom, left)
// a knob out (+1), a socket in (-1) or a flat edge (0). The knob is a round
// head on a short neck, drawn with cubic curves.
QPainterPath jigPiece(const QRectF &body, const int (&sides)[4])
{
    const QPointF c[4] = {body.topLeft(), body.topRight(), body.bottomRight(), body.bottomLeft()};
    QPainterPath path(c[0]);
    for (int e = 0; e < 4; ++e) {
        const QPointF a = c[e], b = c[(e + 1) % 4];
        const QPointF u = (b - a);
        const QPointF n = QPointF(u.y(), -u.x()) * sides[e];
        auto at = [&](qreal s, qreal h) { return a + u * s + n * h; };
        if (sides[e] != 0) {
            path.lineTo(at(0.38, 0));
            path.cubicTo(at(0.42, 0.06), at(0.30, 0.16), at(0.38, 0.24));
            path.cubicTo(at(0.44, 0.30), at(0.56, 0.30), at(0.62, 0.24));
            path.cubicTo(at(0.70, 0.16), at(0.58, 0.06), at(0.62, 0));
        }
        path.lineTo(b);
    }
    path.closeSubpath();
    return path;
}

void fillShaded(QPainter &p, const QPainterPath &path, const QColor &fill, qreal pen = 1.5)
{
    const QRectF r = path.boundingRect();
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, fill.lighter(125));
    g.setColorAt(1, fill.darker(110));
    p.setBrush(g);
    p.setPen(pen > 0 ? QPen(fill.darker(175), pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin) : QPen(Qt::NoPen));
    p.drawPath(path);
}

// An arc of a circle from angle a0 to a1 (degrees, counter-clockwise
// positive as Qt counts them) with an arrow head at its end.
void arcArrow(QPainter &p, const QPointF &centre, qreal radius, qreal a0, qreal a1, const QColor &c)
{
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath arc;
    arc.arcMoveTo(box, a0);
    arc.arcTo(box, a0, a1 - a0);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(arc);
    const qreal t = a1 * M_PI / 180;
    const QPointF tip(centre.x() + radius * std::cos(t), centre.y() - radius * std::sin(t));
    // The tangent in the direction of travel.
    const qreal dir = a1 > a0 ? 1 : -1;
    const QPointF tan(-std::sin(t) * dir, -std::cos(t) * dir);
    const QPointF nrm(tan.y(), -tan.x());
    QPainterPath head;
    head.moveTo(tip + tan * 6);
    head.lineTo(tip - tan * 1 + nrm * 5);
    head.lineTo(tip - tan * 1 - nrm * 5);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(head);
}

void straightArrow(QPainter &p, const QPointF &from, const QPointF &to, const QColor &c)
{
    const QPointF d = to - from;
    const qreal len = std::hypot(d.x(), d.y());
    const QPointF u = d / len, n(u.y(), -u.x());
    p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to - u * 5);
    QPainterPath head;
    head.moveTo(to + u * 2);
    head.lineTo(to - u * 6 + n * 5);
    head.lineTo(to - u * 6 - n * 5);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(head);
}

void tableTop(QPainter &p, const QRectF &r, const QColor &c)
{
    QPainterPath path;
    path.addRoundedRect(r, 3, 3);
    fillShaded(p, path, c, 1.2);
}

void drawSound(QPainter &p)
{
    QPainterPath box;
    box.moveTo(4, 12);
    box.lineTo(10, 12);
    box.lineTo(17, 5);
    box.lineTo(17, 27);
    box.lineTo(10, 20);
    box.lineTo(4, 20);
    box.closeSubpath();
    fillShaded(p, box, QColor(90, 110, 150));
    p.setBrush(Qt::NoBrush);
    for (int k = 0; k < 3; ++k) {
        const qreal r = 4 + 4 * k;
        p.setPen(QPen(kPieceB.darker(100 + 20 * k), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(17 - r, 16 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
    }
}

void drawRotate(QPainter &p, bool clockwise)
{
    fillShaded(p, jigPiece(QRectF(20, 14, 22, 22), {1, -1, 1, -1}), kPiece);
    if (clockwise)
        arcArrow(p, QPointF(31, 25), 19, 150, 30, kArrow);
    else
        arcArrow(p, QPointF(31, 25), 19, 30, 150, kArrow);
}

void drawWheel(QPainter &p)
{
    QPainterPath body;
    body.addRoundedRect(QRectF(22, 6, 20, 36), 10, 10);
    fillShaded(p, body, QColor(220, 224, 232));
    p.setPen(QPen(kInk, 1.2));
    p.drawLine(QPointF(22, 20), QPointF(42, 20));
    p.drawLine(QPointF(32, 6), QPointF(32, 20));
    QPainterPath wheel;
    wheel.addRoundedRect(QRectF(29.5, 9, 5, 9), 2.5, 2.5);
    fillShaded(p, wheel, kArrow, 1);
    straightArrow(p, QPointF(50, 24), QPointF(50, 8), kArrow);
    straightArrow(p, QPointF(14, 24), QPointF(14, 40), kArrow);
}

void drawMoveOW(QPainter &p)
{
    tableTop(p, QRectF(3, 10, 22, 28), kTable);
    tableTop(p, QRectF(39, 10, 22, 28), kTable2);
    fillShaded(p, jigPiece(QRectF(8, 18, 11, 11), {1, 0, -1, 1}), kPiece, 1);
    straightArrow(p, QPointF(22, 24), QPointF(44, 24), kArrow);
}

void drawSingleWin(QPainter &p)
{
    tableTop(p, QRectF(8, 6, 48, 36), kTable);
    fillShaded(p, jigPiece(QRectF(16, 16, 11, 11), {0, 1, -1, 0}), kPiece, 1);
    fillShaded(p, jigPiece(QRectF(36, 22, 11, 11), {1, -1, 0, 1}), kPieceB, 1);
}

void drawStuck(QPainter &p)
{
    fillShaded(p, jigPiece(QRectF(6, 14, 20, 20), {0, 1, 0, 0}), kPiece);
    fillShaded(p, jigPiece(QRectF(36, 14, 20, 20), {0, 0, 0, -1}), kPieceB);
    straightArrow(p, QPointF(44, 42), QPointF(34, 42), kArrow);
    straightArrow(p, QPointF(16, 42), QPointF(26, 42), kArrow);
}

void drawStar(QPainter &p)
{
    auto star = [&](const QPointF &c, qreal ro, qreal ri, const QColor &col) {
        QPainterPath s;
        for (int k = 0; k < 8; ++k) {
            const qreal r = k % 2 ? ri : ro, t = -M_PI / 2 + k * M_PI / 4;
            const QPointF pt(c.x() + r * std::cos(t), c.y() + r * std::sin(t));
            k ? s.lineTo(pt) : s.moveTo(pt);
        }
        s.closeSubpath();
        QRadialGradient g(c, ro);
        g.setColorAt(0, Qt::white);
        g.setColorAt(0.35, col.lighter(130));
        g.setColorAt(1, col);
        p.setBrush(g);
        p.setPen(QPen(col.darker(160), 1));
        p.drawPath(s);
    };
    fillShaded(p, jigPiece(QRectF(4, 20, 18, 18), {0, 1, 0, 0}), kPiece, 1.2);
    fillShaded(p, jigPiece(QRectF(22, 20, 18, 18), {0, 0, 0, -1}), kPieceB, 1.2);
    star(QPointF(31, 18), 15, 4, kGold);
    star(QPointF(51, 10), 8, 2.5, kGold);
    star(QPointF(53, 34), 6, 2, kGold);
}

// The emboss sample: a piece with knobs on all four sides, filled with a
// colourful, softly varying picture so that every bevel shows.
QImage drawEmbossSample()
{
    QImage img(100, 120, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    // 1.25 times a 80 x 96 drawing: the piece fills most of the preview.
    p.scale(1.25, 1.25);
    const QPainterPath shape = jigPiece(QRectF(16, 24, 48, 48), {1, -1, 1, 1});
    p.setClipPath(shape);
    QLinearGradient sky(0, 0, 0, 96);
    sky.setColorAt(0, QColor(120, 180, 240));
    sky.setColorAt(0.55, QColor(200, 226, 250));
    sky.setColorAt(0.56, QColor(96, 170, 80));
    sky.setColorAt(1, QColor(50, 120, 54));
    p.fillRect(QRectF(0, 0, 80, 96), sky);
    p.setPen(Qt::NoPen);
    QRadialGradient sun(QPointF(54, 30), 14);
    sun.setColorAt(0, QColor(255, 240, 160));
    sun.setColorAt(1, QColor(250, 170, 60));
    p.setBrush(sun);
    p.drawEllipse(QPointF(54, 30), 11, 11);
    p.setBrush(QColor(210, 70, 60));
    p.drawRect(QRectF(20, 50, 22, 16));
    QPainterPath roof;
    roof.moveTo(16, 51);
    roof.lineTo(31, 38);
    roof.lineTo(46, 51);
    roof.closeSubpath();
    p.setBrush(QColor(120, 60, 44));
    p.drawPath(roof);
    p.end();
    // Opaque inside, clear outside: the preview copies only opaque pixels.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            QRgb c = img.pixel(x, y);
            img.setPixel(x, y, qAlpha(c) >= 128 ? (c | 0xFF000000u) : 0u);
        }
    return img;
}

struct Picture {
    const char *name;
    int w, h;
    std::function<void(QPainter &)> draw;
};

QImage render(const Picture &pic)
{
    QImage img(pic.w, pic.h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    pic.draw(p);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

bool writePng(const QImage &img, const QString &path) { return artkit::writePng("options-art", img, path); }

} // namespace

static const char *const kToolName = "options-art";
static const char *const kToolUsage =
    "usage: options-art <resource folder>\n  Draws the pictures of the options dialog.\n";

static int toolMain(int argc, char **argv)
{
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: options-art <resource folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    const Picture pictures[] = {
        {"opt-sound", 32, 32, drawSound},
        {"opt-rotate-cw", 64, 48, [](QPainter &p) { drawRotate(p, true); }},
        {"opt-rotate-ccw", 64, 48, [](QPainter &p) { drawRotate(p, false); }},
        {"opt-wheel", 64, 48, drawWheel},
        {"opt-move-ow", 64, 48, drawMoveOW},
        {"opt-single-win", 64, 48, drawSingleWin},
        {"opt-stuck", 64, 48, drawStuck},
        {"opt-star", 64, 48, drawStar},
    };
    for (const Picture &pic : pictures)
        if (!writePng(render(pic), folder + QLatin1String(pic.name) + ".png"))
            return 1;
    if (!writePng(drawEmbossSample(), folder + "opt_emboss.png"))
        return 1;
    std::printf("wrote %d options pictures into %s\n", int(std::size(pictures)) + 1, qPrintable(folder));
    return 0;
}

int main(int argc, char **argv) {
    return toolkit::runTool(kToolName, kToolUsage, argc, argv, [&] {
        // The output folder first, before anything is drawn.
        if (argc >= 2 && argv[1][0] != '-' && !toolkit::outputFolder(kToolName, argv[1])) return 1;
        return toolMain(argc, argv);
    });
}
