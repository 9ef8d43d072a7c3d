#include "builder/grid_builder.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "builder/jig_options.h"
#include "builder/cells.h"
#include "builder/knobs.h"
#include "builder/parallel_for.h"
#include "builder/piece_islands.h"
#include "builder/pieces.h"
#include "foundations/image.h"
#include "foundations/log.h"
#include "foundations/random.h"
#include "foundations/interaction.h"
#include "foundations/utils.h"

int32_t iMaxBuilderThreads = 8;

namespace {

// The corners of a cell (its inclusive edges) and the knob side of each of
// its four edges.
struct TGridCell {
    POINT tl, tr, bl, br;
    uint8_t left, top, right, bottom;
};

int32_t pieceColour(const TJig &j) { return int32_t(j.codeA) * 65536 + bMapMark; }

void step() { pProgressForm->incPos(1); }

// Why the options cannot be cut, or empty when they can.
std::string checkOptions(const TJigOpt &o) {
    if (o.ShapeStyle < 4 || o.ShapeStyle > 6) return "shape style " + std::to_string(o.ShapeStyle) + " is no grid style";
    if (o.TilePX < 1 || o.TilePY < 1 || o.TileS < 1 || o.TileMargin < 0) return "no cells";
    if (int64_t(o.TilePX) * o.TilePY != o.TileNum || o.TotalTileNum != o.TileNum) return "inconsistent piece counts";
    // The frame piece's index must fit a neighbour slot.
    if (o.TileNum + 1 > 32767) return "too many pieces";
    if (!isPictureSizeAllowed(o.ImageW, o.ImageH)) return "no picture";
    const int32_t f = o.BorderStyle == 1 ? 40 : 0;
    if (int64_t(o.ImageW) - f - int64_t(o.TileS) * o.TilePX < 0 ||
        int64_t(o.ImageH) - f - int64_t(o.TileS) * o.TilePY < 0)
        return "the cells do not fit the picture";
    if (arJigs.size() < size_t(o.TileNum) + 1) return "the piece table is too small";
    return {};
}

// The rectangle that boundPieceInMap searches for cell i.
TEdgeRect boundingBox(const TJig &j) {
    const int32_t m2 = 2 * rCurJigOpt.TileMargin;
    return packRect(j.mask.x - m2, j.mask.y - m2, j.mask.x + j.mask.w + m2, j.mask.y + j.mask.h + m2);
}

// Whether the rectangle (cut to the map) holds a white pixel.
bool hasWhitePixel(const OMyImage &map, TEdgeRect r) {
    const int32_t x0 = std::max(r.l, 0), x1 = std::min(r.r, map.W - 1);
    const int32_t y0 = std::max(r.t, 0), y1 = std::min(r.b, map.H - 1);
    for (int32_t y = y0; y <= y1; ++y) {
        const uint8_t *p = getPixelPtr(map, x0, y);
        for (int32_t x = x0; x <= x1; ++x, p += map.iBPP)
            if (p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF) return true;
    }
    return false;
}

// mask := the bounds of cell i's colour in miNewPieceMap inside its bounding
// box, where it has pixels.
void tightenMask(int32_t i) {
    TJig &j = arJigs[size_t(i)];
    TEdgeRect found;
    boundPieceInMap(boundingBox(j), pieceColour(j), found);
    if (found.l <= found.r && found.t <= found.b)
        j.mask = TJigBox{found.l, found.t, found.r - found.l + 1, found.b - found.t + 1};
}

// tightenMask for every cell, in index order as far as the order matters.
// Bounding writes to the map only to close white holes, and only white
// pixels ever change, so a cell whose box holds no white pixel reads pixels
// that nothing changes: those cells are bounded on several threads first,
// each writing only its own mask, and the others after them in index order.
void tightenMasks() {
    const int32_t n = rCurJigOpt.TileNum;
    constexpr int32_t kCellsPerThread = 256;
    const int32_t threads = std::clamp(n / kCellsPerThread, 1, std::max(1, iMaxBuilderThreads));
    if (threads == 1) {
        for (int32_t i = 0; i < n; ++i) tightenMask(i);
        return;
    }
    std::vector<uint8_t> later(size_t(n), 0);
    parallelFor(
        n,
        [&](int32_t i) {
            if (hasWhitePixel(*miNewPieceMap, boundingBox(arJigs[size_t(i)])))
                later[size_t(i)] = 1;
            else
                tightenMask(i);
        },
        threads);
    for (int32_t i = 0; i < n; ++i)
        if (later[size_t(i)]) tightenMask(i);
}

// Gives the islands of the pieces (stray pixels of a knob's outline that
// touch their piece only at a corner) to their neighbours. A pixel's piece is
// the one of its colour among the cells around the cell it lies in whose
// mask holds it (knobs reach into the next cells only).
void joinGridIslands(OMyImage &map) {
    const TJigOpt &o = rCurJigOpt;
    std::vector<int32_t> rowOfY(size_t(map.H), 0), colOfX(size_t(map.W), 0);
    for (int32_t r = 0; r < o.TilePY; ++r)
        for (int32_t y = std::max(arJigs[size_t(r * o.TilePX)].cell.y, 0); y < map.H; ++y) rowOfY[size_t(y)] = r;
    for (int32_t c = 0; c < o.TilePX; ++c)
        for (int32_t x = std::max(arJigs[size_t(c)].cell.x, 0); x < map.W; ++x) colOfX[size_t(x)] = c;
    joinPieceIslands(map, o.TileNum, [&](int32_t x, int32_t y) {
        const int32_t colour = getPixelRGB(map, x, y);
        const int32_t r0 = rowOfY[size_t(y)], c0 = colOfX[size_t(x)];
        for (int32_t r = std::max(r0 - 1, 0); r <= std::min(r0 + 1, o.TilePY - 1); ++r)
            for (int32_t c = std::max(c0 - 1, 0); c <= std::min(c0 + 1, o.TilePX - 1); ++c) {
                const TJig &j = arJigs[size_t(r * o.TilePX + c)];
                if (pieceColour(j) == colour && x >= j.mask.x && x < j.mask.x + j.mask.w && y >= j.mask.y &&
                    y < j.mask.y + j.mask.h)
                    return r * o.TilePX + c;
            }
        return -1;
    });
}

}  // namespace

TGridBuildResult buildGridPuzzle() {
    TJigOpt &o = rCurJigOpt;
    if (const std::string why = checkOptions(o); !why.empty()) {
        logLine("Grid builder: cannot cut: " + why);
        return TGridBuildResult::BadOptions;
    }
    const bool framed = o.BorderStyle == 1;

    // 1. Knob kinds by style.
    for (int32_t k = 0; k < kKnobKindCount; ++k) arKnobKinds[k] = uint8_t(k);
    iKnobKindNum = o.ShapeStyle == 4 ? 1 : o.ShapeStyle == 5 ? 4 : 6;

    // 2. A white map.
    miNewPieceMap = newImageAlpha(o.ImageW, o.ImageH, true);
    if (miNewPieceMap->W != o.ImageW) {
        miNewPieceMap.reset();
        logLine("Grid builder: cannot cut: no memory for the piece map");
        return TGridBuildResult::BadOptions;
    }
    OMyImage &map = *miNewPieceMap;
    fillRectRGB(map, 0, 0, o.ImageW, o.ImageH, 0xFFFFFF);
    step();

    // 3. Work records, knob table, glyph strip.
    std::vector<TGridCell> cells(size_t(o.TileNum) + 1);
    initKnobShapes7();
    measureKnobGlyphs();
    step();

    // 4. Jig area.
    o.JigsL = o.JigsT = framed ? 20 : 0;
    o.JigsR = o.ImageW - 1 - o.JigsL;
    o.JigsB = o.ImageH - 1 - o.JigsT;

    // 5, 6. Cells exactly tiling the jig area, masks reaching TileMargin into
    // each neighbour, codes; then the edges, corners and neighbour slots.
    layoutGridCells();
    for (int32_t r = 0; r < o.TilePY; ++r) {
        for (int32_t c = 0; c < o.TilePX; ++c) {
            const int32_t i = r * o.TilePX + c;
            TJig &j = arJigs[size_t(i)];
            j.cellEdges = packRect(j.cell.x, j.cell.y, j.cell.x + j.cell.w - 1, j.cell.y + j.cell.h - 1);
            TGridCell &w = cells[size_t(i)];
            w.tl = makePoint(j.cellEdges.l, j.cellEdges.t);
            w.tr = makePoint(j.cellEdges.r, j.cellEdges.t);
            w.bl = makePoint(j.cellEdges.l, j.cellEdges.b);
            w.br = makePoint(j.cellEdges.r, j.cellEdges.b);
            if (c > 0) j.neighbours[0] = int16_t(i - 1);
            if (c < o.TilePX - 1) j.neighbours[2] = int16_t(i + 1);
            if (r > 0) j.neighbours[1] = int16_t(i - o.TilePX);
            if (r < o.TilePY - 1) j.neighbours[3] = int16_t(i + o.TilePX);
        }
    }

    // 7. Knob sides: a shared edge takes its side from the cell before it.
    for (int32_t r = 0; r < o.TilePY; ++r) {
        for (int32_t c = 0; c < o.TilePX; ++c) {
            const int32_t i = r * o.TilePX + c;
            TGridCell &w = cells[size_t(i)];
            if (c > 0) w.left = cells[size_t(i - 1)].right;
            if (c < o.TilePX - 1) w.right = randomInt(2) != 0 ? 1 : 0;
            if (r > 0) w.top = cells[size_t(i - o.TilePX)].bottom;
            if (r < o.TilePY - 1) w.bottom = randomInt(2) != 0 ? 1 : 0;
        }
    }
    step();

    // 8. Vertical edges, column by column.
    for (int32_t c = 0; c + 1 < o.TilePX; ++c) {
        for (int32_t r = 0; r < o.TilePY; ++r) {
            const int32_t i = r * o.TilePX + c;
            const TGridCell &w = cells[size_t(i)];
            placeKnobOnGridEdge(0, w.right, w.tr, w.br, pieceColour(arJigs[size_t(i)]));
        }
    }
    step();

    // 9. Horizontal edges, row by row.
    for (int32_t r = 0; r + 1 < o.TilePY; ++r) {
        for (int32_t c = 0; c < o.TilePX; ++c) {
            const int32_t i = r * o.TilePX + c;
            const TGridCell &w = cells[size_t(i)];
            placeKnobOnGridEdge(0, w.bottom, w.bl, w.br, pieceColour(arJigs[size_t(i)]));
        }
    }
    step();

    // 10. With a frame, the outermost pixels of the jig area in the colours of
    // the cells along them keep the cells' fills out of the frame.
    if (framed) {
        auto line = [&](POINT a, POINT b, int32_t colour) { drawLine(map, a.x, a.y, b.x, b.y, colour); };
        for (int32_t r = 0; r < o.TilePY; ++r) {
            const int32_t first = r * o.TilePX, last = first + o.TilePX - 1;
            line(cells[size_t(first)].tl, cells[size_t(first)].bl, pieceColour(arJigs[size_t(first)]));
            line(cells[size_t(last)].tr, cells[size_t(last)].br, pieceColour(arJigs[size_t(last)]));
        }
        for (int32_t c = 0; c < o.TilePX; ++c) {
            const int32_t topCell = c, bottomCell = (o.TilePY - 1) * o.TilePX + c;
            line(cells[size_t(topCell)].tl, cells[size_t(topCell)].tr, pieceColour(arJigs[size_t(topCell)]));
            line(cells[size_t(bottomCell)].bl, cells[size_t(bottomCell)].br,
                 pieceColour(arJigs[size_t(bottomCell)]));
        }
    }
    step();

    // 11. Fill every cell from the crossing of its diagonals.
    bool failed = false;
    int32_t failIndex = 0, failX = 0, failY = 0;
    for (int32_t i = 0; i < o.TileNum; ++i) {
        const TGridCell &w = cells[size_t(i)];
        int32_t cx = 0, cy = 0;
        const bool crossed = intersectLines(w.tl, w.br, w.tr, w.bl, cx, cy);
        if (crossed && getPixelRGB(map, cx, cy) == 0xFFFFFF) {
            floodFill(map, cx, cy, pieceColour(arJigs[size_t(i)]), false, nullptr);
        } else {
            failed = true;
            failIndex = i, failX = cx, failY = cy;
        }
    }
    step();

    // 12. The frame.
    if (framed) floodFill(map, 0, 0, int32_t(kFrameCodeA) * 65536 + bMapMark, false, nullptr);
    step();

    // 13. Tighten the masks to the painted pieces (closing small holes).
    tightenMasks();
    joinGridIslands(map);
    step();

    // 14. The frame piece, the last record, listed in the outer slots of the
    // cells along the jig border.
    if (framed) {
        const int32_t n = o.TotalTileNum;
        setFramePieceRecord(n, o.ImageW, o.ImageH);
        for (int32_t c = 0; c < o.TilePX; ++c) {
            arJigs[size_t(c)].neighbours[1] = int16_t(n);
            arJigs[size_t((o.TilePY - 1) * o.TilePX + c)].neighbours[3] = int16_t(n);
        }
        for (int32_t r = 0; r < o.TilePY; ++r) {
            arJigs[size_t(r * o.TilePX)].neighbours[0] = int16_t(n);
            arJigs[size_t(r * o.TilePX + o.TilePX - 1)].neighbours[2] = int16_t(n);
        }
        o.TotalTileNum = n + 1;
    }
    step();

    // 15. Hand the map over.
    miPieceMap = std::move(miNewPieceMap);
    miNewPieceMap.reset();
    step();

    // 16. A cell that could not be filled spoils the cut.
    if (failed) {
        showPaintError(failIndex, failX, failY);
        return TGridBuildResult::PaintFailed;
    }
    return TGridBuildResult::Built;
}

int64_t gridAtlasTexelBound(const TJigOpt &o) {
    if (o.ShapeStyle < 4 || o.ShapeStyle > 6 || o.TilePX < 1 || o.TilePY < 1 || o.TileMargin < 0) return 0;
    const int64_t frame = o.BorderStyle == 1 ? 20 : 0;
    // The cells tile the jig area; the masks' widths of a row add up to its
    // width and a margin each side of every inner edge, and the same down.
    const int64_t w = o.ImageW - 2 * frame + 2 * int64_t(o.TileMargin) * (o.TilePX - 1);
    const int64_t h = o.ImageH - 2 * frame + 2 * int64_t(o.TileMargin) * (o.TilePY - 1);
    if (w <= 0 || h <= 0) return 0;
    const int64_t bands = frame > 0 ? 2 * frame * (o.ImageW + o.ImageH - 2 * frame) : 0;
    return (o.Rotate ? 4 : 1) * w * h + bands;
}
