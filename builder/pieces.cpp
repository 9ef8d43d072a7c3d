/*
 * Holds the shared piece table, drawing order, images and maps, and works out how many pieces a
 * picture can be cut into. For the level table, buildLevelTable first asks canCutPicture, then
 * fixes the finest and coarsest rows by search and spaces the rest between them, measuring each
 * tile size with calcJigGrid. The table must be sized with allocJigs before a record is filled.
 */
#include "builder/pieces.h"

#include <cstdio>

#include "foundations/interaction.h"

#include <algorithm>
#include <cmath>
#include <limits>

std::vector<TJig> arJigs;
std::vector<TJigOrder> arJigOrder;
std::vector<OMyImagePtr> arJigImages;

OMyImagePtr miPieceMap;
OMyImagePtr miNewPieceMap;
uint8_t bMapMark = 0;

const uint8_t arMaskCodesA[9] = {25, 150, 75, 200, 125, 50, 175, 100, 225};
const uint8_t arMaskCodesB[6] = {1, 2, 4, 8, 16, 32};

TJigGrid arLevelTable[kLevelRows];

// Swapping with empty temporaries gives the memory back, where clear() would keep the capacity.
void freeJigs() {
    std::vector<TJig>().swap(arJigs);
    std::vector<TJigOrder>().swap(arJigOrder);
    std::vector<OMyImagePtr>().swap(arJigImages);
}

void allocJigs(int32_t n) {
    freeJigs();
    if (n < 0) n = 0;
    arJigs.assign(size_t(n), TJig{});
    arJigOrder.assign(size_t(n), TJigOrder{});
}

// The rotations lie side by side in square slots as wide as the longer mask side: a 30 x 40 mask
// at rot 3 is shown as 40 x 30 from texX 120.
void calcJigRotSize(int32_t i) {
    if (i < 0 || size_t(i) >= arJigs.size()) return;
    TJig &j = arJigs[size_t(i)];
    int32_t s = std::max(j.mask.w, j.mask.h);
    if (j.rot == 1 || j.rot == 3) {
        j.shownW = j.mask.h;
        j.shownH = j.mask.w;
    } else {
        j.shownW = j.mask.w;
        j.shownH = j.mask.h;
    }
    j.texX = s * j.rot;
    j.texY = 0;
}

namespace {

// Caps only the upper end, which is enough because the counts passed in are never negative.
int32_t clampToInt32(int64_t v) {
    return v > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : int32_t(v);
}

constexpr int32_t kMaxFinePieces = 3999;  // row 0: the first tile size from 20 up with at most this many
constexpr int32_t kMinCoarsePieces = 16;  // row 13 has at least this many

}  // namespace

void calcJigGrid(TJigGrid &g, int32_t W, int32_t H, int32_t S, int32_t shapeStyle, int32_t borderStyle) {
    // The integer division makes MaskS grow in steps of 6 per 4 pixels of tile: S 23 gives 28 with
    // margin 2, S 24 gives 34 with margin 5.
    g.MaskS = ((S - 20) / 4) * 6 + 28;
    g.TileS = S;
    g.TileMargin = (g.MaskS - S) / 2;
    if (S < 1) {
        g.cols = g.rows = 0;
    } else {
        int32_t aw = borderStyle == 1 ? W - 40 : W;
        int32_t ah = borderStyle == 1 ? H - 40 : H;
        // A working area narrower than nothing holds no cells (two negative
        // counts must not multiply into a positive one).
        g.cols = std::max(0, aw / S);
        g.rows = std::max(0, ah / S);
    }
    g.count = clampToInt32(int64_t(g.cols) * g.rows);
    // Halves round down, so a 5 x 5 grid gains 2 x 2 extra pieces, 29 in total.
    g.extraCols = shapeStyle == 3 ? g.cols / 2 : 0;
    g.extraRows = shapeStyle == 3 ? g.rows / 2 : 0;
    g.extraCount = clampToInt32(int64_t(g.extraCols) * g.extraRows);
    g.total = clampToInt32(int64_t(g.count) + g.extraCount);
}

bool canCutPicture(int32_t W, int32_t H, int32_t shapeStyle, int32_t borderStyle) {
    // A shorter side of 79 gives 19 and is refused, while 80 gives 20 and goes on to the piece
    // count.
    if (W <= 0 || H <= 0 || std::min(W, H) / 4 < kMinTileS) return false;
    TJigGrid g;
    calcJigGrid(g, W, H, kMinTileS, shapeStyle, borderStyle);
    return g.total >= kMinCoarsePieces;
}

bool buildLevelTable(int32_t W, int32_t H, int32_t shapeStyle, int32_t borderStyle) {
    if (!canCutPicture(W, H, shapeStyle, borderStyle)) return false;
    auto grid = [&](int32_t S) {
        TJigGrid g;
        calcJigGrid(g, W, H, S, shapeStyle, borderStyle);
        return g;
    };
    auto roundSize = [](double d) { return std::max(1, int32_t(std::round(d))); };

    TJigGrid rows[kLevelRows];
    int32_t S = kMinTileS;
    do {
        rows[0] = grid(S++);
    } while (rows[0].total > kMaxFinePieces);

    int32_t S0 = std::min(W, H) / 4;
    TJigGrid coarse = grid(S0);
    int32_t t0 = coarse.total;
    double d = S0;
    // A framed 800 x 800 picture starts at tile 200 with 3 x 3 pieces and shrinks to 190, where 4
    // x 4 fit.
    if (t0 < kMinCoarsePieces) {
        // Ends at the latest at kMinTileS, which gives enough pieces.
        while (coarse.total < kMinCoarsePieces) {
            d *= 0.99;
            coarse = grid(roundSize(d));
        }
    } else if (t0 > kMinCoarsePieces) {
        for (;;) {
            d *= 1.01;
            TJigGrid candidate = grid(roundSize(d));
            // A candidate of 16 pieces or fewer ends the search with the start tile kept: 1000 x
            // 800 has 20 pieces at 200 but 12 at 202, so it stays at 200.
            if (candidate.total < kMinCoarsePieces + 1) break;
            if (candidate.total < t0) {
                coarse = candidate;
                break;
            }
        }
    }
    rows[kLevelRows - 1] = coarse;

    // Thirteen equal ratios lead from row 0 to row 13. d stays unrounded so that rounding errors
    // don't add up: from 20 to 200, row 1 is 23.88, used as 24.
    double q = std::pow(double(coarse.TileS) / double(rows[0].TileS), 1.0 / 13.0);
    d = rows[0].TileS;
    for (int32_t k = 1; k < kLevelRows - 1; ++k) {
        d *= q;
        rows[k] = grid(roundSize(d));
    }
    std::copy(std::begin(rows), std::end(rows), std::begin(arLevelTable));
    return true;
}

void setFramePieceRecord(int32_t n, int32_t w, int32_t h)
{
    // Record n must already exist; fields not set here keep their values.
    TJig &f = arJigs[size_t(n)];
    f.mask = TJigBox{0, 0, w, h};
    f.codeA = kFrameCodeA;
    f.codeB = kFrameCodeB;
    for (auto &nb : f.neighbours)
        nb = -1;
}

void showPaintError(int32_t index, int32_t cellX, int32_t cellY)
{
    char text[96];
    std::snprintf(text, sizeof text, "PaintError: Ind = %d, CellX = %d, CellY = %d", index, cellX, cellY);
    showMessage(text);
}
