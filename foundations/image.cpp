/*
 * Keeps pictures as rows of bytes in Bitmap, reached through the raw pointer pMem, and draws,
 * fills, copies, scales and exports them. The sized creation functions end in createWithLayout,
 * which empties the image first and sets its fields only once the memory is there, so a failure
 * leaves a 0 x 0 image. The raster functions test for missing pixels and then do nothing. Since
 * pMem points into Bitmap, it must be refreshed whenever Bitmap gets new storage. The texture name
 * has a life of its own: clearing or dropping pixels keeps it, and the destructor hands it to the
 * installed deleter.
 */
#include "foundations/image.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundations/image_codecs.h"
#include "foundations/log.h"

namespace {

TImageTextureDeleter gTextureDeleter = nullptr;

// Cuts a block at (x, y) of w x h to 0..limW-1, 0..limH-1, moving the paired
// origin (ox, oy) along. False when nothing is left.
bool clipBlock(int64_t &x, int64_t &y, int64_t &w, int64_t &h, int64_t limW, int64_t limH, int64_t &ox,
               int64_t &oy) {
    // With x = -3, w = 10 and ox = 5, this leaves x = 0, w = 7 and ox = 8. The values are 64-bit
    // so that sums of 32-bit arguments cannot overflow.
    if (x < 0) { w += x; ox -= x; x = 0; }
    if (y < 0) { h += y; oy -= y; y = 0; }
    w = std::min(w, limW - x);
    h = std::min(h, limH - y);
    return w > 0 && h > 0;
}

// A positive size alone is not enough, since dropBitmap keeps W and H while pMem is null. Three
// bytes a pixel is the least that putRGB needs.
bool hasPixels(const OMyImage &img) { return img.pMem && img.W > 0 && img.H > 0 && img.iBPP >= 3; }

} // namespace

bool isPictureSizeAllowed(int64_t w, int64_t h) {
    // The sides are tested before the product, so w * h is formed only for small values and cannot
    // overflow.
    return w >= 1 && h >= 1 && w <= kMaxPictureSide && h <= kMaxPictureSide && w * h <= kMaxPicturePixels;
}

void setImageTextureDeleter(TImageTextureDeleter deleter) { gTextureDeleter = deleter; }
TImageTextureDeleter imageTextureDeleter() { return gTextureDeleter; }

// ---------------------------------------------------------------------------

OMyImage::~OMyImage() {
    if (Texture != 0 && gTextureDeleter) gTextureDeleter(Texture);
}

void OMyImage::clear() {
    // Swapping with an empty vector releases the memory; Bitmap.clear() would keep the capacity.
    std::vector<uint8_t>().swap(Bitmap);
    pMem = nullptr;
    bAlpha = false;
    W = H = iBPP = iBPL = 0;
    size = {0, 0};
}

bool OMyImage::createWithLayout(int32_t w, int32_t h, int32_t bpp, int32_t bpl) {
    // Runs before the checks, so even a refused request discards the old pixels.
    clear();
    // The row length is compared in 64 bits, since w * bpp may not fit 32.
    if (w < 1 || h < 1 || (bpp != 3 && bpp != 4) || bpl < static_cast<int64_t>(w) * bpp) return false;
    const int64_t bytes = static_cast<int64_t>(bpl) * h;
    if (bytes > kMaxImageBytes) return false;
    try {
        Bitmap.assign(static_cast<size_t>(bytes), 0);
    } catch (const std::bad_alloc &) {
        logLine("image: no memory for " + std::to_string(w) + " x " + std::to_string(h) + " pixels");
        clear();
        return false;
    }
    bAlpha = bpp == 4;
    W = w;
    H = h;
    iBPP = bpp;
    iBPL = bpl;
    size = {w, h};
    // Taken after the assign, which may have moved the storage.
    pMem = Bitmap.data();
    return true;
}

bool OMyImage::createWithSize(SIZE sz, bool hasAlpha) {
    const int32_t bpp = hasAlpha ? 4 : 3;
    // Keeps the 32-bit product sz.cx * bpp below from overflowing: 600,000,000 columns of 4 bytes
    // would be 2.4 billion and are refused here. The full size is checked in createWithLayout.
    if (sz.cx < 1 || sz.cy < 1 || static_cast<int64_t>(sz.cx) * bpp > kMaxImageBytes) {
        clear();
        return false;
    }
    return createWithLayout(sz.cx, sz.cy, bpp, sz.cx * bpp);
}

bool OMyImage::createWithSize(SIZE sz) { return createWithSize(sz, true); }

bool OMyImage::createFromData(const uint8_t *data, size_t len, bool bConvert, std::string *error) {
    return decodePicture(data, len, bConvert, *this, error);
}

bool OMyImage::createFromFile(const std::string &path, bool bConvert, std::string *error) {
    return decodePictureFile(path, bConvert, *this, error);
}

// data() of an empty vector need not be null, so the empty case is spelled out; other code tests
// pMem to see whether there are pixels.
void OMyImage::updateMem() { pMem = Bitmap.empty() ? nullptr : Bitmap.data(); }

void OMyImage::dropBitmap() {
    std::vector<uint8_t>().swap(Bitmap);
    pMem = nullptr;
}

// ---------------------------------------------------------------------------

OMyImagePtr newImage(int32_t w, int32_t h) { return newImageAlpha(w, h, true); }

OMyImagePtr newImageAlpha(int32_t w, int32_t h, bool bAlpha) {
    auto img = std::make_shared<OMyImage>();
    // The result is not checked here: on failure the caller gets an image with W = 0.
    img->createWithSize(SIZE{w, h}, bAlpha);
    return img;
}

// Decoding failures leave an empty image that callers test by its width; a
// picture refused for its size, or a path that holds no readable file, is
// worth a line in the log.
static OMyImagePtr decoded(bool ok, OMyImagePtr img, const std::string &error) {
    // The choice rests on the wording of the decoder's messages, "too large" anywhere or "picture
    // not readable" at the start, so rewording those would silence the log line.
    if (!ok && (error.find("too large") != std::string::npos || error.rfind("picture not readable", 0) == 0))
        logLine(error);
    return img;
}

OMyImagePtr newImageFromData(const uint8_t *data, size_t len, bool bConvert) {
    auto img = std::make_shared<OMyImage>();
    std::string error;
    const bool ok = img->createFromData(data, len, bConvert, &error);
    return decoded(ok, img, error);
}

OMyImagePtr newImageFromData(const std::vector<uint8_t> &data, bool bConvert) {
    return newImageFromData(data.data(), data.size(), bConvert);
}

OMyImagePtr newImageFromFile(const std::string &path, bool bConvert) {
    auto img = std::make_shared<OMyImage>();
    std::string error;
    const bool ok = img->createFromFile(path, bConvert, &error);
    return decoded(ok, img, error);
}

void updateImageMem(OMyImage &img) { img.updateMem(); }

// ---------------------------------------------------------------------------

namespace {

inline void putRGB(uint8_t *p, uint8_t r, uint8_t g, uint8_t b) {
    p[0] = r;
    p[1] = g;
    p[2] = b;
}

} // namespace

void drawLine(OMyImage &img, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) {
    if (!hasPixels(img)) return;
    // Red is the low byte: 0x0000FF gives r = 255, g = 0, b = 0.
    const uint8_t r = static_cast<uint8_t>(colour), g = static_cast<uint8_t>(colour >> 8),
                  b = static_cast<uint8_t>(colour >> 16);
    const int64_t W = img.W, H = img.H;
    // A line whose box misses the image writes nothing.
    if (std::max(x1, x2) < 0 || std::min(x1, x2) >= W || std::max(y1, y2) < 0 || std::min(y1, y2) >= H) return;
    // After the box test a single point is known to lie inside, so it is written without a further
    // check.
    if (x1 == x2 && y1 == y2) {
        putRGB(getPixelPtr(img, x1, y1), r, g, b);
        return;
    }
    // Axis-aligned runs are cut to the image and walk the memory directly.
    auto run = [&](uint8_t *p, int64_t n, ptrdiff_t step) {
        for (; n > 0; --n, p += step) putRGB(p, r, g, b);
    };
    if (y1 == y2) {
        // The box test has already placed y1 inside, so only x is cut. From x = 5 to x = -3 the
        // run covers 0 to 5, which is 6 pixels, whichever end came first.
        const int64_t xa = std::max<int64_t>(std::min(x1, x2), 0), xb = std::min<int64_t>(std::max(x1, x2), W - 1);
        run(getPixelPtr(img, static_cast<int32_t>(xa), y1), xb - xa + 1, img.iBPP);
        return;
    }
    if (x1 == x2) {
        const int64_t ya = std::max<int64_t>(std::min(y1, y2), 0), yb = std::min<int64_t>(std::max(y1, y2), H - 1);
        // The same run walks down a column by stepping a whole row of bytes each time.
        run(getPixelPtr(img, x1, static_cast<int32_t>(ya)), yb - ya + 1, img.iBPL);
        return;
    }
    // Integer Bresenham walk; x is the major axis when |dy| < |dx|.
    const int64_t dx = static_cast<int64_t>(x2) - x1, dy = static_cast<int64_t>(y2) - y1;
    const int64_t sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
    const int64_t adx = dx * sx, ady = dy * sy;
    int64_t x = x1, y = y1;
    // Slanted lines are not cut beforehand; each step is tested instead, so the time taken grows
    // with the full length of the line, including the part outside.
    auto plot = [&]() {
        if (x >= 0 && y >= 0 && x < W && y < H)
            putRGB(getPixelPtr(img, static_cast<int32_t>(x), static_cast<int32_t>(y)), r, g, b);
    };
    plot();
    const bool xMajor = ady < adx; // a 45-degree line walks along y
    // These are references to x and y, so moving along either axis moves the point that plot()
    // writes.
    int64_t &maj = xMajor ? x : y, &mnr = xMajor ? y : x;
    const int64_t aMaj = xMajor ? adx : ady, aMin = xMajor ? ady : adx;
    const int64_t sMaj = xMajor ? sx : sy, sMin = xMajor ? sy : sx, endMaj = xMajor ? x2 : y2;
    // From (0, 0) to (4, 2), aMaj is 4 and aMin 2, so err starts at 0. A step with err >= 0 also
    // moves the minor axis, giving (0,0), (1,1), (2,1), (3,2), (4,2).
    int64_t err = 2 * aMin - aMaj;
    while (maj != endMaj) {
        if (err >= 0) {
            mnr += sMin;
            err -= 2 * aMaj;
        }
        maj += sMaj;
        plot();
        err += 2 * aMin;
    }
}

void drawPolyline(OMyImage &img, const POINT *points, int32_t count, int32_t colour, bool /*bContext*/) {
    if (!points) return;
    // A count below 2 draws nothing. Inner points are written twice, which does no harm as the
    // colour is simply set.
    for (int32_t i = 0; i + 1 < count; ++i)
        drawLine(img, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, colour);
}

void fillRectRGB(OMyImage &img, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour) {
    if (!hasPixels(img)) return;
    // ox and oy are only there to satisfy clipBlock, as a fill has no source block to move along.
    int64_t bx = x, by = y, bw = w, bh = h, ox = 0, oy = 0;
    if (!clipBlock(bx, by, bw, bh, img.W, img.H, ox, oy)) return;
    const uint8_t r = static_cast<uint8_t>(colour), g = static_cast<uint8_t>(colour >> 8),
                  b = static_cast<uint8_t>(colour >> 16);
    for (int64_t j = 0; j < bh; ++j) {
        uint8_t *p = getPixelPtr(img, static_cast<int32_t>(bx), static_cast<int32_t>(by + j));
        for (int64_t i = 0; i < bw; ++i, p += img.iBPP) putRGB(p, r, g, b);
    }
}

// ---------------------------------------------------------------------------
// Flood fill: a scan-line seed fill over segments held on an explicit stack
// (no recursion), with 32-bit coordinates. A segment (xl, xr, y, dy) says that
// row y was filled over xl..xr and row y + dy is still to be explored there.

namespace {

struct TFillSeg {
    int32_t xl, xr, y, dy;
};

struct TFillCtx {
    uint8_t *mem;
    ptrdiff_t bpl, bpp;
    int32_t W, H;
    uint8_t nr, ng, nb; // fill colour
    uint8_t orr, og, ob; // seed colour
    std::vector<TFillSeg> stack;
    bool track;
    TEdgeRect box;

    uint8_t *at(int32_t x, int32_t y) const { return mem + y * bpl + x * bpp; }
    bool matches(int32_t x, int32_t y) const {
        const uint8_t *p = at(x, y);
        return p[0] == orr && p[1] == og && p[2] == ob;
    }
    void paint(int32_t x, int32_t y) { putRGB(at(x, y), nr, ng, nb); }
    void painted(int32_t s, int32_t e, int32_t y) {
        if (!track) return;
        box.l = std::min(box.l, s);
        box.r = std::max(box.r, e);
        box.t = std::min(box.t, y);
        box.b = std::max(box.b, y);
    }
    // Rows outside the image are dropped here, so the fill loop can use the row of a popped
    // segment without testing it; the sum is 64-bit to stay clear of overflow.
    void push(int32_t xl, int32_t xr, int32_t y, int32_t dy) {
        const int64_t ny = static_cast<int64_t>(y) + dy;
        if (ny >= 0 && ny < H) stack.push_back({xl, xr, y, dy});
    }
};

} // namespace

void floodFill(OMyImage &img, int32_t x, int32_t y, int32_t colour, bool bTrackBounds, TEdgeRect *bounds) {
    // Set before the early returns, so the caller gets the seed's box even when nothing is filled.
    if (bTrackBounds && bounds) *bounds = {x, y, x, y};
    const int32_t old = getPixelRGB(img, x, y);
    // A negative value means the seed is outside or there are no pixels. Equal colours must stop
    // here: painted pixels would still match the seed colour and the fill would not end. The top
    // byte of colour is ignored, as it is not written.
    if (old < 0 || (old & 0xFFFFFF) == (colour & 0xFFFFFF)) return;

    TFillCtx c{};
    c.mem = img.pMem;
    c.bpl = img.iBPL;
    c.bpp = img.iBPP;
    c.W = img.W;
    c.H = img.H;
    c.nr = static_cast<uint8_t>(colour);
    c.ng = static_cast<uint8_t>(colour >> 8);
    c.nb = static_cast<uint8_t>(colour >> 16);
    c.orr = static_cast<uint8_t>(old);
    c.og = static_cast<uint8_t>(old >> 8);
    c.ob = static_cast<uint8_t>(old >> 16);
    c.track = bTrackBounds && bounds;
    c.box = {x, y, x, y};

    // The segment stack grows with the region's outline; should memory run
    // out, the fill stops where it is (what was painted stays) and says so.
    try {
        // The first segment looks at row y + 1, the second at row y itself. The second is popped
        // first, so the seed's row is filled before the one below; if y is the last row, the first
        // is dropped by push.
        c.push(x, x, y, 1);
        c.push(x, x, y + 1, -1);
        while (!c.stack.empty()) {
            const TFillSeg s = c.stack.back();
            c.stack.pop_back();
            const int32_t x1 = s.xl, x2 = s.xr, dy = s.dy, ny = s.y + dy;
            int32_t px = x1;
            // Searches left from the segment's first column and may pass its left end.
            for (; px >= 0 && c.matches(px, ny); --px) c.paint(px, ny);
            // When (x1, ny) matched, the run reached left to px + 1 and goes on
            // right from x1 + 1; otherwise the first matching column is sought.
            bool scanRun = px < x1;
            int32_t l = px + 1;
            if (scanRun) {
                // The run reached past the parent segment, so the row it came from must be looked
                // at again there. With x1 = 3 and a run starting at 1, columns 1 to 2 are sent
                // back in the opposite direction.
                if (l < x1) c.push(l, x1 - 1, ny, -dy); // leak to the left
                px = x1 + 1;
            }
            do {
                if (scanRun) {
                    for (; px < c.W && c.matches(px, ny); ++px) c.paint(px, ny);
                    c.painted(l, px - 1, ny);
                    // Carries the whole run on to the next row in the same direction.
                    c.push(l, px - 1, ny, dy);
                    // px is one past the run. With x2 = 6 and a run ending at 8, px is 9 and
                    // columns 7 to 8 are sent back.
                    if (px > x2 + 1) c.push(x2 + 1, px - 1, ny, -dy); // leak to the right
                }
                scanRun = true;
                // Starts one past px, whose column is already known not to match, and looks for
                // the next run under the parent segment. If there is none, px passes x2 and the
                // loop ends.
                for (++px; px <= x2 && !c.matches(px, ny); ++px) {}
                l = px;
            } while (px <= x2);
        }
    } catch (const std::bad_alloc &) {
        logLine("flood fill: out of memory, region left unfinished");
    }
    if (c.track) *bounds = c.box;
}

// ---------------------------------------------------------------------------

void blitImage(OMyImage &dst, int32_t dx, int32_t dy, int32_t w, int32_t h, const OMyImage &src, int32_t sx,
               int32_t sy, bool bBlend) {
    if (!hasPixels(dst) || !hasPixels(src) || w < 1 || h < 1) return;
    int64_t tx = dx, ty = dy, fx = sx, fy = sy, bw = w, bh = h;
    // Cutting to the target moves the source origin, then cutting to the source moves the target
    // origin. With dx = -3, sx = 5 and w = 10, 7 columns go from source column 8 to target column
    // 0. The second cut only shrinks the block within the first, so the first need not be
    // repeated.
    if (!clipBlock(tx, ty, bw, bh, dst.W, dst.H, fx, fy)) return;
    if (!clipBlock(fx, fy, bw, bh, src.W, src.H, tx, ty)) return;
    const bool dstA = dst.iBPP >= 4;
    const bool srcA = src.bAlpha && src.iBPP >= 4;
    for (int64_t j = 0; j < bh; ++j) {
        uint8_t *d = getPixelPtr(dst, static_cast<int32_t>(tx), static_cast<int32_t>(ty + j));
        const uint8_t *s = getPixelPtr(src, static_cast<int32_t>(fx), static_cast<int32_t>(fy + j));
        for (int64_t i = 0; i < bw; ++i, d += dst.iBPP, s += src.iBPP) {
            // Without blending, or without source alpha, each pixel counts as opaque and takes the
            // plain copy below.
            const unsigned a = bBlend && srcA ? s[3] : 255u;
            if (a == 255) {
                putRGB(d, s[0], s[1], s[2]);
            } else if (a != 0) {
                // The source colours are taken as not yet multiplied by alpha: 200 at alpha 128
                // over 100 gives (25600 + 12700) / 255 = 150.
                for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>((s[k] * a + d[k] * (255u - a)) / 255u);
            }
            // Applies to fully transparent source pixels too, whose colour is left alone.
            if (dstA) d[3] = 255;
        }
    }
}

bool scaleImage(OMyImage &dst, const OMyImage &src) {
    if (!hasPixels(dst) || !hasPixels(src)) return false;
    const int64_t sW = src.W, sH = src.H, dW = dst.W, dH = dst.H;
    // Positions carry 15 fraction bits and the step is (sW - 1) / dW, so samples stay within the
    // source. For 4 columns into 8 the step is 12288; the last sample is at 86016, which is column
    // 2 plus 20480/32768.
    const int64_t stepX = (sW * 32768 - 32768) / dW;
    const int64_t stepY = (sH * 32768 - 32768) / dH;
    const bool dstA = dst.bAlpha && dst.iBPP >= 4;
    // Column sampling positions are the same for every row.
    std::vector<int32_t> colX(static_cast<size_t>(dW)), colX1(static_cast<size_t>(dW)), colF(static_cast<size_t>(dW));
    for (int64_t i = 0; i < dW; ++i) {
        const int64_t fx = i * stepX;
        const int64_t x = fx >> 15;
        colX[i] = static_cast<int32_t>(x);
        // The right neighbour stays on the last column instead of running past the row; a source
        // one pixel wide uses column 0 for both.
        colX1[i] = static_cast<int32_t>(x < sW - 1 ? x + 1 : x);
        colF[i] = static_cast<int32_t>(fx & 0x7FFF);
    }
    for (int64_t j = 0; j < dH; ++j) {
        const int64_t fy = j * stepY;
        const int32_t y0 = static_cast<int32_t>(fy >> 15);
        const int32_t y1 = y0 < sH - 1 ? y0 + 1 : y0;
        const int32_t fracY = static_cast<int32_t>(fy & 0x7FFF);
        const uint8_t *row0 = getPixelPtr(src, 0, y0);
        const uint8_t *row1 = getPixelPtr(src, 0, y1);
        uint8_t *d = getPixelPtr(dst, 0, static_cast<int32_t>(j));
        for (int64_t i = 0; i < dW; ++i, d += dst.iBPP) {
            const int32_t fracX = colF[i];
            const int32_t wTR = (fracX * (32768 - fracY)) >> 15;
            // Taking the left weights by subtraction makes the four sum to exactly 32768 despite
            // the rounding, so a flat colour comes out unchanged. With both fractions 16384, each
            // weight is 8192.
            const int32_t wTL = (32768 - fracY) - wTR;
            const int32_t wBR = (fracX * fracY) >> 15;
            const int32_t wBL = fracY - wBR;
            const uint8_t *pTL = row0 + static_cast<ptrdiff_t>(colX[i]) * src.iBPP;
            const uint8_t *pTR = row0 + static_cast<ptrdiff_t>(colX1[i]) * src.iBPP;
            const uint8_t *pBL = row1 + static_cast<ptrdiff_t>(colX[i]) * src.iBPP;
            const uint8_t *pBR = row1 + static_cast<ptrdiff_t>(colX1[i]) * src.iBPP;
            for (int k = 0; k < 3; ++k)
                d[k] = static_cast<uint8_t>((wTL * pTL[k] + wTR * pTR[k] + wBL * pBL[k] + wBR * pBR[k]) >> 15);
            // Source alpha is not resampled; a target with alpha comes out opaque.
            if (dstA) d[3] = 255;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------

namespace {

void putLE(uint8_t *p, uint32_t v, int n) {
    // Lowest byte first, whatever the machine's byte order: 54 in 4 bytes is 54, 0, 0, 0.
    for (int i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

std::vector<uint8_t> encodeImageBMP(const OMyImage &img) {
    std::vector<uint8_t> out;
    if (!hasPixels(img)) return out;
    const uint64_t pixelBytes = 4ull * static_cast<uint64_t>(img.W) * static_cast<uint64_t>(img.H);
    // The file size is stored in a 32-bit field, so anything larger gives an empty result.
    if (54 + pixelBytes > 0xFFFFFFFFull) return out;
    out.assign(static_cast<size_t>(54 + pixelBytes), 0);
    uint8_t *h = out.data();
    h[0] = 'B';
    h[1] = 'M';
    putLE(h + 2, static_cast<uint32_t>(54 + pixelBytes), 4);
    // The pixels start after the 14-byte file header and the 40-byte info header. Header fields
    // not written here keep the zeros from the assign, which for the compression field means
    // uncompressed.
    putLE(h + 10, 54, 4);
    putLE(h + 14, 40, 4);
    putLE(h + 18, static_cast<uint32_t>(img.W), 4);
    // A negative height marks the rows as top-down, matching the order in memory, so they are
    // written without flipping.
    putLE(h + 22, static_cast<uint32_t>(-img.H), 4);
    putLE(h + 26, 1, 2);
    putLE(h + 28, 32, 2);
    uint8_t *d = out.data() + 54;
    for (int32_t y = 0; y < img.H; ++y) {
        const uint8_t *s = getPixelPtr(img, 0, y);
        for (int32_t x = 0; x < img.W; ++x, s += img.iBPP, d += 4) {
            // BMP stores blue first, so red and blue trade places. At 4 bytes a pixel the rows
            // need no padding.
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = 255;
        }
    }
    return out;
}
