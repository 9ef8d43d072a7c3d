#include "builder/shaped_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "builder/jig_options.h"
#include "builder/edge_trim.h"
#include "builder/figures.h"
#include "builder/knob_sides.h"
#include "builder/knobs.h"
#include "builder/parallel_for.h"
#include "builder/piece_islands.h"
#include "builder/pieces.h"
#include "foundations/image.h"
#include "foundations/interaction.h"
#include "foundations/lang.h"
#include "foundations/log.h"
#include "foundations/random.h"
#include "foundations/utils.h"

std::vector<TTile> arTiles;
int32_t iRelaxRound = 0;

namespace {

constexpr int32_t kWhite = 0xFFFFFF;

// While the map is painted every piece carries a working code instead of the
// code of the cell layout: the working codes repeat only every kWorkPeriod
// rows and columns, so that no step of the build (fills, hole closing,
// clean-up, figures, walks to a piece) can take a piece for another one of
// the same code when the relaxation has moved cells towards each other. As
// long as no two pieces of one layout code come near each other, every step
// sees exactly what it would see with the layout codes. The working codes
// avoid the layout codes, the frame's code 5 and 255 (the blue byte of
// white); at the end every piece gets its layout code back.
constexpr int32_t kWorkPeriod = 15;
struct TWorkCodes {
    uint8_t code[kWorkPeriod * kWorkPeriod];  // by (r mod 15) * 15 + (c mod 15)
    int16_t index[256];                       // the inverse; -1: no working code
    std::vector<uint8_t> spare;               // codes neither working, layout nor the frame's
};
const TWorkCodes &workCodes() {
    static const TWorkCodes w = [] {
        TWorkCodes t{};
        std::fill(std::begin(t.index), std::end(t.index), int16_t(-1));
        int32_t n = 0;
        for (int32_t v = 1; v < 255; v++) {
            if (v == kFrameCodeA || std::find(std::begin(arMaskCodesA), std::end(arMaskCodesA), v) != std::end(arMaskCodesA))
                continue;
            if (n < kWorkPeriod * kWorkPeriod) {
                t.code[n] = uint8_t(v);
                t.index[v] = int16_t(n++);
            } else {
                t.spare.push_back(uint8_t(v));
            }
        }
        return t;
    }();
    return w;
}

// The layout codes of the pieces during the build.
std::vector<uint8_t> gLayoutCodes;

// Finds the piece of a pixel in a working colour: of the pieces with that
// working code, the one whose cell lies within half a period of the pixel's
// cell (pieces stay far closer to their cells than that).
class TPieceFinder {
public:
    void reset() {
        const TJigOpt &o = rCurJigOpt;
        PX_ = o.TilePX;
        PY_ = o.TilePY;
        rowOfY_.assign(size_t(o.ImageH), 0);
        colOfX_.assign(size_t(o.ImageW), 0);
        for (int32_t r = 0; r < o.TilePY; r++)
            for (int32_t y = std::max(arJigs[size_t(r * o.TilePX)].cell.y, 0); y < o.ImageH; y++) rowOfY_[size_t(y)] = r;
        for (int32_t c = 0; c < o.TilePX; c++)
            for (int32_t x = std::max(arJigs[size_t(c)].cell.x, 0); x < o.ImageW; x++) colOfX_[size_t(x)] = c;
        const TWorkCodes &w = workCodes();
        for (int32_t b = 0; b < 256; b++) {
            const int32_t v = w.index[b];
            workRow_[b] = int8_t(v < 0 ? -1 : v / kWorkPeriod);
            workCol_[b] = int8_t(v < 0 ? -1 : v % kWorkPeriod);
        }
    }
    void clear() {
        rowOfY_.clear();
        colOfX_.clear();
    }
    // The piece of a pixel (x, y) inside the picture with the colour's bytes
    // R, G, B; -1 for white, the frame and every other colour.
    int32_t at(int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b) const {
        if (r != bMapMark || g != 0 || workRow_[b] < 0) return -1;
        return inCell(rowOfY_[size_t(y)], colOfX_[size_t(x)], b);
    }
    // The same along a row: the last answer is kept while the colour and the
    // pixel's cell stay.
    struct TRowCache {
        int32_t c0 = -1, b = -1, piece = -1;
    };
    int32_t at(TRowCache &cache, int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b) const {
        if (r != bMapMark || g != 0 || workRow_[b] < 0) return -1;
        const int32_t c0 = colOfX_[size_t(x)];
        if (c0 != cache.c0 || b != cache.b) cache = TRowCache{c0, b, inCell(rowOfY_[size_t(y)], c0, b)};
        return cache.piece;
    }
    int32_t at(int32_t x, int32_t y, int32_t c) const {
        if (c < 0) return -1;
        return at(x, y, uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16));
    }

private:
    int32_t inCell(int32_t r0, int32_t c0, uint8_t b) const {
        const int32_t row = nearest(r0, workRow_[b]), col = nearest(c0, workCol_[b]);
        if (row < 0 || row >= PY_ || col < 0 || col >= PX_) return -1;
        return row * PX_ + col;
    }
    // The index nearest to at whose remainder by the period is want.
    static int32_t nearest(int32_t at, int32_t want) {
        int32_t d = want - at % kWorkPeriod;
        if (d > kWorkPeriod / 2) d -= kWorkPeriod;
        if (d < -(kWorkPeriod / 2)) d += kWorkPeriod;
        return at + d;
    }
    std::vector<int32_t> rowOfY_, colOfX_;
    int8_t workRow_[256] = {}, workCol_[256] = {};
    int32_t PX_ = 0, PY_ = 0;
};
TPieceFinder gFinder;

// A tile's cell as the relaxation left it; every painting attempt starts
// from this copy.
struct TSavedEdge {
    double x1, y1, x2, y2;
    int16_t neighbour;
};
struct TSavedCell {
    TPointD centre;
    int32_t count;
    std::array<TSavedEdge, kTileEdgeRoom> edges;
};

int32_t frameColour() { return int32_t(kFrameCodeA) * 65536 + bMapMark; }
int32_t pieceColour(int32_t i) { return jigMapColour(arJigs[size_t(i)]); }

void step() { pProgressForm->incPos(1); }

// Keeps the layout codes that layoutGridCells wrote and gives every piece its
// working code.
void useWorkCodes() {
    const TJigOpt &o = rCurJigOpt;
    gLayoutCodes.resize(size_t(o.TileNum));
    for (int32_t i = 0; i < o.TileNum; i++) {
        TJig &j = arJigs[size_t(i)];
        gLayoutCodes[size_t(i)] = j.codeA;
        const int32_t r = i / o.TilePX, c = i % o.TilePX;
        j.codeA = workCodes().code[(r % kWorkPeriod) * kWorkPeriod + c % kWorkPeriod];
    }
}

// Why the options cannot be cut, or empty when they can.
std::string checkOptions(const TJigOpt &o) {
    if (o.ShapeStyle > 3) return "shape style " + std::to_string(o.ShapeStyle) + " is no shaped style";
    if (o.TilePX < 1 || o.TilePY < 1 || o.TileMargin < 0) return "no cells";
    // Every cell keeps a place for its seed more than 2 pixels from the cells
    // around it, so the seed draws always end.
    if (o.TileS < 5) return "cells too small";
    if (int64_t(o.TilePX) * o.TilePY != o.TileNum || o.TotalTileNum != o.TileNum) return "inconsistent piece counts";
    if (o.TileNum < 2) return "fewer than two cells";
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

}  // namespace

void drawCellSeeds() {
    const TJigOpt &o = rCurJigOpt;
    for (int32_t r = 0; r < o.TilePY; r++) {
        for (int32_t c = 0; c < o.TilePX; c++) {
            const int32_t i = r * o.TilePX + c;
            const TJigBox &cell = arJigs[size_t(i)].cell;
            int32_t x, y;
            for (;;) {
                do x = cell.x + randomInt(cell.w);
                while (!(o.JigsL < x && x < o.JigsR));
                do y = cell.y + randomInt(cell.h);
                while (!(o.JigsT < y && y < o.JigsB));
                bool close = false, stop = false;
                for (int32_t dy = -2; dy <= 0 && !stop; dy++) {
                    for (int32_t dx = -2; dx <= 2; dx++) {
                        const int32_t k = i + dy * o.TilePX + dx;
                        if (k >= i) {
                            stop = true;
                            break;
                        }
                        if (k < 0) continue;
                        const POINT s = arTiles[size_t(k)].seed;
                        if (std::abs(s.x - x) < 3 && std::abs(s.y - y) < 3) {
                            close = true;
                            stop = true;
                            break;
                        }
                    }
                }
                if (!close) break;
            }
            arTiles[size_t(i)].seed = makePoint(x, y);
            arTiles[size_t(i)].index = i;
        }
    }
}

namespace {

// The first tessellation and the two relaxation rounds; false when one of
// them fails (it has shown its message).
bool tessellate() {
    const int32_t n = int32_t(arTiles.size());
    step();
    iRelaxRound = 0;
    if (!buildVoronoiCells(arTiles.data(), n)) return false;
    step();
    for (int32_t round = 0; round < 2; round++) {
        iRelaxRound++;
        for (TTile &t : arTiles) t.seed = makePoint(roundHalfAway(t.centre.x), roundHalfAway(t.centre.y));
        if (!buildVoronoiCells(arTiles.data(), n)) return false;
        step();
    }
    return true;
}

void saveCells(std::vector<TSavedCell> &saved) {
    saved.resize(arTiles.size());
    for (size_t i = 0; i < arTiles.size(); i++) {
        const TTile &t = arTiles[i];
        TSavedCell &s = saved[i];
        s.centre = t.centre;
        s.count = t.edges.count;
        for (int32_t k = 0; k < t.edges.count; k++) {
            const TTileEdge &e = t.edges[k];
            s.edges[size_t(k)] = TSavedEdge{e.x1, e.y1, e.x2, e.y2, e.neighbour};
        }
    }
}

void restoreCells(const std::vector<TSavedCell> &saved) {
    for (size_t i = 0; i < arTiles.size(); i++) {
        TTile &t = arTiles[i];
        const TSavedCell &s = saved[i];
        t.centre = s.centre;
        t.edges.count = s.count;
        for (int32_t k = 0; k < s.count; k++) {
            TTileEdge &e = t.edges[k];
            const TSavedEdge &se = s.edges[size_t(k)];
            e.lx1 = se.x1;
            e.ly1 = se.y1;
            e.lx2 = se.x2;
            e.ly2 = se.y2;
            e.x1 = roundHalfAway(se.x1);
            e.y1 = roundHalfAway(se.y1);
            e.x2 = roundHalfAway(se.x2);
            e.y2 = roundHalfAway(se.y2);
            e.neighbour = se.neighbour;
        }
    }
}

// Resets the edges' per-attempt fields, sorts them longest first, and sets
// the piece's mask to the box of its edges and its centre to the tile's.
void prepareTile(int32_t i) {
    const bool figures = rCurJigOpt.ShapeStyle == 3;
    TTile &t = arTiles[size_t(i)];
    const int32_t count = t.edges.count;
    for (int32_t k = 0; k < count; k++) {
        TTileEdge &e = t.edges[k];
        e.valid = 1;
        e.bTrimmed = 0;
        e.twin = -1;
        e.iFigAt1 = e.iFigAt2 = -1;
        if (figures) clipLineToJigArea(e.lx1, e.ly1, e.lx2, e.ly2);
        const double dx = e.x2 - e.x1, dy = e.y2 - e.y1;
        e.length = std::sqrt(dx * dx + dy * dy);
    }
    for (int32_t k = count; k < kTileEdgeRoom; k++) t.edges[k].valid = 0;

    // An exchange sort, longest first: the order of equal lengths decides
    // the neighbour slots, the painting order and the random draws.
    for (int32_t j = 0; j + 1 < count; j++)
        for (int32_t k = j + 1; k < count; k++)
            if (t.edges[j].length < t.edges[k].length) std::swap(t.edges[j], t.edges[k]);

    double l = 10000, top = 10000, r = -10000, b = -10000;
    for (int32_t k = 0; k < count && t.edges[k].length > 1.0; k++) {
        const TTileEdge &e = t.edges[k];
        l = std::min({l, e.x1, e.x2});
        r = std::max({r, e.x1, e.x2});
        top = std::min(top, e.y1);
        b = std::max(b, e.y2);
    }
    TJig &j = arJigs[size_t(i)];
    j.mask = TJigBox{int32_t(l), int32_t(top), int32_t(r) - int32_t(l) + 1, int32_t(b) - int32_t(top) + 1};
    j.centre = makePoint(roundHalfAway(t.centre.x), roundHalfAway(t.centre.y));
}

// The neighbour slots from the sorted edges longer than 1, and the twins.
void linkTiles() {
    const TJigOpt &o = rCurJigOpt;
    const int32_t n = int32_t(arTiles.size());
    for (int32_t i = 0; i < n; i++) {
        const TTile &t = arTiles[size_t(i)];
        TJig &j = arJigs[size_t(i)];
        for (int32_t k = 0; k < t.edges.count && k < 9 && t.edges[k].length > 1.0; k++) {
            const int16_t nb = t.edges[k].neighbour;
            j.neighbours[k] = nb == -1 && o.BorderStyle == 1 ? int16_t(o.TotalTileNum) : nb;
        }
    }
    for (int32_t i = 0; i < n; i++) {
        TTile &t = arTiles[size_t(i)];
        for (int32_t k = 0; k < t.edges.count; k++) {
            TTileEdge &e = t.edges[k];
            if (e.twin != -1 || e.neighbour < 0 || e.neighbour >= n) continue;
            TTile &other = arTiles[size_t(e.neighbour)];
            for (int32_t m = 0; m < other.edges.count; m++) {
                if (other.edges[m].neighbour == i) {
                    e.twin = int16_t(m);
                    other.edges[m].twin = int16_t(k);
                    break;
                }
            }
        }
    }
}

void unionMask(TJigBox &m, const TEdgeRect &box) {
    const int32_t l = std::min(m.x, box.l), t = std::min(m.y, box.t);
    const int32_t r = std::max(m.x + m.w - 1, box.r), b = std::max(m.y + m.h - 1, box.b);
    m = TJigBox{l, t, r - l + 1, b - t + 1};
}

struct TFillFailure {
    int32_t index, x, y;
};

// Fills every ordinary piece from its centre, or from the mean of its edges'
// midpoints when the centre was painted over. False when some cell could be
// filled from neither; fail then names the last such cell.
bool fillPieces(TFillFailure &fail) {
    const TJigOpt &o = rCurJigOpt;
    OMyImage &map = *miNewPieceMap;
    const bool figures = o.ShapeStyle == 3;
    const int32_t n = int32_t(arTiles.size());
    bool ok = true;
    for (int32_t i = 0; i < n; i++) {
        TJig &j = arJigs[size_t(i)];
        if (figures && j.figure) continue;
        POINT from = j.centre;
        if (getPixelRGB(map, from.x, from.y) != kWhite) {
            const TTile &t = arTiles[size_t(i)];
            double sx = 0, sy = 0;
            int32_t count = 0;
            for (int32_t k = 0; k < t.edges.count; k++) {
                const TTileEdge &e = t.edges[k];
                if (!e.valid) continue;
                if (figures && e.neighbour >= 0 && arJigs[size_t(e.neighbour)].figure) continue;
                sx += e.x1 + e.x2;
                sy += e.y1 + e.y2;
                count++;
            }
            bool usable = false;
            if (count > 0) {
                const POINT M = makePoint(roundHalfAway(sx / count * 0.5), roundHalfAway(sy / count * 0.5));
                if (getPixelRGB(map, M.x, M.y) == kWhite) {
                    j.centre = M;
                    from = M;
                    usable = true;
                }
            }
            if (!usable) {
                ok = false;
                fail = TFillFailure{i, j.centre.x, j.centre.y};
                continue;
            }
        }
        TEdgeRect filled;
        floodFill(map, from.x, from.y, pieceColour(i), true, &filled);
        unionMask(j.mask, filled);
    }
    return ok;
}

// Whether every piece of the attempt has an interior pixel. A fill that
// found only a few white pixels between cut lines, or a figure drawn too
// thin, leaves a piece that is no more than cut lines: the clean-up of the
// cut lines would repaint it, and the player would get a piece without
// picture. Such an attempt fails as a failed fill does; fail then names the
// last such piece. An interior pixel (all eight neighbours of the piece)
// survives the clean-up, which repaints only pixels with at most one
// neighbour of their own colour.
bool everyPieceHasInterior(TFillFailure &fail) {
    const OMyImage &map = *miNewPieceMap;
    const int32_t n = rCurJigOpt.TileNum;
    std::vector<uint8_t> thin(size_t(n), 0);
    parallelFor(n, [&](int32_t i) { thin[size_t(i)] = !pieceHasInterior(map, i); });
    bool ok = true;
    for (int32_t i = 0; i < n; i++) {
        if (!thin[size_t(i)]) continue;
        ok = false;
        fail = TFillFailure{i, arJigs[size_t(i)].centre.x, arJigs[size_t(i)].centre.y};
    }
    return ok;
}

// Whether no two pieces of one working code (they repeat every kWorkPeriod
// rows and columns) have overlapping masks: the build tells pieces apart by
// their working codes, and two such pieces that meet would share pixels.
// Where an edge's trimming at a figure finds no way to it, the edge runs on
// to the end of its line at the jig border, across many cells, and can bring
// such pieces together. Such an attempt fails as a failed fill does; fail
// then names the later piece of the last such pair.
bool workCodesStayApart(TFillFailure &fail) {
    const TJigOpt &o = rCurJigOpt;
    auto overlap = [](const TJigBox &a, const TJigBox &b) {
        return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h &&
               b.y < a.y + a.h;
    };
    bool ok = true;
    for (int32_t i = 0; i < o.TileNum; i++) {
        const int32_t r = i / o.TilePX, c = i % o.TilePX;
        // The earlier pieces of the same working code nearest to piece i.
        for (const auto [dr, dc] : {std::pair{-kWorkPeriod, -kWorkPeriod}, std::pair{-kWorkPeriod, 0},
                                    std::pair{-kWorkPeriod, kWorkPeriod}, std::pair{0, -kWorkPeriod}}) {
            const int32_t rk = r + dr, ck = c + dc;
            if (rk < 0 || ck < 0 || ck >= o.TilePX) continue;
            const TJig &j = arJigs[size_t(i)];
            if (!overlap(j.mask, arJigs[size_t(rk * o.TilePX + ck)].mask)) continue;
            ok = false;
            fail = TFillFailure{i, j.centre.x, j.centre.y};
        }
    }
    return ok;
}

// One painting attempt from the saved cells; true when every piece filled
// and has an interior, and no two pieces of one working code meet.
bool paintAttempt(const std::vector<TSavedCell> &saved, int32_t barPos, TFillFailure &fail) {
    TJigOpt &o = rCurJigOpt;
    OMyImage &map = *miNewPieceMap;
    pProgressForm->updateBar(barPos);
    constexpr int32_t kBand = 64;
    parallelFor((o.ImageH + kBand - 1) / kBand,
                [&](int32_t k) { fillRectRGB(map, 0, k * kBand, o.ImageW, std::min(kBand, o.ImageH - k * kBand), kWhite); });
    layoutGridCells();
    useWorkCodes();
    restoreCells(saved);
    for (int32_t i = 0; i < int32_t(arTiles.size()); i++) prepareTile(i);
    linkTiles();
    step();
    if (o.ShapeStyle == 3) {
        TTile *tiles = arTiles.data();
        thinFigureCandidates(tiles, 1);
        thinFigureCandidates(tiles, 0);
        placeFigurePieces(tiles);
        trimEdgesAtFigures(tiles);
        shortenEdgesInFigures(tiles);
        untangleEdges(tiles);
        dropStrayEdges(tiles);
        updateTileBounds(tiles);
    }
    step();
    assignKnobSides();
    paintEdges();
    if (o.BorderStyle == 1) {
        const int32_t c = frameColour();
        const int32_t l = o.JigsL - 1, t = o.JigsT - 1, r = o.JigsR + 1, b = o.JigsB + 1;
        drawLine(map, l, t, r, t, c);
        drawLine(map, l, b, r, b, c);
        drawLine(map, l, t, l, b, c);
        drawLine(map, r, t, r, b, c);
    }
    if (!fillPieces(fail)) return false;
    return everyPieceHasInterior(fail) && workCodesStayApart(fail);
}

// Whether the rectangle, cut to the map, holds a white pixel.
bool hasWhite(TEdgeRect r) {
    const OMyImage &map = *miNewPieceMap;
    const int32_t x0 = std::max(r.l, 0), x1 = std::min(r.r, map.W - 1);
    for (int32_t y = std::max(r.t, 0); y <= std::min(r.b, map.H - 1); y++) {
        const uint8_t *p = getPixelPtr(map, x0, y);
        for (int32_t x = x0; x <= x1; x++, p += map.iBPP)
            if (p[0] == 255 && p[1] == 255 && p[2] == 255) return true;
    }
    return false;
}

// Gives every white pocket left inside the jig area (enclosed by cut lines
// that no fill reached, or on the picture's edge where holes are not closed)
// to the piece it shares the longest border with, so that no pixel of the
// picture is left out of every piece.
void fillPockets() {
    OMyImage &map = *miNewPieceMap;
    const TJigOpt &o = rCurJigOpt;
    std::vector<POINT> region, stack, unowned;
    std::vector<int32_t> contact;
    // Filling pockets only turns white pixels into others, so the rows
    // without white stay without it.
    std::vector<uint8_t> white(size_t(map.H), 0);
    parallelFor(o.JigsB - o.JigsT + 1, [&](int32_t k) {
        const int32_t y = o.JigsT + k;
        const uint8_t *p = getPixelPtr(map, o.JigsL, y);
        bool any = false;
        for (int32_t x = o.JigsL; x <= o.JigsR && !any; x++, p += map.iBPP)
            any = p[0] == 255 && p[1] == 255 && p[2] == 255;
        white[size_t(y)] = any;
    });
    for (int32_t y = o.JigsT; y <= o.JigsB; y++) {
        if (!white[size_t(y)]) continue;
        for (int32_t x = o.JigsL; x <= o.JigsR; x++) {
            if (getPixelRGB(map, x, y) != kWhite) continue;
            // The 4-connected white region, marked with black while it is
            // walked (black is no colour of the build).
            region.clear();
            contact.clear();
            stack.assign(1, makePoint(x, y));
            setPixelRGB(map, x, y, 0);
            while (!stack.empty()) {
                const POINT p = stack.back();
                stack.pop_back();
                region.push_back(p);
                const POINT next[4] = {{p.x, p.y - 1}, {p.x - 1, p.y}, {p.x + 1, p.y}, {p.x, p.y + 1}};
                for (const POINT q : next) {
                    const int32_t c = getPixelRGB(map, q.x, q.y);
                    if (c == kWhite) {
                        setPixelRGB(map, q.x, q.y, 0);
                        stack.push_back(q);
                    } else if (const int32_t piece = gFinder.at(q.x, q.y, c); piece >= 0) {
                        contact.push_back(piece);
                    }
                }
            }
            int32_t best = -1, bestCount = 0;
            std::sort(contact.begin(), contact.end());
            for (size_t k = 0; k < contact.size();) {
                size_t e = k;
                while (e < contact.size() && contact[e] == contact[k]) e++;
                if (int32_t(e - k) > bestCount) best = contact[k], bestCount = int32_t(e - k);
                k = e;
            }
            if (best < 0) {
                unowned.insert(unowned.end(), region.begin(), region.end());
                continue;
            }
            for (const POINT p : region) setPixelRGB(map, p.x, p.y, pieceColour(best));
        }
    }
    for (const POINT p : unowned) setPixelRGB(map, p.x, p.y, kWhite);
}

// Grows every piece's mask until no pixel of the piece touches it from
// outside. The clean-up of the cut lines, the closing of holes and the
// pockets can give a piece pixels beyond the box it was painted in; the
// piece image is cut from the mask, so they would belong to no piece.
void fitMasksToPieces() {
    OMyImage &map = *miNewPieceMap;
    const int32_t W = map.W, H = map.H;
    parallelFor(rCurJigOpt.TileNum, [&](int32_t i) {
        TJigBox &m = arJigs[size_t(i)].mask;
        if (m.w < 1 || m.h < 1) return;
        const int32_t colour = pieceColour(i);
        int32_t l = m.x, t = m.y, r = m.x + m.w - 1, b = m.y + m.h - 1;
        auto rowHas = [&](int32_t y) {
            if (y < 0 || y >= H) return false;
            for (int32_t x = std::max(l - 1, 0); x <= std::min(r + 1, W - 1); x++)
                if (getPixelRGB(map, x, y) == colour) return true;
            return false;
        };
        auto columnHas = [&](int32_t x) {
            if (x < 0 || x >= W) return false;
            for (int32_t y = std::max(t - 1, 0); y <= std::min(b + 1, H - 1); y++)
                if (getPixelRGB(map, x, y) == colour) return true;
            return false;
        };
        for (;;) {
            const bool up = rowHas(t - 1), down = rowHas(b + 1), left = columnHas(l - 1), right = columnHas(r + 1);
            if (!(up || down || left || right)) break;
            t -= up;
            b += down;
            l -= left;
            r += right;
        }
        m = TJigBox{l, t, r - l + 1, b - t + 1};
    });
}

// The pieces with pixels inside the mask of piece i, other than i.
std::vector<int32_t> piecesInMask(int32_t i) {
    const OMyImage &map = *miNewPieceMap;
    const TJigBox &m = arJigs[size_t(i)].mask;
    const uint8_t own = arJigs[size_t(i)].codeA;
    std::vector<int32_t> found;
    int32_t last = i;
    const int32_t x0 = std::max(m.x, 0), x1 = std::min(m.x + m.w, map.W);
    for (int32_t y = std::max(m.y, 0); y < std::min(m.y + m.h, map.H); y++) {
        const uint8_t *p = getPixelPtr(map, x0, y);
        TPieceFinder::TRowCache cache;
        for (int32_t x = x0; x < x1; x++, p += map.iBPP) {
            if (p[2] == own && p[0] == bMapMark && p[1] == 0) continue;
            const int32_t k = gFinder.at(cache, x, y, p[0], p[1], p[2]);
            if (k < 0 || k == last) continue;
            last = k;
            if (std::find(found.begin(), found.end(), k) == found.end()) found.push_back(k);
        }
    }
    return found;
}

// The piece images are cut from the masks by code, so two pieces one of
// which has pixels inside the other's mask must differ in code. The codes of
// the cell layout guarantee that for neighbouring cells, but the relaxation
// can move a cell's seed far enough that pieces of one code meet. The later
// piece of such a pair gets the first code that none of the pieces it
// overlaps with has; every other code stays.
void resolveCodeConflicts() {
    const int32_t n = rCurJigOpt.TileNum;
    std::vector<std::vector<int32_t>> overlaps{size_t(n)};
    parallelFor(n, [&](int32_t i) { overlaps[size_t(i)] = piecesInMask(i); });
    for (int32_t i = 0; i < n; i++)
        for (int32_t k : overlaps[size_t(i)])
            if (std::find(overlaps[size_t(k)].begin(), overlaps[size_t(k)].end(), i) == overlaps[size_t(k)].end())
                overlaps[size_t(k)].push_back(i);
    for (int32_t k = 0; k < n; k++) {
        const std::vector<int32_t> &near = overlaps[size_t(k)];
        auto used = [&](int32_t code) {
            for (int32_t j : near)
                if (gLayoutCodes[size_t(j)] == code) return true;
            return false;
        };
        bool clash = false;
        for (int32_t j : near) clash |= j < k && gLayoutCodes[size_t(j)] == gLayoutCodes[size_t(k)];
        if (!clash) continue;
        int32_t code = -1;
        for (uint8_t c : arMaskCodesA)
            if (code < 0 && !used(c)) code = c;
        for (uint8_t c : workCodes().spare)
            if (code < 0 && !used(c)) code = c;
        if (code >= 0) gLayoutCodes[size_t(k)] = uint8_t(code);
    }
}

// Every piece gets its layout code back, in its record and in the map.
void paintPieceCodes() {
    OMyImage &map = *miNewPieceMap;
    parallelFor(map.H, [&](int32_t y) {
        uint8_t *p = getPixelPtr(map, 0, y);
        TPieceFinder::TRowCache cache;
        for (int32_t x = 0; x < map.W; x++, p += map.iBPP) {
            const int32_t k = gFinder.at(cache, x, y, p[0], p[1], p[2]);
            if (k >= 0) p[2] = gLayoutCodes[size_t(k)];
        }
    });
    for (int32_t i = 0; i < rCurJigOpt.TileNum; i++) arJigs[size_t(i)].codeA = gLayoutCodes[size_t(i)];
}

// After the clean-up: no pixel of the jig area left without a piece, every
// piece in one 4-connected part (its islands given to their neighbours),
// every piece's pixels inside its mask, no mask holding pixels of another
// piece of its code, and the map in the pieces' codes.
void completePieces() {
    fillPockets();
    fitMasksToPieces();
    OMyImage &map = *miNewPieceMap;
    if (joinPieceIslands(map, rCurJigOpt.TileNum,
                         [&map](int32_t x, int32_t y) { return gFinder.at(x, y, getPixelRGB(map, x, y)); }) > 0)
        fitMasksToPieces();
    resolveCodeConflicts();
    paintPieceCodes();
}

}  // namespace

TShapedBuildResult buildShapedPuzzle() {
    TJigOpt &o = rCurJigOpt;
    if (const std::string why = checkOptions(o); !why.empty()) {
        logLine("Shaped builder: cannot cut: " + why);
        return TShapedBuildResult::BadOptions;
    }
    const bool framed = o.BorderStyle == 1;

    // Setup.
    miNewPieceMap = newImageAlpha(o.ImageW, o.ImageH, true);
    if (miNewPieceMap->W != o.ImageW) {
        miNewPieceMap.reset();
        logLine("Shaped builder: cannot cut: no memory for the piece map");
        return TShapedBuildResult::BadOptions;
    }
    const bool figures = o.ShapeStyle == 3;
    if (figures) {
        miFigureMap = newImageAlpha(o.ImageW, o.ImageH, true);
        if (miFigureMap->W != o.ImageW) {
            miNewPieceMap.reset();
            miFigureMap.reset();
            logLine("Shaped builder: cannot cut: no memory for the figure map");
            return TShapedBuildResult::BadOptions;
        }
    }
    bMapMark = 0x80;
    setKnobStyle(o.ShapeStyle);
    if (figures) loadFigureShapes();
    initKnobShapes16();
    o.JigsL = framed ? 20 : 0;
    o.JigsT = o.JigsL;
    o.JigsR = o.ImageW - o.JigsL - 1;
    o.JigsB = o.ImageH - o.JigsT - 1;
    layoutGridCells();
    gFinder.reset();
    arTiles.assign(size_t(o.TileNum), TTile{});
    std::vector<TSavedCell> saved;

    auto release = [&] {
        arTiles.clear();
        arTiles.shrink_to_fit();
        miFigureMap.reset();
        if (figures) freeFigureShapes();
    };

    // Seeds, tessellation and relaxation.
    drawCellSeeds();
    if (!tessellate()) {
        release();
        miNewPieceMap.reset();
        showMessage(getLangTextML("MS_PaintError"));
        return TShapedBuildResult::TessellationFailed;
    }
    for (TTile &t : arTiles) t.centre = TPointD{double(t.seed.x), double(t.seed.y)};
    saveCells(saved);
    const int32_t barPos = int32_t(pProgressForm->pos());

    // Up to three painting attempts; the random sequence runs on between them.
    TFillFailure fail{};
    bool failed = true;
    for (int32_t attempt = 1; attempt <= 3 && failed; attempt++) failed = !paintAttempt(saved, barPos, fail);

    // Finishing.
    OMyImage &map = *miNewPieceMap;
    if (framed) floodFill(map, 0, 0, frameColour(), false, nullptr);
    release();
    saved.clear();
    step();
    // Final bounds. Only figure pieces take the box found; for the others
    // the scan matters only where it closes holes, which needs a white pixel
    // in its rectangle. Closing holes only turns white pixels into others, so
    // the rectangles without white, found first on all processors, stay so.
    auto boundsRect = [&](const TJig &j) {
        return packRect(j.mask.x, j.mask.y, j.mask.x + j.mask.w + 1, j.mask.y + j.mask.h + 1);
    };
    std::vector<uint8_t> holes(size_t(o.TileNum), 0);
    parallelFor(o.TileNum, [&](int32_t i) { holes[size_t(i)] = hasWhite(boundsRect(arJigs[size_t(i)])); });
    for (int32_t i = 0; i < o.TileNum; i++) {
        TJig &j = arJigs[size_t(i)];
        if (!j.figure && !holes[size_t(i)]) continue;
        TEdgeRect found;
        boundPieceInMap(boundsRect(j), pieceColour(i), found);
        if (j.figure && found.l != 10000)
            j.mask = TJigBox{found.l, found.t, found.r - found.l + 1, found.b - found.t + 1};
    }
    absorbCutLines();
    completePieces();
    gLayoutCodes.clear();
    gFinder.clear();
    if (framed) {
        const int32_t n = o.TotalTileNum;
        setFramePieceRecord(n, o.ImageW, o.ImageH);
        o.TotalTileNum = n + 1;
    }
    step();
    miPieceMap = std::move(miNewPieceMap);
    miNewPieceMap.reset();
    step();

    if (failed) {
        showPaintError(fail.index, fail.x, fail.y);
        showMessage(getLangTextML("MS_PaintError"));
        return TShapedBuildResult::PaintFailed;
    }
    return TShapedBuildResult::Built;
}

// ---------------------------------------------------------------------------

void absorbCutLines() {
    OMyImage &map = *miNewPieceMap;
    const TJigOpt &o = rCurJigOpt;
    const int32_t L = o.JigsL, T = o.JigsT, R = o.JigsR, B = o.JigsB;
    auto P = [&](int32_t x, int32_t y) { return getPixelRGB(map, x, y); };
    auto set = [&](int32_t x, int32_t y, int32_t c) { setPixelRGB(map, x, y, c); };

    // Border passes: a border pixel equal to its neighbour along the border
    // takes the common colour of three other pixels.
    for (int32_t x = L + 1; x <= R - 1; x++)
        if (P(x, T) == P(x + 1, T) && P(x - 1, T) == P(x, T + 1) && P(x, T + 1) == P(x + 1, T + 1))
            set(x, T, P(x - 1, T));
    for (int32_t x = R - 1; x >= L + 1; x--)
        if (P(x, T) == P(x - 1, T) && P(x - 1, T + 1) == P(x, T + 1) && P(x, T + 1) == P(x + 1, T))
            set(x, T, P(x - 1, T + 1));
    for (int32_t x = L + 1; x <= R - 1; x++)
        if (P(x, B) == P(x + 1, B) && P(x - 1, B) == P(x, B - 1) && P(x, B - 1) == P(x + 1, B - 1))
            set(x, B, P(x - 1, B));
    for (int32_t x = R - 1; x >= L + 1; x--)
        if (P(x, B) == P(x - 1, B) && P(x - 1, B - 1) == P(x, B - 1) && P(x, B - 1) == P(x + 1, B))
            set(x, B, P(x - 1, B - 1));
    for (int32_t y = T + 1; y <= B - 1; y++)
        if (P(L, y) == P(L, y + 1) && P(L, y - 1) == P(L + 1, y) && P(L + 1, y) == P(L + 1, y + 1))
            set(L, y, P(L, y - 1));
    for (int32_t y = B - 1; y >= T + 1; y--)
        if (P(L, y) == P(L, y - 1) && P(L + 1, y - 1) == P(L + 1, y) && P(L + 1, y) == P(L, y + 1))
            set(L, y, P(L + 1, y - 1));
    for (int32_t y = T + 1; y <= B - 1; y++)
        if (P(R, y) == P(R, y + 1) && P(R, y - 1) == P(R - 1, y) && P(R - 1, y) == P(R - 1, y + 1))
            set(R, y, P(R, y - 1));
    for (int32_t y = B - 1; y >= T + 1; y--)
        if (P(R, y) == P(R, y - 1) && P(R - 1, y - 1) == P(R - 1, y) && P(R - 1, y) == P(R, y + 1))
            set(R, y, P(R - 1, y - 1));

    // Interior, in scan order: a pixel with at most one neighbour of its own
    // colour takes the colour of the first run of neighbours the rules name.
    // A pixel's turn sees the new colours of the neighbours before it (up
    // and left) and the old ones of those after it. So a pixel that would
    // not change in the map as the border passes left it, and whose
    // neighbours before it did not change, does not change either: the
    // pixels that would change in that map are found first, on all
    // processors, and the scan then visits only them and the pixels after
    // a changed one.
    if (!map.pMem || L < 0 || T < 0 || R >= map.W || B >= map.H || R - L < 2 || B - T < 2) return;
    const int32_t bpp = map.iBPP;
    const ptrdiff_t bpl = map.iBPL;
    auto rgb = [](const uint8_t *p) { return int32_t(p[0] | (p[1] << 8) | (p[2] << 16)); };
    // The new colour of the pixel at p, or -1 when it stays.
    auto absorbed = [&](const uint8_t *p) -> int32_t {
        const int32_t c = rgb(p);
        const int32_t l = rgb(p - bpp), r = rgb(p + bpp);
        if (c == l && c == r) return -1;
        const int32_t tl = rgb(p - bpl - bpp), t = rgb(p - bpl), tr = rgb(p - bpl + bpp);
        const int32_t bl = rgb(p + bpl - bpp), b = rgb(p + bpl), br = rgb(p + bpl + bpp);
        const int same = (tl == c) + (t == c) + (tr == c) + (l == c) + (r == c) + (bl == c) + (b == c) + (br == c);
        if (same > 1) return -1;
        if (tl == t && t == tr) return t;
        if (t == tr && tr == r) return t;
        if (tr == r && r == br) return tr;
        if (r == br && br == b) return r;
        if (br == b && b == bl) return br;
        if (b == bl && bl == l) return b;
        if (bl == l && l == tl) return tl;
        if (tl == t || t == tr) return t;
        if (tr == r || r == br) return r;
        if (br == b || b == bl) return b;
        if (bl == l) return bl;
        if (l == tl) return tl;
        return -1;
    };
    const int32_t rows = B - T - 1;
    std::vector<std::vector<int32_t>> candidates{size_t(rows)};
    parallelFor(rows, [&](int32_t k) {
        const int32_t y = T + 1 + k;
        const uint8_t *p = getPixelPtr(map, L + 1, y);
        for (int32_t x = L + 1; x <= R - 1; x++, p += bpp)
            if (absorbed(p) >= 0) candidates[size_t(k)].push_back(x);
    });
    std::vector<int32_t> visit, below;
    for (int32_t k = 0; k < rows; k++) {
        const int32_t y = T + 1 + k;
        visit.swap(below);
        below.clear();
        visit.insert(visit.end(), candidates[size_t(k)].begin(), candidates[size_t(k)].end());
        std::sort(visit.begin(), visit.end());
        size_t i = 0;
        int32_t last = L, next = INT32_MAX;
        for (;;) {
            int32_t x;
            if (next < INT32_MAX && (i >= visit.size() || next <= visit[i])) {
                x = next;
                next = INT32_MAX;
            } else if (i < visit.size()) {
                x = visit[i++];
            } else {
                break;
            }
            if (x <= last || x < L + 1 || x > R - 1) continue;
            last = x;
            uint8_t *p = getPixelPtr(map, x, y);
            const int32_t nc = absorbed(p);
            if (nc < 0) continue;
            p[0] = uint8_t(nc);
            p[1] = uint8_t(nc >> 8);
            p[2] = uint8_t(nc >> 16);
            next = x + 1;
            below.insert(below.end(), {x - 1, x, x + 1});
        }
    }
}
