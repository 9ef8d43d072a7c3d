// The program's image: a pixel bitmap in memory that the raster operations
// read and write byte by byte, with an optional OpenGL rectangle texture made
// from it by the GL layer. This file and image.cpp are plain C++; decoding and
// encoding of picture files go through foundations/image_codecs.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundations/types.h"

// Pictures larger than this are refused when decoded: the builder keeps a
// picture-sized piece map, the play picture and the piece images (four turns
// each with rotation) in memory at once, so 50 megapixels (about 200 MB per
// RGBA copy) is the most the game can cut. Either side is at most 32767.
constexpr int32_t kMaxPictureSide = 32767;
constexpr int64_t kMaxPicturePixels = 50'000'000;

// Images the program makes itself (maps, piece images, backgrounds) may be at
// most this many bytes of pixels, so that every byte offset fits 32 bits.
constexpr int64_t kMaxImageBytes = 0x7FFFFFFF;

// True when a decoded picture of w x h may be loaded (both sides 1..32767 and
// at most kMaxPicturePixels pixels).
bool isPictureSizeAllowed(int64_t w, int64_t h);

class OMyImage;
using OMyImagePtr = std::shared_ptr<OMyImage>;

// Called with a texture name when an image that holds one is destroyed. The
// GL layer installs it (and makes its context current inside); the core never
// calls OpenGL. Null (the default) forgets the name.
using TImageTextureDeleter = void (*)(uint32_t texture);
void setImageTextureDeleter(TImageTextureDeleter deleter);
TImageTextureDeleter imageTextureDeleter();

// Pixel (x, y) starts at pMem + y*iBPL + x*iBPP, rows top-down. Its bytes are
// R, G, B and, with alpha, A. Images the program creates are 8 bits a sample
// with unpadded rows (iBPL = W*iBPP) and start all zero. Decoded pictures are
// normalised to the same byte order: 3 bytes a pixel without alpha (rows
// padded to a multiple of 4 bytes, which OpenGL's default unpack alignment
// expects), 4 bytes a pixel with alpha. An image whose decoding failed, or
// that was never created, has W = H = 0 and no pixel memory.
//
// Images are shared through OMyImagePtr (the reference count); destroying the
// last reference deletes the texture through the installed deleter.
class OMyImage {
public:
    bool bAlpha = false;         // the bitmap has an alpha channel (byte 3)
    uint32_t Texture = 0;        // GL texture name made from the pixels; 0 = none
    int32_t W = 0;               // width in pixels
    int32_t H = 0;               // height in pixels
    int32_t iBPP = 0;            // bytes per pixel (3 or 4)
    int32_t iBPL = 0;            // bytes per row
    std::vector<uint8_t> Bitmap; // the pixel store
    SIZE size{0, 0};             // {W, H}
    uint8_t *pMem = nullptr;     // first pixel byte; null when there is no bitmap

    OMyImage() = default;
    ~OMyImage();
    OMyImage(const OMyImage &) = delete;
    OMyImage &operator=(const OMyImage &) = delete;

    // An empty (all zero) image of size.cx x size.cy, RGBA with hasAlpha,
    // else RGB. Sizes below 1 or above kMaxImageBytes of pixels, or memory
    // that cannot be had, leave an empty 0 x 0 image and return false.
    bool createWithSize(SIZE sz, bool hasAlpha);
    bool createWithSize(SIZE sz);

    // An all-zero image with an explicit layout (bpp 3 or 4, bpl at least
    // w*bpp); used by the decoders. False (and an empty image) on bad sizes.
    bool createWithLayout(int32_t w, int32_t h, int32_t bpp, int32_t bpl);

    // Decodes a picture file's bytes, or a file. With bConvert the result is
    // RGBA (alpha 255 where the picture has none); without, RGB or RGBA by
    // whether the picture has alpha. On failure the image is left empty
    // (W = 0) and false comes back; *error (when given) says why.
    bool createFromData(const uint8_t *data, size_t len, bool bConvert, std::string *error = nullptr);
    bool createFromFile(const std::string &path, bool bConvert, std::string *error = nullptr);

    // pMem := the bitmap's current pixel pointer.
    void updateMem();

    // Lets go of the pixel memory (after a texture upload that keeps only the
    // texture); W, H, size and Texture stay.
    void dropBitmap();

    // Frees the pixels and forgets everything but the texture name.
    void clear();
};

// Factories: each returns a new image (never null; test W for success).
OMyImagePtr newImage(int32_t w, int32_t h);
OMyImagePtr newImageAlpha(int32_t w, int32_t h, bool bAlpha);
OMyImagePtr newImageFromData(const uint8_t *data, size_t len, bool bConvert);
OMyImagePtr newImageFromData(const std::vector<uint8_t> &data, bool bConvert);
OMyImagePtr newImageFromFile(const std::string &path, bool bConvert);

// ---------------------------------------------------------------------------
// Pixel access. Colours are 0x00BBGGRR (red in the low byte).

// Address of pixel (x, y); no bounds check.
inline uint8_t *getPixelPtr(const OMyImage &img, int32_t x, int32_t y) {
    return img.pMem + static_cast<ptrdiff_t>(y) * img.iBPL + static_cast<ptrdiff_t>(x) * img.iBPP;
}

// pMem := the bitmap's pixel pointer (after something drew into it).
void updateImageMem(OMyImage &img);

// The pixel's colour, or -1 outside the image (or without pixel memory).
inline int32_t getPixelRGB(const OMyImage &img, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= img.W || y >= img.H || !img.pMem) return -1;
    const uint8_t *p = getPixelPtr(img, x, y);
    return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
}

// Writes the pixel's R, G, B; nothing outside the image.
inline void setPixelRGB(OMyImage &img, int32_t x, int32_t y, int32_t colour) {
    if (x < 0 || y < 0 || x >= img.W || y >= img.H || !img.pMem) return;
    uint8_t *p = getPixelPtr(img, x, y);
    p[0] = static_cast<uint8_t>(colour);
    p[1] = static_cast<uint8_t>(colour >> 8);
    p[2] = static_cast<uint8_t>(colour >> 16);
}

// The pixel's alpha byte; 255 outside the image and for images without alpha.
inline uint8_t getPixelAlpha(const OMyImage &img, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= img.W || y >= img.H || !img.pMem || !img.bAlpha || img.iBPP < 4) return 255;
    return getPixelPtr(img, x, y)[3];
}

// ---------------------------------------------------------------------------
// Drawing and copying. Only R, G, B are written unless stated.

// Line from (x1, y1) to (x2, y2), both ends included, pixels outside skipped.
void drawLine(OMyImage &img, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour);

// drawLine from point i to point i + 1 for i = 0 .. count - 2. bContext is
// kept for callers that ask for the platform drawing context; the pixels are
// written directly either way.
void drawPolyline(OMyImage &img, const POINT *points, int32_t count, int32_t colour, bool bContext);

// Sets R, G, B of the w x h block at (x, y), cut to the image.
void fillRectRGB(OMyImage &img, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour);

// Recolours the 4-connected region of the seed's colour (R, G, B compared,
// alpha kept). With bTrackBounds, *bounds gets the region's bounding box
// (edges inclusive); it is (x, y, x, y) when nothing is filled.
void floodFill(OMyImage &img, int32_t x, int32_t y, int32_t colour, bool bTrackBounds, TEdgeRect *bounds);

// Copies (bBlend false) or alpha-blends (bBlend true) the w x h block of src
// at (sx, sy) onto dst at (dx, dy); the target's alpha becomes 255. The block
// is cut to both images.
void blitImage(OMyImage &dst, int32_t dx, int32_t dy, int32_t w, int32_t h, const OMyImage &src, int32_t sx,
               int32_t sy, bool bBlend);

// Bilinear resampling of all of src into all of dst (15-bit fixed point).
// Returns false and leaves dst alone when either image has no pixels.
bool scaleImage(OMyImage &dst, const OMyImage &src);

// A 32-bit top-down BMP file of the image (pixels B, G, R, 255). Empty when
// the image has no pixels.
std::vector<uint8_t> encodeImageBMP(const OMyImage &img);

