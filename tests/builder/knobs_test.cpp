#include "builder/knobs.h"

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "builder/jig_options.h"
#include "builder/pieces.h"
#include "foundations/image.h"
#include "foundations/random.h"

namespace {

constexpr int32_t kWhite = 0xFFFFFF;

// A white map of w x h as miNewPieceMap and options whose jig area is the
// whole map (or the given inset of it).
OMyImage &freshMap(int32_t w, int32_t h, int32_t tileS = 46, int32_t margin = 9, int32_t inset = 0) {
    rCurJigOpt = TJigOpt{};
    rCurJigOpt.ImageW = w;
    rCurJigOpt.ImageH = h;
    rCurJigOpt.TileS = tileS;
    rCurJigOpt.TileMargin = margin;
    rCurJigOpt.JigsL = rCurJigOpt.JigsT = inset;
    rCurJigOpt.JigsR = w - 1 - inset;
    rCurJigOpt.JigsB = h - 1 - inset;
    miNewPieceMap = newImageAlpha(w, h, true);
    fillRectRGB(*miNewPieceMap, 0, 0, w, h, kWhite);
    return *miNewPieceMap;
}

int32_t countColour(const OMyImage &img, int32_t c) {
    int32_t n = 0;
    for (int32_t y = 0; y < img.H; ++y)
        for (int32_t x = 0; x < img.W; ++x) n += getPixelRGB(img, x, y) == c;
    return n;
}

bool sameRgb(const OMyImage &a, const OMyImage &b) {
    if (a.W != b.W || a.H != b.H) return false;
    for (int32_t y = 0; y < a.H; ++y)
        for (int32_t x = 0; x < a.W; ++x)
            if (getPixelRGB(a, x, y) != getPixelRGB(b, x, y)) return false;
    return true;
}

// The value the draw after `draws` draws from seed gives.
int32_t drawAfter(uint32_t seed, int32_t draws) {
    seedRandom(seed);
    for (int32_t i = 0; i < draws; ++i) randomInt(2);
    return randomInt(1 << 30);
}

void useKinds(std::initializer_list<uint8_t> kinds) {
    iKnobKindNum = 0;
    for (uint8_t k : kinds) arKnobKinds[iKnobKindNum++] = k;
}

TEST(KnobTable, LoadsEveryOutlineWithItsExtents) {
    struct Row {
        int32_t points, baseline, width, head, back;
    };
    const Row rows[16] = {{25, 31, 127, 32, 14}, {19, 31, 127, 17, 17}, {25, 31, 127, 1, 29}, {13, 31, 127, 28, 28},
                          {13, 31, 127, 16, 28}, {13, 31, 127, 28, 21}, {22, 31, 127, 32, 17}, {19, 41, 127, 42, 40},
                          {19, 41, 127, 42, 21}, {19, 31, 127, 32, 30}, {13, 31, 127, 6, 12},  {7, 31, 127, 14, 1},
                          {13, 31, 127, 16, 16}, {13, 31, 127, 32, 1},  {31, 31, 127, 26, 10}, {37, 31, 127, 32, 5}};
    initKnobShapes16();
    for (int32_t k = 0; k < 16; ++k) {
        SCOPED_TRACE("kind " + std::to_string(k));
        const TKnob &kn = arKnobs[k];
        EXPECT_EQ(kn.pointCount, rows[k].points);
        EXPECT_EQ(kn.byteCount, 8 * rows[k].points);
        EXPECT_EQ(kn.baseline, rows[k].baseline);
        EXPECT_EQ(kn.width, rows[k].width);
        EXPECT_EQ(kn.headExtent, rows[k].head);
        EXPECT_EQ(kn.backExtent, rows[k].back);
        EXPECT_EQ(kn.points[0].x, 0.0f);
        EXPECT_EQ(kn.points[kn.pointCount - 1].y, float(kn.baseline));
    }

    // The grid table maps kinds 0..6 onto outlines 0, 13, 14, 15, A, B, C and
    // leaves the rest alone.
    arKnobs[7].pointCount = 123;
    initKnobShapes7();
    const int32_t gridPoints[7] = {25, 13, 31, 37, 25, 28, 31};
    for (int32_t k = 0; k < 7; ++k) EXPECT_EQ(arKnobs[k].pointCount, gridPoints[k]) << "kind " << k;
    EXPECT_EQ(arKnobs[4].points[17].y, -4.0f);  // outline A reaches above its template
    EXPECT_EQ(arKnobs[7].pointCount, 123);
}

TEST(KnobTable, MirroredOutlineRunsFromStartToEnd) {
    initKnobShapes16();
    TKnobPt pts[kKnobMaxPoints];
    copyKnobOutline(arKnobs[3], true, pts);
    EXPECT_EQ(pts[0].x, 0.0f);
    EXPECT_EQ(pts[0].y, 31.0f);
    EXPECT_EQ(pts[12].x, 127.0f);
    EXPECT_EQ(pts[12].y, 31.0f);
    EXPECT_EQ(pts[1].x, 7.0f);   // reflected from the original point 11 (120, 13)
    EXPECT_EQ(pts[1].y, 13.0f);
}

TEST(KnobPick, DrawsTheKindAndOptionallyTheMirror) {
    initKnobShapes16();
    TKnob knob;
    TKnobPt pts[kKnobMaxPoints];
    for (bool randomMirror : {false, true}) {
        SCOPED_TRACE(randomMirror ? "random mirror" : "given mirror");
        useKinds({9});
        seedRandom(77);
        uint8_t kind = 0, mirror = 1;
        pickKnobShape(knob, pts, kind, mirror, randomMirror);
        EXPECT_EQ(kind, 9);
        EXPECT_EQ(knob.pointCount, arKnobs[9].pointCount);
        const int32_t after = randomInt(1 << 30);
        const int32_t want = drawAfter(77, randomMirror ? 2 : 1);
        EXPECT_EQ(after, want);
        seedRandom(77);
        randomInt(1);
        const uint8_t wantMirror = randomMirror ? (randomInt(2) != 0) : 1;
        EXPECT_EQ(mirror, wantMirror);
        EXPECT_EQ(pts[1].x, wantMirror ? 127.0f - arKnobs[9].points[17].x : arKnobs[9].points[1].x);
    }
    // Several kinds: the draw picks among them.
    useKinds({2, 5, 11});
    seedRandom(5);
    const int32_t idx = randomInt(3);
    seedRandom(5);
    uint8_t kind = 0, mirror = 0;
    pickKnobShape(knob, pts, kind, mirror, false);
    const uint8_t listed[3] = {2, 5, 11};
    EXPECT_EQ(kind, listed[idx]);
}

TEST(BezierSampling, StepsFollowTheSegmentLength) {
    struct Case {
        float dx, dy;
        int32_t steps;
    } cases[] = {{4, 0, 1}, {0, 0, 1}, {3, 4, 2}, {7.4f, 0, 2}, {7.6f, 0, 3}, {300, 0, 100}, {600, 0, 150}, {0, 451, 150}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
        EXPECT_EQ(bezierSegmentSteps(TKnobPt{10, 10}, TKnobPt{10 + c.dx, 10 + c.dy}), c.steps);
    }
    for (int32_t k = 0; k <= 3; ++k) EXPECT_EQ(binomialWeight(3, k), k == 0 || k == 3 ? 1.0 : 3.0);

    // Two segments: each gets steps + 1 samples, from its last point back to
    // its first; a chain of fewer than four points has none.
    const TKnobPt chain[7] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 1}, {30, 2}, {30, 4}};
    std::vector<POINT> s;
    std::vector<int32_t> starts;
    sampleBezierPath(chain, 7, s, starts);
    ASSERT_EQ(starts, (std::vector<int32_t>{0, 11, 13}));
    EXPECT_EQ(s[0].x, 30);
    EXPECT_EQ(s[10].x, 0);
    EXPECT_EQ(s[5].x, 15);
    EXPECT_EQ(s[11].y, 4);
    EXPECT_EQ(s[12].y, 0);
    sampleBezierPath(chain, 3, s, starts);
    EXPECT_TRUE(s.empty());
}

TEST(IntersectLines, RoundsTheCrossingHalfAwayFromZero) {
    struct Case {
        POINT p0, p1, p2, p3;
        int32_t x, y;
    } cases[] = {
        {{0, 0}, {10, 10}, {10, 0}, {0, 10}, 5, 5},
        {{0, 0}, {3, 3}, {3, 0}, {0, 3}, 2, 2},          // 1.5, 1.5
        {{-3, -3}, {0, 0}, {0, -3}, {-3, 0}, -2, -2},    // -1.5, -1.5
        {{20, 20}, {66, 66}, {66, 20}, {20, 66}, 43, 43},
        {{0, 5}, {30000, 5}, {29999, 0}, {29999, 30000}, 29999, 5},
    };
    for (const Case &c : cases) {
        int32_t x = 0, y = 0;
        ASSERT_TRUE(intersectLines(c.p0, c.p1, c.p2, c.p3, x, y));
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    int32_t x = 7, y = 8;
    EXPECT_FALSE(intersectLines({0, 0}, {4, 4}, {1, 0}, {5, 4}, x, y));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
}

// A straight horizontal chain of 30 pixels at y = 50 (samples 3 apart), tested
// in a 100 x 100 map with TileS 46 (end zones of 4 pixels).
struct BezierTest : ::testing::Test {
    TKnobPt line[4] = {{30, 50}, {40, 50}, {50, 50}, {60, 50}};
    POINT A{30, 50}, B{60, 50};
    POINT P{45, 80}, noQ{-1000, 0};
    TEdgeRect box{10000, 10000, -10000, -10000};
    OMyImage *map = nullptr;
    void SetUp() override { map = &freshMap(100, 100, 46, 9, 10); }
    bool test(int32_t margin, POINT p, POINT q) { return testBezierPath(*map, line, 4, A, B, margin, box, p, q); }
    bool test(int32_t margin) { return test(margin, P, noQ); }
};

TEST_F(BezierTest, FewerThanFourPointsAlwaysFit) {
    setPixelRGB(*map, 45, 50, 0);
    EXPECT_TRUE(testBezierPath(*map, line, 3, A, B, 4, box, P, noQ));
    EXPECT_EQ(box.l, 10000);
    EXPECT_EQ(box.r, -10000);
}

TEST_F(BezierTest, GathersTheBoxOfAllSamples) {
    EXPECT_TRUE(test(4));
    EXPECT_EQ(box.l, 30);
    EXPECT_EQ(box.t, 50);
    EXPECT_EQ(box.r, 60);
    EXPECT_EQ(box.b, 50);
}

TEST_F(BezierTest, FreeSpaceWalksReachTheMargin) {
    struct Case {
        int32_t x, y;  // a black pixel
        int32_t margin;
        bool fits;
    } cases[] = {
        {45, 46, 4, false}, {45, 45, 4, true},  // up: at the margin, one beyond
        {45, 54, 4, false}, {45, 55, 4, true},  // down
        {45, 46, 3, true},                      // a narrower margin
        {45, 51, 0, true},                      // no margin: no walks
        {45, 50, 0, true},                      // the drawn pixel itself is not tested
        {33, 51, 4, true},                      // next to a sample in A's end zone: exempt
        {39, 51, 4, false},                     // the same next to a sample outside it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y) + " margin " + std::to_string(c.margin));
        fillRectRGB(*map, 0, 0, 100, 100, kWhite);
        setPixelRGB(*map, c.x, c.y, 0);
        box = TEdgeRect{10000, 10000, -10000, -10000};
        EXPECT_EQ(test(c.margin), c.fits);
    }
}

TEST_F(BezierTest, DiagonalWalksReachTheMarginOverRootTwo) {
    // One segment 4 pixels long: two samples, (44, 50) and (40, 50), outside
    // the end zones. With margin 4 the diagonals reach round(4 / 1.414) = 3.
    const TKnobPt shortLine[4] = {{40, 50}, {41, 50}, {43, 50}, {44, 50}};
    for (auto [x, y, fits] : {std::tuple{47, 47, false}, {48, 46, true}, {37, 53, false}, {36, 54, true}}) {
        fillRectRGB(*map, 0, 0, 100, 100, kWhite);
        setPixelRGB(*map, x, y, 0);
        EXPECT_EQ(testBezierPath(*map, shortLine, 4, POINT{10, 10}, POINT{89, 89}, 4, box, P, noQ), fits)
            << x << ", " << y;
    }
}

TEST_F(BezierTest, WalksStopAtTheJigBorder) {
    // A chain on the jig border (x = JigsL = 10) passes; its left walk tests
    // no pixel, so a black pixel outside the area does not matter.
    const TKnobPt edge[4] = {{10, 20}, {10, 30}, {10, 40}, {10, 50}};
    setPixelRGB(*map, 9, 35, 0);
    EXPECT_TRUE(testBezierPath(*map, edge, 4, POINT{10, 20}, POINT{10, 50}, 4, box, P, noQ));
    // One sample beyond the area fails.
    const TKnobPt out[4] = {{9, 20}, {9, 30}, {9, 40}, {9, 50}};
    EXPECT_FALSE(testBezierPath(*map, out, 4, POINT{9, 20}, POINT{9, 50}, 0, box, P, noQ));
}

TEST_F(BezierTest, FailsWhenACentreLiesOnTheSampleLine) {
    EXPECT_FALSE(test(0, POINT{5, 50}, noQ));          // P on the line y = 50
    EXPECT_FALSE(test(0, P, POINT{90, 50}));            // Q on it
    EXPECT_TRUE(test(0, P, POINT{90, 51}));
    // Two samples on one pixel make the products 0 for any centre.
    const TKnobPt tiny[4] = {{40, 40}, {40.2f, 40}, {40.3f, 40}, {40.4f, 40}};
    EXPECT_FALSE(testBezierPath(*map, tiny, 4, POINT{0, 0}, POINT{99, 99}, 0, box, P, noQ));
}

TEST(KnobFitting, MapsTheOutlineOntoTheEdge) {
    initKnobShapes16();
    freshMap(200, 200);
    const TKnob &k = arKnobs[0];
    // Point 12 is the top of the head (64, 0): 9 pixels from the edge and
    // 64 x 100 / 127 along it.
    const float along = 40.0f + float(64 * 100.0 / 127);
    struct Case {
        POINT a, b;
        int32_t side;
        float headX, headY;
    } cases[] = {
        {{40, 100}, {140, 100}, 0, along, 109}, {{140, 100}, {40, 100}, 1, along, 91},  // below, above
        {{100, 40}, {100, 140}, 0, 91, along}, {{100, 140}, {100, 40}, 1, 109, along},  // left, right
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("side " + std::to_string(c.side));
        const TKnobEdge e = orderKnobEdge(c.a, c.b);
        EXPECT_TRUE(e.A.x <= e.B.x && e.A.y <= e.B.y);
        EXPECT_EQ(e.len, 100.0);
        TKnobPt out[kKnobMaxPoints];
        fitKnobOutline(k, k.points, e, c.side, 9.0, out);
        EXPECT_EQ(out[0].x, float(e.A.x));
        EXPECT_EQ(out[0].y, float(e.A.y));
        EXPECT_FLOAT_EQ(out[k.pointCount - 1].x, float(e.B.x));
        EXPECT_FLOAT_EQ(out[k.pointCount - 1].y, float(e.B.y));
        EXPECT_NEAR(out[12].x, c.headX, 1e-4);
        EXPECT_NEAR(out[12].y, c.headY, 1e-4);
    }
    // On a tie of the ordering coordinate the first end given comes second.
    const TKnobEdge tie = orderKnobEdge(POINT{5, 1}, POINT{5, 9});
    EXPECT_EQ(tie.A.y, 1);
    const TKnobEdge flatTie = orderKnobEdge(POINT{5, 1}, POINT{5, 1});
    EXPECT_EQ(flatTie.len, 0.0);
    const TKnobEdge diag = orderKnobEdge(POINT{8, 8}, POINT{4, 4});
    EXPECT_EQ(diag.A.x, 4);
}

TEST(KnobFitting, ClipsTheTipInsideThePicture) {
    freshMap(200, 100);
    struct Case {
        POINT a, b;
        int32_t side;
        double D, clippedD;  // -1: not clipped
    } cases[] = {
        {{10, 90}, {50, 90}, 0, 20, 8},    // below: against y = 98
        {{10, 90}, {50, 90}, 0, 9, -1},
        {{10, 5}, {50, 5}, 1, 20, 3},      // above: against y = 2
        {{4, 10}, {4, 60}, 0, 20, 2},      // left: against x = 2
        {{190, 10}, {190, 60}, 1, 20, 8},  // right: against x = 198
        {{190, 10}, {190, 60}, 0, 20, -1},
    };
    for (const Case &c : cases) {
        double D = c.D;
        const bool clipped = clipKnobDepth(orderKnobEdge(c.a, c.b), c.side, D);
        EXPECT_EQ(clipped, c.clippedD >= 0);
        EXPECT_EQ(D, clipped ? c.clippedD : c.D);
    }
}

TEST(PlaceKnobOnEdge, DrawsNothingWhereNothingIsToDraw) {
    initKnobShapes16();
    OMyImage &map = freshMap(100, 100);
    TEdgeRect box;
    EXPECT_TRUE(placeKnobOnEdge(0, 0, 0, 0, POINT{20, 20}, POINT{20, 20}, 0x123456, 2, box, POINT{50, 50},
                                POINT{-1000, 0}, -1, -1));
    EXPECT_TRUE(placeKnobOnEdge(1, 0, 0, 0, POINT{20, 50}, POINT{80, 50}, 0x123456, 2, box, POINT{50, 20},
                                POINT{50, 80}, 0.0, 10.0));
    EXPECT_EQ(countColour(map, 0x123456), 0);
}

TEST(PlaceKnobOnEdge, DrawsAFittingKnobAndRefusesABlockedOne) {
    initKnobShapes16();
    OMyImage &map = freshMap(120, 120, 46, 9, 0);
    TEdgeRect box;
    const POINT A{20, 60}, B{100, 60}, P{60, 20}, Q{60, 100};
    ASSERT_TRUE(placeKnobOnEdge(0, 0, 0, 0, A, B, 0x0000AA, 2, box, P, Q, -1, -1));
    EXPECT_EQ(getPixelRGB(map, A.x, A.y), 0x0000AA);
    EXPECT_EQ(getPixelRGB(map, B.x, B.y), 0x0000AA);
    // The head (depth TileMargin 9) lies below the edge for side 0, the back
    // a little above it; the box is exactly the drawn pixels' bounds.
    TEdgeRect drawn{10000, 10000, -10000, -10000};
    for (int32_t y = 0; y < 120; ++y)
        for (int32_t x = 0; x < 120; ++x)
            if (getPixelRGB(map, x, y) == 0x0000AA)
                drawn = TEdgeRect{std::min(drawn.l, x), std::min(drawn.t, y), std::max(drawn.r, x), std::max(drawn.b, y)};
    EXPECT_EQ(box.l, drawn.l);
    EXPECT_EQ(box.t, drawn.t);
    EXPECT_EQ(box.r, drawn.r);
    EXPECT_EQ(box.b, drawn.b);
    EXPECT_EQ(box.l, 20);
    EXPECT_EQ(box.r, 100);
    EXPECT_GE(box.b, 68);
    EXPECT_LT(box.t, 60);

    // A black pixel where the head goes: the test fails and nothing is drawn.
    fillRectRGB(map, 0, 0, 120, 120, kWhite);
    setPixelRGB(map, 60, 68, 0);
    EXPECT_FALSE(placeKnobOnEdge(0, 0, 0, 0, A, B, 0x0000AA, 2, box, P, Q, -1, -1));
    EXPECT_EQ(countColour(map, 0x0000AA), 0);
    // Without a test (margin -1) it is drawn over.
    EXPECT_TRUE(placeKnobOnEdge(0, 0, 0, 0, A, B, 0x0000AA, -1, box, P, Q, -1, -1));
    EXPECT_GT(countColour(map, 0x0000AA), 0);
}

TEST(PlaceKnobOnEdge, ProportionalDepthShrinksToTheCentres) {
    initKnobShapes16();
    freshMap(200, 200, 46, 9, 0);
    TEdgeRect box;
    const POINT A{20, 100}, B{147, 100};  // len 127: the template's own scale, depth 31
    // No limits: the head (side 0, below) reaches 31 pixels.
    ASSERT_TRUE(placeKnobOnEdge(1, 0, 0, 0, A, B, 0x0000AA, 0, box, POINT{81, 7}, POINT{83, 191}, -1, -1));
    EXPECT_EQ(box.b, 131);
    // The head's centre 20 pixels away: D := 31 x 20 / 32 - 1 = 18.375.
    freshMap(200, 200, 46, 9, 0);
    ASSERT_TRUE(placeKnobOnEdge(1, 0, 0, 0, A, B, 0x0000AA, 0, box, POINT{81, 7}, POINT{83, 191}, 90.0, 20.0));
    EXPECT_EQ(box.b, 100 + 18);
    // A distance that is not a number (a centre on the edge's line, Heron's
    // product rounded below 0) sets no limit: the knob is drawn at full depth.
    freshMap(200, 200, 46, 9, 0);
    ASSERT_TRUE(placeKnobOnEdge(1, 0, 0, 0, A, B, 0x0000AA, 0, box, POINT{81, 7}, POINT{83, 191}, 90.0, std::nan("")));
    EXPECT_EQ(box.b, 131);
}

// ---------------------------------------------------------------------------
// Grid knobs and the glyph strip.

// A glyph strip of the right size whose glyph rows 0..2 carry the side-0 mark
// and rows 3..4 the side-1 mark in every column, with end marks in row 5 of
// both start columns; keys background 200, side 0 10, side 1 20, end 30.
// Side 0 (read from row 0) stamps the edge row and the two beyond it, side 1
// (read from row 1) the two rows 2 and 3 beyond the edge on its own side.
OMyImagePtr blockStrip(int32_t w = kGlyphStripW, int32_t h = kGlyphStripH) {
    auto g = newImageAlpha(w, h, false);
    fillRectRGB(*g, 0, 0, w, h, 200 * 0x010101);
    for (int32_t k = 0; k < kGlyphKinds; ++k)
        for (int32_t i = 0; i < kGlyphSizes; ++i) {
            const int32_t x0 = glyphColumn(i), L = kGlyphMinLen + i, y0 = kGlyphBandRows * k;
            fillRectRGB(*g, x0, y0, L + 1, 3, 10 * 0x010101);
            fillRectRGB(*g, x0, y0 + 3, L + 1, 2, 20 * 0x010101);
            setPixelRGB(*g, x0, y0 + 5, 30 * 0x010101);
            setPixelRGB(*g, x0 + L, y0 + 5, 30 * 0x010101);
        }
    const int32_t keys[4] = {200, 10, 20, 30};
    for (int32_t r = 0; r < 4; ++r) setPixelRGB(*g, kGlyphKeyColumn, kGlyphKeyRow + r, keys[r] * 0x010101);
    return g;
}

// Draws one grid knob of kind (from the grid table) and the given mirror on
// A-B into a fresh w x h map, colour 0x0000AA.
void gridKnob(int32_t w, int32_t h, int32_t margin, uint8_t kind, bool mirror, int32_t side, POINT A, POINT B) {
    freshMap(w, h, 46, margin);
    initKnobShapes7();
    useKinds({kind});
    for (uint32_t seed = 1;; ++seed) {
        seedRandom(seed);
        randomInt(1);
        if ((randomInt(2) != 0) == mirror) {
            seedRandom(seed);
            break;
        }
    }
    placeKnobOnGridEdge(0, side, A, B, 0x0000AA);
}

// The same knob drawn as a curve.
OMyImagePtr gridCurve(int32_t w, int32_t h, int32_t margin, uint8_t kind, bool mirror, int32_t side, POINT A,
                      POINT B) {
    auto img = newImageAlpha(w, h, true);
    fillRectRGB(*img, 0, 0, w, h, kWhite);
    rCurJigOpt.TileMargin = margin;
    TKnobPt outline[kKnobMaxPoints];
    copyKnobOutline(arKnobs[kind], mirror, outline);
    const TKnobEdge e = orderKnobEdge(A, B);
    double D = margin;
    clipKnobDepth(e, side, D);
    drawKnobCurve(*img, arKnobs[kind], outline, e, side, D, 0x0000AA);
    return img;
}

TEST(GridKnob, StampsStraightEdgesOf19To47WithKinds0To5) {
    miKnobGlyphs = blockStrip();
    measureKnobGlyphs();
    ASSERT_TRUE(bKnobGlyphsUsable);
    struct Case {
        int32_t L;
        bool vertical;
        uint8_t kind;
        int32_t side;
        bool stamped;
    } cases[] = {
        {19, false, 0, 0, true}, {47, false, 5, 1, true}, {19, true, 3, 0, true},  {47, true, 0, 1, true},
        {18, false, 0, 0, false}, {48, false, 0, 0, false}, {18, true, 1, 0, false}, {48, true, 2, 1, false},
        {30, false, 6, 0, false},  // outline C is never stamped
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("L " + std::to_string(c.L) + (c.vertical ? " vertical" : " horizontal") + " kind " +
                     std::to_string(c.kind) + " side " + std::to_string(c.side));
        const POINT A{50, 50}, B = c.vertical ? POINT{50, 50 + c.L} : POINT{50 + c.L, 50};
        gridKnob(150, 150, 9, c.kind, false, c.side, B, A);
        const OMyImage &map = *miNewPieceMap;
        // A stamp of the block strip is a solid block of L + 1 by 3 (side 0:
        // from the edge down or right) or 2 (side 1: up or left, from 2 off).
        const int32_t first = c.side == 0 ? 0 : 2, depth = c.side == 0 ? 3 : 2, dir = c.side == 0 ? 1 : -1;
        int32_t inBlock = 0;
        for (int32_t j = 0; j <= c.L; ++j)
            for (int32_t d = first; d < first + depth; ++d)
                inBlock += c.vertical ? getPixelRGB(map, 50 + dir * d, 50 + j) == 0x0000AA
                                      : getPixelRGB(map, 50 + j, 50 + dir * d) == 0x0000AA;
        if (c.stamped) {
            EXPECT_EQ(inBlock, (c.L + 1) * depth);
            EXPECT_EQ(countColour(map, 0x0000AA), (c.L + 1) * depth);
        } else {
            EXPECT_TRUE(sameRgb(map, *gridCurve(150, 150, 9, c.kind, false, c.side, A, B)));
        }
    }
}

TEST(GridKnob, AClippedTipIsDrawnAsACurve) {
    miKnobGlyphs = blockStrip();
    measureKnobGlyphs();
    // Side 0 of an edge 5 pixels above the bottom with depth 9 needs clipping.
    const POINT A{20, 95}, B{50, 95};
    gridKnob(100, 100, 9, 0, false, 0, A, B);
    auto curve = gridCurve(100, 100, 9, 0, false, 0, A, B);
    EXPECT_TRUE(sameRgb(*miNewPieceMap, *curve));
    EXPECT_GT(countColour(*curve, 0x0000AA), 0);
}

TEST(GridKnob, StampStartsItsGlyphTopAboveTheEdge) {
    // Glyph 11 (L = 30) of kind 0 pushed down by 5 rows: rows 5..7 marked, end
    // mark in row 8. The stamp starts 5 rows above the edge, so the marks land
    // on the edge row and the two rows below it.
    auto g = blockStrip();
    const int32_t x0 = glyphColumn(11);
    fillRectRGB(*g, x0, 0, 31, 22, 200 * 0x010101);
    fillRectRGB(*g, x0, 5, 31, 3, 10 * 0x010101);
    setPixelRGB(*g, x0, 8, 30 * 0x010101);
    setPixelRGB(*g, x0 + 30, 8, 30 * 0x010101);
    miKnobGlyphs = g;
    measureKnobGlyphs();
    ASSERT_TRUE(bKnobGlyphsUsable);
    EXPECT_EQ(arGlyphTops[11], 5);
    EXPECT_EQ(arGlyphTops[10], 0);
    gridKnob(100, 100, 9, 0, false, 0, POINT{20, 40}, POINT{50, 40});
    for (int32_t y = 30; y < 50; ++y)
        EXPECT_EQ(getPixelRGB(*miNewPieceMap, 35, y) == 0x0000AA, y >= 40 && y <= 42) << "row " << y;
}

TEST(GridKnob, UnusableStripsFallBackToCurves) {
    struct Case {
        const char *what;
        OMyImagePtr strip;
    };
    auto noEnds = blockStrip();
    for (int32_t y = 0; y < kGlyphStripH; ++y)
        for (int32_t x = 0; x < kGlyphStripW; ++x)
            if (getPixelRGB(*noEnds, x, y) == 30 * 0x010101 && x != kGlyphKeyColumn) setPixelRGB(*noEnds, x, y, 10 * 0x010101);
    auto oneEndMissing = blockStrip();
    setPixelRGB(*oneEndMissing, glyphColumn(28) + 47, 5 * kGlyphBandRows + 5, 20 * 0x010101);
    auto sameKeys = blockStrip();
    setPixelRGB(*sameKeys, kGlyphKeyColumn, kGlyphKeyRow + 2, 10 * 0x010101);
    const Case cases[] = {
        {"no end marks", noEnds},
        {"a mirrored glyph without its end mark", oneEndMissing},
        {"two keys alike", sameKeys},
        {"too narrow", blockStrip(kGlyphStripW - 1, kGlyphStripH)},
        {"too low", blockStrip(kGlyphStripW, kGlyphStripH - 1)},
        {"undecodable", std::make_shared<OMyImage>()},
        {"missing", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        miKnobGlyphs = c.strip;
        measureKnobGlyphs();
        EXPECT_FALSE(bKnobGlyphsUsable);
        for (int32_t side : {0, 1}) {
            gridKnob(150, 150, 9, 5, true, side, POINT{40, 80}, POINT{87, 80});
            EXPECT_TRUE(sameRgb(*miNewPieceMap, *gridCurve(150, 150, 9, 5, true, side, POINT{40, 80}, POINT{87, 80})));
        }
    }
}

// Every glyph of the shipped strip, stamped on a horizontal or vertical edge
// that continues as a straight line on both sides, must seal the two pieces
// from each other, leave no hole, and share the picture between them as the
// drawn curve of the same knob does (the glyph's depth is the TileMargin of
// cells L + 1 wide) except on or next to the curve's own pixels. Stamps put
// the head of side 0 below or right of the edge, of side 1 above or left; the
// curve for that look is side 0 on horizontal edges and the other side on
// vertical ones.
TEST(GridKnob, ShippedStripStampsTheDrawnKnobs) {
    miKnobGlyphs = newImageFromFile(std::string(TOLVA_SOURCE_RESOURCES) + "/" + kKnobGlyphFile, false);
    measureKnobGlyphs();
    ASSERT_TRUE(bKnobGlyphsUsable);
    constexpr int32_t kPad = 6, kHalf = 30, kEdge = 0x0000AA, kNear = 0x00AA00, kFar = 0xAA0000;
    for (int32_t kind = 0; kind < kGlyphKinds; ++kind)
        for (int32_t L = kGlyphMinLen; L <= kGlyphMaxLen; ++L)
            for (bool vertical : {false, true})
                for (int32_t side : {0, 1})
                    for (bool mirror : {false, true}) {
                        const std::string what = "kind " + std::to_string(kind) + " L " + std::to_string(L) +
                                                 (vertical ? " vertical" : " horizontal") + " side " +
                                                 std::to_string(side) + (mirror ? " mirrored" : "");
                        const int32_t len = L + 1 + 2 * kPad, across = 2 * kHalf;
                        const int32_t w = vertical ? across : len, h = vertical ? len : across;
                        auto at = [&](int32_t along, int32_t off) {
                            return vertical ? POINT{kHalf + off, along} : POINT{along, kHalf + off};
                        };
                        const POINT A = at(kPad, 0), B = at(kPad + L, 0);
                        const POINT nearSeed = at(0, -kHalf), farSeed = at(len - 1, kHalf - 1);
                        // Straight edges on both sides, then the two fills.
                        auto cut = [&](OMyImage &map) {
                            const POINT e0 = at(0, 0), e1 = at(kPad - 1, 0), e2 = at(kPad + L + 1, 0),
                                        e3 = at(len - 1, 0);
                            drawLine(map, e0.x, e0.y, e1.x, e1.y, kEdge);
                            drawLine(map, e2.x, e2.y, e3.x, e3.y, kEdge);
                            floodFill(map, nearSeed.x, nearSeed.y, kNear, false, nullptr);
                            const bool sealed = getPixelRGB(map, farSeed.x, farSeed.y) == kWhite;
                            floodFill(map, farSeed.x, farSeed.y, kFar, false, nullptr);
                            return sealed;
                        };

                        gridKnob(w, h, 9, uint8_t(kind), mirror, side, A, B);
                        OMyImage &stamped = *miNewPieceMap;
                        ASSERT_GT(countColour(stamped, kEdge), 0) << what;
                        ASSERT_TRUE(cut(stamped)) << what << ": leaks";
                        ASSERT_EQ(countColour(stamped, kWhite), 0) << what << ": holes";

                        TJigGrid g;
                        calcJigGrid(g, L + 1, L + 1, L + 1, 4, 0);
                        const int32_t curveSide = vertical ? 1 - side : side;
                        auto drawn = gridCurve(w, h, g.TileMargin, uint8_t(kind), mirror, curveSide, A, B);
                        auto outline = gridCurve(w, h, g.TileMargin, uint8_t(kind), mirror, curveSide, A, B);
                        cut(*drawn);
                        auto nearOutline = [&](int32_t x, int32_t y) {
                            for (int32_t dy = -1; dy <= 1; ++dy)
                                for (int32_t dx = -1; dx <= 1; ++dx)
                                    if (getPixelRGB(*outline, x + dx, y + dy) == kEdge) return true;
                            return false;
                        };
                        int32_t strays = 0;
                        for (int32_t y = 0; y < h; ++y)
                            for (int32_t x = 0; x < w; ++x)
                                if ((getPixelRGB(stamped, x, y) == kFar) != (getPixelRGB(*drawn, x, y) == kFar) &&
                                    !nearOutline(x, y))
                                    ++strays;
                        EXPECT_EQ(strays, 0) << what;
                    }
}

}  // namespace
