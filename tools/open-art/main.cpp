// Draws the pictures of the open dialog's level page into the resource folder:
//
//   tolva-open-art <resource folder>
//
// - open_shape0.png .. open_shape6.png (64 x 64): one piece of each shape style;
// - open_border0.png, open_border1.png (64 x 64): a picture without and with a frame;
// - open_mix0.png, open_mix1.png (64 x 64): pieces scattered and spread out in a grid;
// - open_rotate.png, open_fit_scr.png (149 x 64): turned pieces, a picture fitted to a screen;
// - open_shape_bkg.bmp (164 x 168): the texture the piece preview is filled with;
// - open_shape_masks_w.gif (1156 x 168): the seven piece masks side by side, each 164 x 168 at
//   x = 165 s + 1, opaque white on a transparent background.
//
// Every picture is drawn from fixed shapes and colours, so a run gives the same files.
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSaveFile>
#include <QString>
#include <QTransform>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundations/utils.h"
#include "tools/gif/gif_writer.h"
#include "tools/tool_kit.h"

namespace {

constexpr int kMaskW = 164, kMaskH = 168;

const QColor kInk(52, 61, 82);
const QColor kPiece(232, 170, 86);
const QColor kSky(120, 176, 236);
const QColor kHill(92, 170, 98);
const QColor kFrame(160, 112, 64);

// One edge from a to b with a knob in its middle: side +1 bulges to the left
// of the direction of travel (outward for a clockwise outline), -1 inward,
// 0 none. kind: 0 round, 1 tall oval, 2 square, 3 mushroom, 4 pointed, 5 double.
void edge(QPainterPath &p, QPointF a, QPointF b, int side, int kind, double wave = 0)
{
    const QPointF d = b - a;
    const double len = std::hypot(d.x(), d.y());
    const QPointF u = d / len;
    const QPointF n(u.y(), -u.x());  // left of travel in a top-left (y down) system
    auto at = [&](double t, double h) { return a + u * (t * len) + n * (h * len * side); };
    auto curveTo = [&](double t1, double h1, double t2, double h2, double t, double h) {
        p.cubicTo(at(t1, h1), at(t2, h2), at(t, h));
    };
    if (side == 0) {
        if (wave == 0)
            p.lineTo(b);
        else
            p.cubicTo(a + u * (len / 3) + n * (wave * len), a + u * (2 * len / 3) - n * (wave * len), b);
        return;
    }
    switch (kind) {
    case 1:  // tall oval
        p.lineTo(at(0.40, 0));
        curveTo(0.44, 0.08, 0.30, 0.34, 0.50, 0.34);
        curveTo(0.70, 0.34, 0.56, 0.08, 0.60, 0);
        break;
    case 2:  // square head on a neck
        p.lineTo(at(0.42, 0));
        p.lineTo(at(0.42, 0.08));
        p.lineTo(at(0.34, 0.10));
        p.lineTo(at(0.34, 0.28));
        p.lineTo(at(0.66, 0.28));
        p.lineTo(at(0.66, 0.10));
        p.lineTo(at(0.58, 0.08));
        p.lineTo(at(0.58, 0));
        break;
    case 3:  // mushroom
        p.lineTo(at(0.44, 0));
        curveTo(0.46, 0.08, 0.44, 0.12, 0.30, 0.16);
        curveTo(0.26, 0.30, 0.74, 0.30, 0.70, 0.16);
        curveTo(0.56, 0.12, 0.54, 0.08, 0.56, 0);
        break;
    case 4:  // pointed
        p.lineTo(at(0.38, 0));
        curveTo(0.42, 0.10, 0.46, 0.22, 0.50, 0.28);
        curveTo(0.54, 0.22, 0.58, 0.10, 0.62, 0);
        break;
    case 5:  // double
        p.lineTo(at(0.24, 0));
        curveTo(0.22, 0.14, 0.44, 0.14, 0.42, 0);
        p.lineTo(at(0.58, 0));
        curveTo(0.56, 0.14, 0.78, 0.14, 0.76, 0);
        break;
    default:  // round
        p.lineTo(at(0.38, 0));
        curveTo(0.42, 0.06, 0.28, 0.26, 0.50, 0.26);
        curveTo(0.72, 0.26, 0.58, 0.06, 0.62, 0);
        break;
    }
    p.lineTo(b);
}

// The outline of one piece of shape style s in the 164 x 168 mask square.
QPainterPath pieceShape(int s)
{
    QPainterPath p;
    if (s == 3) {
        // A figure piece: a bird in flight.
        p.moveTo(82, 48);
        p.cubicTo(96, 24, 132, 18, 154, 34);
        p.cubicTo(132, 40, 114, 56, 104, 80);
        p.cubicTo(124, 86, 140, 100, 146, 122);
        p.cubicTo(124, 112, 104, 112, 90, 124);
        p.cubicTo(92, 138, 86, 152, 74, 160);
        p.cubicTo(72, 146, 66, 134, 56, 126);
        p.cubicTo(40, 130, 24, 126, 12, 114);
        p.cubicTo(30, 108, 44, 96, 52, 80);
        p.cubicTo(36, 64, 26, 44, 24, 24);
        p.cubicTo(46, 30, 68, 36, 82, 48);
        p.closeSubpath();
        return p;
    }
    // Body corners, clockwise from the top left; free-form styles lean them.
    QPointF c[4] = {{32, 34}, {132, 34}, {132, 134}, {32, 134}};
    double wave = 0;
    if (s <= 2) {
        const QPointF lean[3][4] = {{{6, -2}, {-4, 6}, {2, -6}, {-6, 4}},
                                    {{-4, 6}, {6, -2}, {-6, 2}, {4, -4}},
                                    {{2, 4}, {-2, -4}, {-4, 2}, {6, 2}}};
        for (int i = 0; i < 4; ++i)
            c[i] += lean[s][i];
        wave = 0.06;
    }
    // Knob sides (out +1, in -1) and kinds per edge: top, right, bottom, left.
    const int sides[7][4] = {{1, -1, 1, -1}, {1, 1, -1, -1}, {-1, 1, 1, -1},
                             {0, 0, 0, 0},   {1, -1, 1, -1}, {1, -1, -1, 1}, {-1, 1, 1, -1}};
    const int kinds[7][4] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {3, 3, 0, 3}, {0, 0, 0, 0},
                             {0, 0, 0, 0}, {0, 2, 1, 4}, {5, 3, 2, 1}};
    p.moveTo(c[0]);
    for (int e = 0; e < 4; ++e)
        edge(p, c[e], c[(e + 1) % 4], sides[s][e], kinds[s][e], wave * (e % 2 ? 1 : -1));
    p.closeSubpath();
    return p;
}

bool savePng(const QImage &img, const std::string &path)
{
    QSaveFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::WriteOnly) || !img.save(&f, "PNG") || !f.commit()) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

void fillPiece(QPainter &p, const QPainterPath &path, const QColor &fill)
{
    const QRectF b = path.boundingRect();
    QLinearGradient g(b.topLeft(), b.bottomRight());
    g.setColorAt(0, fill.lighter(120));
    g.setColorAt(1, fill.darker(110));
    p.setBrush(g);
    QPen pen(fill.darker(170), 1.6);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.drawPath(path);
}

// A little landscape in r: sky, sun, hills.
void landscape(QPainter &p, const QRectF &r)
{
    p.save();
    p.setClipRect(r);
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, kSky.lighter(115));
    sky.setColorAt(1, kSky.lighter(160));
    p.fillRect(r, sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 214, 90));
    p.drawEllipse(QPointF(r.left() + r.width() * 0.72, r.top() + r.height() * 0.3), r.height() * 0.14,
                  r.height() * 0.14);
    QPainterPath hill;
    hill.moveTo(r.bottomLeft());
    hill.lineTo(r.left(), r.top() + r.height() * 0.62);
    hill.cubicTo(r.left() + r.width() * 0.3, r.top() + r.height() * 0.40, r.left() + r.width() * 0.6,
                 r.top() + r.height() * 0.80, r.right(), r.top() + r.height() * 0.55);
    hill.lineTo(r.bottomRight());
    hill.closeSubpath();
    p.setBrush(kHill);
    p.drawPath(hill);
    p.restore();
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

QImage shapeButton(int s)
{
    QImage img = canvas(64, 64);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(32, 32);
    p.scale(50.0 / kMaskW, 50.0 / kMaskW);
    p.translate(-kMaskW / 2.0, -kMaskH / 2.0);
    fillPiece(p, pieceShape(s), s == 3 ? QColor(120, 160, 230) : (s >= 4 ? QColor(120, 196, 120) : kPiece));
    return img;
}

QImage borderButton(int k)
{
    QImage img = canvas(64, 64);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    if (k == 1) {
        p.setPen(QPen(kFrame.darker(150), 1.2));
        p.setBrush(kFrame);
        p.drawRect(QRectF(8.5, 12.5, 47, 39));
        landscape(p, QRectF(14.5, 18.5, 35, 27));
    } else {
        landscape(p, QRectF(8.5, 12.5, 47, 39));
    }
    return img;
}

// A small square piece turned by angle degrees at (x, y).
void smallPiece(QPainter &p, double x, double y, double angle, const QColor &c, double size = 13)
{
    p.save();
    p.translate(x, y);
    p.rotate(angle);
    p.scale(size / 104.0, size / 104.0);
    p.translate(-82, -84);
    fillPiece(p, pieceShape(4), c);
    p.restore();
}

QImage mixButton(int k)
{
    QImage img = canvas(64, 64);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colours[3] = {kPiece, QColor(120, 196, 120), QColor(120, 160, 230)};
    if (k == 0) {
        const double spots[9][3] = {{14, 16, 20}, {38, 12, -15}, {52, 26, 35}, {22, 34, -30}, {44, 42, 10},
                                    {12, 52, 45}, {32, 54, -5},  {54, 52, 60}, {30, 26, 80}};
        for (int i = 0; i < 9; ++i)
            smallPiece(p, spots[i][0], spots[i][1], spots[i][2], colours[i % 3]);
    } else {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                smallPiece(p, 14 + c * 18, 14 + r * 18, 0, colours[(r + c) % 3]);
    }
    return img;
}

QImage rotateButton()
{
    QImage img = canvas(149, 64);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    smallPiece(p, 44, 32, 0, kPiece, 30);
    smallPiece(p, 106, 32, 90, kPiece, 30);
    // A turning arrow from the first piece to the second.
    QPen pen(kInk, 2.4);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath arc;
    arc.moveTo(58, 12);
    arc.cubicTo(68, 4, 82, 4, 92, 12);
    p.drawPath(arc);
    p.setBrush(kInk);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({QPointF(96, 16), QPointF(86, 14), QPointF(94, 6)}));
    return img;
}

QImage fitButton()
{
    QImage img = canvas(149, 64);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A screen on its stand with a picture fitted into it.
    p.setPen(QPen(kInk, 1.6));
    p.setBrush(QColor(60, 66, 80));
    p.drawRoundedRect(QRectF(40.5, 6.5, 68, 46), 3, 3);
    p.drawRect(QRectF(70.5, 52.5, 8, 5));
    p.drawRoundedRect(QRectF(60.5, 57.5, 28, 4), 2, 2);
    landscape(p, QRectF(45.5, 11.5, 58, 36));
    // Arrows from the corners inward.
    p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(18, 10), QPointF(34, 18));
    p.drawLine(QPointF(131, 54), QPointF(115, 46));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPolygon(QPolygonF({QPointF(37, 20), QPointF(28, 19), QPointF(33, 12)}));
    p.drawPolygon(QPolygonF({QPointF(112, 44), QPointF(121, 45), QPointF(116, 52)}));
    return img;
}

// The texture of the preview piece: warm wood grain with soft light.
QImage shapeBackground()
{
    QImage img(kMaskW, kMaskH, QImage::Format_RGB32);
    for (int y = 0; y < kMaskH; ++y)
        for (int x = 0; x < kMaskW; ++x) {
            const double dx = x - 40.0, dy = y - 200.0;
            const double ring = std::sin(std::sqrt(dx * dx * 0.6 + dy * dy) * 0.45 + std::sin(y * 0.09) * 1.8);
            const double light = 1.0 - 0.35 * (x + y) / double(kMaskW + kMaskH);
            const int r = int((196 + 30 * ring) * light + 30), g = int((140 + 22 * ring) * light + 22),
                      b = int((84 + 14 * ring) * light + 10);
            img.setPixel(x, y, qRgb(std::min(r, 255), std::min(g, 255), std::min(b, 255)));
        }
    return img;
}

std::vector<uint8_t> shapeMasksGif()
{
    const int W = 165 * 7 + 1;
    QImage img(W, kMaskH, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        for (int s = 0; s < 7; ++s) {
            p.save();
            p.translate(165 * s + 1, 0);
            p.setClipRect(0, 0, kMaskW, kMaskH);
            p.drawPath(pieceShape(s));
            p.restore();
        }
    }
    // Index 0 transparent, 1 white: the mask is hard at half coverage.
    std::vector<uint8_t> px(size_t(W) * kMaskH);
    for (int y = 0; y < kMaskH; ++y)
        for (int x = 0; x < W; ++x)
            px[size_t(y) * W + x] = qAlpha(img.pixel(x, y)) >= 128 ? 1 : 0;
    return encodeGif(px, W, kMaskH, {{0, 0, 0}, {255, 255, 255}}, 0);
}

} // namespace

static const char *const kToolName = "tolva-open-art";
static const char *const kToolUsage =
    "usage: tolva-open-art <resource folder>\n  Draws the pictures of the open dialog's level page.\n";

static int toolMain(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tolva-open-art <resource folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    for (int s = 0; s < 7; ++s)
        ok &= savePng(shapeButton(s), dir + "/open_shape" + std::to_string(s) + ".png");
    for (int k = 0; k < 2; ++k) {
        ok &= savePng(borderButton(k), dir + "/open_border" + std::to_string(k) + ".png");
        ok &= savePng(mixButton(k), dir + "/open_mix" + std::to_string(k) + ".png");
    }
    ok &= savePng(rotateButton(), dir + "/open_rotate.png");
    ok &= savePng(fitButton(), dir + "/open_fit_scr.png");
    {
        QSaveFile f(QString::fromStdString(dir + "/open_shape_bkg.bmp"));
        ok &= f.open(QIODevice::WriteOnly) && shapeBackground().convertToFormat(QImage::Format_RGB888).save(&f, "BMP") &&
              f.commit();
    }
    ok &= writeFileReplacing(dir + "/open_shape_masks_w.gif", shapeMasksGif());
    if (!ok)
        std::fprintf(stderr, "tolva-open-art: some pictures could not be written\n");
    return ok ? 0 : 1;
}

int main(int argc, char **argv) {
    return toolkit::runTool(kToolName, kToolUsage, argc, argv, [&] {
        // The output folder first, before anything is drawn.
        if (argc >= 2 && argv[1][0] != '-' && !toolkit::outputFolder(kToolName, argv[1])) return 1;
        return toolMain(argc, argv);
    });
}
