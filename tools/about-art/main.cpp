// Draws the picture of the splash and the About box (resources/about_yem.gif):
// a large jigsaw piece, 370 x 320, with the game's title, a light panel under
// the box's five text lines and a few loose pieces; transparent outside the
// piece, so that the splash takes the piece's outline. Regenerate with:
//
//   build/tools/about-art/tolva-about-art resources/about_yem.gif
//
// The drawing is reduced to 255 colours by median cut with Floyd-Steinberg
// dithering (index 255 is the transparent one), written by the tools' GIF
// writer and read back through the game's decoder to check it.

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundations/image.h"
#include "foundations/utils.h"
#include "tools/gif/gif_writer.h"
#include "tools/tool_kit.h"

namespace {

constexpr int kW = 370, kH = 320;
constexpr int kTransparent = 255;

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "tolva-about-art: %s\n", what.c_str());
    std::exit(1);
}

// The piece: a rounded body with a knob on top and a blank cut into the
// bottom edge, left and right edges straight (the text lines run across).
QPainterPath pieceOutline()
{
    const qreal L = 10, T = 44, R = 360, B = 308, r = 22;
    // Knob: a head of radius 18 on a neck 16 wide; blank: a hole of radius
    // 14 behind a neck 14 wide.
    const QPointF head(185, 22), hole(185, 286);
    const qreal headR = 18, headNeck = 8, holeR = 14, holeNeck = 7;
    const qreal headY = head.y() + std::sqrt(headR * headR - headNeck * headNeck);
    const qreal holeY = hole.y() + std::sqrt(holeR * holeR - holeNeck * holeNeck);
    const qreal headA = std::atan2(headY - head.y(), headNeck) * 180 / M_PI; // below the centre
    const qreal holeA = std::atan2(holeY - hole.y(), holeNeck) * 180 / M_PI;
    auto box = [](QPointF c, qreal rad) { return QRectF(c.x() - rad, c.y() - rad, 2 * rad, 2 * rad); };

    QPainterPath p;
    p.moveTo(L + r, T);
    p.lineTo(head.x() - headNeck, T);
    p.lineTo(head.x() - headNeck, headY);
    p.arcTo(box(head, headR), 180 + headA, -(180 + 2 * headA));
    p.lineTo(head.x() + headNeck, T);
    p.lineTo(R - r, T);
    p.arcTo(QRectF(R - 2 * r, T, 2 * r, 2 * r), 90, -90);
    p.lineTo(R, B - r);
    p.arcTo(QRectF(R - 2 * r, B - 2 * r, 2 * r, 2 * r), 0, -90);
    p.lineTo(hole.x() + holeNeck, B);
    p.lineTo(hole.x() + holeNeck, holeY);
    p.arcTo(box(hole, holeR), -holeA, 180 + 2 * holeA);
    p.lineTo(hole.x() - holeNeck, B);
    p.lineTo(L + r, B);
    p.arcTo(QRectF(L, B - 2 * r, 2 * r, 2 * r), 270, -90);
    p.lineTo(L, T + r);
    p.arcTo(QRectF(L, T, 2 * r, 2 * r), 180, -90);
    p.closeSubpath();
    return p;
}

// A small loose piece: a square with one knob on each side, turned.
QPainterPath loosePiece(QPointF at, qreal s, qreal angle)
{
    QPainterPath p;
    p.addRect(QRectF(-s / 2, -s / 2, s, s));
    const qreal k = s * 0.22;
    QPainterPath knobs;
    knobs.addEllipse(QPointF(0, -s / 2 - k * 0.6), k, k);
    knobs.addEllipse(QPointF(s / 2 + k * 0.6, 0), k, k);
    QPainterPath holes;
    holes.addEllipse(QPointF(0, s / 2 - k * 0.6), k, k);
    holes.addEllipse(QPointF(-s / 2 + k * 0.6, 0), k, k);
    p = p.united(knobs).subtracted(holes);
    QTransform t;
    t.translate(at.x(), at.y());
    t.rotate(angle);
    return t.map(p);
}

QImage drawPicture()
{
    QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const QPainterPath piece = pieceOutline();
    QLinearGradient sky(0, 0, 0, kH);
    sky.setColorAt(0.0, QColor(0xFF, 0xF1, 0xCF));
    sky.setColorAt(0.55, QColor(0xF4, 0xF0, 0xE4));
    sky.setColorAt(1.0, QColor(0xCF, 0xE4, 0xF6));
    p.fillPath(piece, sky);

    p.save();
    p.setClipPath(piece);
    // Faint cut lines of a puzzle across the whole piece.
    p.setPen(QPen(QColor(0x9A, 0x7B, 0x4F, 46), 1.4));
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 6; ++col) {
            const qreal x = 10 + col * 62.0, y = 44 + row * 62.0;
            QPainterPath cut;
            cut.moveTo(x, y + 62);
            cut.lineTo(x + 22, y + 62);
            cut.cubicTo(x + 18, y + 52, x + 44, y + 52, x + 40, y + 62);
            cut.lineTo(x + 62, y + 62);
            cut.moveTo(x + 62, y);
            cut.lineTo(x + 62, y + 22);
            cut.cubicTo(x + 72, y + 18, x + 72, y + 44, x + 62, y + 40);
            cut.lineTo(x + 62, y + 62);
            p.drawPath(cut);
        }
    // The knob's mosaic of four colours.
    const QColor quarters[4] = {QColor(0xE0, 0x4F, 0x39), QColor(0xF2, 0xA5, 0x1A), QColor(0x3C, 0x8D, 0x5A),
                                QColor(0x2F, 0x6F, 0xB5)};
    QPainterPath head;
    head.addEllipse(QPointF(185, 22), 13, 13);
    p.setClipPath(head, Qt::IntersectClip);
    for (int q = 0; q < 4; ++q)
        p.fillRect(QRectF(172 + (q % 2) * 13, 9 + (q / 2) * 13, 13, 13), quarters[q]);
    p.restore();
    p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, 200), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(185, 22), 13, 13);

    // The title.
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setBold(true);
    title.setPixelSize(30);
    p.setFont(title);
    p.setPen(QColor(0x5A, 0x3A, 0x17));
    p.drawText(QRectF(10, 58, 350, 34), Qt::AlignCenter, QStringLiteral("Tolva Jigsaw"));
    title.setPixelSize(19);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    p.setFont(title);
    p.setPen(QColor(0x2F, 0x6F, 0xB5));
    p.drawText(QRectF(10, 90, 350, 24), Qt::AlignCenter, QStringLiteral("YEMORA"));

    // A light panel under the five text lines of the box.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xFF, 0xFF, 130));
    p.drawRoundedRect(QRectF(24, 115, 322, 156), 12, 12);

    // Loose pieces along the bottom.
    const struct {
        qreal x, y, s, a;
        int c;
    } loose[] = {{44, 288, 20, -12, 0}, {88, 286, 16, 20, 1}, {132, 289, 18, -30, 2},
                 {240, 288, 18, 14, 3}, {284, 286, 16, -18, 0}, {326, 289, 20, 32, 1}};
    for (const auto &l : loose) {
        QColor c = quarters[l.c];
        p.fillPath(loosePiece(QPointF(l.x, l.y), l.s, l.a), c);
        p.strokePath(loosePiece(QPointF(l.x, l.y), l.s, l.a), QPen(c.darker(150), 1));
    }

    // The outline of the big piece.
    p.strokePath(piece, QPen(QColor(0x5A, 0x3E, 0x1B), 3));
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

struct TBox {
    std::vector<std::array<uint8_t, 3>> px;
};

// Median cut over the opaque pixels: the box with the widest channel range is
// split at the median of that channel until there are n boxes.
std::vector<TGifColor> medianCut(std::vector<std::array<uint8_t, 3>> px, size_t n)
{
    std::vector<TBox> boxes;
    boxes.push_back({std::move(px)});
    auto range = [](const TBox &b, int &axis) {
        int best = -1;
        for (int c = 0; c < 3; ++c) {
            uint8_t lo = 255, hi = 0;
            for (const auto &p : b.px) {
                lo = std::min(lo, p[size_t(c)]);
                hi = std::max(hi, p[size_t(c)]);
            }
            if (hi - lo > best) {
                best = hi - lo;
                axis = c;
            }
        }
        return best;
    };
    while (boxes.size() < n) {
        size_t pick = 0;
        int pickAxis = 0, pickRange = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            int axis = 0;
            const int r = boxes[i].px.size() > 1 ? range(boxes[i], axis) : 0;
            if (r > pickRange) {
                pick = i;
                pickAxis = axis;
                pickRange = r;
            }
        }
        if (pickRange == 0)
            break;
        auto &v = boxes[pick].px;
        std::sort(v.begin(), v.end(), [&](const auto &a, const auto &b) {
            return a[size_t(pickAxis)] < b[size_t(pickAxis)];
        });
        const size_t mid = v.size() / 2;
        TBox upper{std::vector<std::array<uint8_t, 3>>(v.begin() + std::ptrdiff_t(mid), v.end())};
        v.resize(mid);
        boxes.push_back(std::move(upper));
    }
    std::vector<TGifColor> palette;
    for (const TBox &b : boxes) {
        if (b.px.empty())
            continue;
        uint64_t s[3] = {0, 0, 0};
        for (const auto &p : b.px)
            for (int c = 0; c < 3; ++c)
                s[c] += p[size_t(c)];
        const uint64_t k = b.px.size();
        palette.push_back({uint8_t((s[0] + k / 2) / k), uint8_t((s[1] + k / 2) / k), uint8_t((s[2] + k / 2) / k)});
    }
    return palette;
}

// Palette indexes of the picture: opaque pixels (alpha 128 and up) dithered
// to the nearest palette colour, the others transparent.
std::vector<uint8_t> quantize(const QImage &img, std::vector<TGifColor> &palette)
{
    std::vector<std::array<uint8_t, 3>> px;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const QRgb c = img.pixel(x, y);
            if (qAlpha(c) >= 128)
                px.push_back({uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c))});
        }
    palette = medianCut(std::move(px), kTransparent);
    while (palette.size() < size_t(kTransparent))
        palette.push_back({0, 0, 0});
    palette.push_back({255, 255, 255}); // the transparent entry

    std::vector<uint8_t> out(size_t(kW) * kH, uint8_t(kTransparent));
    std::vector<std::array<float, 3>> err(size_t(kW + 2) * 2, {0, 0, 0});
    for (int y = 0; y < kH; ++y) {
        auto *cur = &err[size_t(y % 2) * (kW + 2)];
        auto *next = &err[size_t((y + 1) % 2) * (kW + 2)];
        std::fill(next, next + kW + 2, std::array<float, 3>{0, 0, 0});
        for (int x = 0; x < kW; ++x) {
            const QRgb c = img.pixel(x, y);
            if (qAlpha(c) < 128)
                continue;
            float want[3] = {qRed(c) + cur[x + 1][0], qGreen(c) + cur[x + 1][1], qBlue(c) + cur[x + 1][2]};
            for (float &w : want)
                w = std::clamp(w, 0.0f, 255.0f);
            int best = 0;
            float bestD = 1e30f;
            for (int i = 0; i < kTransparent; ++i) {
                const float dr = want[0] - palette[size_t(i)].r, dg = want[1] - palette[size_t(i)].g,
                            db = want[2] - palette[size_t(i)].b;
                const float d = dr * dr + dg * dg + db * db;
                if (d < bestD) {
                    bestD = d;
                    best = i;
                }
            }
            out[size_t(y) * kW + size_t(x)] = uint8_t(best);
            const float e[3] = {want[0] - palette[size_t(best)].r, want[1] - palette[size_t(best)].g,
                                want[2] - palette[size_t(best)].b};
            for (int k = 0; k < 3; ++k) {
                cur[x + 2][size_t(k)] += e[k] * 7 / 16;
                next[x][size_t(k)] += e[k] * 3 / 16;
                next[x + 1][size_t(k)] += e[k] * 5 / 16;
                next[x + 2][size_t(k)] += e[k] * 1 / 16;
            }
        }
    }
    return out;
}

} // namespace

static const char *const kToolName = "tolva-about-art";
static const char *const kToolUsage =
    "usage: tolva-about-art OUTPUT.gif\n  Draws the picture of the splash and the About box into OUTPUT.gif.\n";

static int toolMain(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tolva-about-art OUTPUT.gif\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::string outPath = argv[1];

    const QImage picture = drawPicture();
    std::vector<TGifColor> palette;
    const std::vector<uint8_t> indexes = quantize(picture, palette);
    if (!writeFileReplacing(outPath, encodeGif(indexes, kW, kH, palette, kTransparent)))
        fail("cannot write " + outPath + ": " + std::strerror(errno));

    // Read back: the size, and opaque exactly where the drawing is.
    const OMyImagePtr back = newImageFromFile(outPath, false);
    if (!back || back->W != kW || back->H != kH || back->iBPP != 4)
        fail("the written picture does not read back as a " + std::to_string(kW) + " x " + std::to_string(kH) +
             " RGBA image");
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool opaque = getPixelPtr(*back, x, y)[3] >= 128;
            if (opaque != (qAlpha(picture.pixel(x, y)) >= 128))
                fail("the transparency of the written picture differs from the drawing");
        }
    std::printf("wrote %s (%d x %d)\n", outPath.c_str(), kW, kH);
    return 0;
}

int main(int argc, char **argv) {
    return toolkit::runTool(kToolName, kToolUsage, argc, argv, [&] { return toolMain(argc, argv); });
}
