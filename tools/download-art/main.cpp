// Draws the download dialog's pictures into the resource folder, 28 x 28
// RGBA each:
//   dn-download.png  the Download button's picture: a green arrow into a tray
//   dn-stop.png      the Stop button's picture: a red octagon with a white bar
//   dn-gull.png      the checkmark on the jigsaws already present: a white
//                    check on a green disc with a thin white ring, so it shows
//                    on light and dark thumbnails alike
//
//   download-art <resource folder>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QSaveFile>
#include <QString>
#include <cmath>
#include <cstdio>
#include <functional>
#include "tools/tool_kit.h"

namespace {

constexpr int kSize = 28;

const QColor kGreen(60, 164, 84);
const QColor kRed(214, 64, 56);
const QColor kSteel(120, 132, 150);

void shaded(QPainter &p, const QPainterPath &path, const QColor &fill)
{
    const QRectF b = path.boundingRect();
    QLinearGradient g(b.topLeft(), b.bottomLeft());
    g.setColorAt(0, fill.lighter(125));
    g.setColorAt(1, fill);
    p.setBrush(g);
    p.setPen(QPen(fill.darker(160), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

void drawDownload(QPainter &p)
{
    // The tray.
    QPainterPath tray;
    tray.moveTo(3, 17);
    tray.lineTo(3, 24.5);
    tray.lineTo(25, 24.5);
    tray.lineTo(25, 17);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kSteel.darker(130), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tray);
    // The arrow.
    QPainterPath arrow;
    arrow.addPolygon(QPolygonF({{10.5, 2.5}, {17.5, 2.5}, {17.5, 11}, {22.5, 11}, {14, 20.5}, {5.5, 11},
                                {10.5, 11}, {10.5, 2.5}}));
    shaded(p, arrow, kGreen);
}

void drawStop(QPainter &p)
{
    QPolygonF oct;
    for (int i = 0; i < 8; ++i) {
        const double a = (22.5 + 45.0 * i) * 3.14159265358979 / 180.0;
        oct << QPointF(14 + 11.5 * std::cos(a), 14 + 11.5 * std::sin(a));
    }
    QPainterPath path;
    path.addPolygon(oct);
    path.closeSubpath();
    shaded(p, path, kRed);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(7.5, 12, 13, 4), 1.2, 1.2);
}

void drawGull(QPainter &p)
{
    p.setPen(QPen(Qt::white, 1.6));
    QRadialGradient g(QPointF(11, 10), 14);
    g.setColorAt(0, kGreen.lighter(130));
    g.setColorAt(1, kGreen.darker(115));
    p.setBrush(g);
    p.drawEllipse(QRectF(1.5, 1.5, 25, 25));
    QPainterPath check;
    check.moveTo(7.5, 14.5);
    check.lineTo(12, 19);
    check.lineTo(20.5, 8.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 3.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(check);
}

bool save(const QString &folder, const char *name, const std::function<void(QPainter &)> &draw)
{
    QImage img(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
    }
    QSaveFile f(folder + "/" + name);
    if (!f.open(QIODevice::WriteOnly) || !img.convertToFormat(QImage::Format_ARGB32).save(&f, "PNG") ||
        !f.commit()) {
        std::fprintf(stderr, "download-art: cannot write %s/%s\n", qPrintable(folder), name);
        return false;
    }
    return true;
}

} // namespace

static const char *const kToolName = "download-art";
static const char *const kToolUsage =
    "usage: download-art <resource folder>\n  Draws the pictures of the download dialog.\n";

static int toolMain(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: download-art <resource folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const bool ok = save(folder, "dn-download.png", drawDownload) && save(folder, "dn-stop.png", drawStop) &&
                    save(folder, "dn-gull.png", drawGull);
    return ok ? 0 : 1;
}

int main(int argc, char **argv) {
    return toolkit::runTool(kToolName, kToolUsage, argc, argv, [&] {
        // The output folder first, before anything is drawn.
        if (argc >= 2 && argv[1][0] != '-' && !toolkit::outputFolder(kToolName, argv[1])) return 1;
        return toolMain(argc, argv);
    });
}
