// Draws the two skin images of the play windows:
//   <resources>/win-skin.tif   frame panels, scroll-bar pieces and buttons
//   <resources>/glass-skin.tif the glass's four corner hands and its buttons
// Both are RGBA with straight (not premultiplied) alpha; the game
// premultiplies them when it loads them.
//
//   skin <resource folder>
//
// Layout (pixels, top-left origin; a rectangle is left, top, width, height):
// - frame panels of 100 x 100 at (1, 1) for inactive and (103, 1) for the
//   active window, each a small window with a 22-row caption band and a
//   4-pixel border; the window pieces are cut from them, so the columns and
//   rows that are stretched (caption 6..11, bottom 10..59, sides 31..80) are
//   uniform along the stretch;
// - scroll arrows and thumbs, 17 x 17, three states (plain, high, pressed) at
//   x = 211, 231, 251 on the rows 1 (left), 21 (right), 41 (horizontal
//   thumb), 61 (up), 81 (down) and 101 (vertical thumb); the thumbs are
//   uniform over their middle columns (rows) 5..11;
// - the vertical track strip (276, 22, 17, 3), the horizontal track strip
//   (297, 1, 3, 17) and the scroll corner (276, 1, 17, 17);
// - the close button, 20 x 20, five states (inactive, inactive high, active,
//   active high, pressed) at x = 2, 25, 48, 71, 94 on row 133;
// - glass hands of 93 x 93 at (0, 0), (96, 0), (0, 96), (96, 96) for the
//   top-left, top-right, bottom-left and bottom-right corners; the glass
//   close button (14 x 14) on row 2 and the zoom buttons (27 x 27) on rows 25
//   and 55, three states each from x = 196.
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cstdio>
#include "tools/tool_kit.h"

namespace {

enum State { Plain, High, Pressed };

QImage transparentImage(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

// One frame panel: a 100 x 100 window whose pieces the game cuts out.
void framePanel(QPainter &p, int x0, bool active)
{
    const QColor outline = active ? QColor(26, 40, 66) : QColor(58, 60, 64);
    const QColor capTop = active ? QColor(92, 130, 184) : QColor(132, 134, 139);
    const QColor capBottom = active ? QColor(50, 84, 138) : QColor(98, 100, 105);
    const QColor border = active ? QColor(58, 90, 140) : QColor(104, 106, 111);
    const QColor inner = active ? QColor(30, 48, 80) : QColor(72, 74, 78);
    const QRectF box(x0, 1, 100, 100);

    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath outer;
    outer.addRoundedRect(box, 5, 5);
    // Border colour over the whole panel, then the caption band over its top.
    p.fillPath(outer, border);
    p.setClipPath(outer);
    QLinearGradient cap(0, 1, 0, 23);
    cap.setColorAt(0, capTop);
    cap.setColorAt(1, capBottom);
    p.fillRect(QRectF(x0, 1, 100, 22), cap);
    p.fillRect(QRectF(x0, 2, 100, 1), capTop.lighter(125)); // highlight under the top edge
    p.setClipping(false);
    p.setPen(QPen(outline, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4.5, 4.5);
    p.restore();

    // The client's hole, with a dark line around it, crisp.
    p.fillRect(QRect(x0 + 3, 23, 94, 75), inner);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(x0 + 4, 23, 92, 74), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

QColor faceColor(State s)
{
    switch (s) {
    case High:
        return QColor(226, 232, 242);
    case Pressed:
        return QColor(150, 156, 166);
    default:
        return QColor(204, 206, 210);
    }
}

// A raised face filling the box, rounded by radius.
void buttonFace(QPainter &p, const QRectF &r, State s, double radius)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor c = faceColor(s);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, s == Pressed ? c.darker(110) : c.lighter(108));
    g.setColorAt(1, s == Pressed ? c.lighter(104) : c.darker(112));
    QPainterPath path;
    path.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.fillPath(path, g);
    p.setPen(QPen(QColor(88, 92, 100), 1));
    p.drawPath(path);
    p.restore();
}

// Arrow button: dir 0 left, 1 right, 2 up, 3 down.
void arrowButton(QPainter &p, int x, int y, State s, int dir)
{
    const QRectF r(x, y, 17, 17);
    buttonFace(p, r, s, 3);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c = r.center();
    QPolygonF tri;
    const double a = 3.5, b = 2.5;
    switch (dir) {
    case 0:
        tri << QPointF(c.x() - b, c.y()) << QPointF(c.x() + b, c.y() - a) << QPointF(c.x() + b, c.y() + a);
        break;
    case 1:
        tri << QPointF(c.x() + b, c.y()) << QPointF(c.x() - b, c.y() - a) << QPointF(c.x() - b, c.y() + a);
        break;
    case 2:
        tri << QPointF(c.x(), c.y() - b) << QPointF(c.x() - a, c.y() + b) << QPointF(c.x() + a, c.y() + b);
        break;
    default:
        tri << QPointF(c.x(), c.y() + b) << QPointF(c.x() - a, c.y() - b) << QPointF(c.x() + a, c.y() - b);
        break;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(52, 56, 64));
    p.drawPolygon(tri);
    p.restore();
}

// A thumb: a rounded bar whose middle rows (or columns) are all alike.
void thumbButton(QPainter &p, int x, int y, State s, bool horizontal)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r = QRectF(x, y, 17, 17).adjusted(horizontal ? 0 : 2, horizontal ? 2 : 0, horizontal ? 0 : -2,
                                                   horizontal ? -2 : 0);
    QColor c = faceColor(s);
    if (s == Plain)
        c = QColor(176, 184, 198);
    QLinearGradient g(horizontal ? r.topLeft() : r.topLeft(), horizontal ? r.bottomLeft() : r.topRight());
    g.setColorAt(0, c.lighter(112));
    g.setColorAt(1, c.darker(115));
    QPainterPath path;
    path.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.fillPath(path, g);
    p.setPen(QPen(QColor(84, 90, 102), 1));
    p.drawPath(path);
    p.restore();
}

// The track's profile across the bar: a shaded groove with a line at its
// client edge. i runs 0..16 across the bar.
QColor trackColor(int i)
{
    if (i == 0)
        return QColor(120, 122, 128);
    const int v = 196 + (i * 24) / 16;
    return QColor(v, v, v + 4);
}

void tracks(QPainter &p)
{
    for (int i = 0; i < 17; ++i) {
        p.fillRect(QRect(276 + i, 22, 1, 3), trackColor(i)); // vertical bar: across is x
        p.fillRect(QRect(297, 1 + i, 3, 1), trackColor(i));  // horizontal bar: across is y
    }
    // The corner where the bars meet, with the bars' edge lines.
    for (int j = 0; j < 17; ++j)
        for (int i = 0; i < 17; ++i)
            p.fillRect(QRect(276 + i, 1 + j, 1, 1), trackColor(std::min(i, j)));
}

void closeButton(QPainter &p, int x, int y, int k)
{
    // k: 0 inactive, 1 inactive high, 2 active, 3 active high, 4 pressed
    const QColor faces[5] = {QColor(150, 152, 158), QColor(184, 186, 192), QColor(206, 78, 64),
                             QColor(232, 106, 90), QColor(150, 48, 38)};
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c(x + 10, y + 10);
    QRadialGradient g(c - QPointF(2, 2), 9);
    g.setColorAt(0, faces[k].lighter(125));
    g.setColorAt(1, faces[k]);
    p.setBrush(g);
    p.setPen(QPen(k >= 2 ? QColor(96, 30, 24) : QColor(70, 72, 78), 1));
    p.drawEllipse(c, 6.5, 6.5);
    p.setPen(QPen(k >= 2 ? QColor(255, 255, 255) : QColor(60, 62, 68), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-2.6, -2.6), c + QPointF(2.6, 2.6));
    p.drawLine(c + QPointF(-2.6, 2.6), c + QPointF(2.6, -2.6));
    p.restore();
}

QImage frameSkin()
{
    QImage img = transparentImage(304, 160);
    QPainter p(&img);
    framePanel(p, 1, false);
    framePanel(p, 103, true);
    const State states[3] = {Plain, High, Pressed};
    for (int k = 0; k < 3; ++k) {
        const int x = 211 + 20 * k;
        arrowButton(p, x, 1, states[k], 0);
        arrowButton(p, x, 21, states[k], 1);
        thumbButton(p, x, 41, states[k], true);
        arrowButton(p, x, 61, states[k], 2);
        arrowButton(p, x, 81, states[k], 3);
        thumbButton(p, x, 101, states[k], false);
    }
    tracks(p);
    for (int k = 0; k < 5; ++k)
        closeButton(p, 2 + 23 * k, 133, k);
    p.end();
    return img;
}

// The top-left hand; the others are its mirror images. A bracket of two arms
// along the glass's edges with a plate at the corner that holds a button.
QImage glassHand()
{
    QImage img = transparentImage(93, 93);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, 48, 46), 10, 10);
    shape.addRoundedRect(QRectF(0, 0, 93, 13), 6, 6);
    shape.addRoundedRect(QRectF(0, 0, 13, 93), 6, 6);
    shape.addRect(QRectF(0, 0, 20, 20)); // a square outer corner
    shape.setFillRule(Qt::WindingFill);
    const QPainterPath solid = shape.simplified();
    QLinearGradient g(0, 0, 93, 93);
    g.setColorAt(0, QColor(92, 98, 110));
    g.setColorAt(1, QColor(38, 40, 46));
    p.fillPath(solid, g);
    p.strokePath(solid, QPen(QColor(124, 132, 146), 1));
    p.end();
    return img;
}

void glassButton(QPainter &p, const QRectF &r, State s, int digit)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor faces[3] = {QColor(182, 188, 198), QColor(220, 228, 240), QColor(128, 134, 146)};
    QRadialGradient g(r.center() - QPointF(r.width() / 6, r.height() / 6), r.width() / 2);
    g.setColorAt(0, faces[s].lighter(118));
    g.setColorAt(1, faces[s]);
    p.setBrush(g);
    p.setPen(QPen(QColor(40, 42, 50), 1));
    const QRectF disc = r.adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawEllipse(disc);
    const QPointF c = r.center();
    const double u = r.width() / 14.0; // one unit of the marks
    p.setPen(QPen(QColor(36, 38, 46), 1.4 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (digit == 0) { // close: a cross
        p.drawLine(c + QPointF(-2.5 * u, -2.5 * u), c + QPointF(2.5 * u, 2.5 * u));
        p.drawLine(c + QPointF(-2.5 * u, 2.5 * u), c + QPointF(2.5 * u, -2.5 * u));
    } else { // the zoom's digit, drawn as strokes
        QPainterPath d;
        const double w = 2.6 * u, h = 4.0 * u;
        const QPointF o = c - QPointF(w / 2, h / 2);
        if (digit == 2) {
            d.moveTo(o + QPointF(0, h * 0.25));
            d.cubicTo(o + QPointF(0, -h * 0.05), o + QPointF(w, -h * 0.05), o + QPointF(w, h * 0.28));
            d.cubicTo(o + QPointF(w, h * 0.5), o + QPointF(0, h * 0.75), o + QPointF(0, h));
            d.lineTo(o + QPointF(w, h));
        } else {
            d.moveTo(o + QPointF(0, h * 0.1));
            d.cubicTo(o + QPointF(w * 0.6, -h * 0.1), o + QPointF(w * 1.2, h * 0.35), o + QPointF(w * 0.3, h * 0.48));
            d.cubicTo(o + QPointF(w * 1.3, h * 0.55), o + QPointF(w * 0.8, h * 1.15), o + QPointF(0, h * 0.9));
        }
        p.drawPath(d);
    }
    p.restore();
}

QImage glassSkin()
{
    QImage img = transparentImage(288, 192);
    QPainter p(&img);
    const QImage hand = glassHand();
    p.drawImage(0, 0, hand);
    p.drawImage(96, 0, hand.mirrored(true, false));
    p.drawImage(0, 96, hand.mirrored(false, true));
    QImage br = hand.mirrored(true, true);
    {
        // The resize grip in the bottom-right hand: diagonal ridges in the
        // lower-right half of the 21 x 21 square at (67, 68).
        QPainter g(&br);
        g.setRenderHint(QPainter::Antialiasing, true);
        for (int k = 0; k < 3; ++k) {
            const double d = 7 + 5 * k;
            g.setPen(QPen(QColor(170, 178, 192), 1.2));
            g.drawLine(QPointF(87 - d + 1, 88), QPointF(87, 88 - d + 1));
        }
    }
    p.drawImage(96, 96, br);
    const State states[3] = {Plain, High, Pressed};
    for (int k = 0; k < 3; ++k) {
        glassButton(p, QRectF(196 + 17 * k, 2, 14, 14), states[k], 0);
        glassButton(p, QRectF(196 + 30 * k, 25, 27, 27), states[k], 2);
        glassButton(p, QRectF(196 + 30 * k, 55, 27, 27), states[k], 3);
    }
    p.end();
    return img;
}

bool writeTiff(const QImage &img, const QString &path)
{
    QImageWriter w(path, "tiff");
    w.setCompression(1); // LZW
    if (!w.write(img)) {
        std::fprintf(stderr, "skin: cannot write %s: %s\n", qPrintable(path), qPrintable(w.errorString()));
        return false;
    }
    std::printf("wrote %s\n", qPrintable(path));
    return true;
}

} // namespace

static const char *const kToolName = "skin";
static const char *const kToolUsage =
    "usage: skin <resource folder>\n  Draws the skin images of the play windows and the glass.\n";

static int toolMain(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: skin <resource folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString root = QString::fromLocal8Bit(argv[1]);
    if (!writeTiff(frameSkin(), root + "/win-skin.tif") || !writeTiff(glassSkin(), root + "/glass-skin.tif"))
        return 1;
    return 0;
}

int main(int argc, char **argv) {
    return toolkit::runTool(kToolName, kToolUsage, argc, argv, [&] {
        // The output folder first, before anything is drawn.
        if (argc >= 2 && argv[1][0] != '-' && !toolkit::outputFolder(kToolName, argv[1])) return 1;
        return toolMain(argc, argv);
    });
}
