/*
 * Turns a table of whole-numbered Bezier outlines into knobs painted along piece edges. An init
 * function loads the shared table arKnobs; for each knob the edge ends are then ordered, a depth
 * is chosen and clipped to the picture, and the outline is mapped onto the edge, sampled into
 * pixels and painted into miNewPieceMap. placeKnobOnEdge tests its samples against that map before
 * painting, while placeKnobOnGridEdge picks its shape at random, paints untested and stamps a
 * ready-drawn head where the glyph strip allows it. The table must be loaded before either runs,
 * the list of kinds before a random pick, and the strip measured before it is stamped from.
 */
#include "builder/knobs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "builder/jig_options.h"
#include "builder/cells.h"
#include "builder/pieces.h"
#include "foundations/image.h"
#include "foundations/log.h"
#include "foundations/random.h"

// Both init functions write into this one table, so the one that ran last decides which outline a
// kind number means.
TKnob arKnobs[kKnobKindCount];
uint8_t arKnobKinds[kKnobKindCount];
// Zero until a builder fills the list. pickKnobShape passes this count, capped at the table size,
// to randomInt, so it has to be set before the first pick.
int32_t iKnobKindNum = 0;
uint8_t arAltKnobKinds[kKnobKindCount];
int32_t iAltKnobKindNum = 0;

std::shared_ptr<OMyImage> miKnobGlyphs;
TGlyphKeys rGlyphKeys{0, 0, 0, 0};
int32_t arGlyphTops[kGlyphSizes];
// Starts false, so grid knobs are curves until measureKnobGlyphs has accepted a strip. The keys
// and tops above describe the strip last measured; run the measurement again after replacing the
// image.
bool bKnobGlyphsUsable = false;

namespace {

// The outlines as drawn on the template: whole-numbered points, 3m + 1 of them.
struct TOutline {
    int32_t count;
    // Signed, because some control points lie above the template's top row, such as (37, -3) in
    // outline A. The longest outline has 37 points, which leaves a little room under
    // kKnobMaxPoints.
    int16_t pts[kKnobMaxPoints][2];
};

// Outlines 0..15, then A, B, C (16, 17, 18).
const TOutline kOutlines[] = {
    // outline 0 (head 32, back 14)
    {25, {
        {0, 31}, {11, 32}, {21, 44}, {37, 44}, {47, 45}, {52, 39}, {54, 32}, {55, 17}, {41, 17},
        {43, 9}, {43, 4}, {50, -1}, {64, 0}, {77, -1}, {84, 4}, {84, 9}, {86, 17}, {72, 17}, {73, 32},
        {75, 39}, {80, 45}, {90, 44}, {106, 44}, {116, 32}, {127, 31}
    }},
    // outline 1 (head 17, back 17)
    {19, {
        {0, 31}, {19, 19}, {47, 19}, {42, 31}, {30, 42}, {43, 47}, {53, 47}, {63, 47}, {72, 41},
        {64, 31}, {56, 21}, {65, 15}, {75, 15}, {85, 15}, {98, 20}, {86, 31}, {81, 43}, {109, 43},
        {127, 31}
    }},
    // outline 2 (head 1, back 29)
    {25, {
        {0, 31}, {9, 45}, {19, 55}, {33, 59}, {47, 60}, {54, 56}, {52, 50}, {49, 47}, {45, 44},
        {46, 40}, {48, 35}, {55, 30}, {64, 31}, {72, 30}, {79, 35}, {81, 40}, {82, 44}, {78, 47},
        {75, 50}, {73, 56}, {80, 60}, {94, 59}, {108, 55}, {118, 45}, {127, 31}
    }},
    // outline 3 (head 28, back 28)
    {13, {
        {0, 31}, {8, 49}, {23, 57}, {34, 58}, {51, 60}, {64, 46}, {64, 31}, {64, 16}, {77, 2}, {94, 4},
        {105, 5}, {120, 13}, {127, 31}
    }},
    // outline 4 (head 16, back 28)
    {13, {
        {0, 31}, {8, 49}, {23, 57}, {34, 58}, {51, 60}, {64, 46}, {64, 31}, {69, 22}, {77, 14},
        {93, 16}, {103, 16}, {119, 21}, {127, 31}
    }},
    // outline 5 (head 28, back 21)
    {13, {
        {0, 31}, {21, 36}, {23, 49}, {40, 51}, {52, 52}, {62, 45}, {64, 31}, {64, 16}, {77, 2},
        {94, 4}, {105, 5}, {120, 13}, {127, 31}
    }},
    // outline 6 (head 32, back 17)
    {22, {
        {0, 31}, {25, 31}, {32, 47}, {46, 47}, {63, 47}, {68, 39}, {68, 32}, {69, 21}, {61, 18},
        {52, 24}, {44, 26}, {39, 22}, {38, 17}, {37, 1}, {56, 0}, {62, 0}, {88, 1}, {88, 26}, {98, 29},
        {107, 32}, {118, 32}, {127, 31}
    }},
    // outline 7 (head 42, back 40)
    {19, {
        {0, 41}, {9, 69}, {30, 79}, {54, 80}, {77, 75}, {85, 61}, {85, 49}, {84, 36}, {73, 31},
        {66, 36}, {57, 36}, {53, 58}, {34, 46}, {14, 22}, {50, 1}, {64, 0}, {92, 0}, {113, 14},
        {127, 41}
    }},
    // outline 8 (head 42, back 21)
    {19, {
        {0, 41}, {16, 43}, {41, 61}, {63, 61}, {85, 60}, {97, 50}, {94, 38}, {93, 30}, {83, 25},
        {76, 29}, {69, 38}, {55, 34}, {56, 25}, {60, 4}, {73, -1}, {90, 0}, {108, 2}, {121, 14},
        {127, 41}
    }},
    // outline 9 (head 32, back 30)
    {19, {
        {0, 31}, {10, 41}, {34, 65}, {59, 60}, {79, 59}, {80, 42}, {80, 41}, {81, 25}, {71, 20},
        {59, 18}, {52, 17}, {38, 24}, {39, 16}, {40, 9}, {50, 1}, {64, 0}, {92, 0}, {113, 14},
        {127, 31}
    }},
    // outline 10 (head 6, back 12)
    {13, {
        {0, 31}, {9, 32}, {18, 45}, {30, 42}, {43, 43}, {43, 25}, {64, 26}, {84, 25}, {84, 43},
        {97, 42}, {109, 45}, {118, 32}, {127, 31}
    }},
    // outline 11 (head 14, back 1)
    {7, {
        {0, 31}, {13, 28}, {33, 18}, {64, 18}, {95, 18}, {113, 28}, {127, 31}
    }},
    // outline 12 (head 16, back 16)
    {13, {
        {0, 31}, {8, 41}, {24, 46}, {34, 46}, {50, 48}, {58, 40}, {64, 31}, {69, 22}, {77, 14},
        {93, 16}, {103, 16}, {119, 21}, {127, 31}
    }},
    // outline 13 (head 32, back 1)
    {13, {
        {0, 31}, {14, 31}, {24, 27}, {31, 19}, {43, 6}, {48, 0}, {64, 0}, {79, 0}, {84, 6}, {96, 19},
        {103, 27}, {113, 31}, {127, 31}
    }},
    // outline 14 (head 26, back 10)
    {31, {
        {0, 31}, {7, 31}, {14, 39}, {21, 40}, {30, 44}, {40, 42}, {40, 35}, {40, 29}, {27, 27},
        {34, 16}, {37, 11}, {44, 9}, {51, 7}, {55, 5}, {58, 6}, {64, 6}, {69, 6}, {72, 5}, {76, 7},
        {83, 9}, {90, 11}, {93, 16}, {100, 27}, {87, 29}, {87, 35}, {87, 42}, {97, 44}, {106, 40},
        {113, 39}, {120, 31}, {127, 31}
    }},
    // outline 15 (head 32, back 5)
    {37, {
        {0, 31}, {6, 31}, {15, 36}, {35, 35}, {44, 33}, {45, 34}, {53, 30}, {53, 26}, {53, 23},
        {53, 20}, {46, 18}, {43, 15}, {43, 10}, {43, 2}, {52, 0}, {59, 0}, {61, 0}, {62, 0}, {64, 0},
        {65, 0}, {66, 0}, {68, 0}, {75, 0}, {84, 2}, {84, 10}, {84, 15}, {81, 18}, {74, 20}, {74, 23},
        {74, 26}, {74, 30}, {82, 34}, {83, 33}, {92, 35}, {112, 36}, {121, 31}, {127, 31}
    }},
    // outline A (head 25, back 17)
    {25, {
        {0, 31}, {25, 31}, {32, 47}, {46, 47}, {65, 46}, {66, 40}, {66, 32}, {67, 28}, {63, 20},
        {58, 20}, {54, 20}, {51, 24}, {47, 24}, {41, 25}, {39, 22}, {38, 19}, {37, -3}, {74, -4},
        {81, 7}, {86, 14}, {88, 26}, {98, 29}, {107, 32}, {118, 32}, {127, 31}
    }},
    // outline B (head 32, back 4)
    {28, {
        {0, 31}, {14, 31}, {29, 34}, {52, 34}, {58, 33}, {60, 31}, {60, 25}, {58, 14}, {40, 16},
        {35, 9}, {33, 5}, {34, 0}, {40, 0}, {47, 0}, {72, 0}, {82, 0}, {88, 2}, {90, 4}, {90, 8},
        {90, 14}, {85, 19}, {85, 24}, {85, 33}, {88, 34}, {96, 34}, {106, 34}, {115, 31}, {127, 31}
    }},
    // outline C (head 13, back 31)
    {31, {
        {0, 31}, {13, 24}, {47, 29}, {36, 41}, {30, 48}, {29, 59}, {40, 61}, {48, 61}, {45, 55},
        {51, 55}, {58, 55}, {55, 61}, {64, 61}, {74, 59}, {67, 45}, {64, 41}, {61, 36}, {52, 20},
        {64, 19}, {73, 19}, {70, 24}, {76, 24}, {82, 24}, {79, 19}, {89, 19}, {101, 21}, {93, 34},
        {89, 41}, {84, 57}, {117, 31}, {127, 31}
    }},
};
// Kinds and the lettered outlines are found by position, so inserting an entry would shift what
// later numbers mean. The assertion catches a changed count but not a changed order.
static_assert(sizeof(kOutlines) / sizeof(kOutlines[0]) == 19);

constexpr int32_t kOutlineA = 16;
// The colour testSamples takes as free map. Any other RGB value counts as occupied.
constexpr int32_t kWhite = 0xFFFFFF;

// Copies one outline into a table entry and derives its measures. The first and last points supply
// baseline and width, so an outline has to start at x = 0 and end at the height it started from.
void loadKnob(TKnob &k, const TOutline &o, bool bExtents) {
    for (int32_t j = 0; j < o.count; ++j) k.points[j] = TKnobPt{float(o.pts[j][0]), float(o.pts[j][1])};
    k.byteCount = 8 * o.count;
    k.pointCount = k.byteCount / 8;
    k.baseline = roundHalfAway(k.points[0].y);
    k.width = roundHalfAway(k.points[k.pointCount - 1].x);
    // Without extents the two fields keep their old values. Of the functions here only
    // placeKnobOnEdge reads them, so a table loaded this way does not suit its depth limits.
    if (!bExtents) return;
    // Over the anchors 0, 3, 6, ... up to 3 x (pointCount / 3).
    int32_t minY = roundHalfAway(k.points[0].y), maxY = minY;
    // Only on-curve points are looked at; the control points between them may lie further out
    // without the curve reaching them. Outline 0 has anchors from y = 0 to y = 44 around baseline
    // 31, giving headExtent 31 - 0 + 1 = 32 and backExtent 44 - 31 + 1 = 14.
    for (int32_t j = 3; j <= 3 * (k.pointCount / 3) && j < k.pointCount; j += 3) {
        float y = k.points[j].y;
        if (float(minY) > y) minY = roundHalfAway(y);
        if (float(maxY) < y) maxY = roundHalfAway(y);
    }
    k.headExtent = k.baseline - minY + 1;
    k.backExtent = maxY - k.baseline + 1;
}

bool inEndZone(int32_t x, int32_t y, POINT A, POINT B, int32_t z) {
    // Each zone is a square around an edge end, with both offsets strictly below z. With z = 0 no
    // pixel qualifies, so nothing is exempt from the tests.
    return (std::abs(x - A.x) < z && std::abs(y - A.y) < z) || (std::abs(x - B.x) < z && std::abs(y - B.y) < z);
}

// Whether P lies on the line through two consecutive samples.
bool onSampleLine(POINT prev, int32_t x, int32_t y, POINT P) {
    // Compares the two halves of a cross product, which avoids a division and works for vertical
    // steps. The line is unbounded, so P need not lie between the two samples. Widening to 64 bits
    // comes before the multiplication to keep the products from overflowing.
    return int64_t(prev.x - P.x) * (y - prev.y) == int64_t(prev.y - P.y) * (x - prev.x);
}

}  // namespace

void initKnobShapes16() {
    for (int32_t k = 0; k < kKnobKindCount; ++k) loadKnob(arKnobs[k], kOutlines[k], true);
}

void initKnobShapes7() {
    // The position in this list is the kind number. The first six entries are the kinds that have
    // a band in the glyph strip, so their order must match the bands.
    static const int32_t outlines[7] = {0, 13, 14, 15, kOutlineA, kOutlineA + 1, kOutlineA + 2};
    for (int32_t k = 0; k < 7; ++k) loadKnob(arKnobs[k], kOutlines[outlines[k]], false);
}

// ---------------------------------------------------------------------------

void measureKnobGlyphs() {
    // Cleared first, so that every early return below leaves the curve fallback in force, even if
    // an earlier strip was usable.
    bKnobGlyphsUsable = false;
    const OMyImage *g = miKnobGlyphs.get();
    if (!g || !g->pMem || g->W < 1 || g->H < 1) {
        logLine("Knob glyphs: no glyph strip, grid knobs are drawn as curves");
        return;
    }
    std::fill(std::begin(arGlyphTops), std::end(arGlyphTops), 0);
    // These limits come before the first pixel read because all later reads rely on them: 29
    // glyphs need 1015 columns and six bands need 132 rows. The row length is compared in 64 bits
    // so that a large width cannot overflow the product.
    if (g->W < kGlyphStripW || g->H < kGlyphStripH || g->iBPP < 1 ||
        int64_t(g->iBPL) < int64_t(g->W) * g->iBPP) {
        logLine("Knob glyphs: the strip is " + std::to_string(g->W) + " x " + std::to_string(g->H) +
                ", smaller than " + std::to_string(kGlyphStripW) + " x " + std::to_string(kGlyphStripH) +
                "; grid knobs are drawn as curves");
        return;
    }
    auto red = [g](int32_t x, int32_t y) { return getPixelPtr(*g, x, y)[0]; };
    rGlyphKeys.background = red(kGlyphKeyColumn, kGlyphKeyRow);
    rGlyphKeys.side0 = red(kGlyphKeyColumn, kGlyphKeyRow + 1);
    rGlyphKeys.side1 = red(kGlyphKeyColumn, kGlyphKeyRow + 2);
    rGlyphKeys.end = red(kGlyphKeyColumn, kGlyphKeyRow + 3);
    for (int32_t i = 0; i < kGlyphSizes; ++i) {
        // The scan may run past band 0, to row 47 for the widest glyph, which is still inside the
        // 132 rows checked above. If no row differs, the top stays at the 0 filled in earlier.
        for (int32_t y = 0; y <= 19 + i; ++y) {
            if (red(glyphColumn(i), y) != rGlyphKeys.background) {
                arGlyphTops[i] = y;
                break;
            }
        }
    }
    // Two equal keys would make a stamp confuse background, a side's mark and the end mark, so all
    // six pairs are compared.
    const uint8_t keys[4] = {rGlyphKeys.background, rGlyphKeys.side0, rGlyphKeys.side1, rGlyphKeys.end};
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            if (keys[a] == keys[b]) {
                logLine("Knob glyphs: the strip's four keys are not all different; grid knobs are drawn as curves");
                return;
            }
    // Every stamp must stop at an end mark inside its own band, whichever of
    // the two start columns (plain or mirrored) it reads from.
    for (int32_t k = 0; k < kGlyphKinds; ++k) {
        for (int32_t i = 0; i < kGlyphSizes; ++i) {
            const int32_t L = kGlyphMinLen + i;
            // A mirrored stamp reads from right to left and starts at the last of its L + 1
            // columns, so both columns need an end mark.
            for (int32_t col : {glyphColumn(i), glyphColumn(i) + L}) {
                bool found = false;
                // Begins at the band's second row because a side 1 stamp starts there. An end mark
                // in the first row alone would not stop it.
                for (int32_t y = kGlyphBandRows * k + 1; y < kGlyphBandRows * (k + 1) && !found; ++y)
                    found = red(col, y) == rGlyphKeys.end;
                if (!found) {
                    logLine("Knob glyphs: glyph " + std::to_string(i) + " of kind " + std::to_string(k) +
                            " has no end mark; grid knobs are drawn as curves");
                    return;
                }
            }
        }
    }
    bKnobGlyphsUsable = true;
}

// ---------------------------------------------------------------------------

void copyKnobOutline(const TKnob &knob, bool mirror, TKnobPt *points) {
    const int32_t n = std::clamp(knob.pointCount, 0, kKnobMaxPoints);
    for (int32_t j = 0; j < n; ++j) {
        // Reflecting x alone would make the outline run from right to left, so the order is
        // reversed too. With width 127 the last point (127, 31) becomes the first, (0, 31). points
        // must not be the knob's own array, since the reversal reads from the far end while
        // writing from the near one.
        if (mirror) {
            const TKnobPt &p = knob.points[n - 1 - j];
            points[j] = TKnobPt{float(knob.width) - p.x, p.y};
        } else {
            points[j] = knob.points[j];
        }
    }
}

void pickKnobShape(TKnob &knob, TKnobPt *points, uint8_t &kind, uint8_t &mirror, bool bRandomMirror) {
    const int32_t n = std::min(iKnobKindNum, kKnobKindCount);
    // The kind is drawn before the mirror. Swapping the two draws would give a different cut for
    // the same seed.
    kind = arKnobKinds[randomInt(n)];
    // A list entry beyond the table falls back to kind 0 instead of indexing past arKnobs.
    if (kind >= kKnobKindCount) kind = 0;
    knob = arKnobs[kind];
    // When the mirror is not random, no second number is drawn and the caller's value is used, so
    // mirror must be set beforehand.
    if (bRandomMirror) mirror = randomInt(2) != 0 ? 1 : 0;
    copyKnobOutline(knob, mirror != 0, points);
}

// Writes each line as a x + b y + c = 0 and solves the pair by determinants. For (50, 90)-(50,
// 110) and (0, 98)-(99, 98) the coefficients are 20, 0, -1000 and 0, -99, 9702; den is -1980 and
// the result is (50, 98).
bool intersectLines(POINT p0, POINT p1, POINT p2, POINT p3, int32_t &x, int32_t &y) {
    // The coefficients are exact in 64 bits and the products exact in doubles.
    const int64_t a1 = int64_t(p1.y) - p0.y, b1 = int64_t(p0.x) - p1.x;
    const int64_t c1 = (int64_t(p1.x) - p0.x) * p0.y - a1 * p0.x;
    const int64_t a2 = int64_t(p3.y) - p2.y, b2 = int64_t(p2.x) - p3.x;
    const int64_t c2 = (int64_t(p3.x) - p2.x) * p2.y - a2 * p2.x;
    const double A1 = double(a1), B1 = double(b1), C1 = double(c1);
    const double A2 = double(a2), B2 = double(b2), C2 = double(c2);
    const double den = A1 * B2 - A2 * B1;
    // Also zero when either pair of points coincides, since both of its direction coefficients are
    // then 0.
    if (den == 0.0) return false;
    x = roundHalfAway((B1 * C2 - B2 * C1) / den);
    y = roundHalfAway((A1 * C2 - A2 * C1) / (A2 * B1 - A1 * B2));
    return true;
}

double binomialWeight(int32_t n, int32_t k) {
    auto fact = [](int32_t v) {
        // The factorials run in doubles, which hold far larger values than a 32-bit integer. An
        // argument of 0 or 1 skips the loop and gives 1.
        double f = 1.0;
        for (int32_t i = 2; i <= v; ++i) f *= i;
        return f;
    };
    return fact(n) / (fact(k) * fact(n - k));
}

int32_t bezierSegmentSteps(TKnobPt p0, TKnobPt p3) {
    const float dx = p3.x - p0.x, dy = p3.y - p0.y;
    // Measures the straight distance between the anchors, not the length of the curve. Anchors (0,
    // 31) and (37, 44) are about 39.2 apart, which gives 13 steps.
    int32_t n = roundHalfAway(std::sqrt(dx * dx + dy * dy) / 3.0f);
    // Anchors that nearly coincide would round to 0 steps, and the caller divides by this number.
    if (n < 2) n = 1;
    return std::min(n, 150);
}

void sampleBezierPath(const TKnobPt *points, int32_t count, std::vector<POINT> &samples,
                      std::vector<int32_t> &segStarts) {
    samples.clear();
    segStarts.clear();
    // Both vectors are already empty here, so the loops over segments in the test and drawing code
    // do nothing.
    if (count < 4) return;
    static const double C[4] = {binomialWeight(3, 0), binomialWeight(3, 1), binomialWeight(3, 2),
                                binomialWeight(3, 3)};
    // Neighbouring segments share an anchor: 25 points make 8 segments, and P[3] of one is P[0] of
    // the next.
    for (int32_t s = 0; s < (count - 1) / 3; ++s) {
        const TKnobPt *P = points + 3 * s;
        const int32_t n = bezierSegmentSteps(P[0], P[3]);
        const double step = 1.0 / n;
        segStarts.push_back(int32_t(samples.size()));
        // Both ends are included, so a shared anchor is sampled once in each of its two segments.
        for (int32_t i = 0; i <= n; ++i) {
            // Narrowed to single precision on purpose; keeping the double could move a sample
            // across a rounding limit and change the cut.
            const float t = float(i * step);
            // Powers by plain multiplication: exact IEEE operations, so the
            // weights do not depend on which libm variant the machine runs.
            const double u = 1.0 - double(t), v = double(t);
            const double uPow[4] = {1.0, u, u * u, u * u * u}, vPow[4] = {1.0, v, v * v, v * v * v};
            float sx = 0.0f, sy = 0.0f;
            for (int32_t k = 0; k <= 3; ++k) {
                // The powers are paired so that t = 0 leaves weight 1 on P[3] and t = 1 leaves it
                // on P[0]. This is why a segment is traversed backwards.
                const float w = float(C[k] * uPow[k] * vPow[3 - k]);
                sx += w * P[k].x;
                sy += w * P[k].y;
            }
            samples.push_back(POINT{roundHalfAway(sx), roundHalfAway(sy)});
        }
    }
    // The closing total lets segment s be read as the range from segStarts[s] up to segStarts[s +
    // 1], the last segment included.
    segStarts.push_back(int32_t(samples.size()));
}

namespace {

// The test of testBezierPath over samples already taken.
bool testSamples(const OMyImage &map, const std::vector<POINT> &samples, const std::vector<int32_t> &segStarts,
                 POINT A, POINT B, int32_t w, TEdgeRect &box, POINT P, POINT Q) {
    const TJigOpt &o = rCurJigOpt;
    // Near its ends the knob meets lines already drawn there, so pixels closer than a tenth of
    // TileS to A or B are not tested for white.
    const int32_t z = o.TileS / 10;
    // Diagonal steps are longer than straight ones, so fewer cover the same distance: a margin of
    // 5 gives round(3.54) = 4 steps.
    const int32_t d = roundHalfAway(w / std::sqrt(2.0));
    // One walk: j = 1 .. steps from (x, y) by (sx, sy); false at the first
    // pixel that is not white, stopping where the walk would leave the jig area.
    auto walkClear = [&](int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t steps) {
        for (int32_t j = 1; j <= steps; ++j) {
            const int32_t qx = x + sx * j, qy = y + sy * j;
            // Leaving the jig area ends the walk as a success, because there is nothing beyond the
            // border to collide with. Only the coordinate that moves is checked; the caller has
            // already found the start inside.
            if ((sx != 0 && (qx < o.JigsL || qx > o.JigsR)) || (sy != 0 && (qy < o.JigsT || qy > o.JigsB))) break;
            // Skips the pixel but goes on walking, so an obstacle behind the end zone is still
            // found.
            if (inEndZone(qx, qy, A, B, z)) continue;
            if (getPixelRGB(map, qx, qy) != kWhite) return false;
        }
        return true;
    };
    for (size_t s = 0; s + 1 < segStarts.size(); ++s) {
        for (int32_t j = segStarts[s]; j < segStarts[s + 1]; ++j) {
            const int32_t x = samples[size_t(j)].x, y = samples[size_t(j)].y;
            // The box grows before any check, so it also covers the sample that makes the test
            // fail.
            box.l = std::min(box.l, x);
            box.r = std::max(box.r, x);
            box.t = std::min(box.t, y);
            box.b = std::max(box.b, y);
            if (x < o.JigsL || y < o.JigsT || x > o.JigsR || y > o.JigsB) return false;
            if (inEndZone(x, y, A, B, z)) continue;
            // A segment's first sample has no predecessor on its own curve. As segments run
            // backwards, the sample stored before it is the far end of the previous segment, and a
            // line between the two would not follow the outline.
            if (j > segStarts[s]) {
                const POINT prev = samples[size_t(j - 1)];
                if (onSampleLine(prev, x, y, P)) return false;
                if (Q.x != -1000 && onSampleLine(prev, x, y, Q)) return false;
            }
            // With a margin below 1 no map pixel is read; only the jig area and the centres can
            // then reject the outline. The walks start one pixel away, so the sample's own pixel
            // is not examined.
            if (w >= 1) {
                if (!walkClear(x, y, -1, 0, w) || !walkClear(x, y, 1, 0, w) || !walkClear(x, y, 0, -1, w) ||
                    !walkClear(x, y, 0, 1, w))
                    return false;
                if (d >= 1 && (!walkClear(x, y, -1, -1, d) || !walkClear(x, y, -1, 1, d) ||
                               !walkClear(x, y, 1, -1, d) || !walkClear(x, y, 1, 1, d)))
                    return false;
            }
        }
    }
    return true;
}

void drawSamples(OMyImage &img, const std::vector<POINT> &samples, const std::vector<int32_t> &segStarts,
                 int32_t colour) {
    // Segments are drawn separately because each is stored from its last point to its first. One
    // polyline through all samples would add chords across every segment.
    for (size_t s = 0; s + 1 < segStarts.size(); ++s)
        drawPolyline(img, samples.data() + segStarts[s], segStarts[s + 1] - segStarts[s], colour, false);
}

// Draws a fitted outline, then its first point on its own.
void drawFittedKnob(OMyImage &img, const std::vector<POINT> &samples, const std::vector<int32_t> &segStarts,
                    const TKnobPt *pts, int32_t colour) {
    drawSamples(img, samples, segStarts, colour);
    setPixelRGB(img, roundHalfAway(pts[0].x), roundHalfAway(pts[0].y), colour);
}

// Stamps the head of grid knob kind from the glyph strip onto the straight
// edge e of L + 1 pixels (horizontal or vertical). Reads stay inside the
// kind's band whatever the strip holds.
void stampKnobGlyph(const TKnobEdge &e, bool horizontal, int32_t L, int32_t kind, int32_t side, bool mirror,
                    int32_t colour) {
    const OMyImage &g = *miKnobGlyphs;
    OMyImage &map = *miNewPieceMap;
    const int32_t i = L - kGlyphMinLen;
    const int32_t top = arGlyphTops[i];
    // An upper limit on the rows read: half the edge plus the rows behind the edge line. L = 30
    // with top = 3 allows 15 + 3 = 18 rows, though the end mark may stop it sooner.
    const int32_t m = (L + 1) / 2 + top;
    const uint8_t key = side == 1 ? rGlyphKeys.side1 : rGlyphKeys.side0;
    const int32_t startCol = mirror ? glyphColumn(i) + L : glyphColumn(i);
    const int32_t colStep = mirror ? -1 : 1;
    const int32_t rowEnd = std::min(kGlyphBandRows * (kind + 1), g.H);
    const int32_t advance = side == 0 ? 1 : -1;
    int32_t cx, cy;
    if (horizontal) {
        cx = e.A.x;
        // On a horizontal edge side 0 starts top rows above the edge line and moves down, while
        // side 1 starts as far below and moves up. Both reach the edge line itself after top rows.
        cy = side == 0 ? e.B.y - top : e.B.y + top;
    } else {
        cx = side == 0 ? e.B.x - top : e.B.x + top;
        cy = e.A.y;
    }
    // Side 1 begins one row further down in the band than side 0.
    int32_t row = kGlyphBandRows * kind + side;
    for (int32_t n = 0; n < m && row < rowEnd; ++n, ++row) {
        const uint8_t *line = getPixelPtr(g, 0, row);
        // Looked for in the start column, which differs for plain and mirrored stamps; these are
        // the two columns measureKnobGlyphs checked.
        if (line[startCol * g.iBPP] == rGlyphKeys.end) break;
        for (int32_t j = 0; j <= L; ++j) {
            // Pixels carrying the other side's mark or the background are left as they are in the
            // map, so a stamp adds pixels without clearing any.
            if (line[(startCol + colStep * j) * g.iBPP] != key) continue;
            if (horizontal)
                setPixelRGB(map, cx + j, cy, colour);
            else
                setPixelRGB(map, cx, cy + j, colour);
        }
        if (horizontal)
            cy += advance;
        else
            cx += advance;
    }
}

}  // namespace

// box is widened but not initialised here, so the caller has to start it off inverted or with an
// area it wants to extend.
bool testBezierPath(const OMyImage &map, const TKnobPt *points, int32_t count, POINT A, POINT B, int32_t margin,
                    TEdgeRect &box, POINT P, POINT Q) {
    if (count < 4) return true;
    std::vector<POINT> samples;
    std::vector<int32_t> segStarts;
    sampleBezierPath(points, count, samples, segStarts);
    return testSamples(map, samples, segStarts, A, B, margin, box, P, Q);
}

void drawBezierPath(OMyImage &img, const TKnobPt *points, int32_t count, int32_t colour) {
    std::vector<POINT> samples;
    std::vector<int32_t> segStarts;
    sampleBezierPath(points, count, samples, segStarts);
    drawSamples(img, samples, segStarts, colour);
}

// Passing the ends in either order gives the same A and B, so a side number means the same
// direction for both pieces sharing the edge. For (100, 50) and (40, 60) the edge is flat, A
// becomes (40, 60), dx = 60 and dy = -10.
TKnobEdge orderKnobEdge(POINT a, POINT b) {
    const bool flat = std::abs(b.y - a.y) <= std::abs(b.x - a.x);
    const bool aFirst = flat ? a.x < b.x : a.y < b.y;
    TKnobEdge e;
    e.A = aFirst ? a : b;
    e.B = aFirst ? b : a;
    e.dx = e.B.x - e.A.x;
    e.dy = e.B.y - e.A.y;
    e.len = std::sqrt(double(e.dx * e.dx + e.dy * e.dy));
    return e;
}

// Finds the tip by going D pixels from the middle of the edge at right angles to it. With ImageH =
// 100, a middle of (50, 90) and D = 20, side 0 puts the tip at (50, 110); the limit line y = 98 is
// met at (50, 98), so D becomes 8. The edge must not have length 0, because of the divisions.
bool clipKnobDepth(const TKnobEdge &e, int32_t side, double &D) {
    const TJigOpt &o = rCurJigOpt;
    const POINT mid{(e.A.x + e.B.x) / 2, (e.A.y + e.B.y) / 2};
    const int32_t e1 = roundHalfAway(e.dy / e.len * D), e2 = roundHalfAway(e.dx / e.len * D);
    POINT tip{0, 0}, c0{0, 0}, c1{0, 0};
    bool clip = false;
    if (side == 0) {
        tip = POINT{mid.x - e1, mid.y + e2};
        if (tip.y >= o.ImageH) {
            clip = true;
            c0 = POINT{0, o.ImageH - 2}, c1 = POINT{o.ImageW - 1, o.ImageH - 2};
        } else if (tip.x < 0) {
            clip = true;
            c0 = POINT{2, 0}, c1 = POINT{2, o.ImageH - 1};
        }
    } else {
        tip = POINT{mid.x + e1, mid.y - e2};
        if (tip.y < 0) {
            clip = true;
            c0 = POINT{0, 2}, c1 = POINT{o.ImageW - 1, 2};
        } else if (tip.x >= o.ImageW) {
            clip = true;
            c0 = POINT{o.ImageW - 2, 0}, c1 = POINT{o.ImageW - 2, o.ImageH - 1};
        }
    }
    if (!clip) return false;
    int32_t ix, iy;
    if (intersectLines(mid, tip, c0, c1, ix, iy)) {
        const int32_t qx = mid.x - ix, qy = mid.y - iy;
        D = std::sqrt(double(qx * qx + qy * qy));
    }
    // Reports that the tip lay outside, even if the lines did not meet and D kept its value.
    return true;
}

void fitKnobOutline(const TKnob &knob, const TKnobPt *outline, const TKnobEdge &e, int32_t side, double D,
                    TKnobPt *out) {
    // D is the distance given to template row y = 0, a full baseline from the edge, and not to the
    // outline's own highest point. A shallow head therefore comes out less deep than D.
    const double depthScale = D / knob.baseline, lenScale = e.len / knob.width;
    const double dx = e.dx, dy = e.dy, len = e.len;
    for (int32_t j = 0; j < knob.pointCount && j < kKnobMaxPoints; ++j) {
        // u is the distance from the edge line and v the distance along it. Outline 0 on a level
        // edge of 254 pixels with D = 62 has both scales at 2, so its point (64, 0) gets u = 62
        // and v = 128. Points with y above the baseline value get a negative u and land across the
        // edge, on the far side from the head.
        const double u = (double(knob.baseline) - double(outline[j].y)) * depthScale;
        const double v = double(outline[j].x) * lenScale;
        if (side == 1) {
            out[j].x = float(e.A.x + u * dy / len + v * dx / len);
            out[j].y = float(e.A.y + v * dy / len - u * dx / len);
        } else {
            out[j].x = float(e.A.x - u * dy / len + v * dx / len);
            out[j].y = float(e.A.y + u * dx / len + v * dy / len);
        }
    }
}

bool placeKnobOnEdge(int32_t flags, int32_t side, int32_t kind, int32_t mirror, POINT A, POINT B, int32_t colour,
                     int32_t margin, TEdgeRect &box, POINT P, POINT Q, double d1, double d2) {
    // An inverted box, so the first tested sample sets all four sides. It stays inverted when the
    // function returns before the test or margin is -1.
    box = TEdgeRect{10000, 10000, -10000, -10000};
    if (kind < 0 || kind >= kKnobKindCount || !miNewPieceMap) return false;
    const TKnob &knob = arKnobs[kind];
    TKnobPt outline[kKnobMaxPoints];
    copyKnobOutline(knob, mirror != 0, outline);
    const TKnobEdge e = orderKnobEdge(A, B);
    // Must come before the depth and fitting steps, which divide by the length.
    if (e.len == 0.0) return true;

    double D;
    if ((flags & 1) == 0) {
        D = rCurJigOpt.TileMargin;
    } else {
        const double s = e.len / knob.width;
        D = knob.baseline * s;
        // d1 belongs to the side 1 direction and d2 to side 0, so the pair is swapped to follow
        // the head. If either is -1.0, neither limit applies.
        const double dHead = side == 1 ? d1 : d2, dOther = side == 1 ? d2 : d1;
        if (dHead != -1.0 && dOther != -1.0) {
            if (dHead == 0.0 || dOther == 0.0) return true;
            const double eHead = s * knob.headExtent, eOther = s * knob.backExtent;
            if (eHead == 0.0 || eOther == 0.0) return true;
            // A side is too deep when it would come within one pixel of the centre distance or
            // pass it.
            const bool headDeep = dHead < eHead + 1.0, backDeep = dOther < eOther + 1.0;
            bool headRule = headDeep && !backDeep, backRule = backDeep && !headDeep;
            if (headDeep && backDeep) {
                // One depth scales head and back together, so a single cut has to serve both. The
                // side that exceeds its distance by the larger ratio decides.
                headRule = eOther / dOther < eHead / dHead;
                backRule = !headRule;
            }
            // Scales the depth so the head ends one template-scaled step short of the centre. For
            // outline 0 on 254 pixels, s = 2, D = 62 and eHead = 64; with dHead = 40 and dOther =
            // 50 only the head is too deep, and D becomes 62 x 40 / 64 - 1 = 37.75.
            if (headRule) D = D * dHead / eHead - 1.0;
            if (backRule) D = D * dOther / eOther - 1.0;
        }
    }
    // Runs after the centre limits so that it judges the depth they left. The result is not needed
    // because this route draws curves only.
    clipKnobDepth(e, side, D);

    TKnobPt pts[kKnobMaxPoints];
    fitKnobOutline(knob, outline, e, side, D, pts);
    std::vector<POINT> samples;
    std::vector<int32_t> segStarts;
    sampleBezierPath(pts, knob.pointCount, samples, segStarts);
    // The whole outline is tested before a pixel is painted, so after a failure the map is
    // unchanged and the caller can try another shape.
    if (margin != -1 && knob.pointCount >= 4 &&
        !testSamples(*miNewPieceMap, samples, segStarts, e.A, e.B, margin, box, P, Q))
        return false;
    drawFittedKnob(*miNewPieceMap, samples, segStarts, pts, colour);
    return true;
}

void placeKnobOnGridEdge(int32_t flags, int32_t side, POINT A, POINT B, int32_t colour) {
    const TKnobEdge e = orderKnobEdge(A, B);
    TKnob knob;
    TKnobPt outline[kKnobMaxPoints];
    uint8_t kind = 0, mirror = 0;
    // Picked before the checks below, so an edge with nothing to draw still uses up its two random
    // numbers and later knobs stay the same.
    pickKnobShape(knob, outline, kind, mirror, true);
    if (e.len == 0.0 || !miNewPieceMap) return;

    double D = (flags & 1) == 0 ? double(rCurJigOpt.TileMargin) : e.len / knob.width * knob.baseline;
    const bool clipped = clipKnobDepth(e, side, D);
    // The strip is stamped from only as measured (a strip swapped since then
    // without measuring must still be big enough for every read).
    const OMyImage *g = miKnobGlyphs.get();
    // Stamps have a fixed size, so a clipped knob has to be drawn as a curve with its reduced
    // depth. Kind 6 has no band in the strip and is a curve as well.
    if (!clipped && kind <= 5 && bKnobGlyphsUsable && g && g->pMem && g->W >= kGlyphStripW &&
        g->H >= kGlyphStripH) {
        // Glyphs exist only for exactly level or upright edges of these lengths. orderKnobEdge has
        // made dx or dy positive here, so no absolute value is needed.
        const bool horizontal = e.A.y == e.B.y && e.dx >= kGlyphMinLen && e.dx <= kGlyphMaxLen;
        const bool vertical = e.A.x == e.B.x && e.dy >= kGlyphMinLen && e.dy <= kGlyphMaxLen;
        if (horizontal || vertical) {
            stampKnobGlyph(e, horizontal, horizontal ? e.dx : e.dy, kind, side, mirror != 0, colour);
            return;
        }
    }
    drawKnobCurve(*miNewPieceMap, knob, outline, e, side, D, colour);
}

// Paints without any collision test. knob supplies only its point count, baseline and width; the
// shape comes from outline, which must hold that many points, and e must have a length above 0.
void drawKnobCurve(OMyImage &img, const TKnob &knob, const TKnobPt *outline, const TKnobEdge &e, int32_t side,
                   double D, int32_t colour) {
    TKnobPt pts[kKnobMaxPoints];
    fitKnobOutline(knob, outline, e, side, D, pts);
    std::vector<POINT> samples;
    std::vector<int32_t> segStarts;
    sampleBezierPath(pts, knob.pointCount, samples, segStarts);
    drawFittedKnob(img, samples, segStarts, pts, colour);
}
