// What the art tools that draw button images do alike: the command line
// "<resource folder> [--sheet sheet.png]" and a picture written as PNG through
// a save file, so that a failed write never leaves half a picture in place.
#pragma once

#include <QImage>
#include <QSaveFile>
#include <QString>
#include <cstdio>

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

// Reads "<resource folder> [--sheet sheet.png]" in any order. An unknown
// option, a second folder or a missing folder leaves folder empty.
inline void readFolderAndSheet(int argc, char **argv, QString &folder, QString &sheet)
{
    for (int k = 1; k < argc; ++k) {
        const QString a = QString::fromLocal8Bit(argv[k]);
        if (a == QLatin1String("--sheet") && k + 1 < argc)
            sheet = QString::fromLocal8Bit(argv[++k]);
        else if (folder.isEmpty() && !a.startsWith(QLatin1Char('-')))
            folder = a;
        else
            folder.clear(), k = argc;
    }
}

} // namespace artkit
