// Decoding and encoding of picture files (JPEG, PNG, GIF, TIFF, BMP and the
// other formats the platform's codecs read). The header is plain C++; the
// implementation is the one core file that uses QtGui.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class OMyImage;

enum class TImageFileType { PNG, TIFF, BMP };

// Decodes the bytes of a picture file into img, normalised to 8-bit R, G, B
// (no alpha) or R, G, B, A byte order whatever the file's depth (grey,
// palette, 16 bits a sample, CMYK), turned upright by its EXIF orientation.
// With bConvert the result is always RGBA (alpha 255 where the picture has
// none). Pictures larger than isPictureSizeAllowed permits are refused before
// their pixels are decoded. On failure img is empty, false is returned and
// *error (when given) says why.
bool decodePicture(const uint8_t *data, size_t len, bool bConvert, OMyImage &img, std::string *error = nullptr);
bool decodePictureFile(const std::string &path, bool bConvert, OMyImage &img, std::string *error = nullptr);

// Decodes a picture whose size W x H is known beforehand (a jigsaw file's
// header holds it) like decodePicture: turned upright by its EXIF
// orientation when that gives W x H, else as stored when that does (the
// header may hold the size before the orientation); fails when neither does.
bool decodePictureOfSize(const uint8_t *data, size_t len, bool bConvert, int32_t W, int32_t H, OMyImage &img,
                         std::string *error = nullptr);

// Decodes a piece map like decodePicture with bConvert, but takes its colour
// bytes as stored whatever their alpha (a clear pixel keeps its colour, a
// premultiplied file is not divided by its alpha) and makes every pixel
// opaque: the colours are the pieces' codes, the alpha carries no meaning.
bool decodePieceMap(const uint8_t *data, size_t len, OMyImage &img, std::string *error = nullptr);

// Encodes img as a file of the given type into out. PNG and TIFF keep every
// byte of an RGB or RGBA image (TIFF: for opaque images; translucent pixels
// may be stored premultiplied); BMP is encodeImageBMP's 32-bit file. False
// (out empty) when the image has no pixels or the encoder fails.
bool encodePicture(const OMyImage &img, TImageFileType type, std::vector<uint8_t> &out, std::string *error = nullptr);

// While one lives, the warnings that the platform's picture codecs give on
// this thread about damaged data (a JPEG cut short decodes, its missing rows
// grey, with no more than a warning) are noted instead of printed. A tool
// that makes files from a picture refuses it when damaged() says so; the game
// shows what the codec could decode.
class TCodecDamageWatch {
public:
    TCodecDamageWatch();
    ~TCodecDamageWatch();
    TCodecDamageWatch(const TCodecDamageWatch &) = delete;
    TCodecDamageWatch &operator=(const TCodecDamageWatch &) = delete;
    bool damaged() const { return !damage_.empty(); }
    // The codec's first word on the damage, "" when there was none.
    const std::string &damage() const { return damage_; }

private:
    friend struct TCodecDamageSink;
    TCodecDamageWatch *outer_;
    std::string damage_;
};
