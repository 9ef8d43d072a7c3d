// Generates the knob-glyph strip that grid puzzles stamp their knob heads from
// (resources/fig0-gray.gif), drawn from the grid knob outlines with the
// builder's own curve code so that a stamped knob has the shape a drawn one
// would have. Regenerate with:
//
//   build/tools/knob-strip/tolva-knob-strip resources/fig0-gray.gif
//
// Layout (as the builder reads it): one band of 22 rows per grid knob kind
// 0..5; in each band glyph i (edge length L = 19 + i, depth the TileMargin of
// a tile of L + 1 pixels) at column 21i + i(i - 1)/2. Band row top(i) is the
// edge line, the same row in every band; the rows above it reach behind the
// edge, the rows below toward the head. A glyph pixel is
//   - the side-0 mark where the curve runs (or where it encloses a hole):
//     stamped downwards from band row 0, these pixels are exactly the curve,
//     and the piece the edge is painted for owns the head;
//   - the side-1 mark on the outer layer just beyond the curve: stamped the
//     other way from band row 1, the layer lands one row further out and walls
//     in a head that the piece across the edge owns.
// The two marks never fall on one pixel, so one glyph serves both sides. A row
// with the end mark in both start columns (plain and mirrored) ends a glyph.
// Column 4, rows 5..8 of the first glyph hold the key legend (background,
// side 0, side 1, end); the first glyph's edge row is chosen so that the
// legend's pixels are the ones the glyph has there anyway.
//
// The strip is written as a GIF with a four-entry grey palette, encoded by
// the tools' GIF writer, and read back through the game's decoder to check it.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "builder/jig_options.h"
#include "builder/knobs.h"
#include "builder/pieces.h"
#include "foundations/image.h"
#include "foundations/utils.h"
#include "tools/gif/gif_writer.h"
#include "tools/tool_kit.h"

namespace {

enum : uint8_t { kNone = 0, kSide0 = 1, kSide1 = 2, kEnd = 3 };
// Grey levels of the palette entries, by class.
constexpr std::array<uint8_t, 4> kGrey = {255, 0, 128, 192};

[[noreturn]] void fail(const std::string &what) {
    std::fprintf(stderr, "tolva-knob-strip: %s\n", what.c_str());
    std::exit(1);
}

// One glyph's classes over columns 0..L and edge-relative rows t = tFirst ..
// tFirst + rows - 1 (t = 0 is the edge line, t > 0 toward the head).
struct TGlyph {
    int32_t L = 0;
    int32_t tFirst = 0;
    int32_t rows = 0;
    std::vector<uint8_t> cls;
    int32_t minT[3] = {0, 1 << 20, 1 << 20};  // least t holding each mark
    int32_t maxT[3] = {0, -(1 << 20), -(1 << 20)};

    uint8_t at(int32_t x, int32_t t) const {
        if (x < 0 || x > L || t < tFirst || t >= tFirst + rows) return kNone;
        return cls[size_t(t - tFirst) * size_t(L + 1) + size_t(x)];
    }
    int32_t lastT() const { return std::max(maxT[kSide0], maxT[kSide1]); }
};

// The knob depth of a grid puzzle whose cells are L + 1 pixels.
int32_t depthFor(int32_t L) {
    TJigGrid g;
    calcJigGrid(g, L + 1, L + 1, L + 1, 4, 0);
    return g.TileMargin;
}

TGlyph makeGlyph(int32_t kind, int32_t L) {
    constexpr int32_t kY0 = 40, kH = 2 * kY0;
    constexpr int32_t kCurve = 0x000000, kOut = 0x0000FF, kBehind = 0x00FF00, kWhite = 0xFFFFFF;
    const int32_t w = L + 1;
    auto img = newImage(w, kH);
    fillRectRGB(*img, 0, 0, w, kH, kWhite);
    TKnobPt outline[kKnobMaxPoints];
    copyKnobOutline(arKnobs[kind], false, outline);
    const TKnobEdge e = orderKnobEdge(POINT{0, kY0}, POINT{L, kY0});
    drawKnobCurve(*img, arKnobs[kind], outline, e, 0, depthFor(L), kCurve);
    for (int32_t x = 0; x < w; ++x)
        if (getPixelRGB(*img, x, 0) != kWhite || getPixelRGB(*img, x, kH - 1) != kWhite)
            fail("knob " + std::to_string(kind) + " of length " + std::to_string(L) + " leaves its box");

    // The piece across the edge: everything the far side reaches without
    // crossing the curve. Behind: what the near side reaches. What neither
    // reaches is a hole the curve encloses and counts as curve.
    floodFill(*img, 0, kH - 1, kOut, false, nullptr);
    if (getPixelRGB(*img, 0, 0) != kWhite)
        fail("knob " + std::to_string(kind) + " of length " + std::to_string(L) + " does not close");
    floodFill(*img, 0, 0, kBehind, false, nullptr);

    TGlyph g;
    g.L = L;
    g.tFirst = -kY0;
    g.rows = kH;
    g.cls.assign(size_t(w) * kH, kNone);
    auto outside = [&](int32_t x, int32_t y) { return getPixelRGB(*img, x, y) == kOut; };
    for (int32_t y = 0; y < kH; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const int32_t c = getPixelRGB(*img, x, y);
            uint8_t k = kNone;
            if (c == kCurve || c == kWhite) {
                k = kSide0;
            } else if (c == kOut) {
                const int32_t nb[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
                for (auto &n : nb)
                    if (n[0] >= 0 && n[0] < w && n[1] >= 0 && n[1] < kH && !outside(n[0], n[1])) k = kSide1;
            }
            g.cls[size_t(y) * w + x] = k;
        }
    }
    // Free outside pixels that the layer cuts off from the far side would be
    // holes once stamped: they join the layer.
    std::vector<uint8_t> reached(g.cls.size(), 0);
    std::deque<std::pair<int32_t, int32_t>> queue;
    for (int32_t x = 0; x < w; ++x) queue.emplace_back(x, kH - 1), reached[size_t(kH - 1) * w + x] = 1;
    while (!queue.empty()) {
        auto [x, y] = queue.front();
        queue.pop_front();
        const int32_t nb[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (auto &n : nb) {
            if (n[0] < 0 || n[0] >= w || n[1] < 0 || n[1] >= kH) continue;
            const size_t idx = size_t(n[1]) * w + n[0];
            if (reached[idx] || !outside(n[0], n[1]) || g.cls[idx] != kNone) continue;
            reached[idx] = 1;
            queue.emplace_back(n[0], n[1]);
        }
    }
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (outside(x, y) && g.cls[size_t(y) * w + x] == kNone && !reached[size_t(y) * w + x])
                g.cls[size_t(y) * w + x] = kSide1;

    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t k = g.cls[size_t(y) * w + x];
            if (k == kNone) continue;
            g.minT[k] = std::min(g.minT[k], y - kY0);
            g.maxT[k] = std::max(g.maxT[k], y - kY0);
        }
    return g;
}

// Whether the first glyph of kind 0 with its edge at band row top already has
// the legend's classes at column 4, rows 5..8: nothing, side 0, side 1, and
// nothing where the end key goes.
bool legendFits(const TGlyph &g, int32_t top) {
    const uint8_t want[4] = {kNone, kSide0, kSide1, kNone};
    for (int32_t r = 0; r < 4; ++r)
        if (g.at(kGlyphKeyColumn, kGlyphKeyRow + r - top) != want[r]) return false;
    return true;
}

}  // namespace

static const char *const kToolName = "tolva-knob-strip";
static const char *const kToolUsage =
    "usage: tolva-knob-strip OUTPUT.gif\n  Draws the knob-glyph strip that grid puzzles stamp their knob heads from.\n";

static int toolMain(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tolva-knob-strip OUTPUT.gif\n");
        return 2;
    }
    const std::string outPath = argv[1];
    initKnobShapes7();

    std::vector<std::vector<TGlyph>> glyphs(kGlyphKinds);
    for (int32_t k = 0; k < kGlyphKinds; ++k)
        for (int32_t i = 0; i < kGlyphSizes; ++i) glyphs[size_t(k)].push_back(makeGlyph(k, kGlyphMinLen + i));

    // The edge row of each size: low enough for every kind's marks (side 1
    // is read from band row 1), and for the first size where the legend fits.
    std::vector<int32_t> tops(kGlyphSizes);
    for (int32_t i = 0; i < kGlyphSizes; ++i) {
        int32_t top = 0;
        for (int32_t k = 0; k < kGlyphKinds; ++k) {
            const TGlyph &g = glyphs[size_t(k)][size_t(i)];
            top = std::max({top, -g.minT[kSide0], 1 - g.minT[kSide1]});
        }
        if (i == 0) {
            while (top < kGlyphBandRows && !legendFits(glyphs[0][0], top)) ++top;
            if (top == kGlyphBandRows) fail("no edge row of the first glyph matches the key legend");
        }
        tops[size_t(i)] = top;
    }

    std::vector<uint8_t> strip(size_t(kGlyphStripW) * kGlyphStripH, kNone);
    auto set = [&](int32_t x, int32_t y, uint8_t c) { strip[size_t(y) * kGlyphStripW + size_t(x)] = c; };
    for (int32_t k = 0; k < kGlyphKinds; ++k) {
        for (int32_t i = 0; i < kGlyphSizes; ++i) {
            const TGlyph &g = glyphs[size_t(k)][size_t(i)];
            const int32_t top = tops[size_t(i)], L = g.L, x0 = glyphColumn(i), y0 = kGlyphBandRows * k;
            // The end row follows the last marked row; stamps read at most
            // (L + 1) / 2 + top rows and never beyond the band.
            const int32_t end = top + g.lastT() + 1;
            if (end >= kGlyphBandRows || end > (L + 1) / 2 + top)
                fail("knob " + std::to_string(k) + " of length " + std::to_string(L) + " is too deep for its band");
            for (int32_t r = 0; r < end; ++r)
                for (int32_t x = 0; x <= L; ++x) set(x0 + x, y0 + r, g.at(x, r - top));
            set(x0, y0 + end, kEnd);
            set(x0 + L, y0 + end, kEnd);
        }
    }
    set(kGlyphKeyColumn, kGlyphKeyRow, kNone);
    set(kGlyphKeyColumn, kGlyphKeyRow + 1, kSide0);
    set(kGlyphKeyColumn, kGlyphKeyRow + 2, kSide1);
    set(kGlyphKeyColumn, kGlyphKeyRow + 3, kEnd);

    std::vector<TGifColor> palette;
    for (uint8_t grey : kGrey) palette.push_back({grey, grey, grey});
    if (!writeFileReplacing(outPath, encodeGif(strip, kGlyphStripW, kGlyphStripH, palette)))
        fail("cannot write " + outPath + ": " + std::strerror(errno));

    // Read it back as the game does and check what the builder measures.
    miKnobGlyphs = newImageFromFile(outPath, false);
    if (miKnobGlyphs->W != kGlyphStripW || miKnobGlyphs->H != kGlyphStripH) fail("the written strip does not decode");
    for (int32_t y = 0; y < kGlyphStripH; ++y)
        for (int32_t x = 0; x < kGlyphStripW; ++x)
            if (getPixelPtr(*miKnobGlyphs, x, y)[0] != kGrey[strip[size_t(y) * kGlyphStripW + size_t(x)]])
                fail("the written strip decodes to other pixels at " + std::to_string(x) + ", " + std::to_string(y));
    measureKnobGlyphs();
    if (!bKnobGlyphsUsable) fail("the builder refuses the written strip");
    for (int32_t i = 0; i < kGlyphSizes; ++i)
        if (arGlyphTops[i] != tops[size_t(i)]) fail("glyph " + std::to_string(i) + " measures another edge row");
    std::printf("wrote %s (%d x %d)\n", outPath.c_str(), kGlyphStripW, kGlyphStripH);
    return 0;
}

int main(int argc, char **argv) {
    return toolkit::runTool(kToolName, kToolUsage, argc, argv, [&] { return toolMain(argc, argv); });
}
