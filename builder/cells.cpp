/*
 * Divides a picture into puzzle cells and measures painted pieces. buildVoronoiCells grows a
 * triangulation of the seeds from one hull edge: it walks arEdges while addVoronoiEdge appends to
 * it, TSiteGrid finds the site that completes a triangle on the open side, and addDelaunayTriangle
 * stores the triangle with its three tiles. closeTile then joins the circumcentres round a tile
 * into edges clipped to the jig area. These steps share gEdgePairs and the failure flag
 * gRoomExceeded, and take the area from rCurJigOpt, which must be set before and stay unchanged.
 * layoutGridCells makes rectangular cells instead, and boundPieceInMap works on the piece map.
 */
#include "builder/cells.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "builder/jig_options.h"
#include "builder/pieces.h"
#include "foundations/image.h"
#include "foundations/interaction.h"

// The first iEdgeNum entries belong to the current tessellation. buildVoronoiCells enlarges the
// list and does not shrink it, so later entries may be left over from an earlier run.
std::vector<TSiteEdge> arEdges;
int32_t iEdgeNum = 0;
bool bVoronoiExhaustiveSearch = false;

namespace {

// Set when a tile's lists or the edge list ran out of room during the
// tessellation in progress; the tessellation then fails.
bool gRoomExceeded = false;

struct TArea {
    int32_t L, T, R, B;
};

TArea jigArea() { return {rCurJigOpt.JigsL, rCurJigOpt.JigsT, rCurJigOpt.JigsR, rCurJigOpt.JigsB}; }

// The bucketed search for the third site of a triangle: among the sites on
// the edge's side, the one that sees the edge under the largest angle, the
// lowest index winning a tie (as a search of all sites in index order that
// only replaces on a strictly larger angle would give). Sites are bucketed on
// a grid; a first candidate near the edge bounds the answer by the circle of
// the points that see the edge under at least its angle, and only the
// buckets of that circle are searched.
class TSiteGrid {
public:
    void build(const TTile *tiles, int32_t n);
    int32_t findThirdSite(const TSiteEdge &e) const;
    int32_t findThirdSiteExhaustive(const TSiteEdge &e) const;

private:
    struct TBest {
        double angle = -1000;
        int32_t site = -1;
    };
    void consider(const TSiteEdge &e, int32_t k, TBest &best) const;
    void scanBucket(const TSiteEdge &e, int32_t bx, int32_t by, TBest &best) const;

    // Borrowed: the tile array has to outlive the grid, and its seeds must not move after build().
    const TTile *tiles_ = nullptr;
    int32_t n_ = 0;
    int32_t minX_ = 0, minY_ = 0, cell_ = 1, gw_ = 1, gh_ = 1;
    std::vector<int32_t> start_;  // bucket b holds sites_[start_[b] .. start_[b + 1])
    std::vector<int32_t> sites_;
};

// Sorts the sites into buckets by counting: bucket sizes, then start offsets, then the site
// indices. It reads tiles[0], so n must be at least 1.
void TSiteGrid::build(const TTile *tiles, int32_t n) {
    tiles_ = tiles;
    n_ = n;
    int32_t maxX = tiles[0].seed.x, maxY = tiles[0].seed.y;
    minX_ = maxX;
    minY_ = maxY;
    for (int32_t i = 1; i < n; i++) {
        minX_ = std::min(minX_, tiles[i].seed.x);
        maxX = std::max(maxX, tiles[i].seed.x);
        minY_ = std::min(minY_, tiles[i].seed.y);
        maxY = std::max(maxY, tiles[i].seed.y);
    }
    const double spanX = double(maxX) - minX_ + 1, spanY = double(maxY) - minY_ + 1;
    // About two sites a bucket.
    cell_ = std::max(1, int32_t(std::sqrt(spanX * spanY * 2.0 / n)));
    // For 100 sites over 1000 by 800 pixels the bucket side is sqrt(16000), cut to 126, which
    // gives 8 columns and 7 rows.
    gw_ = int32_t((spanX - 1) / cell_) + 1;
    gh_ = int32_t((spanY - 1) / cell_) + 1;
    // Sites on a narrow strip would otherwise need far more buckets than sites. 100 sites on one
    // row 10000 pixels long start with side 14 and 715 buckets; the limit is 416, so the side
    // doubles to 28 and 358 buckets remain.
    while (int64_t(gw_) * gh_ > 4 * int64_t(n) + 16) {
        cell_ *= 2;
        gw_ = int32_t((spanX - 1) / cell_) + 1;
        gh_ = int32_t((spanY - 1) / cell_) + 1;
    }
    std::vector<int32_t> bucketOf(n);
    start_.assign(size_t(gw_) * gh_ + 1, 0);
    for (int32_t i = 0; i < n; i++) {
        const int32_t b = ((tiles[i].seed.y - minY_) / cell_) * gw_ + (tiles[i].seed.x - minX_) / cell_;
        bucketOf[i] = b;
        start_[b + 1]++;
    }
    for (size_t b = 1; b < start_.size(); b++) start_[b] += start_[b - 1];
    sites_.resize(n);
    std::vector<int32_t> fill(start_.begin(), start_.end() - 1);
    for (int32_t i = 0; i < n; i++) sites_[fill[bucketOf[i]]++] = i;
}

void TSiteGrid::consider(const TSiteEdge &e, int32_t k, TBest &best) const {
    if (k == e.site1 || k == e.site2) return;
    const POINT p{e.x1, e.y1}, q{e.x2, e.y2}, s = tiles_[k].seed;
    if (orientSign(p, q, s) != e.side) return;
    const double a = angleAtVertex(p, s, q);
    // Buckets are not visited in index order, so the tie rule has to be spelled out for the result
    // to match a scan in index order. A site met twice changes nothing.
    if (a > best.angle || (a == best.angle && k < best.site)) {
        best.angle = a;
        best.site = k;
    }
}

void TSiteGrid::scanBucket(const TSiteEdge &e, int32_t bx, int32_t by, TBest &best) const {
    const int32_t b = by * gw_ + bx;
    for (int32_t j = start_[b]; j < start_[b + 1]; j++) consider(e, sites_[j], best);
}

int32_t TSiteGrid::findThirdSiteExhaustive(const TSiteEdge &e) const {
    TBest best;
    for (int32_t k = 0; k < n_; k++) consider(e, k, best);
    return best.site;
}

int32_t TSiteGrid::findThirdSite(const TSiteEdge &e) const {
    // Side 0 comes from a first edge whose seeds are all on one line, or from just two seeds;
    // there is then no side on which to place a circle.
    if (e.side == 0 || bVoronoiExhaustiveSearch) return findThirdSiteExhaustive(e);

    // A first candidate: the buckets round the edge's midpoint, ring by ring.
    const int32_t mbx = std::clamp(((e.x1 + e.x2) / 2 - minX_) / cell_, 0, gw_ - 1);
    const int32_t mby = std::clamp(((e.y1 + e.y2) / 2 - minY_) / cell_, 0, gh_ - 1);
    const int32_t maxRing = std::max({mbx, gw_ - 1 - mbx, mby, gh_ - 1 - mby});
    TBest best;
    for (int32_t r = 0; r <= maxRing && best.site < 0; r++) {
        const int32_t y0 = std::max(mby - r, 0), y1 = std::min(mby + r, gh_ - 1);
        for (int32_t by = y0; by <= y1; by++) {
            if (by == mby - r || by == mby + r) {
                for (int32_t bx = std::max(mbx - r, 0); bx <= std::min(mbx + r, gw_ - 1); bx++)
                    scanBucket(e, bx, by, best);
            } else {
                if (mbx - r >= 0) scanBucket(e, mbx - r, by, best);
                if (mbx + r < gw_) scanBucket(e, mbx + r, by, best);
            }
        }
    }
    if (best.site < 0) return -1;  // no site on that side at all

    // Every site whose computed angle could reach the best one sees the edge
    // under at least phi (the margin is far above the rounding of the angle).
    const double phi = best.angle - 1e-6;
    // At such small angles the circle's radius is 5000 edge lengths or more, so limiting the
    // buckets by it would gain little.
    if (!(phi > 1e-4)) return findThirdSiteExhaustive(e);
    const double dx = double(e.x2) - e.x1, dy = double(e.y2) - e.y1;
    const double len = std::sqrt(dx * dx + dy * dy);
    const double mx = (double(e.x1) + e.x2) / 2, my = (double(e.y1) + e.y2) / 2;
    double cx = mx, cy = my, radius = len / 2;  // angles of 90 degrees or more: inside the Thales circle
    // The points that see the edge under phi lie on a circle through both its ends. For an edge of
    // length 100 and 60 degrees, the centre is 28.9 from the midpoint on the searched side and the
    // radius is 57.7.
    if (phi < 1.5707963267948966) {
        // Unit normal towards the edge's side.
        double nx = -dy / len, ny = dx / len;
        // The first end moved by the edge turned a quarter, the same direction as (nx, ny). Its
        // whole-number coordinates let orientSign decide exactly whether the normal must be
        // reversed.
        const POINT probe{e.x1 - (e.y2 - e.y1), e.y1 + (e.x2 - e.x1)};
        if (orientSign(POINT{e.x1, e.y1}, POINT{e.x2, e.y2}, probe) != e.side) {
            nx = -nx;
            ny = -ny;
        }
        const double off = len / (2 * std::tan(phi));
        cx = mx + nx * off;
        cy = my + ny * off;
        radius = len / (2 * std::sin(phi));
    }
    // Two pixels of slack keep rounding in the centre and radius from dropping a bucket with a
    // site right on the circle.
    const double margin = 2;
    const double bx0 = (cx - radius - margin - minX_) / cell_, bx1 = (cx + radius + margin - minX_) / cell_;
    const double by0 = (cy - radius - margin - minY_) / cell_, by1 = (cy + radius + margin - minY_) / cell_;
    // Clamped while still a double: a wide circle can reach far beyond the grid, and converting a
    // value outside the int32_t range is undefined.
    const int32_t ix0 = int32_t(std::clamp(std::floor(bx0), 0.0, double(gw_ - 1)));
    const int32_t ix1 = int32_t(std::clamp(std::floor(bx1), 0.0, double(gw_ - 1)));
    const int32_t iy0 = int32_t(std::clamp(std::floor(by0), 0.0, double(gh_ - 1)));
    const int32_t iy1 = int32_t(std::clamp(std::floor(by1), 0.0, double(gh_ - 1)));
    for (int32_t by = iy0; by <= iy1; by++)
        for (int32_t bx = ix0; bx <= ix1; bx++) scanBucket(e, bx, by, best);
    return best.site;
}

// y of the point at x on the line through (x1, y1) with direction (dx, dy).
double yOnLine(double x1, double y1, double dx, double dy, double x) { return y1 + (x - x1) * dy / dx; }
double xOnLine(double x1, double y1, double dx, double dy, double y) { return x1 + (y - y1) * dx / dy; }

// The circumcentre of the triangle of seeds pa, pb, pc (sites ascending).
TPointD circumcentre(POINT pa, POINT pb, POINT pc) {
    // The slopes divide by B.x - A.x and C.x - B.x, so the points are turned round until a pair
    // with equal x becomes A and C. addDelaunayTriangle has ruled out three points on one line, so
    // there is no second such pair and m1 differs from m2.
    POINT A = pa, B = pb, C = pc;
    if (pb.x == pc.x) {
        A = pc;
        B = pa;
        C = pb;
    } else if (pa.x == pb.x) {
        A = pb;
        B = pc;
        C = pa;
    }
    const double m1 = (double(B.y) - A.y) / (double(B.x) - A.x);
    const double m2 = (double(C.y) - B.y) / (double(C.x) - B.x);
    const double x = (m2 * (double(A.x) + B.x) + (double(A.y) - C.y) * m1 * m2 - m1 * (double(B.x) + C.x)) /
                     (2 * (m2 - m1));
    double y;
    // y comes from the perpendicular bisector of AB, or of BC when AB is level. For (0, 0), (4, 0)
    // and (2, 4), m1 is 0, m2 is -2, x is 2 and y is 1.5, which is 2.5 from all three points.
    if (m1 != 0)
        y = (double(A.y) + B.y) / 2 - (x - (double(A.x) + B.x) / 2) / m1;
    else
        y = (double(B.y) + C.y) / 2 - (x - (double(B.x) + C.x) / 2) / m2;
    return {x, y};
}

// The contact point of an edge on a side of the jig area: the end on it.
TPointD contactOnX(const TTileEdge &e, double x) {
    // Exact comparison works because clipBisector stores the side's own value in a clipped end.
    // The caller must know that one end is on x, as the second end is returned unchecked.
    return e.x1 == x ? TPointD{e.x1, e.y1} : TPointD{e.x2, e.y2};
}

// Links the triangles of tile u, adds the Voronoi edges between them, the
// hull rays and the border closing, and the centre. Running out of room is
// noted in gRoomExceeded.
void closeTile(TTile *tiles, int32_t u) {
    TTile &tile = tiles[u];
    const TArea a = jigArea();

    // Each triangle's two other sites first, the tile's own site last.
    for (int32_t t = 0; t < tile.tris.count; t++) {
        TTileTri &tri = tile.tris[t];
        // For tile 5, a triangle with sites 3, 5, 9 becomes 3, 9, 5. Slots 0 and 1 then name the
        // neighbours, and links[s] will hold the triangle that shares neighbour s.
        int32_t from[3] = {0, 1, 2};
        if (tri.sites[0] == u) {
            from[0] = 1; from[1] = 2; from[2] = 0;
        } else if (tri.sites[1] == u) {
            from[0] = 0; from[1] = 2; from[2] = 1;
        }
        const TTileTri old = tri;
        for (int s = 0; s < 3; s++) {
            tri.sites[s] = old.sites[from[s]];
            tri.seeds[s] = old.seeds[from[s]];
        }
        tri.links[0] = tri.links[1] = -1;
    }

    // Links between triangles that share a site, with the Voronoi edge between
    // their circumcentres; the unlinked slots are the open ends.
    int32_t open1 = -1, open2 = -1;
    // Two triangles of this tile that share another site lie on either side of the edge to that
    // site, so the line between their circumcentres is the cell's edge towards it. Starting j
    // after i adds that edge once.
    for (int32_t i = 0; i < tile.tris.count; i++) {
        TTileTri &A = tile.tris[i];
        for (int32_t j = i + 1; j < tile.tris.count; j++) {
            if (A.links[0] >= 0 && A.links[1] >= 0) break;
            TTileTri &B = tile.tris[j];
            int sa = -1, sb = -1;
            if (A.sites[0] == B.sites[0]) {
                sa = 0; sb = 0;
            } else if (A.sites[0] == B.sites[1]) {
                sa = 0; sb = 1;
            } else if (A.sites[1] == B.sites[0]) {
                sa = 1; sb = 0;
            } else if (A.sites[1] == B.sites[1]) {
                sa = 1; sb = 1;
            }
            if (sa < 0) continue;
            A.links[sa] = j;
            B.links[sb] = i;
            clipBisector(tile, A.sites[sa], A.circumcentre.x, A.circumcentre.y, B.circumcentre.x,
                         B.circumcentre.y);
        }
        for (int s = 0; s < 2; s++) {
            // Triangle i has now been compared with the later ones here and with the earlier ones
            // in their turns, so a free slot is final. A tile whose triangles close a full ring
            // has none.
            if (A.links[s] >= 0) continue;
            if (open1 < 0)
                open1 = i;
            else
                open2 = i;
        }
    }

    // Hull rays from the open ends' circumcentres to the border.
    for (int pass = 0; pass < 2; pass++) {
        const int32_t t = pass == 0 ? open1 : open2;
        if (t < 0) continue;
        const TTileTri &E = tile.tris[t];
        int slot;
        // Both open ends are in one triangle, so pass 0 takes slot 0 and pass 1 takes slot 1.
        if (open1 == open2)
            slot = pass;
        else
            slot = E.links[0] < 0 ? 0 : 1;
        const TPointD cc = E.circumcentre;
        if (!(cc.x >= a.L && cc.x <= a.R && cc.y >= a.T && cc.y <= a.B)) continue;
        const int32_t v = E.sites[slot];
        const POINT U = tile.seed, V = E.seeds[slot], W = E.seeds[1 - slot];
        const int32_t sw = orientSign(U, V, W);
        const double mx = (double(U.x) + V.x) / 2, my = (double(U.y) + V.y) / 2;
        const double dx = double(V.x) - U.x, dy = double(V.y) - U.y;
        TPointD r1{mx - dy, my + dx}, r2{mx + dy, my - dx};
        if (r2.y > r1.y || (r2.y == r1.y && r2.x > r1.x)) std::swap(r1, r2);
        const POINT rounded{roundHalfAway(r1.x), roundHalfAway(r1.y)};
        // The ray has to lead away from W. With U (0, 0), V (10, 0) and W (5, 8), r1 is (5, 10) on
        // W's side, so the target is r2, (5, -10).
        TPointD target = orientSign(U, V, rounded) == sw ? r2 : r1;
        extendToJigBorder(cc.x, cc.y, target.x, target.y);
        clipBisector(tile, v, cc.x, cc.y, target.x, target.y);
    }

    // Border closing: one step, by the edges' contacts with the jig border.
    int32_t top[2] = {-1, -1}, bottom[2] = {-1, -1}, left[2] = {-1, -1}, right[2] = {-1, -1};
    auto note = [](int32_t *c, int32_t e) {
        if (c[0] < 0)
            c[0] = e;
        else
            c[1] = e;
    };
    const int32_t edgeNum = tile.edges.count;
    for (int32_t k = 0; k < edgeNum; k++) {
        const TTileEdge &e = tile.edges[k];
        // An edge cut down to a point touches the border without bounding the cell; counted, it
        // could pass for the second contact of a side.
        if (e.x1 == e.x2 && e.y1 == e.y2) continue;
        // The ends are ordered by y, so a contact with the top is the first end and one with the
        // bottom the second. On the left and right it may be either end.
        if (e.y1 == a.T) note(top, k);
        if (e.y2 == a.B) note(bottom, k);
        if (e.x1 == a.L || e.x2 == a.L) note(left, k);
        if (e.x1 == a.R || e.x2 == a.R) note(right, k);
    }
    auto E = [&](int32_t k) -> const TTileEdge & { return tile.edges[k]; };
    const double L = a.L, T = a.T, R = a.R, B = a.B;
    // Two contacts on one side mean that the cell is open between them, and one border piece
    // closes it. Neighbour -1 marks an edge with no tile behind it.
    if (left[1] >= 0) {
        clipBisector(tile, -1, L, contactOnX(E(left[0]), L).y, L, contactOnX(E(left[1]), L).y);
    } else if (top[1] >= 0) {
        clipBisector(tile, -1, E(top[0]).x1, T, E(top[1]).x1, T);
    } else if (right[1] >= 0) {
        clipBisector(tile, -1, R, contactOnX(E(right[0]), R).y, R, contactOnX(E(right[1]), R).y);
    } else if (bottom[1] >= 0) {
        clipBisector(tile, -1, E(bottom[0]).x2, B, E(bottom[1]).x2, B);
    } else {
        // Round the jig area's corner (cx, cy): an edge along row cy to x,
        // where the cell's edge on that side ends, and one along column cx to
        // where the edge `column` meets it.
        auto corner = [&](double cx, double cy, double x, const TTileEdge &column) {
            const double y = contactOnX(column, cx).y;
            clipBisector(tile, -1, cx, cy, x, cy);
            clipBisector(tile, -1, cx, cy, cx, y);
        };
        // One contact on each of two adjacent sides leaves the area's corner in the cell. With L
        // and T at 0, contacts at x 60 on the top and y 40 on the left add (0, 0)-(60, 0) and (0,
        // 0)-(0, 40).
        if (left[0] >= 0 && top[0] >= 0)
            corner(L, T, E(top[0]).x1, E(left[0]));
        else if (top[0] >= 0 && right[0] >= 0)
            corner(R, T, E(top[0]).x1, E(right[0]));
        else if (left[0] >= 0 && bottom[0] >= 0)
            corner(L, B, E(bottom[0]).x2, E(left[0]));
        else if (right[0] >= 0 && bottom[0] >= 0)
            corner(R, B, E(bottom[0]).x2, E(right[0]));
    }

    // The centre: the mean of the edges' ends.
    double sx = 0, sy = 0;
    // In a closed outline each corner ends two edges, so the corners weigh the same: a rectangle
    // from (0, 0) to (60, 40) gives (30, 20). With no edges this is 0 / 0, and buildVoronoiCells
    // then fails on the empty tile.
    for (int32_t k = 0; k < tile.edges.count; k++) {
        sx += tile.edges[k].x1 + tile.edges[k].x2;
        sy += tile.edges[k].y1 + tile.edges[k].y2;
    }
    tile.centre.x = sx / (2 * tile.edges.count);
    tile.centre.y = sy / (2 * tile.edges.count);
}

}  // namespace

// Gives 1, -1 or 0 by the side of the line p-q on which k lies. For p (0, 0) and q (10, 0), k (5,
// 8) gives -1 and k (5, -8) gives 1. Exchanging p and q flips the sign, so a stored side is valid
// for one order of the ends.
int32_t orientSign(POINT p, POINT q, POINT k) {
    // Products of picture coordinates; 64 bits so that no size can overflow.
    const int64_t v = (int64_t(p.y) - k.y) * (int64_t(q.x) - p.x) + (int64_t(p.x) - k.x) * (int64_t(p.y) - q.y);
    return (v > 0) - (v < 0);
}

int32_t roundHalfAway(double v) { return int32_t(std::round(v)); }

bool addVoronoiEdge(POINT p1, POINT p2, int32_t site1, int32_t site2, int32_t side, bool bCheck);

namespace {
// Site pairs already in the edge list (lower index in the high half).
std::unordered_set<uint64_t> gEdgePairs;
uint64_t pairKey(int32_t lo, int32_t hi) { return (uint64_t(uint32_t(lo)) << 32) | uint32_t(hi); }
}  // namespace

// Stores a pair with the lower site first. False means that the pair was listed already (with
// bCheck) or that the list is full, which also sets gRoomExceeded. The swap leaves side as it is,
// so side has to be given for the line from the lower to the higher site, as both calls in
// buildVoronoiCells do.
bool addVoronoiEdge(POINT p1, POINT p2, int32_t site1, int32_t site2, int32_t side, bool bCheck) {
    if (site2 < site1) {
        std::swap(site1, site2);
        std::swap(p1, p2);
    }
    const uint64_t key = pairKey(site1, site2);
    if (bCheck && gEdgePairs.count(key)) return false;
    if (iEdgeNum >= int32_t(arEdges.size())) {
        gRoomExceeded = true;
        return false;
    }
    arEdges[iEdgeNum++] = TSiteEdge{p1.x, p1.y, p2.x, p2.y, site1, site2, side};
    gEdgePairs.insert(key);
    return true;
}

// Gives the triangle to its three tiles or to none of them. False stands for a refused triangle
// and for a full tile alike; gRoomExceeded tells them apart.
bool addDelaunayTriangle(TTile *tiles, int32_t a, int32_t b, int32_t c) {
    int32_t s[3] = {a, b, c};
    std::sort(s, s + 3);
    a = s[0];
    b = s[1];
    c = s[2];
    const POINT pa = tiles[a].seed, pb = tiles[b].seed, pc = tiles[c].seed;
    // Three sites on one line make no triangle (and no circumcentre).
    if (orientSign(pa, pb, pc) == 0) return false;

    const int32_t edges[3][3] = {{a, b, c}, {b, c, a}, {a, c, b}};  // edge ends, then the third site
    for (int32_t owner : s) {
        const TTile &tile = tiles[owner];
        for (int32_t t = 0; t < tile.tris.count; t++) {
            const TTileTri &old = tile.tris[t];
            auto has = [&](int32_t site) {
                return old.sites[0] == site || old.sites[1] == site || old.sites[2] == site;
            };
            if (has(a) && has(b) && has(c)) return false;
            for (const auto &ed : edges) {
                if (!has(ed[0]) || !has(ed[1])) continue;
                int32_t third = -1;
                for (int32_t k = 0; k < 3; k++)
                    if (old.sites[k] != ed[0] && old.sites[k] != ed[1]) third = k;
                const POINT p = tiles[ed[0]].seed, q = tiles[ed[1]].seed;
                // An edge can carry one triangle on each side. A second one on the same side would
                // overlap the first, which can come up when four or more seeds lie on one circle
                // and their angles tie.
                if (orientSign(p, q, old.seeds[third]) == orientSign(p, q, tiles[ed[2]].seed)) return false;
            }
        }
    }
    // Room is checked in all three tiles before the first add, so a failure cannot leave the
    // triangle in some of them.
    for (int32_t owner : s) {
        if (tiles[owner].tris.count >= kTileTriRoom) {
            gRoomExceeded = true;
            return false;
        }
    }
    const TPointD cc = circumcentre(pa, pb, pc);
    // Each tile gets its own copy, since closeTile reorders the sites and sets links to positions
    // in that tile's own list.
    for (int32_t owner : s) {
        TTileTri *t = tiles[owner].tris.add();
        *t = TTileTri{{a, b, c}, {pa, pb, pc}, cc, {-1, -1}};
    }
    return true;
}

// Adds the segment to the tile's edges, cut to the jig area. False when it lies wholly beyond one
// side, which is no failure, or when the tile has no room, which is.
bool clipBisector(TTile &tile, int32_t neighbour, double x1, double y1, double x2, double y2) {
    const TArea a = jigArea();
    if ((x1 < a.L && x2 < a.L) || (x1 > a.R && x2 > a.R) || (y1 < a.T && y2 < a.T) || (y1 > a.B && y2 > a.B))
        return false;
    TTileEdge *e = tile.edges.add();
    if (!e) {
        gRoomExceeded = true;
        return false;
    }
    e->x1 = x1;
    e->y1 = y1;
    e->x2 = x2;
    e->y2 = y2;
    // Stored in 16 bits, so tile indices have to stay at or below 32767.
    e->neighbour = int16_t(neighbour);
    e->twin = -1;
    e->iFigAt1 = e->iFigAt2 = -1;
    orderPointPair(e->x1, e->y1, e->x2, e->y2);

    // Clip to the sides; the clipped coordinate is set to the side itself so
    // that the border closing finds the end on it exactly.
    const double L = a.L, T = a.T, R = a.R, B = a.B;
    double x, y;
    bool clipped = false;
    // The ends are ordered and not both above T, so the line crosses the height T between them.
    // With T at 0, (10, -30)-(40, 60) crosses a third of the way along and now starts at (20, 0).
    // A crossing beyond L or R is refused here and left to those sides.
    if (e->y1 < T && intersectSegments(x, y, true, e->x1, e->y1, e->x2, e->y2, L, T, R, T)) {
        e->x1 = x;
        e->y1 = T;
        clipped = true;
    }
    if (e->y2 > B && intersectSegments(x, y, true, e->x1, e->y1, e->x2, e->y2, L, B, R, B)) {
        e->x2 = x;
        e->y2 = B;
        clipped = true;
    }
    if (e->x1 < L && intersectSegments(x, y, true, e->x1, e->y1, e->x2, e->y2, L, T, L, B)) {
        e->x1 = L;
        e->y1 = y;
        clipped = true;
    } else if (e->x2 < L && intersectSegments(x, y, true, e->x1, e->y1, e->x2, e->y2, L, T, L, B)) {
        e->x2 = L;
        e->y2 = y;
        clipped = true;
    }
    if ((e->x1 > R || e->x2 > R) && intersectSegments(x, y, true, e->x1, e->y1, e->x2, e->y2, R, T, R, B)) {
        if (e->x2 > R) {
            e->x2 = R;
            e->y2 = y;
        } else {
            e->x1 = R;
            e->y1 = y;
        }
        clipped = true;
    }
    if (clipped) {
        if ((e->x1 == e->x2 && e->y1 > e->y2) || (e->y1 == e->y2 && e->x1 > e->x2)) {
            std::swap(e->x1, e->x2);
            std::swap(e->y1, e->y2);
        }
    }
    e->lx1 = e->x1;
    e->ly1 = e->y1;
    e->lx2 = e->x2;
    e->ly2 = e->y2;
    return true;
}

// Moves (x2, y2) along the ray from (x1, y1) onto the side that the larger component points at; a
// point already past that side stays. From (50, 50) through (60, 55) with R at 200 it becomes
// (200, 125). With B at 100 that lies outside, and clipBisector cuts it to (150, 100).
void extendToJigBorder(double x1, double y1, double &x2, double &y2) {
    const TArea a = jigArea();
    if (x1 == x2) {
        y2 = y2 > y1 ? a.B : a.T;
        return;
    }
    if (y1 == y2) {
        x2 = x2 > x1 ? a.R : a.L;
        return;
    }
    const double dx = x2 - x1, dy = y2 - y1;
    if (std::fabs(dx) > std::fabs(dy)) {
        if (x2 > x1) {
            if (x2 < a.R) {
                y2 = yOnLine(x1, y1, dx, dy, a.R);
                x2 = a.R;
            }
        } else if (x2 > a.L) {
            y2 = yOnLine(x1, y1, dx, dy, a.L);
            x2 = a.L;
        }
    } else {
        if (y2 > y1) {
            if (y2 < a.B) {
                x2 = xOnLine(x1, y1, dx, dy, a.B);
                y2 = a.B;
            }
        } else if (y2 > a.T) {
            x2 = xOnLine(x1, y1, dx, dy, a.T);
            y2 = a.T;
        }
    }
}

void orderPointPair(double &x1, double &y1, double &x2, double &y2) {
    if (y1 > y2 || (y1 == y2 && x1 > x2)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
}

// Angle at b between the directions to a and c, from 0 to pi. If b coincides with a or c the
// result is 0 / 0, not a number, which loses both comparisons in TSiteGrid::consider.
double angleAtVertex(POINT a, POINT b, POINT c) {
    const double ax = double(a.x) - b.x, ay = double(a.y) - b.y;
    const double cx = double(c.x) - b.x, cy = double(c.y) - b.y;
    return std::acos((ax * cx + ay * cy) / std::sqrt((cx * cx + cy * cy) * (ax * ax + ay * ay)));
}

// x and y are written when the segments meet and left untouched otherwise. bStrict accepts a
// crossing at the very ends; without it the crossing must stay 0.00001 of the length clear of
// them.
bool intersectSegments(double &x, double &y, bool bStrict, double x1, double y1, double x2, double y2, double x3,
                       double y3, double x4, double y4) {
    const double d1x = x2 - x1, d1y = y2 - y1, d2x = x4 - x3, d2y = y4 - y3;
    const double den = d1x * d2y - d2x * d1y;
    if (den == 0) return false;
    // t and u are the crossing's positions along the first and second segment. (0, 0)-(10, 10) and
    // (0, 10)-(10, 0) give den -200, t and u 0.5, and the point (5, 5).
    const double t = ((y1 - y3) * d2x - d2y * (x1 - x3)) / den;
    const double u = ((y1 - y3) * d1x - d1y * (x1 - x3)) / den;
    if (bStrict) {
        if (!(t >= 0 && t <= 1 && u >= 0 && u <= 1)) return false;
    } else if (!(t > 0.00001 && t < 0.99999 && u > 0.00001 && u < 0.99999)) {
        return false;
    }
    x = x1 + d1x * t;
    y = y1 + d1y * t;
    return true;
}

// Stretches the segment along its line to the far sides, then cuts it where the line leaves the
// area. End 1 takes the crossing with the top and end 2 the one with the bottom, which suits ends
// ordered as orderPointPair leaves them.
void clipLineToJigArea(double &x1, double &y1, double &x2, double &y2) {
    const TArea a = jigArea();
    const double L = a.L, T = a.T, R = a.R, B = a.B;
    if (x1 == x2) {
        y1 = T;
        y2 = B;
        return;
    }
    if (y1 == y2) {
        x1 = L;
        x2 = R;
        return;
    }
    const double dx = x2 - x1, dy = y2 - y1;
    const double ox = x1, oy = y1;
    if (std::fabs(dx) > std::fabs(dy)) {
        double &sx = x1 < x2 ? x1 : x2, &sy = x1 < x2 ? y1 : y2;
        double &bx = x1 < x2 ? x2 : x1, &by = x1 < x2 ? y2 : y1;
        if (sx > L) {
            sy = yOnLine(ox, oy, dx, dy, L);
            sx = L;
        }
        if (bx < R) {
            by = yOnLine(ox, oy, dx, dy, R);
            bx = R;
        }
    } else {
        if (y1 > T) {
            x1 = xOnLine(ox, oy, dx, dy, T);
            y1 = T;
        }
        if (y2 < B) {
            x2 = xOnLine(ox, oy, dx, dy, B);
            y2 = B;
        }
    }
    double x, y;
    if (intersectSegments(x, y, false, x1, y1, x2, y2, L, T, R, T)) {
        x1 = x;
        y1 = y;
    }
    if (intersectSegments(x, y, false, x1, y1, x2, y2, L, B, R, B)) {
        x2 = x;
        y2 = y;
    }
    if (intersectSegments(x, y, false, x1, y1, x2, y2, L, T, L, B)) {
        if (x1 < x2) {
            x1 = x;
            y1 = y;
        } else {
            x2 = x;
            y2 = y;
        }
    }
    if (intersectSegments(x, y, false, x1, y1, x2, y2, R, T, R, B)) {
        if (x1 > x2) {
            x1 = x;
            y1 = y;
        } else {
            x2 = x;
            y2 = y;
        }
    }
}

void pointLineDistance(POINT A, POINT B, POINT C, double &distance, POINT &foot) {
    const double ax = double(A.x) - C.x, ay = double(A.y) - C.y;
    const double bx = double(A.x) - B.x, by = double(A.y) - B.y;
    // Twice the area of triangle ABC, a whole number; sizes 0 and 1 are treated below as C lying
    // on the line.
    const double cross = ax * by - bx * ay;
    auto sq = [](POINT p, POINT q) {
        const int64_t dx = int64_t(p.x) - q.x, dy = int64_t(p.y) - q.y;
        return dx * dx + dy * dy;
    };
    const int64_t cb = sq(C, B), ab = sq(A, B), ac = sq(A, C);
    if (std::fabs(cross) >= 2) {
        if (cb + ab == ac) {
            foot = B;
            distance = std::sqrt(double(cb));
        } else if (ac + ab == cb) {
            foot = A;
            distance = std::sqrt(double(ac));
        } else {
            // h is the height over AB with the sign of cross, and s / cross is the share of AB
            // walked from A towards B. A (0, 0), B (10, 0) and C (3, 4) give cross -40, h -4, s
            // -12, foot (3, 0) and distance -4.
            const double h = cross / std::sqrt(double(ab));
            const double s = h * std::sqrt(double(ac) - h * h);
            foot = POINT{roundHalfAway(A.x - bx * s / cross), roundHalfAway(A.y - s * by / cross)};
            distance = h;
        }
        return;
    }
    if (A.x == B.x) {
        foot = POINT{A.x, C.y};
        distance = 0;
        return;
    }
    if (A.y == B.y) {
        foot = POINT{C.x, A.y};
        distance = 0;
        return;
    }
    if (by <= bx)
        foot = POINT{roundHalfAway(A.x - bx * ay / by), C.y};
    else
        foot = POINT{C.x, roundHalfAway(A.y - ax * by / bx)};
    distance = std::sqrt(double(sq(foot, C)));
}

bool buildVoronoiCells(TTile *tiles, int32_t n) {
    iEdgeNum = 0;
    gRoomExceeded = false;
    gEdgePairs.clear();
    for (int32_t i = 0; i < n; i++) {
        tiles[i].edges.clear();
        tiles[i].tris.clear();
    }
    if (n < 2) {
        showMessage("Finding first edge failed!");
        return false;
    }
    // Room for the whole run is made here, as addVoronoiEdge does not enlarge the list but reports
    // it full.
    if (int64_t(arEdges.size()) < int64_t(kSiteEdgesPerTile) * n) arEdges.resize(size_t(kSiteEdgesPerTile) * n);
    gEdgePairs.reserve(size_t(kSiteEdgesPerTile) * n);

    // The first hull edge: the first pair with every other seed on one side
    // of it (or all on its line).
    int32_t first = -1, second = -1, side = 0;
    for (int32_t i = 0; i < n - 1 && first < 0; i++) {
        const POINT p = tiles[i].seed;
        for (int32_t j = i + 1; j < n; j++) {
            const POINT q = tiles[j].seed;
            bool any = false, ok = true;
            int32_t common = 0;
            for (int32_t k = 0; k < n; k++) {
                if (k == i || k == j) continue;
                // A seed exactly on the line of a pair gives 0 and differs from the others, so the
                // pair is refused unless all seeds are on its line. With two seeds there is
                // nothing to compare and side stays 0.
                const int32_t s = orientSign(p, q, tiles[k].seed);
                if (!any) {
                    common = s;
                    any = true;
                } else if (s != common) {
                    ok = false;
                    break;
                }
            }
            if (ok) {
                first = i;
                second = j;
                side = common;
                break;
            }
        }
    }
    if (first < 0) {
        showMessage("Finding first edge failed!");
        return false;
    }
    addVoronoiEdge(tiles[first].seed, tiles[second].seed, first, second, side, false);

    // Grow the triangulation edge by edge, walking the list as it grows.
    TSiteGrid grid;
    grid.build(tiles, n);
    // The list serves as the work queue: iEdgeNum rises inside the loop, which ends when the edges
    // left bring no new pairs.
    for (int32_t e = 0; e < iEdgeNum && !gRoomExceeded; e++) {
        const TSiteEdge edge = arEdges[e];
        const int32_t k = grid.findThirdSite(edge);
        if (k < 0) continue;
        const int32_t a = edge.site1, b = edge.site2;
        if (!addDelaunayTriangle(tiles, a, b, k)) continue;
        const int32_t ends[2][2] = {{a, b}, {b, a}};  // new edge (end, k), then the third site
        for (const auto &pr : ends) {
            const int32_t lo = std::min(pr[0], k), hi = std::max(pr[0], k);
            const POINT p = tiles[lo].seed, q = tiles[hi].seed;
            // The new triangle fills one side of the edge, so the search goes on across it. With
            // seeds 0 (0, 0), 1 (10, 0) and 2 (5, 8), seed 2 has sign -1 for edge 0-1, which is
            // listed with side 1 and can next find a seed at (5, -8).
            const int32_t newSide = -orientSign(p, q, tiles[pr[1]].seed);
            addVoronoiEdge(p, q, lo, hi, newSide, true);
        }
    }

    if (!gRoomExceeded) {
        for (int32_t u = 0; u < n && !gRoomExceeded; u++) {
            closeTile(tiles, u);
            if (tiles[u].edges.count == 0) break;
        }
    }
    bool ok = !gRoomExceeded;
    // A tile left without edges is a failure too. Two seeds, or seeds all on one line, end here
    // because they give no triangle.
    for (int32_t u = 0; u < n && ok; u++) ok = tiles[u].edges.count > 0;
    gEdgePairs.clear();
    if (!ok) {
        showMessage("Building the cells failed!");
        return false;
    }
    return true;
}

void layoutGridCells() {
    TJigOpt &o = rCurJigOpt;
    if (o.TilePY < 1 || o.TilePX < 1) return;
    // Pixels left over are shared out among the columns, one more to the first ones. ImageW 1000,
    // TileS 100, TilePX 9 and JigsL 20 leave 60: the base width is 106 and columns 0 to 5 get 107,
    // together 960.
    const int32_t extraW = o.ImageW - (o.TileS * o.TilePX + 2 * o.JigsL);
    const int32_t extraH = o.ImageH - (o.TileS * o.TilePY + 2 * o.JigsT);
    const int32_t baseW = o.TileS + extraW / o.TilePX, moreW = extraW % o.TilePX;
    const int32_t baseH = o.TileS + extraH / o.TilePY, moreH = extraH % o.TilePY;
    for (int32_t r = 0; r < o.TilePY; r++) {
        for (int32_t c = 0; c < o.TilePX; c++) {
            const int32_t i = r * o.TilePX + c;
            TJig &j = arJigs[i];
            j.cell.w = baseW + (c < moreW ? 1 : 0);
            j.cell.h = baseH + (r < moreH ? 1 : 0);
            j.cell.x = c == 0 ? o.JigsL : arJigs[i - 1].cell.x + arJigs[i - 1].cell.w;
            j.cell.y = r == 0 ? o.JigsT : arJigs[i - o.TilePX].cell.y + arJigs[i - o.TilePX].cell.h;
            // The mask adds TileMargin on sides shared with another cell and nothing at the
            // puzzle's rim. A middle cell at x 127 of width 107 with margin 30 gets a mask from 97
            // of width 167.
            j.mask = j.cell;
            if (c > 0) {
                j.mask.x -= o.TileMargin;
                j.mask.w += o.TileMargin;
            }
            if (c < o.TilePX - 1) j.mask.w += o.TileMargin;
            if (r > 0) {
                j.mask.y -= o.TileMargin;
                j.mask.h += o.TileMargin;
            }
            if (r < o.TilePY - 1) j.mask.h += o.TileMargin;
            j.codeA = maskCodeA(r, c);
            j.codeB = maskCodeB(r, c);
            for (auto &nb : j.neighbours) nb = -1;
            j.figure = 0;
            // Marks inner cells in a staggered pattern: odd columns in rows 1, 5, 9 and even
            // columns in rows 3, 7, 11. With 7 columns and 5 rows these are columns 1, 3, 5 in row
            // 1 and 2, 4 in row 3.
            if (o.ShapeStyle == 3 && r % 2 == 1 && r <= o.TilePY - 2 && c >= 1 && c <= o.TilePX - 2) {
                const bool odd = c % 2 == 1;
                if ((r % 4 == 1 && odd) || (r % 4 == 3 && !odd)) j.figure = 1;
            }
        }
    }
}

namespace {

// R, G, B of a pixel as 0x00BBGGRR; 4-byte pixels are read in one load.
template <int32_t BPP>
inline uint32_t pixelRGB(const uint8_t *p) {
    if constexpr (BPP == 4) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v & 0xFFFFFF;
    } else {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
}

// Widens out by the pixels of the given colour and fills holes on the way, so the map itself is
// changed. Holes are looked for strictly inside the rectangle, which keeps the four neighbours
// read within it.
template <int32_t BPP>
void boundPiece(OMyImage &map, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour, TEdgeRect &out) {
    const uint32_t want = uint32_t(colour) & 0xFFFFFF;
    const ptrdiff_t bpl = map.iBPL;
    for (int32_t y = y0; y <= y1; y++) {
        uint8_t *p = getPixelPtr(map, x0, y);
        const bool innerRow = y > y0 && y < y1;
        int32_t first = -1, last = -1;
        for (int32_t x = x0; x <= x1; x++, p += BPP) {
            const uint32_t v = pixelRGB<BPP>(p);
            if (v == want) {
                if (first < 0) first = x;
                last = x;
                continue;
            }
            if (v != 0xFFFFFF || !innerRow || x == x0 || x == x1) continue;
            // A white pixel inside the rectangle: a hole when it touches the piece.
            const int n = (pixelRGB<BPP>(p - BPP) == want) + (pixelRGB<BPP>(p + BPP) == want) +
                          (pixelRGB<BPP>(p - bpl) == want) + (pixelRGB<BPP>(p + bpl) == want);
            // A white pixel closed in on four sides is a hole of one pixel and is set directly;
            // with fewer touching sides the hole may go on, so it is flooded.
            if (n == 4)
                setPixelRGB(map, x, y, colour);
            else if (n > 0)
                floodFill(map, x, y, colour, false, nullptr);
        }
        if (first >= 0) {
            out.l = std::min(out.l, first);
            out.r = std::max(out.r, last);
            out.t = std::min(out.t, y);
            out.b = y;
        }
    }
}

}  // namespace

// rect includes its r and b and is cut to the map. When no pixel matches, out keeps its start
// values with l above r, so a caller can tell; the same holds for an empty rectangle, a map
// without memory or a pixel size other than 3 or 4.
void boundPieceInMap(TEdgeRect rect, int32_t colour, TEdgeRect &out) {
    out = TEdgeRect{10000, 10000, -10000, -10000};
    OMyImage &map = *miNewPieceMap;
    const int32_t x0 = std::max(rect.l, 0), x1 = std::min(rect.r, map.W - 1);
    const int32_t y0 = std::max(rect.t, 0), y1 = std::min(rect.b, map.H - 1);
    if (!map.pMem || x0 > x1 || y0 > y1) return;
    if (map.iBPP == 4)
        boundPiece<4>(map, x0, y0, x1, y1, colour, out);
    else if (map.iBPP == 3)
        boundPiece<3>(map, x0, y0, x1, y1, colour, out);
}
