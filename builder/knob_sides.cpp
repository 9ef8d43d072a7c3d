/*
 * Turns the shared edges of neighbouring tiles into straight lines or knob outlines on
 * miNewPieceMap. setKnobStyle has to run first, because both passes read iKnobFlags and paintEdges
 * also needs the fallback kinds and the two TileS fractions. assignKnobSides then stores matching
 * sides in both twins of an edge. paintEdges measures the two centres, refills the shared
 * arKnobKinds list for the edge, draws a kind from it and offers it to the fitter. Random draws
 * are spread over these steps, so reordering them changes the cut.
 */
#include "builder/knob_sides.h"

#include <cmath>
#include <cstdlib>

#include "builder/jig_options.h"
#include "builder/cells.h"
#include "builder/figures.h"
#include "builder/knobs.h"
#include "builder/pieces.h"
#include "builder/shaped_builder.h"
#include "foundations/image.h"
#include "foundations/random.h"
#include "foundations/utils.h"

int32_t iKnobFlags = 5;
int32_t iTileThird = 0;
int32_t iTileTenth = 0;

namespace {

TKnobPlacer gPlacer = nullptr;

bool placeKnob(int32_t flags, int32_t side, int32_t kind, int32_t mirror, POINT A, POINT B, int32_t colour,
               int32_t margin, TEdgeRect &box, POINT P, POINT Q, double d1, double d2) {
    if (gPlacer) return gPlacer(flags, side, kind, mirror, A, B, colour, margin, box, P, Q, d1, d2);
    return placeKnobOnEdge(flags, side, kind, mirror, A, B, colour, margin, box, P, Q, d1, d2);
}

// Overwrites the list from its start; entries past the new count keep old values and must not be
// read.
void setKinds(std::initializer_list<uint8_t> kinds, uint8_t *list, int32_t &count) {
    count = 0;
    for (uint8_t k : kinds) list[count++] = k;
}

// Widened to 64 bits before subtracting, since the square of a difference above 46340 no longer
// fits in 32 bits.
int64_t squaredDistance(POINT a, POINT b) {
    const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    return dx * dx + dy * dy;
}

// The distance of X from the line A-B of length a, by Heron's formula. For a
// point on the line (or next to it) rounding can make the product a little
// negative; the distance is then not a number, which the knob fitter takes
// as no limit on the knob's depth (every comparison with it is false): the
// knob is tried at full depth, with its fallbacks, and the fitter's test of
// the knob against the map and both centres decides. An exact 0 stays 0.
double heronDistance(POINT A, POINT B, POINT X, double a) {
    // Example: A (0,0), B (6,0), X (3,4) give u = v = 5, a = 6 and s = 8, so area2 is 8 * 3 * 3 *
    // 2 = 144 and the distance is 2 * 12 / 6 = 4.
    const double u = std::sqrt(double(squaredDistance(B, X)));
    const double v = std::sqrt(double(squaredDistance(A, X)));
    const double s = (u + v + a) / 2;
    const double area2 = s * (s - u) * (s - v) * (s - a);
    return 2 * std::sqrt(area2) / a;
}

// Widens a mask rectangle by a knob's box.
void widenMask(TJigBox &m, const TEdgeRect &box) {
    // The width grows before x moves, so the right end stays put: x 10, w 5 with box.l 7 becomes x
    // 7, w 8, still ending at column 14.
    if (box.l < m.x) {
        m.w += m.x - box.l;
        m.x = box.l;
    }
    // box.r is inclusive while m.x + m.w is the first column outside the mask, hence <= and the +
    // 1.
    if (m.x + m.w <= box.r) m.w = box.r - m.x + 1;
    if (box.t < m.y) {
        m.h += m.y - box.t;
        m.y = box.t;
    }
    if (m.y + m.h <= box.b) m.h = box.b - m.y + 1;
}

bool isFigure(int32_t i) { return arJigs[size_t(i)].figure != 0; }

}  // namespace

void setKnobPlacer(TKnobPlacer placer) { gPlacer = placer; }

// paintEdges tries the fallback kinds from left to right, so their order is a preference. TileS
// must already be set: 50 gives iTileThird 16 and iTileTenth 5.
void setKnobStyle(int32_t shapeStyle) {
    iKnobFlags = shapeStyle == 1 ? 7 : 5;
    switch (shapeStyle) {
        case 0: setKinds({0, 1, 10, 11}, arAltKnobKinds, iAltKnobKindNum); break;
        case 1: setKinds({10}, arAltKnobKinds, iAltKnobKindNum); break;
        case 2: setKinds({7, 6, 8, 9, 4, 5, 10, 11, 12}, arAltKnobKinds, iAltKnobKindNum); break;
        default: setKinds({10, 11, 12}, arAltKnobKinds, iAltKnobKindNum); break;
    }
    iTileThird = rCurJigOpt.TileS / 3;
    iTileTenth = rCurJigOpt.TileS / 10;
}

void selectKnobKinds(double len, POINT A, POINT B) {
    const TJigOpt &o = rCurJigOpt;
    switch (o.ShapeStyle) {
        case 0:
            // With TileS 50, edges over 60 count as long and edges under 25 as short.
            if (len > double((o.TileS * 6) / 5))
                setKinds({1}, arKnobKinds, iKnobKindNum);
            else if (len < double(o.TileS / 2))
                setKinds({11}, arKnobKinds, iKnobKindNum);
            else
                setKinds({0}, arKnobKinds, iKnobKindNum);
            break;
        case 1:
            if (A.x == o.JigsL || B.x == o.JigsL || B.y == o.JigsB)
                setKinds({4}, arKnobKinds, iKnobKindNum);
            else if (A.x == o.JigsR || B.x == o.JigsR || A.y == o.JigsT)
                setKinds({5}, arKnobKinds, iKnobKindNum);
            else
                setKinds({3}, arKnobKinds, iKnobKindNum);
            break;
        case 2:
            // Kind 7 is offered only to edges no longer than TileS that meet none of these border
            // tests.
            if (len > double(o.TileS) || A.x <= o.JigsL || A.x >= o.JigsR || B.x <= o.JigsL || B.x >= o.JigsR ||
                A.y <= o.JigsT || B.y >= o.JigsB)
                setKinds({6, 8, 9}, arKnobKinds, iKnobKindNum);
            else
                setKinds({6, 7, 8, 9}, arKnobKinds, iKnobKindNum);
            break;
        default:
            if (len > double(o.TileS))
                setKinds({0, 1, 6, 13, 14, 15}, arKnobKinds, iKnobKindNum);
            else
                setKinds({0, 13, 14, 15, 10, 11, 12}, arKnobKinds, iKnobKindNum);
            break;
    }
}

void knobCentreDistances(POINT A, POINT B, POINT P, POINT Q, double &d1, double &d2) {
    const double a = std::sqrt(double(squaredDistance(A, B)));
    d1 = heronDistance(A, B, Q, a);
    d2 = heronDistance(A, B, P, a);
    bool exchange;
    if (A.x == B.x) {
        exchange = P.x >= A.x;
    } else if (A.y == B.y) {
        exchange = P.y <= A.y;
    } else {
        // t1 and t2 are the fractions of the way from A to B at which the line reaches P's x and
        // P's y; they are equal when P is on the line. The branches above keep both divisors from
        // being zero. Example: A (0,0), B (10,20), P (5,2) give 0.5 and 0.1, so the distances are
        // exchanged.
        const double t1 = double(P.x - A.x) / double(B.x - A.x);
        const double t2 = double(P.y - A.y) / double(B.y - A.y);
        // For a steep edge running down the picture, both forms ask whether P lies to the right of
        // the line, as in the vertical case. A leftward edge has a negative x difference, which
        // turns the comparison round.
        if (std::abs(A.y - B.y) > std::abs(A.x - B.x) && A.x >= B.x)
            exchange = t1 <= t2;
        else
            exchange = t2 <= t1;
    }
    if (exchange) std::swap(d1, d2);
}

void assignKnobSides() {
    const bool oriented = (iKnobFlags & kKnobOrientationMode) != 0;
    const int32_t n = int32_t(arTiles.size());
    for (int32_t i = 0; i < n; i++) {
        TTile &t = arTiles[size_t(i)];
        for (int32_t k = 0; k < t.edges.count; k++) {
            TTileEdge &e = t.edges[k];
            // Written as !(length > 3.0) so that a length that is not a number is skipped too.
            if (!e.valid || !(e.length > 3.0) || e.neighbour < 0 || i >= e.neighbour || e.neighbour >= n) continue;
            uint8_t side;
            if (oriented)
                side = std::fabs(e.y1 - e.y2) > std::fabs(e.x1 - e.x2) ? 1 : 0;
            else
                side = randomInt(2) != 0 ? 1 : 0;
            e.knobSide = side;
            TTile &other = arTiles[size_t(e.neighbour)];
            // The twin sees the same edge from the other piece, so its side is the complement.
            if (e.twin >= 0 && e.twin < other.edges.count) other.edges[e.twin].knobSide = uint8_t(1 - side);
        }
    }
}

void paintEdges() {
    const TJigOpt &o = rCurJigOpt;
    OMyImage &map = *miNewPieceMap;
    const bool figures = o.ShapeStyle == 3;
    const bool oriented = (iKnobFlags & kKnobOrientationMode) != 0;
    const int32_t n = int32_t(arTiles.size());
    for (int32_t i = 0; i < n; i++) {
        if (figures && isFigure(i)) continue;
        const TTile &t = arTiles[size_t(i)];
        const int32_t colour = jigMapColour(arJigs[size_t(i)]);
        for (int32_t k = 0; k < t.edges.count; k++) {
            const TTileEdge &e = t.edges[k];
            const int32_t nb = e.neighbour;
            if (!e.valid || nb < 0 || nb >= n || i >= nb) continue;
            if (figures && isFigure(nb)) continue;
            const POINT A = makePoint(roundHalfAway(e.x1), roundHalfAway(e.y1));
            const POINT B = makePoint(roundHalfAway(e.x2), roundHalfAway(e.y2));
            const double len = e.length;
            // len is the stored length, not the distance between the rounded ends. With TileS 50,
            // edges shorter than 16 get a line and use no random draw.
            if (len <= 3.0 || len < double(iTileThird)) {
                drawLine(map, A.x, A.y, B.x, B.y, colour);
                continue;
            }

            const POINT P = arJigs[size_t(i)].centre, Q = arJigs[size_t(nb)].centre;
            double d1, d2;
            knobCentreDistances(A, B, P, Q, d1, d2);
            selectKnobKinds(len, A, B);
            const int32_t kind = arKnobKinds[randomInt(iKnobKindNum)];
            const bool flat = std::abs(A.y - B.y) <= std::abs(A.x - B.x);
            // Each call makes a new draw unless the mirror follows the edge's direction.
            auto drawMirror = [&] { return oriented ? int32_t(flat) : int32_t(randomInt(2) != 0); };
            int32_t m = drawMirror();
            // Overrides the mirror only after it was drawn, so the border does not change the
            // number of draws. It decides which mirror comes first; outside orientation mode,
            // tries still goes on to the other.
            if (kind == 8) {
                if (A.x <= o.JigsL || B.x <= o.JigsL || A.y <= o.JigsT)
                    m = 0;
                else if (B.y >= o.JigsB || B.x >= o.JigsR || A.x >= o.JigsR)
                    m = 1;
            }

            const int32_t side = e.knobSide;
            TEdgeRect box{};
            // Keeps the assigned side for both mirrors before turning to the opposite side, and
            // stops at the first success.
            auto tries = [&](int32_t kd, int32_t mir) {
                if (placeKnob(iKnobFlags, side, kd, mir, A, B, colour, iTileTenth, box, P, Q, d1, d2)) return true;
                if (oriented) return false;
                return placeKnob(iKnobFlags, side, kd, 1 - mir, A, B, colour, iTileTenth, box, P, Q, d1, d2) ||
                       placeKnob(iKnobFlags, 1 - side, kd, mir, A, B, colour, iTileTenth, box, P, Q, d1, d2) ||
                       placeKnob(iKnobFlags, 1 - side, kd, 1 - mir, A, B, colour, iTileTenth, box, P, Q, d1, d2);
            };
            bool placed = tries(kind, m);
            // The number of mirror draws depends on how many kinds fail. In style 0, one drawn
            // kind and four fallbacks make at most 20 fitter calls.
            for (int32_t f = 0; !placed && f < iAltKnobKindNum; f++) {
                const int32_t alt = arAltKnobKinds[f];
                placed = tries(alt, drawMirror());
            }
            // The fitter also reports success when it had nothing to draw (a
            // centre on the edge's line); its box then stays empty, and the
            // edge still needs its line or the two pieces' fills would meet.
            if (!placed || box.l > box.r || box.t > box.b) {
                drawLine(map, A.x, A.y, B.x, B.y, colour);
                continue;
            }
            // Both masks grow because the knob may have been placed on either side, whatever side
            // was assigned.
            widenMask(arJigs[size_t(i)].mask, box);
            widenMask(arJigs[size_t(nb)].mask, box);
        }
    }
}
