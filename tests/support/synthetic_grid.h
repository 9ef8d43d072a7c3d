// A grid puzzle made directly, without the builder: square cells with masks
// that reach TileMargin into the neighbours (clipped to the jig area), eight
// neighbour slots, piece images whose opaque pixels are the cell (in all four
// turns with rotation) and an optional 20-pixel frame piece. Pieces start in
// their solved places at (mask.x, mask.y), each in its own group, on side 0.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <tuple>

#include "builder/jig_options.h"
#include "builder/pieces.h"
#include "foundations/image.h"

struct TSyntheticGrid {
    int32_t cols = 4;
    int32_t rows = 3;
    int32_t tileS = 40;
    int32_t margin = 10;
    bool frame = false;
    bool rotate = false;
    int32_t stuckS = 10;
};

namespace synthetic_grid {

// Alpha 255 at the cell's pixels inside a mask-sized box, in the four turns
// side by side when rotating (turn k at x = k * max(w, h), clockwise).
inline OMyImagePtr makeCellImage(int32_t w, int32_t h, int32_t cx, int32_t cy, int32_t cw, int32_t ch, bool rotate) {
    const int32_t s = std::max(w, h);
    OMyImagePtr img = newImageAlpha(rotate ? 4 * s : w, rotate ? s : h, true);
    const int32_t turns = rotate ? 4 : 1;
    for (int32_t v = cy; v < cy + ch; ++v)
        for (int32_t u = cx; u < cx + cw; ++u)
            for (int32_t k = 0; k < turns; ++k) {
                int32_t a = u, b = v, tw = w, th = h;
                for (int32_t r = 0; r < k; ++r) {  // one clockwise quarter turn: (a, b) -> (th - 1 - b, a)
                    int32_t na = th - 1 - b, nb = a;
                    a = na;
                    b = nb;
                    std::swap(tw, th);
                }
                getPixelPtr(*img, k * s + a, b)[3] = 255;
            }
    return img;
}

}  // namespace synthetic_grid

// Fills rCurJigOpt and the piece table (allocated with one spare record, as a
// new game allocates) for the grid. Returns the piece count.
inline int32_t makeSyntheticGrid(const TSyntheticGrid &g) {
    const int32_t ofs = g.frame ? 20 : 0;
    const int32_t W = g.cols * g.tileS + 2 * ofs, H = g.rows * g.tileS + 2 * ofs;
    TJigOpt o{};
    o.TileS = g.tileS;
    o.TileMargin = g.margin;
    o.MaskS = g.tileS + 2 * g.margin;
    o.StuckS = g.stuckS;
    o.TilePX = g.cols;
    o.TilePY = g.rows;
    o.TileNum = g.cols * g.rows;
    o.TotalTileNum = o.TileNum + (g.frame ? 1 : 0);
    o.ImageW = o.FitW = W;
    o.ImageH = o.FitH = H;
    o.JigsL = ofs;
    o.JigsT = ofs;
    o.JigsR = W - ofs - 1;
    o.JigsB = H - ofs - 1;
    o.Rotate = g.rotate;
    o.BorderStyle = g.frame;
    o.ShapeStyle = 4;
    o.SideNum = 1;
    rCurJigOpt = o;
    const int32_t n = o.TotalTileNum;
    allocJigs(n + 1);
    arJigImages.assign(size_t(n), nullptr);
    std::map<std::tuple<int32_t, int32_t, int32_t, int32_t>, OMyImagePtr> shapes;
    for (int32_t r = 0; r < g.rows; ++r)
        for (int32_t c = 0; c < g.cols; ++c) {
            const int32_t i = r * g.cols + c;
            TJig &j = arJigs[size_t(i)];
            j.cell = TJigBox{ofs + c * g.tileS, ofs + r * g.tileS, g.tileS, g.tileS};
            j.cellEdges = TEdgeRect{j.cell.x, j.cell.y, j.cell.x + g.tileS - 1, j.cell.y + g.tileS - 1};
            const int32_t L = std::max(o.JigsL, j.cell.x - g.margin), T = std::max(o.JigsT, j.cell.y - g.margin);
            const int32_t R = std::min(o.JigsR, j.cell.x + g.tileS - 1 + g.margin);
            const int32_t B = std::min(o.JigsB, j.cell.y + g.tileS - 1 + g.margin);
            j.mask = TJigBox{L, T, R - L + 1, B - T + 1};
            int32_t slot = 0;
            for (int32_t dr = -1; dr <= 1; ++dr)
                for (int32_t dc = -1; dc <= 1; ++dc) {
                    const int32_t rr = r + dr, cc = c + dc;
                    if ((dr || dc) && rr >= 0 && rr < g.rows && cc >= 0 && cc < g.cols)
                        j.neighbours[slot++] = int16_t(rr * g.cols + cc);
                }
            while (slot < 9) j.neighbours[slot++] = -1;
            j.group = i;
            j.x = j.mask.x;
            j.y = j.mask.y;
            calcJigRotSize(i);
            auto key = std::make_tuple(j.mask.w, j.mask.h, j.cell.x - L, j.cell.y - T);
            OMyImagePtr &shape = shapes[key];
            if (!shape)
                shape = synthetic_grid::makeCellImage(j.mask.w, j.mask.h, j.cell.x - L, j.cell.y - T, g.tileS,
                                                      g.tileS, g.rotate);
            arJigImages[size_t(i)] = shape;
        }
    if (g.frame) {
        const int32_t f = n - 1;
        TJig &j = arJigs[size_t(f)];
        j.mask = TJigBox{0, 0, W, H};
        j.cell = j.mask;
        for (int16_t &q : j.neighbours) q = -1;
        j.group = f;
        calcJigRotSize(f);
        OMyImagePtr img = newImageAlpha(W, H, true);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                if (x < 20 || y < 20 || x >= W - 20 || y >= H - 20) getPixelPtr(*img, x, y)[3] = 255;
        arJigImages[size_t(f)] = img;
    }
    return n;
}
