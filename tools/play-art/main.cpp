// Draws the play table's own pictures and sounds into the resource folder:
//   <name>-1600.jpg   the eight background pictures, 1600 x 1200, procedural
//                     wood, parquet and stucco textures
//   <name>-but.png    their 63 x 50 samples for the background dialog
//   col-gamma.png     the background dialog's 300 x 300 colour field, painted
//                     by the game's own colour rule
//   star.tif          the sparkle: five 23 x 23 frames at a stride of 24
//   weight.tif        the weight sprite; its bottom 4 rows hang below the
//                     pointer that carries it
//   set.wav, win.wav  the join and win sounds, 16-bit PCM mono at 44100 Hz
//
//   play-art <resource folder>
//
// Sprites have straight (not premultiplied) alpha; the game premultiplies them
// when it loads them. Everything is drawn from fixed seeds, so the files come
// out the same on every run.
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "table/backgrounds.h"
#include "tools/tool_kit.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------------------
// Noise.

uint32_t hash2(int32_t x, int32_t y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

double lattice(int32_t x, int32_t y, uint32_t seed) { return (hash2(x, y, seed) & 0xFFFFFF) / double(0xFFFFFF); }

double smooth(double t) { return t * t * (3 - 2 * t); }

// Value noise in 0..1.
double noise(double x, double y, uint32_t seed)
{
    const double fx = std::floor(x), fy = std::floor(y);
    const int32_t ix = int32_t(fx), iy = int32_t(fy);
    const double tx = smooth(x - fx), ty = smooth(y - fy);
    const double a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
    const double c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

// Fractal sum of octaves, 0..1.
double fbm(double x, double y, int octaves, uint32_t seed)
{
    double sum = 0, amp = 1, norm = 0;
    for (int k = 0; k < octaves; ++k) {
        sum += amp * noise(x, y, seed + uint32_t(k) * 101u);
        norm += amp;
        amp *= 0.5;
        x *= 2.03;
        y *= 2.03;
    }
    return sum / norm;
}

struct Rgb {
    double r, g, b;
};

Rgb mix(const Rgb &a, const Rgb &b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb scale(const Rgb &c, double k) { return {c.r * k, c.g * k, c.b * k}; }

void put(QImage &img, int x, int y, const Rgb &c)
{
    auto ch = [](double v) { return int(std::clamp(std::lround(v), 0L, 255L)); };
    img.setPixel(x, y, qRgb(ch(c.r), ch(c.g), ch(c.b)));
}

// ---------------------------------------------------------------------------
// Wood.

struct WoodLook {
    Rgb light, dark;
    double ringFreq;  // rings per pixel across the grain
    double warp;      // how far the rings wander
    uint32_t seed;
};

// The wood's colour at (u along the grain, v across it).
Rgb woodAt(const WoodLook &w, double u, double v)
{
    const double wander = fbm(u * 0.0035, v * 0.012, 4, w.seed) * w.warp;
    const double ring = v * w.ringFreq + wander;
    const double t = ring - std::floor(ring);
    const double late = std::pow(std::sin(t * kPi), 6.0);  // the dark late-wood band of each ring
    const double fibre = noise(u * 0.05, v * 1.3, w.seed + 7);
    const double blotch = fbm(u * 0.002, v * 0.004, 3, w.seed + 13);
    const double k = 0.55 * late + 0.25 * fibre + 0.35 * (blotch - 0.5);
    return mix(w.light, w.dark, k);
}

// Boards along x, planks plank px wide, their ends staggered; seams dark.
QImage woodBoards(const WoodLook &look, int plank, bool vertical)
{
    QImage img(1600, 1200, QImage::Format_RGB32);
    const int W = img.width(), H = img.height();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int along = vertical ? y : x, across = vertical ? x : y;
            const int row = across / plank;
            const int boardLen = 900 + int(hash2(row, 0, look.seed) % 500);
            const int shift = int(hash2(row, 1, look.seed) % uint32_t(boardLen));
            const int pos = along + shift;
            const int board = pos / boardLen;
            WoodLook w = look;
            w.seed = look.seed + uint32_t(row * 31 + board * 17);
            const double tint = 0.92 + 0.16 * lattice(row, board, look.seed + 3);
            Rgb c = scale(woodAt(w, pos % boardLen + 1000.0 * board, across % plank + 37.0 * row), tint);
            const int inPlank = across % plank, inBoard = pos % boardLen;
            if (inPlank < 2 || inBoard < 2)
                c = scale(c, 0.45);
            else if (inPlank == 2 || inBoard == 2)
                c = scale(c, 0.8);
            put(img, x, y, c);
        }
    return img;
}

// Basket-weave parquet: 160-pixel squares of four 40-pixel strips, the
// strips of neighbouring squares at right angles.
QImage parquet()
{
    const WoodLook look{{196, 146, 92}, {120, 74, 38}, 0.09, 4.0, 901};
    QImage img(1600, 1200, QImage::Format_RGB32);
    constexpr int S = 160, strip = 40;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const int bx = x / S, by = y / S, lx = x % S, ly = y % S;
            const bool vertical = (bx + by) % 2 == 0;
            const int across = vertical ? lx : ly, along = vertical ? ly : lx;
            const int k = across / strip;
            WoodLook w = look;
            w.seed = look.seed + uint32_t((bx * 7 + by * 13) * 4 + k);
            const double tint = 0.88 + 0.22 * lattice(bx * 4 + k, by, 77);
            Rgb c = scale(woodAt(w, along + 300.0 * k, across % strip + 50.0 * k), tint);
            const int inStrip = across % strip;
            if (inStrip < 1 || along < 1 || lx == 0 || ly == 0)
                c = scale(c, 0.5);
            put(img, x, y, c);
        }
    return img;
}

// Plaster: a height field of soft lumps and fine grain, lit from the top left.
QImage stucco(const Rgb &base, double lumpScale, double roughness, uint32_t seed)
{
    const int W = 1600, H = 1200;
    std::vector<double> h(size_t(W + 2) * (H + 2));
    for (int y = 0; y < H + 2; ++y)
        for (int x = 0; x < W + 2; ++x) {
            const double lump = fbm(x / lumpScale, y / lumpScale, 5, seed);
            const double grain = noise(x / 3.0, y / 3.0, seed + 50);
            // Trowel strokes: flat tops where the lumps are high.
            const double flat = std::min(lump, 0.62);
            h[size_t(y) * (W + 2) + x] = flat * 40.0 + grain * roughness;
        }
    QImage img(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            auto at = [&](int i, int j) { return h[size_t(j + 1) * (W + 2) + (i + 1)]; };
            const double dx = at(x + 1, y) - at(x - 1, y), dy = at(x, y + 1) - at(x, y - 1);
            const double shade = std::clamp(1.0 - 0.05 * (dx + dy), 0.7, 1.25);
            const double tone = 0.94 + 0.1 * fbm(x / 300.0, y / 300.0, 2, seed + 90);
            put(img, x, y, scale(base, shade * tone));
        }
    return img;
}

// ---------------------------------------------------------------------------
// Sprites.

QImage transparentImage(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

// Five glints that flare up and die away.
QImage starStrip()
{
    QImage img = transparentImage(24 * 4 + 23, 23);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double rays[5] = {4.5, 8.0, 11.0, 8.5, 5.0};
    const double glow[5] = {3.0, 5.0, 6.5, 5.0, 3.0};
    const int alpha[5] = {190, 240, 255, 210, 150};
    for (int k = 0; k < 5; ++k) {
        const QPointF c(24 * k + 11.5, 11.5);
        QRadialGradient g(c, glow[k]);
        g.setColorAt(0.0, QColor(255, 255, 235, alpha[k]));
        g.setColorAt(0.5, QColor(255, 240, 160, alpha[k] * 2 / 3));
        g.setColorAt(1.0, QColor(255, 220, 120, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(c, glow[k], glow[k]);
        // Four rays, thin at their tips, and four short diagonal ones.
        QPainterPath star;
        const double r = rays[k], w = 1.3, d = r * 0.45;
        for (int i = 0; i < 8; ++i) {
            const double a = i * kPi / 4, len = i % 2 == 0 ? r : d;
            const QPointF tip(c.x() + len * std::cos(a), c.y() + len * std::sin(a));
            const QPointF side(c.x() + w * std::cos(a + kPi / 8), c.y() + w * std::sin(a + kPi / 8));
            if (i == 0)
                star.moveTo(tip);
            else
                star.lineTo(tip);
            star.lineTo(side);
        }
        star.closeSubpath();
        p.setBrush(QColor(255, 255, 240, alpha[k]));
        p.drawPath(star);
    }
    return img;
}

// An iron weight with a ring on top: 40 x 48.
QImage weightSprite()
{
    QImage img = transparentImage(40, 48);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The ring.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(70, 72, 78), 3.2));
    p.drawEllipse(QRectF(12.5, 2.5, 15, 13));
    p.setPen(QPen(QColor(150, 154, 162), 1.0));
    p.drawArc(QRectF(13.5, 3.0, 13, 11), 40 * 16, 100 * 16);
    // The body: a trapezoid with a rounded top and a flat foot.
    QPainterPath body;
    body.moveTo(11, 15);
    body.lineTo(29, 15);
    body.quadTo(32, 15, 33, 18);
    body.lineTo(38.5, 44);
    body.quadTo(39, 47, 36, 47);
    body.lineTo(4, 47);
    body.quadTo(1, 47, 1.5, 44);
    body.lineTo(7, 18);
    body.quadTo(8, 15, 11, 15);
    QLinearGradient g(0, 0, 40, 0);
    g.setColorAt(0.0, QColor(52, 54, 60));
    g.setColorAt(0.35, QColor(128, 132, 140));
    g.setColorAt(0.55, QColor(92, 95, 102));
    g.setColorAt(1.0, QColor(40, 42, 46));
    p.setPen(QPen(QColor(28, 29, 32), 1.0));
    p.setBrush(g);
    p.drawPath(body);
    // A cast rim near the foot.
    p.setPen(QPen(QColor(30, 31, 34, 200), 1.0));
    p.drawLine(QPointF(3.5, 41.5), QPointF(36.5, 41.5));
    return img;
}

// ---------------------------------------------------------------------------
// Sounds.

constexpr int kRate = 44100;

bool writeWav(const std::string &path, const std::vector<double> &samples)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            std::fputc(int((v >> (8 * i)) & 255), f);
    };
    auto u16 = [&](uint32_t v) {
        std::fputc(int(v & 255), f);
        std::fputc(int((v >> 8) & 255), f);
    };
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(dataBytes);
    for (double s : samples) {
        const long v = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
        u16(uint32_t(int16_t(v)) & 0xFFFF);
    }
    const bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}

void normalise(std::vector<double> &s, double peak)
{
    double m = 0;
    for (double v : s)
        m = std::max(m, std::abs(v));
    if (m > 0)
        for (double &v : s)
            v *= peak / m;
}

// A short wooden knock: two damped partials and a click of noise.
std::vector<double> setSound()
{
    std::vector<double> s(size_t(kRate * 0.12));
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        const double attack = std::min(1.0, t / 0.0015);
        const double body = std::sin(2 * kPi * 880 * t) * std::exp(-t / 0.018) +
                            0.5 * std::sin(2 * kPi * 2310 * t) * std::exp(-t / 0.008) +
                            0.25 * std::sin(2 * kPi * 440 * t) * std::exp(-t / 0.03);
        const double click = (lattice(int32_t(i), 0, 5) * 2 - 1) * std::exp(-t / 0.003);
        s[i] = attack * (body + 0.35 * click);
    }
    normalise(s, 0.7);
    return s;
}

// A rising bell arpeggio that ends on a held chord.
std::vector<double> winSound()
{
    const double notes[] = {523.25, 659.25, 783.99, 1046.50};
    const double total = 1.6;
    std::vector<double> s(size_t(kRate * total));
    auto bell = [&](double start, double f, double decay, double gain) {
        for (size_t i = size_t(start * kRate); i < s.size(); ++i) {
            const double t = double(i) / kRate - start;
            const double attack = std::min(1.0, t / 0.004);
            s[i] += gain * attack *
                    (std::sin(2 * kPi * f * t) * std::exp(-t / decay) +
                     0.4 * std::sin(2 * kPi * 2 * f * t) * std::exp(-t / (decay * 0.5)) +
                     0.15 * std::sin(2 * kPi * 3.01 * f * t) * std::exp(-t / (decay * 0.3)));
        }
    };
    for (int k = 0; k < 4; ++k)
        bell(0.13 * k, notes[k], k == 3 ? 0.5 : 0.25, 1.0);
    for (int k = 0; k < 3; ++k)
        bell(0.52, notes[k] * 2, 0.45, 0.35);
    // Fade out the last 50 ms so the file ends silent.
    const size_t fade = size_t(kRate * 0.05);
    for (size_t i = 0; i < fade; ++i)
        s[s.size() - 1 - i] *= double(i) / fade;
    normalise(s, 0.75);
    return s;
}

// ---------------------------------------------------------------------------

bool save(const QImage &img, const std::string &path, const char *format, int quality = -1)
{
    QImageWriter w(QString::fromStdString(path), format);
    if (quality >= 0)
        w.setQuality(quality);
    if (std::string(format) == "tiff")
        w.setCompression(1);  // LZW
    if (!w.write(img)) {
        std::fprintf(stderr, "play-art: cannot write %s: %s\n", path.c_str(), w.errorString().toUtf8().constData());
        return false;
    }
    return true;
}

// The dialog's sample: the middle of the picture at a third of its size.
QImage sample(const QImage &pic)
{
    const QRect r((pic.width() - 189) / 2, (pic.height() - 150) / 2, 189, 150);
    return pic.copy(r).scaled(63, 50, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage gammaField()
{
    const OMyImagePtr f = makeGammaImage();
    QImage img(f->W, f->H, QImage::Format_RGB32);
    for (int y = 0; y < f->H; ++y)
        for (int x = 0; x < f->W; ++x) {
            const int32_t c = getPixelRGB(*f, x, y);
            img.setPixel(x, y, qRgb(c & 255, (c >> 8) & 255, (c >> 16) & 255));
        }
    return img;
}

} // namespace

static const char *const kToolName = "play-art";
static const char *const kToolUsage =
    "usage: play-art <resource folder>\n  Draws the background pictures, sprites and sounds of the play table.\n";

static int toolMain(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: play-art <resource folder>\n");
        return 2;
    }
    const std::string out = argv[1];
    struct Pic {
        const char *name;
        QImage image;
    };
    const std::array<Pic, 8> pics = {{
        {"parquet", parquet()},
        {"stucco1", stucco({226, 214, 190}, 90.0, 5.0, 301)},
        {"stucco4", stucco({150, 170, 186}, 45.0, 9.0, 304)},
        {"wood1", woodBoards({{214, 170, 118}, {150, 102, 58}, 0.045, 6.0, 501}, 150, false)},
        {"wood2", woodBoards({{150, 92, 56}, {84, 44, 24}, 0.06, 5.0, 502}, 120, false)},
        {"wood3", woodBoards({{226, 196, 150}, {176, 132, 84}, 0.035, 8.0, 503}, 200, true)},
        {"wood4", woodBoards({{120, 78, 50}, {58, 34, 22}, 0.05, 6.0, 504}, 160, true)},
        {"wood5", woodBoards({{178, 96, 62}, {110, 52, 34}, 0.055, 7.0, 505}, 100, false)},
    }};
    bool ok = true;
    for (const Pic &p : pics) {
        ok &= save(p.image, out + "/" + p.name + "-1600.jpg", "jpeg", 82);
        ok &= save(sample(p.image), out + "/" + p.name + "-but.png", "png");
    }
    ok &= save(gammaField(), out + "/col-gamma.png", "png");
    ok &= save(starStrip(), out + "/star.tif", "tiff");
    ok &= save(weightSprite(), out + "/weight.tif", "tiff");
    ok &= writeWav(out + "/set.wav", setSound());
    ok &= writeWav(out + "/win.wav", winSound());
    return ok ? 0 : 1;
}

int main(int argc, char **argv) {
    return toolkit::runTool(kToolName, kToolUsage, argc, argv, [&] {
        // The output folder first, before anything is drawn.
        if (argc >= 2 && argv[1][0] != '-' && !toolkit::outputFolder(kToolName, argv[1])) return 1;
        return toolMain(argc, argv);
    });
}
