/*
 * Redraws the cut lines between ordinary cells so that they stop at figure outlines, working on
 * edge records and probing the painted piece map for colours. Each tile holds its own copy of a
 * shared edge, linked to the other copy through neighbour and twin, so code that moves an edge
 * changes one copy and then calls syncTwin. The colour walks walkLineToPiece and walkToWhite tell
 * where a line meets a figure or free space, and pointSide keeps a re-routed line from jumping
 * over a piece's centre. The passes build on each other: trimming sets bTrimmed and the figure
 * fields that untangling looks for, and the bounds pass measures the edges still valid. The piece
 * table, the options and the map are shared globals that must be filled before the first pass.
 */
#include "builder/edge_trim.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "builder/jig_options.h"
#include "builder/figures.h"
#include "builder/pieces.h"
#include "foundations/image.h"

namespace {

constexpr double kPi = 3.1415927;
constexpr double kTwoPi = 6.2831854;
constexpr int32_t kWhite = 0xFFFFFF;

int32_t sign(int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// The -1 for a missing map differs from kWhite, so without a map walkToWhite finds no free pixel.
int32_t mapPixel(int32_t x, int32_t y) { return miNewPieceMap ? getPixelRGB(*miNewPieceMap, x, y) : -1; }

bool isFigurePiece(int32_t n) { return n >= 0 && n < rCurJigOpt.TileNum && arJigs[size_t(n)].figure != 0; }
// An edge to another ordinary piece (not the jig border, not a figure).
bool isOrdinaryNeighbour(int32_t n) { return n >= 0 && n < rCurJigOpt.TileNum && !isFigurePiece(n); }

// Calls fn(index, tile) for the ordinary (non-figure) tiles in index order.
template <class F>
void forEachOrdinaryTile(TTile *tiles, F fn) {
    for (int32_t i = 0; i < rCurJigOpt.TileNum; i++)
        if (!arJigs[size_t(i)].figure) fn(i, tiles[i]);
}

POINT end1(const TTileEdge &e) { return POINT{roundHalfAway(e.x1), roundHalfAway(e.y1)}; }
POINT end2(const TTileEdge &e) { return POINT{roundHalfAway(e.x2), roundHalfAway(e.y2)}; }
void setEnd1(TTileEdge &e, POINT p) {
    e.x1 = p.x;
    e.y1 = p.y;
}
void setEnd2(TTileEdge &e, POINT p) {
    e.x2 = p.x;
    e.y2 = p.y;
}

double pointDistance(POINT a, POINT b) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

// atan2 of v, raised by 2 pi when negative.
double positiveAngle(double vy, double vx) {
    double a = std::atan2(vy, vx);
    if (a < 0) a += kTwoPi;
    return a;
}

POINT clampToJigArea(POINT p) {
    const TJigOpt &o = rCurJigOpt;
    // std::clamp is undefined when its upper bound lies below the lower one, so the upper bound is
    // raised to at least JigsL or JigsT.
    return POINT{std::clamp(p.x, o.JigsL, std::max(o.JigsL, o.JigsR)), std::clamp(p.y, o.JigsT, std::max(o.JigsT, o.JigsB))};
}

// The same edge in the neighbour's tile, or null.
TTileEdge *twinOf(TTile *tiles, const TTileEdge &e) {
    // The twin index is checked against the room of the edge array, not against the neighbour's
    // edge count, so a slot past the count can be returned too.
    if (e.neighbour < 0 || e.neighbour >= rCurJigOpt.TileNum || e.twin < 0 || e.twin >= kTileEdgeRoom) return nullptr;
    return &tiles[e.neighbour].edges.item[size_t(e.twin)];
}

// Gives the twin the edge's ends, line and figure fields.
void syncTwin(TTile *tiles, const TTileEdge &e) {
    TTileEdge *t = twinOf(tiles, e);
    // The valid flag, the length and the links are not passed on. Code that drops an edge on both
    // sides has to clear the twin's flag itself, as shortenEdgesInFigures does.
    if (!t || t == &e) return;
    t->x1 = e.x1;
    t->y1 = e.y1;
    t->x2 = e.x2;
    t->y2 = e.y2;
    t->lx1 = e.lx1;
    t->ly1 = e.ly1;
    t->lx2 = e.lx2;
    t->ly2 = e.ly2;
    t->bTrimmed = e.bTrimmed;
    t->iFigAt1 = e.iFigAt1;
    t->iFigAt2 = e.iFigAt2;
}

// Writes the re-routed ends S (keeping its figure field) and E of edge e2 in
// the order of its line, marks it trimmed and passes it to the twin.
void writeTrimmedEdge(TTile *tiles, TTileEdge &e2, POINT S, int16_t fieldS, POINT E, int16_t fieldE) {
    // The order is read from lx1 and lx2, so a caller that changes the line must store it before
    // this call. For a line from (0,0) to (100,40) with S (80,32) and E (50,20), E comes first and
    // becomes end 1, and its figure field moves to iFigAt1 with it.
    const bool eFirst = E.y < S.y || (e2.lx2 > e2.lx1 && E.x < S.x) || (e2.lx1 > e2.lx2 && E.x > S.x);
    setEnd1(e2, eFirst ? E : S);
    setEnd2(e2, eFirst ? S : E);
    e2.iFigAt1 = eFirst ? fieldE : fieldS;
    e2.iFigAt2 = eFirst ? fieldS : fieldE;
    e2.bTrimmed = 1;
    syncTwin(tiles, e2);
}

// Re-routes edge e2 of ordinary tile i, which touches an end of an edge to
// figure f (box Z), so that it ends on the figure's outline.
void rerouteEdgeToFigure(TTile *tiles, int32_t i, TTileEdge &e2, int32_t f, const TEdgeRect &Z) {
    const int32_t g = e2.neighbour;
    const POINT A = end1(e2), B = end2(e2);
    const POINT M{roundHalfAway((e2.x1 + e2.x2) / 2), roundHalfAway((e2.y1 + e2.y2) / 2)};
    const POINT U1{roundHalfAway(e2.lx1), roundHalfAway(e2.ly1)}, U2{roundHalfAway(e2.lx2), roundHalfAway(e2.ly2)};
    const POINT C = arJigs[size_t(f)].centre;
    double dist;
    POINT foot;
    pointLineDistance(U1, U2, C, dist, foot);

    // Start from the end away from the figure and walk toward it.
    bool startA;
    // The foot of figure centre C on the line is compared with the edge's midpoint along the
    // line's longer axis. On a steep line with A at y 10, B at y 50 and the foot at y 45, the foot
    // lies past the midpoint 30, so the walk starts at A. A steep line is taken to run toward
    // larger y.
    if (std::abs(U1.y - U2.y) > std::abs(U1.x - U2.x))
        startA = foot.y > M.y;
    else if (U1.x < U2.x)
        startA = foot.x > M.x;
    else
        startA = foot.x < M.x;
    // S is the end that stays. U is an end of the full line, not of the edge, so the walk can go
    // past the edge's present end to reach the figure.
    const POINT S = startA ? A : B, U = startA ? U2 : U1;
    const int16_t fieldS = startA ? e2.iFigAt1 : e2.iFigAt2, fieldFar = startA ? e2.iFigAt2 : e2.iFigAt1;

    const POINT P = arJigs[size_t(i)].centre, Q = arJigs[size_t(g)].centre;
    POINT H;
    bool turned = false;
    if (!walkLineToPiece(f, S, U, Z, H)) {
        // Turn the line toward the figure's centre in steps of 10 degrees,
        // keeping both pieces' centres on their sides.
        const int32_t sP = pointSide(P, S, U), sQ = pointSide(Q, S, U);
        // The sign of diff tells which way to turn, since a positive t lowers the angle. With U at
        // 350 degrees and C at 10, diff is 340; being over 180 it flips t, so the line turns up
        // through 360 instead of the long way round.
        const double diff = positiveAngle(double(U.y) - S.y, double(U.x) - S.x) -
                            positiveAngle(double(C.y) - S.y, double(C.x) - S.x);
        const double vx = double(U.x) - S.x, vy = double(U.y) - S.y;
        for (int32_t deg = 10; deg <= 90 && !turned; deg += 10) {
            double t = deg * kPi / 180;
            if (diff < 0) t = -t;
            if (std::fabs(diff) > kPi) t = -t;
            const POINT target = clampToJigArea(POINT{roundHalfAway(vx * std::cos(t) + vy * std::sin(t) + S.x),
                                                      roundHalfAway(-vx * std::sin(t) + vy * std::cos(t) + S.y)});
            POINT hit;
            // The first, smallest turn that reaches the outline wins, but only if neither piece
            // centre changes sides; otherwise the cut would run on the wrong side of a piece.
            if (walkLineToPiece(f, S, target, Z, hit) && pointSide(P, S, hit) == sP && pointSide(Q, S, hit) == sQ) {
                H = hit;
                turned = true;
            }
        }
        if (!turned) {
            // No turn reaches the figure: the edge keeps running to its line's end.
            writeTrimmedEdge(tiles, e2, S, fieldS, U, fieldFar);
            return;
        }
    }

    // Fan of +-20 degrees around S -> H for a shorter way to the outline that
    // keeps both centres on their sides and more than 4 pixels from it.
    double len = pointDistance(S, H);
    // The sides are taken again from S to H, because H may come from a turned line and not from
    // the one toward U.
    const int32_t sP = pointSide(P, S, H), sQ = pointSide(Q, S, H);
    const double vx = double(H.x) - S.x, vy = double(H.y) - S.y;
    POINT E = H;
    bool better = false;
    for (int32_t k = -10; k <= 10; k++) {
        // k from -10 to 10 gives turns from +20 to -20 degrees in steps of 2. The target keeps the
        // length of S to H, apart from rounding and the clamp to the jig area.
        const double t = -2 * k * kPi / 180;
        const POINT target = clampToJigArea(POINT{roundHalfAway(S.x + (vx * std::cos(t) + vy * std::sin(t))),
                                                  roundHalfAway(S.y + (-vx * std::sin(t) + vy * std::cos(t)))});
        POINT O;
        if (!walkLineToPiece(f, S, target, Z, O) || pointSide(P, S, O) != sP || pointSide(Q, S, O) != sQ) continue;
        const double d = pointDistance(S, O);
        // Only a strictly shorter way replaces the best one, and len shrinks with it, so among
        // equal lengths the first one found stays.
        if (!(d < len)) continue;
        double dP, dQ;
        POINT ft;
        pointLineDistance(S, O, P, dP, ft);
        pointLineDistance(S, O, Q, dQ, ft);
        if (std::fabs(dP) > 4.0 && std::fabs(dQ) > 4.0) {
            E = O;
            len = d;
            better = true;
        }
    }
    if (better) turned = true;
    // If the straight walk hit the figure and the fan found nothing shorter, the edge still lies
    // on its old line and the line fields stay. In the other cases the line has to follow the new
    // direction from S to E, or later crossing tests on the line would use the old one.
    if (turned) {
        double x1 = S.x, y1 = S.y, x2 = E.x, y2 = E.y;
        orderPointPair(x1, y1, x2, y2);
        clipLineToJigArea(x1, y1, x2, y2);
        e2.lx1 = x1;
        e2.ly1 = y1;
        e2.lx2 = x2;
        e2.ly2 = y2;
    }
    writeTrimmedEdge(tiles, e2, S, fieldS, E, int16_t(f));
}

// The two limits differ on purpose of use: a span of exactly 2 pixels counts as tiny when
// untangling, but not when stray edges are dropped.
bool isTinyForUntangle(const TTileEdge &e) { return std::fabs(e.x2 - e.x1) <= 2 && std::fabs(e.y2 - e.y1) <= 2; }
bool isTinyForDrop(const TTileEdge &e) { return std::fabs(e.x2 - e.x1) < 2 && std::fabs(e.y2 - e.y1) < 2; }

// The first slot of a tile that holds no valid edge, or -1.
int32_t firstFreeEdgeSlot(const TTile &t) {
    // The whole array is searched, so the slot may be a dropped edge below the count or one past
    // it. A caller that fills it must adjust the count.
    for (int32_t k = 0; k < kTileEdgeRoom; k++)
        if (!t.edges.item[size_t(k)].valid) return k;
    return -1;
}

}  // namespace

int32_t pointSide(POINT X, POINT S, POINT T) {
    // 64-bit products keep large coordinates from overflowing. With S (0,0) and T (10,0), X (5,3)
    // gives 10 * 3 - 0 * 5 = 30 and so 1, X (5,-3) gives -1, and a point on the line gives 0.
    return sign((int64_t(T.x) - S.x) * (int64_t(X.y) - S.y) - (int64_t(T.y) - S.y) * (int64_t(X.x) - S.x));
}

bool walkLineToPiece(int32_t n, POINT p1, POINT p2, TEdgeRect box, POINT &out) {
    out = p1;
    if (n < 0 || size_t(n) >= arJigs.size()) return false;
    const int32_t c = jigMapColour(arJigs[size_t(n)]);
    auto inBox = [&](int32_t x, int32_t y) { return box.l <= x && x <= box.r && box.t <= y && y <= box.b; };
    if (p1.x == p2.x && p1.y == p2.y) return inBox(p1.x, p1.y) && mapPixel(p1.x, p1.y) == c;

    const TJigOpt &o = rCurJigOpt;
    const int64_t dx = int64_t(p2.x) - p1.x, dy = int64_t(p2.y) - p1.y;
    const int32_t sx = sign(dx), sy = sign(dy);
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const int64_t major = xMajor ? std::llabs(dx) : std::llabs(dy), minor = xMajor ? std::llabs(dy) : std::llabs(dx);
    // The error starts at -major and gains 2 * minor per point; on reaching 0 the minor axis
    // steps. From (0,0) to (4,2) the points are (0,0), (1,1), (2,1), (3,2) and (4,2), so both ends
    // are tested.
    int64_t err = -major;
    int32_t x = p1.x, y = p1.y;
    for (int64_t k = 0; k <= major; k++) {
        err += 2 * minor;
        out = POINT{x, y};
        if (inBox(x, y)) {
            // These flags keep the neighbour probes inside the jig area, so no pixel beyond its
            // border is read.
            const bool l = x > o.JigsL, r = x < o.JigsR, t = y > o.JigsT, b = y < o.JigsB;
            if ((t && l && mapPixel(x - 1, y - 1) == c) || (t && mapPixel(x, y - 1) == c) ||
                (t && r && mapPixel(x + 1, y - 1) == c) || (l && mapPixel(x - 1, y) == c) ||
                (r && mapPixel(x + 1, y) == c) || (b && l && mapPixel(x - 1, y + 1) == c) ||
                (b && mapPixel(x, y + 1) == c) || (b && r && mapPixel(x + 1, y + 1) == c))
                return true;
        } else if ((sx > 0 && x > box.r) || (sx < 0 && x < box.l) || (sx == 0 && (x < box.l || x > box.r)) ||
                   (sy > 0 && y > box.b) || (sy < 0 && y < box.t) || (sy == 0 && (y < box.t || y > box.b))) {
            // The line only moves away from the box from here: no later point is tested.
            out = p2;
            return false;
        }
        while (err >= 0) {
            if (xMajor)
                y += sy;
            else
                x += sx;
            err -= 2 * major;
        }
        if (xMajor)
            x += sx;
        else
            y += sy;
    }
    return false;
}

int32_t walkToWhite(POINT p1, POINT p2, POINT &out) {
    out = p1;
    if (mapPixel(p1.x, p1.y) == kWhite) return 0;
    if (p1.x == p2.x && p1.y == p2.y) return -1;
    const int64_t dx = int64_t(p2.x) - p1.x, dy = int64_t(p2.y) - p1.y;
    const int32_t sx = sign(dx), sy = sign(dy);
    int32_t x = p1.x, y = p1.y;
    if (dx == 0 || dy == 0) {
        // The loop leaves before testing p2, so a run along an axis whose one white pixel is p2
        // ends in -1.
        for (x += sx, y += sy; x != p2.x || y != p2.y; x += sx, y += sy)
            if (mapPixel(x, y) == kWhite) {
                out = POINT{x, y};
                return 1;
            }
        return -1;
    }
    // Steps along the major axis a, the minor one b following the error term.
    const int64_t ax = std::llabs(dx), ay = std::llabs(dy);
    const bool xMajor = ay < ax;
    // a and b are references to x and y, so one loop serves both directions while mapPixel still
    // reads x and y. Equal distances count as y-major, with both axes stepping each time.
    int32_t &a = xMajor ? x : y, &b = xMajor ? y : x;
    const int32_t aEnd = xMajor ? p2.x : p2.y, sa = xMajor ? sx : sy, sb = xMajor ? sy : sx;
    const int64_t da = xMajor ? ax : ay, db = xMajor ? ay : ax;
    int64_t d = 2 * db - da;
    for (;;) {
        if (a == aEnd) return -1;
        if (d >= 0) {
            b += sb;
            d -= 2 * da;
        }
        a += sa;
        d += 2 * db;
        if (mapPixel(x, y) == kWhite) {
            out = POINT{x, y};
            return 1;
        }
    }
}

void trimEdgesAtFigures(TTile *tiles) {
    forEachOrdinaryTile(tiles, [&](int32_t i, TTile &t) {
        for (int32_t ei = 0; ei < t.edges.count; ei++) {
            const int32_t f = t.edges[ei].neighbour;
            if (!isFigurePiece(f)) continue;
            const TJigBox F = arJigs[size_t(f)].mask;
            // The box reaches one pixel beyond the mask on each side, because walkLineToPiece
            // stops on a pixel beside the figure. A mask at x 10 with width 5 gives 9 to 15.
            const TEdgeRect Z{F.x - 1, F.y - 1, F.x + F.w, F.y + F.h};
            bool done1 = false, done2 = false;
            for (int32_t ej = 0; ej < t.edges.count && !(done1 && done2); ej++) {
                if (ej == ei) continue;
                TTileEdge &e2 = t.edges[ej];
                if (!isOrdinaryNeighbour(e2.neighbour)) continue;
                const TTileEdge &e = t.edges[ei];
                auto touches = [&](double px, double py) {
                    return (std::fabs(e2.x1 - px) < 2 && std::fabs(e2.y1 - py) < 2) ||
                           (std::fabs(e2.x2 - px) < 2 && std::fabs(e2.y2 - py) < 2);
                };
                // Ends meet when they differ by less than 2 pixels on both axes. An edge that
                // touches both ends is booked for end 1, and each end re-routes at most one edge.
                const int32_t which = touches(e.x1, e.y1) ? 1 : touches(e.x2, e.y2) ? 2 : 0;
                if (which == 0) continue;
                bool &done = which == 1 ? done1 : done2;
                if (done) continue;
                done = true;
                rerouteEdgeToFigure(tiles, i, e2, f, Z);
            }
        }
    });
}

void shortenEdgesInFigures(TTile *tiles) {
    forEachOrdinaryTile(tiles, [&](int32_t, TTile &t) {
        for (int32_t ei = 0; ei < t.edges.count; ei++) {
            TTileEdge &e = t.edges[ei];
            if (!isOrdinaryNeighbour(e.neighbour)) continue;
            const POINT A = end1(e), B = end2(e);
            POINT found;
            const int32_t r = walkToWhite(A, B, found);
            if (r == -1) {
                // Wholly inside painted area.
                e.valid = 0;
                if (TTileEdge *tw = twinOf(tiles, e)) tw->valid = 0;
                continue;
            }
            if (r == 1) {
                setEnd1(e, found);
                syncTwin(tiles, e);
            }
            // The way back starts at B and runs toward the first end as it was before this pass
            // moved it. A result of 0 means B is already free and stays.
            if (walkToWhite(B, A, found) == 1) {
                setEnd2(e, found);
                syncTwin(tiles, e);
            }
        }
    });
}

int32_t untangleTileEdges(TTile *tiles, int32_t i, int32_t ei, int32_t e2i, POINT X, POINT C) {
    TTileEdge &e = tiles[i].edges[ei], &e2 = tiles[i].edges[e2i];
    // The figure both edges end at.
    auto shared = [&](int16_t v) { return v != -1 && (v == e2.iFigAt1 || v == e2.iFigAt2); };
    int16_t f;
    if (shared(e.iFigAt1)) {
        f = e.iFigAt1;
        e.iFigAt1 = -1;
    } else if (shared(e.iFigAt2)) {
        f = e.iFigAt2;
        e.iFigAt2 = -1;
    } else {
        return 100;
    }
    if (e2.iFigAt1 == f)
        e2.iFigAt1 = -1;
    else
        e2.iFigAt2 = -1;
    // The marks are cleared on both copies first, since after the cut neither edge reaches the
    // figure any more; the new edge takes that place.
    syncTwin(tiles, e);
    syncTwin(tiles, e2);

    // Cut each edge at X, keeping the part on the seed's side of the other.
    double x, y;
    // If the way from the seed to the start of e's line crosses e2's line, that start lies beyond
    // e2, so end 1 is cut back to X; otherwise end 2 is. This needs the edge ends in the same
    // order as the line ends, which writeTrimmedEdge sees to.
    if (intersectSegments(x, y, false, C.x, C.y, e.lx1, e.ly1, e2.lx1, e2.ly1, e2.lx2, e2.ly2))
        setEnd1(e, X);
    else
        setEnd2(e, X);
    syncTwin(tiles, e);
    if (intersectSegments(x, y, false, C.x, C.y, e2.lx1, e2.ly1, e.lx1, e.ly1, e.lx2, e.ly2))
        setEnd1(e2, X);
    else
        setEnd2(e2, X);
    syncTwin(tiles, e2);

    // From here on a result other than 0 leaves both edges cut at X and their marks cleared. The
    // earlier 100 leaves them as they were.
    if (!isFigurePiece(f)) return 100;
    const TJigOpt &o = rCurJigOpt;
    POINT H;
    if (!walkLineToPiece(f, X, arJigs[size_t(f)].centre, TEdgeRect{o.JigsL, o.JigsT, o.JigsR, o.JigsB}, H))
        return 101;

    // The new edge from the figure to X between the two neighbours.
    const int32_t n = e.neighbour, g = e2.neighbour;
    // Both edges lead to the same neighbour: cut at X they already meet
    // there, and an edge between that piece and itself would only add a
    // line inside it. The repair is done; the tile's later pairs follow.
    if (n == g) return 0;
    if (!isOrdinaryNeighbour(n) || !isOrdinaryNeighbour(g)) return 100;
    // Both slots are found before either tile is written, so a full tile never leaves a one-sided
    // edge behind.
    const int32_t sn = firstFreeEdgeSlot(tiles[n]), sg = firstFreeEdgeSlot(tiles[g]);
    if (sn < 0 || sg < 0) return 100;
    // The upper end comes first, and the left one at equal height. H (20,10) and X (15,30) make H
    // end 1, with the figure in iFigAt1.
    const bool hFirst = H.y < X.y || (H.y == X.y && H.x < X.x);
    TTileEdge ne{};
    setEnd1(ne, hFirst ? H : X);
    setEnd2(ne, hFirst ? X : H);
    ne.iFigAt1 = hFirst ? f : int16_t(-1);
    ne.iFigAt2 = hFirst ? int16_t(-1) : f;
    ne.lx1 = ne.x1;
    ne.ly1 = ne.y1;
    ne.lx2 = ne.x2;
    ne.ly2 = ne.y2;
    // Only the line is clipped; the ends keep H and X.
    clipLineToJigArea(ne.lx1, ne.ly1, ne.lx2, ne.ly2);
    ne.valid = 1;
    ne.bTrimmed = 1;
    TTileEdge &en = tiles[n].edges.item[size_t(sn)], &eg = tiles[g].edges.item[size_t(sg)];
    // Both tiles get the same geometry, and each copy stores the other's tile and slot, which is
    // what twinOf relies on. Being valid and trimmed, the copies can take part in the untangling
    // of tiles visited later.
    en = ne;
    en.neighbour = int16_t(g);
    en.twin = int16_t(sg);
    eg = ne;
    eg.neighbour = int16_t(n);
    eg.twin = int16_t(sn);
    // The count covers the new slot; a slot below the count leaves it as it is.
    tiles[n].edges.count = std::max(tiles[n].edges.count, sn + 1);
    tiles[g].edges.count = std::max(tiles[g].edges.count, sg + 1);
    return 0;
}

void untangleEdges(TTile *tiles) {
    auto qualifies = [](const TTileEdge &e) { return e.valid && e.bTrimmed && isOrdinaryNeighbour(e.neighbour); };
    forEachOrdinaryTile(tiles, [&](int32_t i, TTile &t) {
        for (int32_t ei = 0; ei < t.edges.count; ei++) {
            if (!qualifies(t.edges[ei])) continue;
            // The count is read anew on each round and the edges are fetched again by index, since
            // a repair moves ends and can add edges to other tiles.
            for (int32_t ej = ei + 1; ej < t.edges.count; ej++) {
                const TTileEdge &e = t.edges[ei], &e2 = t.edges[ej];
                if (!qualifies(e2) || isTinyForUntangle(e2)) continue;
                double x, y;
                if (!intersectSegments(x, y, false, e.x1, e.y1, e.x2, e.y2, e2.x1, e2.y1, e2.x2, e2.y2)) continue;
                // A repair that could not be finished ends the work on this tile.
                if (untangleTileEdges(tiles, i, ei, ej, POINT{roundHalfAway(x), roundHalfAway(y)}, t.seed) != 0) return;
            }
        }
    });
}

void dropStrayEdges(TTile *tiles) {
    forEachOrdinaryTile(tiles, [&](int32_t, TTile &t) {
        for (int32_t ei = 0; ei < t.edges.count; ei++) {
            TTileEdge &e = t.edges[ei];
            if (!e.valid || !isOrdinaryNeighbour(e.neighbour) || !isTinyForDrop(e)) continue;
            const POINT a = end1(e), b = end2(e);
            bool nearOther = false;
            for (int32_t ej = 0; ej < t.edges.count && !nearOther; ej++) {
                const TTileEdge &o = t.edges[ej];
                if (ej == ei || !o.valid || !isOrdinaryNeighbour(o.neighbour)) continue;
                for (POINT p : {end1(o), end2(o)})
                    for (POINT q : {a, b}) {
                        const double ddx = double(p.x) - q.x, ddy = double(p.y) - q.y;
                        // The limit 8 is 2 * 2 + 2 * 2: ends up to two pixels apart on both axes
                        // count as near, while (3,0) gives 9 and does not.
                        if (ddx * ddx + ddy * ddy <= 8.0) nearOther = true;
                    }
            }
            if (nearOther) continue;
            bool allWhite = true;
            // The frame is one pixel wider than the edge on each side, and the two end pixels are
            // left out. For (10,10) and (11,10) it spans x 9 to 12 and y 9 to 11, ten pixels
            // tested.
            for (int32_t y = std::min(a.y, b.y) - 1; y <= std::max(a.y, b.y) + 1 && allWhite; y++)
                for (int32_t x = std::min(a.x, b.x) - 1; x <= std::max(a.x, b.x) + 1 && allWhite; x++) {
                    if ((x == a.x && y == a.y) || (x == b.x && y == b.y)) continue;
                    allWhite = mapPixel(x, y) == kWhite;
                }
            if (allWhite) e.valid = 0;  // the twin keeps its own flag
        }
    });
}

void updateTileBounds(TTile *tiles) {
    forEachOrdinaryTile(tiles, [&](int32_t i, TTile &t) {
        int32_t l = 10000, tp = 10000, r = -10000, b = -10000;
        for (int32_t ei = 0; ei < t.edges.count; ei++) {
            TTileEdge &e = t.edges[ei];
            if (!e.valid) continue;
            const POINT a = end1(e), c = end2(e);
            l = std::min({l, a.x, c.x});
            r = std::max({r, a.x, c.x});
            // The top is read from first ends and the bottom from second ends, so this counts on
            // end 1 not lying below end 2. Left and right look at both.
            tp = std::min(tp, a.y);
            b = std::max(b, c.y);
            e.length = pointDistance(a, c);
        }
        // Both borders belong to the box, so 10 to 14 gives a width of 5. With no valid edge the
        // start values remain and the width and height come out as -19999.
        arJigs[size_t(i)].mask = TJigBox{l, tp, r - l + 1, b - tp + 1};
    });
}
