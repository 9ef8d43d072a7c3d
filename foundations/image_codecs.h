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

// Encodes img as a file of the given type into out. PNG and TIFF keep every
// byte of an RGB or RGBA image (TIFF: for opaque images; translucent pixels
// may be stored premultiplied); BMP is encodeImageBMP's 32-bit file. False
// (out empty) when the image has no pixels or the encoder fails.
bool encodePicture(const OMyImage &img, TImageFileType type, std::vector<uint8_t> &out, std::string *error = nullptr);
