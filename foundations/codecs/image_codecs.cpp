// Picture decoding and encoding through QtGui's image codecs. This is the only
// file of the core that sees Qt.
#include "foundations/image_codecs.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <atomic>
#include <mutex>
#include <cstdio>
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

// A file of the PNG family (PNG, MNG, JNG) with a chunk longer than the bytes
// that follow it. The platform's PNG reader allocates a chunk's declared
// length before it reads the chunk, so a few hundred bytes could make it
// claim gigabytes; such a file is cut or damaged and is refused first.
bool hasChunkPastEnd(const uint8_t *d, size_t len) {
    if (len < 8 || (d[0] != 0x89 && d[0] != 0x8A && d[0] != 0x8B) || std::memcmp(d + 4, "\r\n\x1a\n", 4) != 0)
        return false;
    size_t at = 8;
    while (len - at >= 8) {
        const uint64_t size = uint64_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | d[at + 3];
        // Length, type, data and CRC.
        if (size + 12 > len - at) return true;
        if (std::memcmp(d + at + 4, "IEND", 4) == 0 || std::memcmp(d + at + 4, "MEND", 4) == 0) return false;
        at += size_t(size) + 12;
    }
    return false;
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

// How a picture is decoded.
struct TDecodeMode {
    bool bConvert = false;
    bool upright = true;     // turned by its EXIF orientation, as a viewer shows it
    bool keepColour = false; // colour bytes as stored whatever the alpha; alpha 255
};

// The same pixels read as not premultiplied: the colour bytes stay as they
// were stored, also where the alpha is 0.
QImage asStraightAlpha(QImage q) {
    switch (q.format()) {
        case QImage::Format_ARGB32_Premultiplied: q.reinterpretAsFormat(QImage::Format_ARGB32); break;
        case QImage::Format_RGBA8888_Premultiplied: q.reinterpretAsFormat(QImage::Format_RGBA8888); break;
        case QImage::Format_RGBA64_Premultiplied: q.reinterpretAsFormat(QImage::Format_RGBA64); break;
        default: break;
    }
    return q;
}

// Reads a picture that the reader gives as RGB32 (colour JPEGs) straight
// into the memory of an RGBA image, whose Qt words are then turned into
// bytes in place: no second copy of the picture. NotTried when the picture
// is of another kind (nothing read yet); Failed when the read failed.
enum class TStraightRead { NotTried, Done, Failed };

TStraightRead readStraightIntoRgba(QImageReader &reader, OMyImage &img, std::string *error) {
    const QSize size = reader.size();
    if (reader.imageFormat() != QImage::Format_RGB32 || !size.isValid() || size.isEmpty() ||
        !img.createWithLayout(size.width(), size.height(), 4, size.width() * 4))
        return TStraightRead::NotTried;
    QImage view(img.pMem, img.W, img.H, img.iBPL, QImage::Format_RGB32);
    if (!reader.read(&view)) {
        img.clear();
        setError(error, "picture not decodable: " + reader.errorString().toStdString());
        return TStraightRead::Failed;
    }
    // The reader may have made a picture of its own (turned upright, of
    // another size or kind): taken as any other.
    if (view.constBits() != img.pMem || view.format() != QImage::Format_RGB32 || view.width() != img.W ||
        view.height() != img.H)
        return createFromImage(img, view, true, error) ? TStraightRead::Done : TStraightRead::Failed;
    for (int32_t y = 0; y < img.H; ++y) {
        uint8_t *p = getPixelPtr(img, 0, y);
        for (int32_t x = 0; x < img.W; ++x, p += 4) {
            QRgb v;
            std::memcpy(&v, p, 4);
            p[0] = static_cast<uint8_t>(qRed(v));
            p[1] = static_cast<uint8_t>(qGreen(v));
            p[2] = static_cast<uint8_t>(qBlue(v));
            p[3] = 255;
        }
    }
    return TStraightRead::Done;
}

bool decodeWith(QImageReader &reader, bool cutBmp, const TDecodeMode &mode, OMyImage &img, std::string *error) {
    img.clear();
    QImageReader::setAllocationLimit(kReaderAllocationLimitMB);
    reader.setAutoTransform(mode.upright);
    const QSize announced = reader.size();
    if (announced.isValid() && !isPictureSizeAllowed(announced.width(), announced.height())) {
        setError(error, tooLarge(announced));
        return false;
    }
    if (cutBmp) {
        setError(error, "picture not decodable: the BMP data is cut short");
        return false;
    }
    if (mode.bConvert && !mode.keepColour) {
        const TStraightRead straight = readStraightIntoRgba(reader, img, error);
        if (straight != TStraightRead::NotTried) return straight == TStraightRead::Done;
    }
    QImage q = reader.read();
    if (q.isNull()) {
        setError(error, "picture not decodable: " + reader.errorString().toStdString());
        return false;
    }
    if (!mode.keepColour) return createFromImage(img, q, mode.bConvert, error);
    if (!createFromImage(img, asStraightAlpha(std::move(q)), true, error)) return false;
    for (int32_t y = 0; y < img.H; ++y) {
        uint8_t *p = getPixelPtr(img, 0, y);
        for (int32_t x = 0; x < img.W; ++x, p += 4) p[3] = 255;
    }
    return true;
}

bool decodeBytes(const uint8_t *data, size_t len, const TDecodeMode &mode, OMyImage &img, std::string *error) {
    img.clear();
    if (!data || len == 0) {
        setError(error, "picture not decodable: no data");
        return false;
    }
    bool handled = false;
    const bool ok = decodeOwnBmp(data, len, mode.bConvert || mode.keepColour, img, error, handled);
    if (handled) return ok;
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(len));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (hasChunkPastEnd(data, len)) {
        setError(error, "picture not decodable: a chunk of the file runs past its end");
        return false;
    }
    return decodeWith(reader, isCutBmp(data, len, len), mode, img, error);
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
    // Qt's 32-bit words (what its JPEG and most PNG readers give) are
    // written as bytes straight into the image, without a converted copy of
    // the whole picture first: the same bytes as the conversion gives.
    const QImage::Format from = picture.format();
    if (from == QImage::Format_RGB32 || from == QImage::Format_ARGB32) {
        const int32_t bpp = alpha ? 4 : 3;
        const int32_t bpl = alpha ? picture.width() * 4 : (picture.width() * 3 + 3) / 4 * 4;
        if (!img.createWithLayout(picture.width(), picture.height(), bpp, bpl)) {
            setError(error, "no memory for the decoded picture");
            return false;
        }
        const bool opaque = from == QImage::Format_RGB32;
        for (int y = 0; y < picture.height(); ++y) {
            const QRgb *s = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
            uint8_t *t = getPixelPtr(img, 0, y);
            for (int x = 0; x < picture.width(); ++x, t += bpp) {
                const QRgb v = s[x];
                t[0] = static_cast<uint8_t>(qRed(v));
                t[1] = static_cast<uint8_t>(qGreen(v));
                t[2] = static_cast<uint8_t>(qBlue(v));
                if (alpha) t[3] = opaque ? 255 : static_cast<uint8_t>(qAlpha(v));
            }
        }
        return true;
    }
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
    TDecodeMode mode;
    mode.bConvert = bConvert;
    return decodeBytes(data, len, mode, img, error);
}

bool decodePictureOfSize(const uint8_t *data, size_t len, bool bConvert, int32_t W, int32_t H, OMyImage &img,
                         std::string *error) {
    TDecodeMode mode;
    mode.bConvert = bConvert;
    if (!decodeBytes(data, len, mode, img, error)) return false;
    if (img.W == W && img.H == H) return true;
    const std::string upright = std::to_string(img.W) + " x " + std::to_string(img.H);
    // The size may be that of the picture as stored, before its orientation.
    mode.upright = false;
    if (decodeBytes(data, len, mode, img, error) && img.W == W && img.H == H) return true;
    img.clear();
    setError(error, "picture of " + upright + " pixels, not " + std::to_string(W) + " x " + std::to_string(H));
    return false;
}

// A copy of a TIFF file whose first image's extra samples (the alpha) are
// marked as of no meaning, when it marks them as alpha; else empty. The
// platform's TIFF reader multiplies the colours by an unassociated alpha,
// which would turn every clear pixel black.
std::vector<uint8_t> tiffWithoutAlpha(const uint8_t *d, size_t len) {
    if (len < 8) return {};
    const bool little = d[0] == 'I' && d[1] == 'I' && d[2] == 42 && d[3] == 0;
    const bool big = d[0] == 'M' && d[1] == 'M' && d[2] == 0 && d[3] == 42;
    if (!little && !big) return {};
    auto get = [&](size_t at, int n) -> uint32_t {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v |= uint32_t(d[at + size_t(i)]) << (8 * (little ? i : n - 1 - i));
        return v;
    };
    const uint64_t ifd = get(4, 4);
    if (ifd + 2 > len) return {};
    const uint32_t entries = get(size_t(ifd), 2);
    if (ifd + 2 + uint64_t(entries) * 12 > len) return {};
    for (uint32_t k = 0; k < entries; ++k) {
        const size_t e = size_t(ifd + 2 + uint64_t(k) * 12);
        if (get(e, 2) != 338 || get(e + 2, 2) != 3) continue;  // ExtraSamples, SHORT values
        const uint64_t count = get(e + 4, 4);
        const uint64_t at = count <= 2 ? e + 8 : get(e + 8, 4);
        if (count == 0 || at + count * 2 > len) return {};
        std::vector<uint8_t> copy(d, d + len);
        bool changed = false;
        for (uint64_t v = 0; v < count; ++v) {
            const size_t p = size_t(at + v * 2);
            if (get(p, 2) == 1 || get(p, 2) == 2) copy[p] = copy[p + 1] = 0, changed = true;
        }
        if (!changed) return {};
        return copy;
    }
    return {};
}

bool decodePieceMap(const uint8_t *data, size_t len, OMyImage &img, std::string *error) {
    TDecodeMode mode;
    mode.bConvert = true;
    mode.keepColour = true;
    if (data) {
        const std::vector<uint8_t> plain = tiffWithoutAlpha(data, len);
        if (!plain.empty()) return decodeBytes(plain.data(), plain.size(), mode, img, error);
    }
    return decodeBytes(data, len, mode, img, error);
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

// ---------------------------------------------------------------------------
// Damage reports of the codecs: the JPEG codec says "Corrupt JPEG data: ..."
// or "Premature end of JPEG file" and decodes what it can.

namespace {
thread_local TCodecDamageWatch *tCurrentWatch = nullptr;
// The handler that was installed before the sink, which stays installed from
// the first watch on: installing and restoring per watch would race between
// threads and could make the sink its own "previous" handler.
std::atomic<QtMessageHandler> gPreviousHandler{nullptr};
std::once_flag gSinkInstalled;
}  // namespace

struct TCodecDamageSink {
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (TCodecDamageWatch *watch = tCurrentWatch;
            watch && type == QtWarningMsg && context.category && std::strncmp(context.category, "qt.gui.imageio", 14) == 0) {
            const std::string message = text.toStdString();
            if (message.rfind("Corrupt JPEG data", 0) == 0 || message.rfind("Premature end of JPEG file", 0) == 0) {
                if (watch->damage_.empty()) watch->damage_ = message;
                return;
            }
        }
        // Anything else goes where it went before (Qt's own output when
        // nothing was installed).
        if (QtMessageHandler previous = gPreviousHandler.load())
            previous(type, context, text);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    }
};

TCodecDamageWatch::TCodecDamageWatch() : outer_(tCurrentWatch) {
    std::call_once(gSinkInstalled, [] { gPreviousHandler = qInstallMessageHandler(&TCodecDamageSink::handle); });
    tCurrentWatch = this;
}

TCodecDamageWatch::~TCodecDamageWatch() { tCurrentWatch = outer_; }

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
