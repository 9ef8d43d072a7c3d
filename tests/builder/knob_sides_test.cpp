/*
 * Tests which knob kinds an edge may use, which side its knob takes, and how paintEdges tries
 * knobs until one fits or a line is drawn. The fixture lays out hand-made tiles and replaces the
 * knob fitter with recordingPlacer, which logs the calls in gTries and succeeds only at call
 * gSucceedAt. scene resets the globals, after which a test adds edges, seeds the source and runs
 * the code. Expected draws are then replayed from a separate TRandomSource with the same seed.
 */
#include "builder/knob_sides.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "builder/jig_options.h"
#include "builder/cells.h"
#include "builder/figures.h"
#include "builder/knobs.h"
#include "builder/pieces.h"
#include "builder/shaped_builder.h"
#include "foundations/image.h"
#include "foundations/random.h"
#include "foundations/utils.h"
#include "tests/support/random_draws.h"

namespace {

// Background of the map; a pixel still white was not painted.
constexpr int32_t kWhite = 0xFFFFFF;

// One call of the knob fitter as paintEdges made it.
struct TTry {
    int32_t flags, side, kind, mirror;
    POINT A, B;
    int32_t colour, margin;
    POINT P, Q;
    double d1, d2;
};

std::vector<TTry> gTries;
// The call (1-based) that succeeds, 0 for none, and the box it reports.
size_t gSucceedAt = 0;
TEdgeRect gBox{};

bool recordingPlacer(int32_t flags, int32_t side, int32_t kind, int32_t mirror, POINT A, POINT B, int32_t colour,
                     int32_t margin, TEdgeRect &box, POINT P, POINT Q, double d1, double d2) {
    gTries.push_back({flags, side, kind, mirror, A, B, colour, margin, P, Q, d1, d2});
    // A box turned inside out stands for nothing drawn. It is what a failed try reports.
    box = TEdgeRect{10000, 10000, -10000, -10000};
    // The call has already been stored, so the first one compares as 1. A gSucceedAt of 0 can
    // never match and makes all tries fail.
    if (gTries.size() != gSucceedAt) return false;
    box = gBox;
    return true;
}


// A 100 x 100 picture without a frame, tiles with hand-made edges, a white
// map and the recording knob fitter.
class KnobSides : public ::testing::Test {
protected:
    void SetUp() override { scene(0, 30, 3); }
    // The map, the tiles and the placer are globals, so they are taken back here to keep them from
    // the next test.
    void TearDown() override {
        setKnobPlacer(nullptr);
        arTiles.clear();
        miNewPieceMap.reset();
        bMapMark = 0;
    }

    // Tests may call this again to change style or tile size in the middle. Edges, recorded tries
    // and gSucceedAt are lost then, so those have to be set afterwards.
    void scene(int32_t style, int32_t tileS, int32_t tiles) {
        rCurJigOpt = TJigOpt{};
        rCurJigOpt.ImageW = rCurJigOpt.ImageH = 100;
        rCurJigOpt.JigsR = rCurJigOpt.JigsB = 99;
        rCurJigOpt.TileS = tileS;
        rCurJigOpt.ShapeStyle = uint8_t(style);
        rCurJigOpt.TileNum = rCurJigOpt.TotalTileNum = tiles;
        // Comes after TileS, because the style setup also derives a third and a tenth of the tile
        // size from it.
        setKnobStyle(style);
        allocJigs(tiles + 1);
        for (int32_t i = 0; i < tiles; i++) {
            arJigs[size_t(i)].codeA = arMaskCodesA[i];
            // All tiles start with the same small mask, columns and rows 40 to 49, so any widening
            // is easy to see.
            arJigs[size_t(i)].mask = TJigBox{40, 40, 10, 10};
            // The centres lie at x 15, 45 and 75, all on row 50.
            arJigs[size_t(i)].centre = makePoint(15 + 30 * i, 50);
        }
        arTiles.assign(size_t(tiles), TTile{});
        miNewPieceMap = newImageAlpha(100, 100, true);
        fillRectRGB(*miNewPieceMap, 0, 0, 100, 100, kWhite);
        bMapMark = 0x80;
        gTries.clear();
        gSucceedAt = 0;
        setKnobPlacer(recordingPlacer);
    }

    // An edge of tile t; its length is that of its ends unless given.
    int32_t edge(int32_t t, double x1, double y1, double x2, double y2, int32_t neighbour, double length = -1) {
        // Returns the index of the new edge in its tile. A length given by the caller need not
        // match the ends, which lets a test sit exactly on a length limit without moving the line.
        TTileEdge *e = arTiles[size_t(t)].edges.add();
        *e = TTileEdge{};
        e->x1 = x1, e->y1 = y1, e->x2 = x2, e->y2 = y2;
        e->neighbour = int16_t(neighbour);
        e->length = length >= 0 ? length : std::hypot(x2 - x1, y2 - y1);
        e->twin = -1;
        e->valid = 1;
        return arTiles[size_t(t)].edges.count - 1;
    }
    // An edge of tile a and its twin in tile b.
    int32_t shared(int32_t a, int32_t b, double x1, double y1, double x2, double y2, double length = -1) {
        // Both copies run in the same direction. Each twin field is an index into the other tile's
        // edge list, not into the own one.
        const int32_t ea = edge(a, x1, y1, x2, y2, b, length), eb = edge(b, x1, y1, x2, y2, a, length);
        arTiles[size_t(a)].edges[ea].twin = int16_t(eb);
        arTiles[size_t(b)].edges[eb].twin = int16_t(ea);
        return ea;
    }
    int32_t colour(int32_t i) const { return jigMapColour(arJigs[size_t(i)]); }
    int32_t pixel(int32_t x, int32_t y) const { return getPixelRGB(*miNewPieceMap, x, y); }
};

std::vector<uint8_t> kinds() { return std::vector<uint8_t>(arKnobKinds, arKnobKinds + iKnobKindNum); }

}  // namespace

// The length limits are strict: 61 is above 60 and takes kind 1 in style 0, while 60 itself and 25
// itself keep kind 0.
TEST_F(KnobSides, KindListsFollowTheStyleTheLengthAndTheJigBorder) {
    struct Case {
        int32_t style, tileS;
        double len;
        POINT A, B;
        std::vector<uint8_t> expected;
    };
    // Jig area 20..979 x 20..679 (a frame).
    const POINT in1{100, 100}, in2{120, 130};
    // In style 1 an edge on the left or bottom border gives kind 4, on the right or top one kind
    // 5, and inside kind 3. Style 2 drops kind 7 when the edge is longer than a tile or touches
    // the border. Style 3 swaps most of its list at the tile size.
    const Case cases[] = {
        {0, 50, 61, in1, in2, {1}},  // (50 * 6) / 5 = 60
        {0, 50, 60, in1, in2, {0}},
        {0, 50, 24.5, in1, in2, {11}},  // 50 / 2 = 25
        {0, 50, 25, in1, in2, {0}},
        {0, 50, 40, in1, in2, {0}},
        {1, 50, 40, {20, 100}, {60, 120}, {4}},
        {1, 50, 40, {100, 640}, {130, 679}, {4}},
        {1, 50, 40, {20, 20}, {60, 40}, {4}},  // the left border wins over the top one
        {1, 50, 40, {940, 100}, {979, 120}, {5}},
        {1, 50, 40, {100, 20}, {130, 60}, {5}},
        {1, 50, 40, in1, in2, {3}},
        {2, 50, 51, in1, in2, {6, 8, 9}},
        {2, 50, 50, in1, in2, {6, 7, 8, 9}},
        {2, 50, 40, {20, 100}, {60, 120}, {6, 8, 9}},
        {2, 50, 40, {100, 640}, {130, 679}, {6, 8, 9}},
        {2, 50, 40, {100, 20}, {130, 60}, {6, 8, 9}},
        {3, 50, 51, in1, in2, {0, 1, 6, 13, 14, 15}},
        {3, 50, 50, in1, in2, {0, 13, 14, 15, 10, 11, 12}},
    };
    rCurJigOpt.JigsL = rCurJigOpt.JigsT = 20;
    rCurJigOpt.JigsR = 979;
    rCurJigOpt.JigsB = 679;
    for (const Case &c : cases) {
        // The selection reads style and tile size from the options, so setKnobStyle is not needed
        // for each case.
        rCurJigOpt.ShapeStyle = uint8_t(c.style);
        rCurJigOpt.TileS = c.tileS;
        selectKnobKinds(c.len, c.A, c.B);
        EXPECT_EQ(kinds(), c.expected) << "style " << c.style << " length " << c.len << " A " << c.A.x << ","
                                       << c.A.y;
    }
}

TEST_F(KnobSides, StyleSettingsGiveFlagsFallbacksAndTileFractions) {
    struct Case {
        int32_t style, flags;
        std::vector<uint8_t> fallbacks;
    };
    const Case cases[] = {
        {0, 5, {0, 1, 10, 11}},
        {1, 7, {10}},
        {2, 5, {7, 6, 8, 9, 4, 5, 10, 11, 12}},
        {3, 5, {10, 11, 12}},
    };
    // Set before setKnobStyle; whole division gives 46 / 3 = 15 and 46 / 10 = 4.
    rCurJigOpt.TileS = 46;
    for (const Case &c : cases) {
        setKnobStyle(c.style);
        EXPECT_EQ(iKnobFlags, c.flags);
        EXPECT_EQ(std::vector<uint8_t>(arAltKnobKinds, arAltKnobKinds + iAltKnobKindNum), c.fallbacks);
        EXPECT_EQ(iTileThird, 15);
        EXPECT_EQ(iTileTenth, 4);
    }
}

// The results are the distances of Q and P from the line through A and B. Kept, d1 belongs to Q
// and d2 to P; exchanged, d1 belongs to P. In the first case P is 5 away and Q 3, so d1 = 3 and d2
// = 5.
TEST_F(KnobSides, CentreDistancesAreExchangedByTheEdgesDirection) {
    struct Case {
        POINT A, B, P, Q;
        double d1, d2;
    };
    const double r5 = std::sqrt(5.0);
    const Case cases[] = {
        {{0, 0}, {10, 0}, {5, 5}, {5, -3}, 3, 5},    // flat: P below, kept
        {{0, 0}, {10, 0}, {5, -5}, {5, 3}, 5, 3},    // P above (P.y <= A.y), exchanged
        {{0, 0}, {0, 10}, {4, 5}, {-2, 5}, 4, 2},    // vertical: P.x >= A.x, exchanged
        {{0, 0}, {0, 10}, {-4, 5}, {2, 5}, 2, 4},
        {{0, 0}, {10, 5}, {5, 0}, {0, 5}, r5, 2 * r5},  // slanted: t2 = 0 <= t1 = 0.5, exchanged
        {{0, 0}, {10, 5}, {0, 5}, {5, 0}, r5, 2 * r5},  // t2 = 1 > t1 = 0, kept
        {{10, 0}, {5, 20}, {4, 10}, {9, 10}, 1.45521, 3.39549},  // steep, A.x >= B.x: t1 = 1.2 > t2, kept
        {{10, 0}, {5, 20}, {9, 10}, {4, 10}, 1.45521, 3.39549},  // t1 = 0.2 <= t2 = 0.5, exchanged
        {{0, 0}, {30, 10}, {15, 5}, {0, 10}, 0, 9.4868},  // P on the line: distance 0, not NaN
    };
    for (const Case &c : cases) {
        double d1 = -1, d2 = -1;
        knobCentreDistances(c.A, c.B, c.P, c.Q, d1, d2);
        EXPECT_NEAR(d1, c.d1, 1e-4) << "A " << c.A.x << "," << c.A.y << " P " << c.P.x << "," << c.P.y;
        EXPECT_NEAR(d2, c.d2, 1e-4) << "A " << c.A.x << "," << c.A.y << " P " << c.P.x << "," << c.P.y;
    }    // On the line of (0, 0)-(40, 10) at (16, 4) Heron's product rounds below
    // 0: the distance is not a number (the fitter then sets no depth limit).
    double d1 = -1, d2 = -1;
    knobCentreDistances({0, 0}, {40, 10}, {16, 4}, {20, 20}, d1, d2);
    // NaN is equal to nothing, itself included, so a comparison with an expected value would not
    // work here.
    EXPECT_TRUE(std::isnan(d1)) << d1;  // exchanged: t2 = 0.4 <= t1 = 0.4
    EXPECT_NEAR(d2, 14.5521, 1e-4);
}

TEST_F(KnobSides, SidesAreDrawnForQualifyingEdgesAndMirroredOnTwins) {
    const int32_t e0 = shared(0, 1, 30, 20, 30, 40);         // qualifies
    shared(0, 2, 40, 20, 43, 20);                             // length 3.0: no draw
    const int32_t e2 = shared(0, 2, 40, 30, 43.5, 30, 3.5);  // 3.5: a draw
    edge(0, 0, 0, 30, 0, -1);                                 // border: no draw
    const int32_t e4 = shared(0, 1, 50, 50, 50, 70);
    // Only the copy in tile 0 is switched off. The twin in tile 1 still counts as valid, yet it
    // must not cause a draw either.
    arTiles[0].edges[e4].valid = 0;                           // invalid: no draw
    shared(1, 2, 60, 20, 60, 40);                             // qualifies, from tile 1

    const uint32_t seed = 77;
    seedRandom(seed);
    assignKnobSides();
    // A shared edge is stored twice but costs one draw, since the twin simply gets the opposite
    // side.
    EXPECT_EQ(drawsSince(seed), 3);

    TRandomSource ref(seed);
    // Tile 1 holds the twins of e0 and e4 first, so its own edge to tile 2 has index 2. The rows
    // stand in the order of the draws.
    const int32_t qualifying[3][2] = {{0, e0}, {0, e2}, {1, 2}};
    for (const auto &q : qualifying) {
        const TTileEdge &e = arTiles[size_t(q[0])].edges[q[1]];
        const uint8_t side = scaleRandom(ref.next(), 2) != 0 ? 1 : 0;
        EXPECT_EQ(e.knobSide, side) << "tile " << q[0] << " edge " << q[1];
        EXPECT_EQ(arTiles[size_t(e.neighbour)].edges[e.twin].knobSide, 1 - side);
    }
}

// The first edge spans 5 across and 20 down and gets side 1; the second spans 20 across and 5 down
// and gets side 0. Twins still get the opposite side.
TEST_F(KnobSides, OrientationModeTakesSidesFromSteepnessWithoutDraws) {
    scene(1, 30, 3);
    const int32_t steep = shared(0, 1, 30, 20, 35, 40), flat = shared(0, 2, 20, 60, 40, 65);
    seedRandom(5);
    assignKnobSides();
    EXPECT_EQ(drawsSince(5), 0);
    EXPECT_EQ(arTiles[0].edges[steep].knobSide, 1);
    EXPECT_EQ(arTiles[1].edges[0].knobSide, 0);
    EXPECT_EQ(arTiles[0].edges[flat].knobSide, 0);
    EXPECT_EQ(arTiles[2].edges[0].knobSide, 1);
}

TEST_F(KnobSides, FailedKnobsTryBothSidesAndMirrorsThenEveryFallbackThenALine) {
    const int32_t e = shared(0, 1, 40, 30, 40, 60);  // length 30: kind 0 in style 0 with TileS 30
    // assignKnobSides is not run here, so the side is set by hand. The copy of the lower tile is
    // the one that counts.
    arTiles[0].edges[e].knobSide = 1;
    const uint32_t seed = 9;
    seedRandom(seed);
    paintEdges();

    TRandomSource ref(seed);
    // Choosing from a list of one kind still costs a draw, and the sequence would be off by one if
    // it were left out.
    const int32_t kindDraw = scaleRandom(ref.next(), 1);
    EXPECT_EQ(kindDraw, 0);
    int32_t m = scaleRandom(ref.next(), 2) != 0;
    // Kind 0 is there twice, once as drawn and once as the first fallback; a kind that has already
    // failed is not skipped.
    const std::vector<int32_t> order = {0, 0, 1, 10, 11};  // drawn kind, then the fallbacks
    ASSERT_EQ(gTries.size(), order.size() * 4);
    double d1, d2;
    knobCentreDistances({40, 30}, {40, 60}, arJigs[0].centre, arJigs[1].centre, d1, d2);
    for (size_t k = 0; k < order.size(); k++) {
        if (k > 0) m = scaleRandom(ref.next(), 2) != 0;
        // The assigned side is tried with both mirrors before the opposite side is. The fallbacks
        // start again from the assigned side with a newly drawn mirror.
        const int32_t sides[4] = {1, 1, 0, 0}, mirrors[4] = {m, 1 - m, m, 1 - m};
        for (int t = 0; t < 4; t++) {
            const TTry &x = gTries[k * 4 + size_t(t)];
            EXPECT_EQ(x.kind, order[k]);
            EXPECT_EQ(x.side, sides[t]);
            EXPECT_EQ(x.mirror, mirrors[t]);
            EXPECT_EQ(x.flags, 5);
            EXPECT_EQ(x.margin, 3);
            EXPECT_EQ(x.colour, colour(0));
            EXPECT_EQ(x.A.y, 30);
            EXPECT_EQ(x.B.y, 60);
            EXPECT_EQ(x.P.x, arJigs[0].centre.x);
            EXPECT_EQ(x.Q.x, arJigs[1].centre.x);
            // Compared exactly, since both values come from the same function with the same
            // arguments.
            EXPECT_EQ(x.d1, d1);
            EXPECT_EQ(x.d2, d2);
        }
    }
    // Two draws for the first kind and one for each of the four fallbacks: 2 + 4 = 6.
    EXPECT_EQ(drawsSince(seed), 6);  // kind, mirror, one mirror per fallback
    for (int32_t y = 30; y <= 60; y++) EXPECT_EQ(pixel(40, y), colour(0)) << y;
    // The plain line leaves both masks as they were.
    EXPECT_EQ(arJigs[0].mask.w, 10);
    EXPECT_EQ(arJigs[1].mask.w, 10);
}

// Here the mirror comes from the steepness of the edge, not from a draw. What remains is the draw
// for the kind, so two edges cost two draws.
TEST_F(KnobSides, OrientationModeMakesOneTryPerKindAndOneDrawPerEdge) {
    scene(1, 30, 3);
    shared(0, 1, 40, 30, 40, 60);  // steep: mirror 0
    shared(1, 2, 50, 70, 80, 75);  // flat: mirror 1
    seedRandom(3);
    paintEdges();
    ASSERT_EQ(gTries.size(), 4u);  // kind 3, then fallback 10, per edge
    EXPECT_EQ(gTries[0].kind, 3);
    EXPECT_EQ(gTries[1].kind, 10);
    EXPECT_EQ(gTries[0].mirror, 0);
    EXPECT_EQ(gTries[1].mirror, 0);
    EXPECT_EQ(gTries[2].mirror, 1);
    EXPECT_EQ(gTries[3].mirror, 1);
    EXPECT_EQ(gTries[0].flags, 7);
    EXPECT_EQ(drawsSince(3), 2);
}

TEST_F(KnobSides, AFittedKnobWidensBothMasksAndEndsTheTries) {
    shared(0, 1, 40, 30, 40, 60);
    // The first try fails and the second reports gBox, after which no further kind or mirror may
    // be tried.
    gSucceedAt = 2;
    gBox = TEdgeRect{31, 28, 62, 70};
    arJigs[0].mask = TJigBox{10, 30, 30, 31};  // 10..39 x 30..60
    arJigs[1].mask = TJigBox{40, 20, 40, 40};  // 40..79 x 20..59
    seedRandom(1);
    paintEdges();
    EXPECT_EQ(gTries.size(), 2u);
    const TJigBox m0 = arJigs[0].mask, m1 = arJigs[1].mask;
    // Each mask becomes the union with the box, whose ends are inclusive. Columns 10 to 39 and 31
    // to 62 join to 10 to 62, which is 53 wide; rows 30 to 60 and 28 to 70 join to 28 to 70, which
    // is 43 high.
    EXPECT_EQ((std::vector<int32_t>{m0.x, m0.y, m0.w, m0.h}), (std::vector<int32_t>{10, 28, 53, 43}));
    EXPECT_EQ((std::vector<int32_t>{m1.x, m1.y, m1.w, m1.h}), (std::vector<int32_t>{31, 20, 49, 51}));
    for (int32_t y = 30; y <= 60; y++) EXPECT_EQ(pixel(40, y), kWhite);  // the fitter drew, not a line
}

TEST_F(KnobSides, AKnobReportedWithNothingDrawnLeavesTheEdgeAsALine) {
    shared(0, 1, 40, 30, 40, 60);
    gSucceedAt = 1;
    // Success with an inside-out box. Joining it to the masks would ruin them, so the checks want
    // them unchanged.
    gBox = TEdgeRect{10000, 10000, -10000, -10000};
    seedRandom(1);
    paintEdges();
    // The reported success ends the tries even though a line has to be drawn.
    EXPECT_EQ(gTries.size(), 1u);
    for (int32_t y = 30; y <= 60; y++) EXPECT_EQ(pixel(40, y), colour(0)) << y;
    EXPECT_EQ(arJigs[0].mask.x, 40);
    EXPECT_EQ(arJigs[0].mask.w, 10);
}

TEST_F(KnobSides, ShortEdgesAreLinesAndEachSharedEdgeIsPaintedOnceFromTheLowerIndex) {
    struct Case {
        int32_t tileS;
        double len;
        bool knob;
    };
    // A knob needs a length of at least TileS / 3 and also more than 3.0. For TileS 6 the third is
    // 2, so the second limit decides: 3.0 gives a line and 3.5 a knob.
    const Case cases[] = {
        {30, 9.9, false}, {30, 10.0, true},  // TileS / 3 = 10
        {6, 3.0, false},  {6, 3.5, true},    // TileS / 3 = 2: the 3.0 limit
    };
    for (const Case &c : cases) {
        scene(0, c.tileS, 3);
        shared(1, 0, 40, 30, 40, 60, c.len);  // stored in tile 1 first: painted from tile 0
        edge(0, 0, 0, 99, 0, -1);             // border: never painted
        seedRandom(1);
        paintEdges();
        // No try is set to succeed, so a knob edge runs through five kinds with four tries each.
        // It ends as a line too, which is why the pixel check below holds for both outcomes.
        EXPECT_EQ(gTries.size(), c.knob ? 20u : 0u) << c.len;
        for (int32_t y = 30; y <= 60; y++) EXPECT_EQ(pixel(40, y), colour(0)) << c.len << " " << y;
        EXPECT_EQ(pixel(50, 0), kWhite);
    }
}

TEST_F(KnobSides, KindEightSetsTheMirrorNearTheJigBorder) {
    struct Case {
        POINT A, B;
        int32_t mirror;  // -1: as drawn
    };
    // Style 2, TileS 40: a short edge draws from 6, 7, 8, 9 (or 6, 8, 9 at the border).
    const Case cases[] = {
        {{0, 40}, {30, 50}, 0},    // A.x <= JigsL
        {{40, 0}, {45, 30}, 0},    // A.y <= JigsT
        {{40, 80}, {50, 99}, 1},   // B.y >= JigsB
        {{70, 40}, {99, 50}, 1},   // B.x >= JigsR
        {{40, 40}, {60, 50}, -1},  // inside
    };
    for (const Case &c : cases) {
        bool seen = false;
        // The kind is random, so seeds are tried until the first kind drawn is 8. seen makes the
        // test fail if none of them brings it.
        for (uint32_t seed = 1; seed < 200 && !seen; seed++) {
            // Rebuilt for each seed, because paintEdges adds to gTries and paints on the map.
            scene(2, 40, 3);
            shared(0, 1, c.A.x, c.A.y, c.B.x, c.B.y);
            seedRandom(seed);
            paintEdges();
            if (gTries.empty() || gTries[0].kind != 8) continue;
            seen = true;
            TRandomSource ref(seed);
            // Skips the draw for the kind; the next one is the mirror.
            ref.next();
            const int32_t drawn = scaleRandom(ref.next(), 2) != 0;
            EXPECT_EQ(gTries[0].mirror, c.mirror < 0 ? drawn : c.mirror) << c.A.x << "," << c.A.y;
        }
        EXPECT_TRUE(seen);
    }
}

TEST_F(KnobSides, FigureEdgesAreLeftToTheFiguresOutline) {
    scene(3, 30, 3);
    // A nonzero figure marks the piece, and one such piece on either side is enough to keep an
    // edge from being painted here.
    arJigs[1].figure = 1;
    shared(0, 1, 40, 30, 40, 60);  // ordinary - figure: not painted
    shared(1, 2, 60, 30, 60, 60);  // the figure's own edge: not painted
    shared(0, 2, 20, 70, 80, 70);  // ordinary - ordinary: painted
    seedRandom(1);
    paintEdges();
    // Row 70 belongs to the one edge between two ordinary pieces. The check for an empty list that
    // follows is needed, since this loop would pass without any try.
    for (const TTry &t : gTries) EXPECT_EQ(t.A.y, 70);
    EXPECT_FALSE(gTries.empty());
    EXPECT_EQ(pixel(40, 45), kWhite);
    EXPECT_EQ(pixel(60, 45), kWhite);
    EXPECT_EQ(pixel(50, 70), colour(0));
}
