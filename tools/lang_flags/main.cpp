// Draws the flag pictures of the shipped languages and the custom flag shown
// for a language without a picture of its own. Output: <resources>/language/
// english.png, german.png and <resources>/lang_flag_custom.bmp, 60 x 40 pixels
// each.
//
//   lang_flags <resource folder>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QSaveFile>
#include <cstdio>
#include "tools/tool_kit.h"

namespace {

constexpr int kW = 60, kH = 40;

// The flag of the United Kingdom, simplified for a small picture: the red
// diagonals run through the middle instead of being counterchanged.
QImage englishFlag()
{
    QImage img(kW, kH, QImage::Format_RGB888);
    const QColor blue(1, 33, 105), red(200, 16, 46), white(255, 255, 255);
    // The flag's own 2:1 picture, centred on a 3:2 canvas of the field colour.
    img.fill(blue);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF f(0, (kH - kW / 2.0) / 2.0, kW, kW / 2.0);
    p.setClipRect(f);
    const double u = f.height() / 30.0;  // the flag's unit: its height is 30 units
    auto diagonals = [&](const QColor &c, double width) {
        QPen pen(c, width * u);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.drawLine(f.topLeft() - QPointF(10, 5), f.bottomRight() + QPointF(10, 5));
        p.drawLine(f.bottomLeft() + QPointF(-10, 5), f.topRight() + QPointF(10, -5));
    };
    diagonals(white, 6);
    diagonals(red, 2);
    p.setPen(Qt::NoPen);
    const QPointF c = f.center();
    p.fillRect(QRectF(f.left(), c.y() - 5 * u, f.width(), 10 * u), white);
    p.fillRect(QRectF(c.x() - 5 * u, f.top(), 10 * u, f.height()), white);
    p.fillRect(QRectF(f.left(), c.y() - 3 * u, f.width(), 6 * u), red);
    p.fillRect(QRectF(c.x() - 3 * u, f.top(), 6 * u, f.height()), red);
    p.end();
    return img;
}

// The flag of Germany: three horizontal bands, black, red and gold.
QImage germanFlag()
{
    QImage img(kW, kH, QImage::Format_RGB888);
    QPainter p(&img);
    const QColor bands[3] = {QColor(0, 0, 0), QColor(221, 0, 0), QColor(255, 206, 0)};
    for (int i = 0; i < 3; ++i)
        p.fillRect(QRect(0, i * kH / 3, kW, (i + 1) * kH / 3 - i * kH / 3), bands[i]);
    p.end();
    return img;
}

// A neutral flag: a globe in white on slate blue, with a thin border.
QImage customFlag()
{
    QImage img(kW, kH, QImage::Format_RGB888);
    img.fill(QColor(84, 110, 138));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 210, 220), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, kW - 1, kH - 1));
    const QPointF c(kW / 2.0, kH / 2.0);
    const double r = 13;
    p.setPen(QPen(Qt::white, 1.6));
    p.drawEllipse(c, r, r);
    p.drawEllipse(c, r * 0.45, r);
    p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
    p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
    const double dy = r * 0.5, dx = r * 0.866;
    p.drawLine(QPointF(c.x() - dx, c.y() - dy), QPointF(c.x() + dx, c.y() - dy));
    p.drawLine(QPointF(c.x() - dx, c.y() + dy), QPointF(c.x() + dx, c.y() + dy));
    p.end();
    return img;
}

// Writes the picture through a temporary file that replaces the old one only
// once it is complete.
bool savePicture(const QImage &img, const QString &path, const char *format)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && img.save(&file, format) && file.commit();
}

} // namespace

static const char *const kToolName = "lang_flags";
static const char *const kToolUsage =
    "usage: lang_flags <resource folder>\n  Draws the flags of the shipped languages and the custom flag.\n";

static int toolMain(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: lang_flags <resource folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString english = root + "/language/english.png";
    const QString german = root + "/language/german.png";
    const QString custom = root + "/lang_flag_custom.bmp";
    if (!savePicture(englishFlag(), english, "PNG") || !savePicture(germanFlag(), german, "PNG") ||
        !savePicture(customFlag(), custom, "BMP")) {
        std::fprintf(stderr, "lang_flags: cannot write the flags into %s\n", argv[1]);
        return 1;
    }
    std::printf("wrote %s, %s and %s\n", qPrintable(english), qPrintable(german), qPrintable(custom));
    return 0;
}

int main(int argc, char **argv) {
    return toolkit::runTool(kToolName, kToolUsage, argc, argv, [&] {
        // The output folder first, before anything is drawn.
        if (argc >= 2 && argv[1][0] != '-' && !toolkit::outputFolder(kToolName, argv[1])) return 1;
        return toolMain(argc, argv);
    });
}
