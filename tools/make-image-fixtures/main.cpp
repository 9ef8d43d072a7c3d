// Writes the decoder test pictures into the folder given as the argument.
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageWriter>

#include <cstdio>
#include <vector>

#include "tools/make-image-fixtures/pattern.h"
#include "tools/tool_kit.h"

using namespace fixture;

namespace {

QString gDir;

bool save(const QImage &img, const char *name, const char *format, int quality = -1) {
    QImageWriter w(gDir + "/" + name, format);
    if (quality >= 0) w.setQuality(quality);
    if (!w.write(img)) {
        std::fprintf(stderr, "%s: %s\n", name, qPrintable(w.errorString()));
        return false;
    }
    return true;
}

bool saveBytes(const QByteArray &bytes, const char *name) {
    QFile f(gDir + "/" + name);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QImage palettePicture(bool withAlpha) {
    QImage img(kW, kH, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (uint32_t c : kPalette) table.push_back(withAlpha ? c : (c | 0xFF000000u));
    img.setColorTable(table);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) img.setPixel(x, y, static_cast<uint>(paletteIndex(x, y)));
    return img;
}

QImage picture16(bool withAlpha) {
    QImage img(kW, kH, withAlpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            img.setPixelColor(x, y, QColor::fromRgba64(red(x, y) * 257, green(x, y) * 257, blue(x, y) * 257,
                                                       withAlpha ? alpha(x, y) * 257 : 65535));
    return img;
}

// A GIF of the palette picture with entry 3 transparent. The pixels are
// written as plain LZW literals with a clear code at the start of every run of
// 250, so the code width stays at 9 bits and no string table is needed.
QByteArray paletteGif() {
    QByteArray g("GIF89a");
    auto u16 = [&](int v) { g.append(char(v & 0xFF)).append(char(v >> 8)); };
    u16(kW);
    u16(kH);
    g.append(char(0xF7)).append(char(0)).append(char(0)); // global table of 256 entries
    for (int i = 0; i < 256; ++i) {
        const uint32_t c = i < 4 ? kPalette[i] : 0;
        g.append(char(c >> 16)).append(char(c >> 8)).append(char(c));
    }
    g.append("\x21\xF9\x04\x01\x00\x00\x03\x00", 8); // graphic control: index 3 transparent
    g.append(char(0x2C));
    u16(0), u16(0), u16(kW), u16(kH);
    g.append(char(0));
    g.append(char(8)); // minimum code size
    std::vector<int> codes;
    int run = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (run++ % 250 == 0) codes.push_back(256);
            codes.push_back(paletteIndex(x, y));
        }
    codes.push_back(257);
    QByteArray data;
    uint32_t acc = 0;
    int bits = 0;
    for (int c : codes) {
        acc |= static_cast<uint32_t>(c) << bits;
        bits += 9;
        while (bits >= 8) {
            data.append(char(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    }
    if (bits > 0) data.append(char(acc & 0xFF));
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const qsizetype n = std::min<qsizetype>(255, data.size() - i);
        g.append(char(n)).append(data.mid(i, n));
    }
    g.append(char(0)).append(char(0x3B));
    return g;
}

// A JPEG with an EXIF block that says orientation 6, spliced in after SOI.
QByteArray exifJpeg() {
    QImage img(kExifW, kExifH, QImage::Format_RGB888);
    for (int y = 0; y < kExifH; ++y)
        for (int x = 0; x < kExifW; ++x) img.setPixelColor(x, y, x < kExifW / 2 ? QColor(255, 0, 0) : QColor(0, 0, 255));
    QByteArray jpeg;
    {
        QImageWriter w;
        QFile tmp(gDir + "/.exif-tmp.jpg");
        w.setFileName(tmp.fileName());
        w.setFormat("jpeg");
        w.setQuality(95);
        if (!w.write(img) || !tmp.open(QIODevice::ReadOnly)) return {};
        jpeg = tmp.readAll();
        tmp.remove();
    }
    // Exif header, then a little-endian TIFF block with one IFD entry:
    // tag 0x0112 (orientation), type 3 (short), count 1, value 6.
    const QByteArray tiff("II*\x00\x08\x00\x00\x00"
                          "\x01\x00"
                          "\x12\x01\x03\x00\x01\x00\x00\x00\x06\x00\x00\x00"
                          "\x00\x00\x00\x00",
                          26);
    QByteArray app1("Exif\x00\x00", 6);
    app1 += tiff;
    QByteArray seg("\xFF\xE1", 2);
    const int len = static_cast<int>(app1.size()) + 2;
    seg.append(char(len >> 8)).append(char(len & 0xFF)).append(app1);
    return jpeg.left(2) + seg + jpeg.mid(2);
}

} // namespace

static const char *const kToolName = "make-image-fixtures";
static const char *const kToolUsage =
    "usage: make-image-fixtures <output folder>\n  Writes the decoder test pictures into the folder.\n";

static int toolMain(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    gDir = QString::fromLocal8Bit(argv[1]);

    QImage grey8(kW, kH, QImage::Format_Grayscale8), grey16(kW, kH, QImage::Format_Grayscale16);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            grey8.setPixel(x, y, qRgb(grey(x, y), grey(x, y), grey(x, y)));
            reinterpret_cast<uint16_t *>(grey16.scanLine(y))[x] = static_cast<uint16_t>(grey(x, y) * 257);
        }
    // Flat grey blocks survive JPEG's loss well enough for a tolerance test.
    QImage greyJpeg(16, 16, QImage::Format_Grayscale8);
    greyJpeg.fill(QColor(90, 90, 90));

    bool ok = save(grey8, "grey8.png", "png") && save(grey16, "grey16.png", "png") &&
              save(palettePicture(false), "palette.png", "png") &&
              save(palettePicture(true), "palette-alpha.png", "png") &&
              save(palettePicture(false), "palette.bmp", "bmp") && save(picture16(false), "rgb16.png", "png") &&
              save(picture16(true), "rgba16.png", "png") && save(picture16(false), "rgb16.tif", "tiff") &&
              save(greyJpeg, "grey.jpg", "jpeg", 95) && saveBytes(paletteGif(), "palette-alpha.gif");
    const QByteArray exif = exifJpeg();
    ok = ok && !exif.isEmpty() && saveBytes(exif, "exif-orientation6.jpg");
    return ok ? 0 : 1;
}

int main(int argc, char **argv) {
    return toolkit::runTool(kToolName, kToolUsage, argc, argv, [&] {
        // The output folder first, before anything is drawn.
        if (argc >= 2 && argv[1][0] != '-' && !toolkit::outputFolder(kToolName, argv[1])) return 1;
        return toolMain(argc, argv);
    });
}
