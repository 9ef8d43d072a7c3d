// The knob-glyph strip lies in the resource folder and may be replaced: the
// picture decoder must refuse or decode any bytes, the measuring must refuse
// a strip it cannot stamp from, and stamping from a strip it accepts must stay
// inside the strip and the piece map, on both sides of flat and steep edges of
// every glyph length.
//
// A whole strip decodes slowly, so most inputs are small pictures: decoded
// alone (and measured, which refuses them for their size), then pasted into
// the shipped strip over the key column and every glyph the stamping uses,
// so that measuring and stamping meet strips damaged in any way. A picture of
// the strip's size or larger stands for a replaced strip and is used as it is.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "builder/jig_options.h"
#include "builder/knobs.h"
#include "builder/pieces.h"
#include "foundations/image.h"
#include "foundations/log.h"
#include "foundations/random.h"
#include "foundations/utils.h"

namespace {

uint32_t le16(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

uint32_t be32(const uint8_t *p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The pixels a picture's header announces, for the formats whose header is
// at a fixed place (the PNG family, BMP) and GIF, whose canvas is its screen
// widened to hold every frame the blocks describe (at most: stray bytes
// between blocks are passed over); 0 for the others.
uint64_t announcedPixels(const uint8_t *d, size_t n) {
    if (n >= 24 && (d[1] == 'P' || d[1] == 'M' || d[1] == 'J') && std::memcmp(d + 2, "NG\r\n", 4) == 0)
        return uint64_t(be32(d + 16)) * be32(d + 20);
    if (n >= 26 && d[0] == 'B' && d[1] == 'M')
        return uint64_t(std::abs(int64_t(int32_t(le16(d + 18) | le16(d + 20) << 16)))) *
               uint64_t(std::abs(int64_t(int32_t(le16(d + 22) | le16(d + 24) << 16))));
    if (n < 13 || std::memcmp(d, "GIF", 3) != 0) return 0;
    int64_t w = le16(d + 6), h = le16(d + 8);
    size_t p = 13;
    if (d[10] & 0x80) p += size_t(3) << ((d[10] & 7) + 1);
    auto skipSubBlocks = [&] {
        while (p < n && d[p]) p += size_t(d[p]) + 1;
        ++p;
    };
    while (p < n) {
        const uint8_t b = d[p++];
        if (b == 0x21) {
            ++p;
            skipSubBlocks();
        } else if (b == 0x2C && p + 9 <= n) {
            w = std::max<int64_t>(w, le16(d + p) + le16(d + p + 4));
            h = std::max<int64_t>(h, le16(d + p + 2) + le16(d + p + 6));
            const uint8_t flags = d[p + 8];
            p += 9;
            if (flags & 0x80) p += size_t(3) << ((flags & 7) + 1);
            ++p;
            skipSubBlocks();
        }
        // Any other byte is passed over, as the platform's reader does.
    }
    return uint64_t(w * h);
}

// The shipped strip, decoded once, and the copy the inputs are pasted into.
OMyImagePtr gPristine, gStrip;

// Columns where a picture is pasted (at most as wide as the last glyph): the
// key column's and those of the glyphs the stamping below uses.
constexpr int32_t kPasteColumns[] = {0, glyphColumn(7), glyphColumn(14), glyphColumn(21), glyphColumn(28)};

void copyRows(OMyImage &to, const OMyImage &from, int32_t x, int32_t w, int32_t h) {
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(getPixelPtr(to, x, y), getPixelPtr(from, x, y), size_t(w) * size_t(to.iBPP));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        setLogSink([](const std::string &) {});
        initKnobShapes7();
        std::vector<uint8_t> bytes;
        std::string why;
        const std::string path = std::string(TOLVA_SOURCE_RESOURCES) + "/" + kKnobGlyphFile;
        if (!readRegularFile(path, bytes, 1 << 24, &why)) std::abort();
        gPristine = newImageFromData(bytes, false);
        gStrip = newImageFromData(bytes, false);
        if (!gPristine || !gStrip || gPristine->W < kGlyphStripW || gPristine->H < kGlyphStripH) std::abort();
        return true;
    }();
    (void)ready;
    // A picture far larger than any strip spends the run on clearing memory;
    // the decoder's size limits have tests of their own.
    if (announcedPixels(data, size) > uint64_t(2) * kGlyphStripW * kGlyphStripH) return 0;
    OMyImagePtr picture = newImageFromData(data, size, false);
    int32_t pasteW = 0, pasteH = 0;
    if (picture && (picture->W < kGlyphStripW || picture->H < kGlyphStripH)) {
        miKnobGlyphs = picture;
        measureKnobGlyphs();
        if (bKnobGlyphsUsable) std::abort();
        pasteW = std::min(picture->W, kGlyphStripW - kPasteColumns[4]);
        pasteH = std::min(picture->H, kGlyphStripH);
        const size_t from = size_t(picture->iBPP), to = size_t(gStrip->iBPP);
        for (int32_t y = 0; y < pasteH; ++y) {
            const uint8_t *row = getPixelPtr(*picture, 0, y);
            for (int32_t x : kPasteColumns) {
                uint8_t *t = getPixelPtr(*gStrip, x, y);
                if (from == to) {
                    std::memcpy(t, row, size_t(pasteW) * to);
                    continue;
                }
                for (size_t u = 0; u < size_t(pasteW); ++u) std::memcpy(t + u * to, row + u * from, 3);
            }
        }
        miKnobGlyphs = gStrip;
    } else {
        miKnobGlyphs = picture;
    }
    measureKnobGlyphs();
    if (bKnobGlyphsUsable) {
        constexpr int32_t kSide = 80;
        rCurJigOpt = TJigOpt{};
        rCurJigOpt.ImageW = rCurJigOpt.ImageH = kSide;
        rCurJigOpt.TileS = 46;
        rCurJigOpt.TileMargin = 9;
        rCurJigOpt.JigsR = rCurJigOpt.JigsB = kSide - 1;
        miNewPieceMap = newImageAlpha(kSide, kSide, true);
        fillRectRGB(*miNewPieceMap, 0, 0, kSide, kSide, 0xFFFFFF);
        seedRandom(uint32_t(size));
        for (int32_t L = kGlyphMinLen; L <= kGlyphMaxLen; L += 7)
            for (int32_t side = 0; side < 2; ++side) {
                placeKnobOnGridEdge(0, side, POINT{10, 40}, POINT{10 + L, 40}, 0x0000AA);
                placeKnobOnGridEdge(0, side, POINT{40, 10}, POINT{40, 10 + L}, 0x00AA00);
            }
    }
    if (pasteW > 0)
        for (int32_t x : kPasteColumns) copyRows(*gStrip, *gPristine, x, pasteW, pasteH);
    miKnobGlyphs.reset();
    miNewPieceMap.reset();
    return 0;
}
