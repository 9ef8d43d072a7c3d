#include "builder/piece_islands.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "builder/figures.h"
#include "builder/parallel_for.h"
#include "builder/pieces.h"

namespace {

struct TIsland {
    std::vector<POINT> pixels;
    int32_t to = -1;  // the piece that takes it
};

// The part of the piece inside its mask, cut to the map.
struct TPieceArea {
    int32_t x0, y0, x1, y1;  // x1, y1 exclusive
    int32_t colour;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

TPieceArea areaOf(const OMyImage &map, int32_t i) {
    const TJig &j = arJigs[size_t(i)];
    return TPieceArea{std::max(j.mask.x, 0), std::max(j.mask.y, 0), std::min(j.mask.x + j.mask.w, map.W),
                      std::min(j.mask.y + j.mask.h, map.H), jigMapColour(j)};
}

bool isOwn(const OMyImage &map, const TPieceArea &a, int32_t x, int32_t y) {
    return x >= a.x0 && x < a.x1 && y >= a.y0 && y < a.y1 && getPixelRGB(map, x, y) == a.colour;
}

bool isInterior(const OMyImage &map, const TPieceArea &a, int32_t x, int32_t y) {
    for (int32_t dy = -1; dy <= 1; dy++)
        for (int32_t dx = -1; dx <= 1; dx++)
            if (!isOwn(map, a, x + dx, y + dy)) return false;
    return true;
}

// A run of the piece's pixels in one row: [x0, x1) of row y. parent links
// the runs of one 4-connected part to its first run (in raster order).
struct TPixelRun {
    int32_t y, x0, x1;
    int32_t parent;
};

int32_t rootOf(std::vector<TPixelRun> &runs, int32_t k) {
    int32_t r = k;
    while (runs[size_t(r)].parent != r) r = runs[size_t(r)].parent;
    while (runs[size_t(k)].parent != r) {
        const int32_t next = runs[size_t(k)].parent;
        runs[size_t(k)].parent = r;
        k = next;
    }
    return r;
}

// Joins the parts of runs a and b; the earlier first run stays the root, so
// a part's root is its first pixel in raster order.
void joinRuns(std::vector<TPixelRun> &runs, int32_t a, int32_t b) {
    const int32_t ra = rootOf(runs, a), rb = rootOf(runs, b);
    if (ra < rb)
        runs[size_t(rb)].parent = ra;
    else if (rb < ra)
        runs[size_t(ra)].parent = rb;
}

// Finds the 4-connected parts of piece i (its colour inside its mask, where
// pieceAt names it: a piece of the same colour further away is not its),
// marks the pixels of its main part with i in body, and returns its other
// parts. The pixels are taken row by row in runs, and runs that share a
// column in neighbouring rows are joined, so that each pixel is looked at
// once; the parts come in the order of their first pixels, as a scan of the
// rows would find them.
// The scratch a thread keeps between pieces, at most.
constexpr size_t kKeepScratchBytes = size_t(4) << 20;

std::vector<TIsland> findParts(const OMyImage &map, int32_t i, const TPieceAtPixel &pieceAt, int32_t *body) {
    std::vector<TIsland> islands;
    const TPieceArea a = areaOf(map, i);
    if (a.empty()) return islands;
    const int32_t w = a.x1 - a.x0, h = a.y1 - a.y0;
    const uint8_t r = uint8_t(a.colour), g = uint8_t(a.colour >> 8), b = uint8_t(a.colour >> 16);
    // Per pixel of the area: bit 0 of the piece's colour, bit 1 the piece's
    // own (its colour and named by pieceAt). Kept per thread between pieces.
    thread_local std::vector<uint8_t> kind;
    thread_local std::vector<TPixelRun> runs;
    // Buffers grown for a large area (the frame piece's is the whole picture)
    // are let go after it, so that no thread keeps them for the process.
    struct TTrim {
        ~TTrim() {
            if (kind.capacity() > kKeepScratchBytes) {
                std::vector<uint8_t>().swap(kind);
                std::vector<TPixelRun>().swap(runs);
            }
        }
    } trim;
    kind.assign(size_t(w) * size_t(h), 0);
    runs.clear();
    size_t prevBegin = 0, prevEnd = 0;
    for (int32_t y = a.y0; y < a.y1; y++) {
        uint8_t *const row = &kind[size_t(y - a.y0) * size_t(w)];
        const uint8_t *p = getPixelPtr(map, a.x0, y);
        for (int32_t x = 0; x < w; x++, p += map.iBPP)
            if (p[0] == r && p[1] == g && p[2] == b) row[x] = pieceAt(a.x0 + x, y) == i ? 3 : 1;
        const size_t begin = runs.size();
        for (int32_t x = 0; x < w;) {
            if (row[x] != 3) {
                x++;
                continue;
            }
            const int32_t x0 = x;
            while (x < w && row[x] == 3) x++;
            const int32_t k = int32_t(runs.size());
            runs.push_back(TPixelRun{y, a.x0 + x0, a.x0 + x, k});
            // The runs of the row above that share a column with this one.
            while (prevBegin < prevEnd && runs[prevBegin].x1 <= a.x0 + x0) prevBegin++;
            for (size_t q = prevBegin; q < prevEnd && runs[q].x0 < a.x0 + x; q++) joinRuns(runs, int32_t(q), k);
        }
        prevBegin = begin;
        prevEnd = runs.size();
    }
    if (runs.empty()) return islands;

    // An interior pixel: all eight neighbours of the piece's colour, inside
    // the area (the middle one is the run's own).
    auto colourAt = [&](int32_t x, int32_t y) { return (kind[size_t(y - a.y0) * size_t(w) + size_t(x - a.x0)] & 1) != 0; };
    auto interiorRun = [&](const TPixelRun &run) {
        if (run.y <= a.y0 || run.y + 1 >= a.y1) return false;
        for (int32_t x = std::max(run.x0, a.x0 + 1); x < std::min(run.x1, a.x1 - 1); x++)
            if (colourAt(x - 1, run.y - 1) && colourAt(x, run.y - 1) && colourAt(x + 1, run.y - 1) &&
                colourAt(x - 1, run.y) && colourAt(x + 1, run.y) && colourAt(x - 1, run.y + 1) &&
                colourAt(x, run.y + 1) && colourAt(x + 1, run.y + 1))
                return true;
        return false;
    };
    struct TPart {
        int64_t size = 0;
        bool interior = false;
    };
    // Parts by their root run; the roots in increasing order are the parts
    // in the order of their first pixels.
    std::vector<int32_t> partOf(runs.size(), -1);
    std::vector<TPart> parts;
    for (size_t k = 0; k < runs.size(); k++) {
        const int32_t root = rootOf(runs, int32_t(k));
        if (partOf[size_t(root)] < 0) {
            partOf[size_t(root)] = int32_t(parts.size());
            parts.emplace_back();
        }
        TPart &part = parts[size_t(partOf[size_t(root)])];
        part.size += runs[k].x1 - runs[k].x0;
        if (!part.interior) part.interior = interiorRun(runs[k]);
    }
    size_t main = 0;
    for (size_t k = 1; k < parts.size(); k++) {
        const TPart &p = parts[k], &m = parts[main];
        if (p.interior != m.interior ? p.interior : p.size > m.size) main = k;
    }
    islands.resize(parts.size() - 1);
    for (size_t k = 0; k < parts.size(); k++)
        if (k != main) islands[k < main ? k : k - 1].pixels.reserve(size_t(parts[k].size));
    for (const TPixelRun &run : runs) {
        const size_t k = size_t(partOf[size_t(rootOf(runs, run.parent))]);
        if (k == main) {
            std::fill_n(body + size_t(run.y) * size_t(map.W) + size_t(run.x0), size_t(run.x1 - run.x0), i);
            continue;
        }
        std::vector<POINT> &pixels = islands[k < main ? k : k - 1].pixels;
        for (int32_t x = run.x0; x < run.x1; x++) pixels.push_back(POINT{x, run.y});
    }
    return islands;
}

// The piece whose main part has the most 4-neighbour contacts with the
// island (ties: the lower index), or -1 when it touches none.
int32_t takerOf(const OMyImage &map, int32_t i, const TIsland &island, const int32_t *body) {
    std::vector<int32_t> contact;
    for (const POINT q : island.pixels) {
        const POINT next[4] = {{q.x, q.y - 1}, {q.x - 1, q.y}, {q.x + 1, q.y}, {q.x, q.y + 1}};
        for (const POINT r : next) {
            if (r.x < 0 || r.y < 0 || r.x >= map.W || r.y >= map.H) continue;
            const int32_t other = body[size_t(r.y) * size_t(map.W) + size_t(r.x)];
            if (other >= 0 && other != i) contact.push_back(other);
        }
    }
    std::sort(contact.begin(), contact.end());
    int32_t best = -1, bestCount = 0;
    for (size_t s = 0; s < contact.size();) {
        size_t e = s;
        while (e < contact.size() && contact[e] == contact[s]) e++;
        if (int32_t(e - s) > bestCount) best = contact[s], bestCount = int32_t(e - s);
        s = e;
    }
    return best;
}

void widen(TJigBox &m, POINT p) {
    if (m.w < 1 || m.h < 1) {
        m = TJigBox{p.x, p.y, 1, 1};
        return;
    }
    const int32_t l = std::min(m.x, p.x), t = std::min(m.y, p.y);
    const int32_t r = std::max(m.x + m.w - 1, p.x), b = std::max(m.y + m.h - 1, p.y);
    m = TJigBox{l, t, r - l + 1, b - t + 1};
}

}  // namespace

int64_t joinPieceIslands(OMyImage &map, int32_t pieces, const TPieceAtPixel &pieceAt) {
    int64_t repainted = 0;
    if (pieces <= 0 || map.W <= 0 || map.H <= 0) return 0;
    std::vector<std::vector<TIsland>> found{size_t(pieces)};
    // The piece whose main part holds each pixel, -1 for the rest; set in
    // bands on all processors (most of its cost is the fresh memory).
    const size_t W = size_t(map.W);
    const std::unique_ptr<int32_t[]> body(new int32_t[W * size_t(map.H)]);
    parallelFor(map.H, [&](int32_t y) { std::fill_n(body.get() + size_t(y) * W, W, -1); });
    // The pieces to examine in a round: all in the first; later only those
    // whose mask holds a pixel that the round before repainted, and those
    // still holding an island. The parts of any other piece are what they
    // were: its main part, no island.
    std::vector<uint8_t> look(size_t(pieces), 1);
    std::vector<int32_t> list;
    // An island joins the main part of a neighbour, so main parts only grow;
    // an island that touches only other islands joins in a later round,
    // once they belong to a main part.
    for (int32_t round = 0; round < 16; round++) {
        list.clear();
        for (int32_t i = 0; i < pieces; i++)
            if (look[size_t(i)]) list.push_back(i);
        // A piece examined again first forgets its main part (only its own
        // entries, so no two pieces write one entry).
        if (round > 0)
            for (const int32_t i : list) {
                const TPieceArea a = areaOf(map, i);
                for (int32_t y = a.y0; y < a.y1; y++)
                    for (int32_t x = a.x0; x < a.x1; x++)
                        if (int32_t &b = body[size_t(y) * W + size_t(x)]; b == i) b = -1;
            }
        // Every piece is examined on the same map, and the islands of
        // different pieces are different pixels, so applying them in piece
        // order gives the same map on any number of processors.
        parallelFor(int32_t(list.size()),
                    [&](int32_t k) { found[size_t(list[size_t(k)])] = findParts(map, list[size_t(k)], pieceAt, body.get()); });
        parallelFor(int32_t(list.size()), [&](int32_t k) {
            const int32_t i = list[size_t(k)];
            for (TIsland &island : found[size_t(i)]) island.to = takerOf(map, i, island, body.get());
        });
        int64_t moved = 0;
        std::vector<TPieceArea> changed;
        std::fill(look.begin(), look.end(), 0);
        for (const int32_t i : list) {
            for (const TIsland &island : found[size_t(i)]) {
                if (island.to < 0) {
                    look[size_t(i)] = 1;
                    continue;
                }
                TJig &to = arJigs[size_t(island.to)];
                const int32_t colour = jigMapColour(to);
                TPieceArea box{map.W, map.H, 0, 0, 0};
                for (const POINT p : island.pixels) {
                    setPixelRGB(map, p.x, p.y, colour);
                    widen(to.mask, p);
                    box = TPieceArea{std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x + 1),
                                     std::max(box.y1, p.y + 1), 0};
                }
                changed.push_back(box);
                moved += int64_t(island.pixels.size());
            }
            found[size_t(i)].clear();
        }
        repainted += moved;
        if (moved == 0) break;
        parallelFor(pieces, [&](int32_t i) {
            const TPieceArea a = areaOf(map, i);
            for (const TPieceArea &c : changed)
                if (c.x0 < a.x1 && a.x0 < c.x1 && c.y0 < a.y1 && a.y0 < c.y1) {
                    look[size_t(i)] = 1;
                    return;
                }
        });
    }
    return repainted;
}

bool pieceHasInterior(const OMyImage &map, int32_t i) {
    const TPieceArea a = areaOf(map, i);
    for (int32_t y = a.y0 + 1; y < a.y1 - 1; y++)
        for (int32_t x = a.x0 + 1; x < a.x1 - 1; x++)
            if (isInterior(map, a, x, y)) return true;
    return false;
}
