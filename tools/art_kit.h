// What the art tools that draw button images do alike: pictures written as PNG
// through a save file, so that a failed write never leaves half a picture in
// place, and the run of a tool that draws a named set of them.
#pragma once

#include <QGuiApplication>
#include <QImage>
#include <QSaveFile>
#include <QString>
#include <cstdio>
#include <iterator>

namespace artkit {

// Writes img to path as PNG; on failure prints "<tool>: cannot write <path>".
inline bool writePng(const char *tool, const QImage &img, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !img.save(&file, "PNG") || !file.commit()) {
        std::fprintf(stderr, "%s: cannot write %s\n", tool, qPrintable(path));
        return false;
    }
    return true;
}

// The whole run of a tool that draws a set of button images:
//   <tool> <resource folder> [--sheet sheet.png]
// Each picture goes to <folder>/<name>.png drawn by render(picture), the
// contact sheet made by contactSheet() to the --sheet file. Returns the exit
// status: 2 for a wrong command line, 1 for a failed write.
template <class Pictures, class Render, class Sheet>
int drawButtons(const char *tool, const char *what, int &argc, char **argv, const Pictures &pictures,
                Render &&render, Sheet &&contactSheet)
{
    QString folder, sheet;
    for (int k = 1; k < argc; ++k) {
        const QString a = QString::fromLocal8Bit(argv[k]);
        if (a == QLatin1String("--sheet") && k + 1 < argc)
            sheet = QString::fromLocal8Bit(argv[++k]);
        else if (folder.isEmpty() && !a.startsWith(QLatin1Char('-')))
            folder = a;
        else
            folder.clear(), k = argc;
    }
    if (folder.isEmpty()) {
        std::fprintf(stderr, "usage: %s <resource folder> [--sheet sheet.png]\n", tool);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    for (const auto &pic : pictures)
        if (!writePng(tool, render(pic), folder + QLatin1Char('/') + QLatin1String(pic.name) + ".png"))
            return 1;
    if (!sheet.isEmpty() && !writePng(tool, contactSheet(), sheet))
        return 1;
    std::printf("wrote %d %s into %s\n", int(std::size(pictures)), what, qPrintable(folder));
    return 0;
}

} // namespace artkit
