// Picture decoding and encoding through QtGui's image codecs. This is the only
// file of the core that sees Qt.
#include "foundations/image_codecs.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <cstring>

#include "foundations/gui/image_qt.h"
#include "foundations/image.h"
#include "foundations/utils.h"

namespace {

void setError(std::string *error, const std::string &text) {
    if (error) *error = text;
}

// The reader refuses to allocate more than this many megabytes for one
// decoded picture. The largest picture the game takes (kMaxPicturePixels)
// decodes to 8 bytes a pixel at 16 bits a sample, about 400 MB; the size is
// also checked from the file's header before any pixel is decoded.
constexpr int kReaderAllocationLimitMB = static_cast<int>(kMaxPicturePixels * 8 / (1024 * 1024)) + 1;
// The largest picture file read: the largest picture at 8 bytes a pixel,
// uncompressed, and its header.
constexpr uint64_t kMaxPictureFileBytes = uint64_t(kMaxPicturePixels) * 8 + (1 << 20);

std::string tooLarge(const QSize &s) {
    return "picture too large: " + std::to_string(s.width()) + " x " + std::to_string(s.height()) +
           " pixels (the most is " + std::to_string(kMaxPicturePixels) + " pixels, " +
           std::to_string(kMaxPictureSide) + " on a side)";
}

uint32_t le(const uint8_t *p, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

// Qt's BMP reader fills the rows that a cut file lacks with zeros and reports
// success. A cut BMP (a short picture block of a saved game) must fail
// instead, so uncompressed BMPs are measured against their header first.
// head holds the file's first bytes (at least 54 when there are that many),
// total is the file's length.
bool isCutBmp(const uint8_t *head, size_t headLen, uint64_t total) {
    if (headLen < 54 || head[0] != 'B' || head[1] != 'M') return false;
    const uint32_t offset = le(head + 10, 4), infoSize = le(head + 14, 4);
    const int32_t w = static_cast<int32_t>(le(head + 18, 4)), h = static_cast<int32_t>(le(head + 22, 4));
    const uint32_t bpp = le(head + 28, 2), compression = le(head + 30, 4);
    // Only the plain layouts have a known length (BI_RGB, BI_BITFIELDS, BI_ALPHABITFIELDS).
    if (infoSize < 40 || w <= 0 || h == 0 || bpp == 0 || (compression != 0 && compression != 3 && compression != 6))
        return false;
    const uint64_t row = (static_cast<uint64_t>(w) * bpp + 31) / 32 * 4;
    const uint64_t rows = h < 0 ? -static_cast<int64_t>(h) : h;
    return total < offset + row * rows;
}

// The 32-bit top-down BMP that encodeImageBMP writes (saved pictures and
// thumbnails) is read directly: the same pixels as Qt's reader gives (the
// fourth byte is not alpha), without its intermediate copies.
bool decodeOwnBmp(const uint8_t *d, size_t len, bool bConvert, OMyImage &img, std::string *error, bool &handled) {
    handled = false;
    if (len < 54 || d[0] != 'B' || d[1] != 'M' || le(d + 10, 4) != 54 || le(d + 14, 4) != 40 ||
        le(d + 26, 2) != 1 || le(d + 28, 2) != 32 || le(d + 30, 4) != 0)
        return false;
    const int64_t w = static_cast<int32_t>(le(d + 18, 4)), h = -static_cast<int64_t>(static_cast<int32_t>(le(d + 22, 4)));
    if (w < 1 || h < 1) return false;
    handled = true;
    if (!isPictureSizeAllowed(w, h)) {
        setError(error, tooLarge(QSize(static_cast<int>(w), static_cast<int>(h))));
        return false;
    }
    if (len < 54 + static_cast<uint64_t>(w) * h * 4) {
        setError(error, "picture not decodable: the BMP data is cut short");
        return false;
    }
    const int32_t bpp = bConvert ? 4 : 3;
    const int32_t bpl = static_cast<int32_t>(bConvert ? w * 4 : (w * 3 + 3) / 4 * 4);
    if (!img.createWithLayout(static_cast<int32_t>(w), static_cast<int32_t>(h), bpp, bpl)) {
        setError(error, "no memory for the decoded picture");
        return false;
    }
    const uint8_t *s = d + 54;
    for (int32_t y = 0; y < h; ++y) {
        uint8_t *t = getPixelPtr(img, 0, y);
        for (int64_t x = 0; x < w; ++x, s += 4, t += bpp) {
            t[0] = s[2];
            t[1] = s[1];
            t[2] = s[0];
            if (bConvert) t[3] = 255;
        }
    }
    return true;
}

bool decodeWith(QImageReader &reader, bool cutBmp, bool bConvert, OMyImage &img, std::string *error) {
    img.clear();
    QImageReader::setAllocationLimit(kReaderAllocationLimitMB);
    reader.setAutoTransform(true); // upright by the EXIF orientation, as a viewer shows it
    const QSize announced = reader.size();
    if (announced.isValid() && !isPictureSizeAllowed(announced.width(), announced.height())) {
        setError(error, tooLarge(announced));
        return false;
    }
    if (cutBmp) {
        setError(error, "picture not decodable: the BMP data is cut short");
        return false;
    }
    QImage q = reader.read();
    if (q.isNull()) {
        setError(error, "picture not decodable: " + reader.errorString().toStdString());
        return false;
    }
    return createFromImage(img, q, bConvert, error);
}

} // namespace

bool createFromImage(OMyImage &img, const QImage &picture, bool bConvert, std::string *error) {
    img.clear();
    if (picture.isNull()) {
        setError(error, "no picture");
        return false;
    }
    if (!isPictureSizeAllowed(picture.width(), picture.height())) {
        setError(error, tooLarge(picture.size()));
        return false;
    }
    const bool alpha = bConvert || picture.hasAlphaChannel();
    const QImage q = picture.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (q.isNull()) {
        setError(error, "picture not convertible (out of memory)");
        return false;
    }
    // RGB rows keep Qt's padding to 4 bytes; RGBA rows are never padded.
    const int32_t bpp = alpha ? 4 : 3;
    const int32_t bpl = alpha ? q.width() * 4 : static_cast<int32_t>(q.bytesPerLine());
    if (!img.createWithLayout(q.width(), q.height(), bpp, bpl)) {
        setError(error, "no memory for the decoded picture");
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(q.width()) * bpp;
    for (int y = 0; y < q.height(); ++y) std::memcpy(getPixelPtr(img, 0, y), q.constScanLine(y), rowBytes);
    return true;
}

bool decodePicture(const uint8_t *data, size_t len, bool bConvert, OMyImage &img, std::string *error) {
    if (!data || len == 0) {
        img.clear();
        setError(error, "picture not decodable: no data");
        return false;
    }
    img.clear();
    bool handled = false;
    const bool ok = decodeOwnBmp(data, len, bConvert, img, error, handled);
    if (handled) return ok;
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(len));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return decodeWith(reader, isCutBmp(data, len, len), bConvert, img, error);
}

bool decodePictureFile(const std::string &path, bool bConvert, OMyImage &img, std::string *error) {
    // Read through the shared reader of outside files, which refuses a
    // folder, a pipe or a device before opening anything that could block.
    std::vector<uint8_t> bytes;
    std::string why;
    if (!readRegularFile(path, bytes, kMaxPictureFileBytes, &why)) {
        img.clear();
        setError(error, "picture not readable: " + path + ": " + why);
        return false;
    }
    return decodePicture(bytes.data(), bytes.size(), bConvert, img, error);
}

bool encodePicture(const OMyImage &img, TImageFileType type, std::vector<uint8_t> &out, std::string *error) {
    out.clear();
    if (!img.pMem || img.W < 1 || img.H < 1 || (img.iBPP != 3 && img.iBPP != 4)) {
        setError(error, "no pixels to encode");
        return false;
    }
    if (type == TImageFileType::BMP) {
        out = encodeImageBMP(img);
        if (out.empty()) setError(error, "picture too large for a BMP file");
        return !out.empty();
    }
    // A view of the pixels, not a copy: the writer only reads them.
    const bool alpha = img.iBPP == 4 && img.bAlpha;
    const QImage q(img.pMem, img.W, img.H, img.iBPL,
                   img.iBPP == 4 ? (alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888)
                                 : QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, type == TImageFileType::PNG ? "png" : "tiff");
    if (type == TImageFileType::TIFF) writer.setCompression(1); // LZW: maps are mostly flat colour
    if (!writer.write(q)) {
        setError(error, "picture not encodable: " + writer.errorString().toStdString());
        return false;
    }
    out.assign(bytes.constData(), bytes.constData() + bytes.size());
    return true;
}
