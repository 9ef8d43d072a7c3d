/*
 * Builds shaped puzzles under fixed seeds and inspects the cut left in globals: the colour map
 * miPieceMap, the records in arJigs and the options in rCurJigOpt. The options and a zeroed piece
 * table must be in place before each build, as a build changes both; setUp normally sees to that.
 * Several tests judge the result with cutHash and expectSoundCut. Others run single steps such as
 * drawCellSeeds or absorbCutLines by hand, or hang a hook into the knob placer to watch or spoil a
 * build.
 */
#include "builder/shaped_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "builder/jig_options.h"
#include "builder/knob_sides.h"
#include "builder/knobs.h"
#include "builder/pieces.h"
#include "foundations/image.h"
#include "foundations/interaction.h"
#include "foundations/random.h"
#include "foundations/utils.h"
#include "tests/support/message_recorder.h"
#include "tests/support/random_draws.h"

namespace {

constexpr int32_t kWhite = 0xFFFFFF;

// rCurJigOpt for a W x H picture at a level of the level table, a zeroed
// piece table and the progress bar at 0.
bool setUp(int32_t W, int32_t H, int32_t style, int32_t level, int32_t border) {
    TJigOpt o{};
    o.ImageW = o.FitW = W;
    o.ImageH = o.FitH = H;
    o.Level = level;
    o.ShapeStyle = uint8_t(style);
    o.BorderStyle = uint8_t(border);
    // The options are worked out in a local copy, so a refused picture leaves rCurJigOpt and the
    // piece table as they were.
    if (!calcLevelFields(o)) return false;
    rCurJigOpt = o;
    // One record is spare because a build with a frame stores the frame at index TileNum. A table
    // without the spare record is refused as BadOptions, even when there is no frame.
    allocJigs(o.TotalTileNum + 1);
    pProgressForm->setPos(0);
    return true;
}

TShapedBuildResult build(uint32_t seed) {
    // Seeding right before the build makes the cut depend on the seed alone and lets
    // drawsSince(seed) count the draws of this build.
    seedRandom(seed);
    return buildShapedPuzzle();
}

// The map colour of piece i: codeA in the high byte, 0 in the middle and the map mark 0x80 in the
// low byte. A codeA of 25 gives 0x190080.
int32_t colourOf(int32_t i) { return int32_t(arJigs[size_t(i)].codeA) * 65536 + 0x80; }

// FNV-1a over n bytes, continuing from h so that several blocks can be chained into one hash. The
// product wraps modulo 2^64, which unsigned arithmetic guarantees.
uint64_t fnv(uint64_t h, const void *data, size_t n) {
    const uint8_t *p = static_cast<const uint8_t *>(data);
    for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// A hash of the map's colours and of the piece records.
uint64_t cutHash() {
    uint64_t h = 14695981039346656037ull;
    const OMyImage &m = *miPieceMap;
    // Only three bytes per pixel go in, taken pixel by pixel, so neither a fourth byte nor padding
    // at the end of a row can change the hash.
    for (int32_t y = 0; y < m.H; y++)
        for (int32_t x = 0; x < m.W; x++) h = fnv(h, getPixelPtr(m, x, y), 3);
    // The records are hashed as they lie in memory, so a change to the layout of TJig alters the
    // golden values even when the cut is the same. TotalTileNum is read after the build and so
    // takes in the frame's record.
    return fnv(h, arJigs.data(), sizeof(TJig) * size_t(rCurJigOpt.TotalTileNum));
}


// Checks the cut just built: every piece has pixels, every pixel of the jig
// area belongs to exactly one piece (its code inside that piece's mask, as the
// piece images are cut), and the rest of the picture to the frame.
void expectSoundCut(const std::string &what) {
    const TJigOpt &o = rCurJigOpt;
    const OMyImage &map = *miPieceMap;
    const bool framed = o.BorderStyle == 1;
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_EQ(o.TotalTileNum, o.TileNum + (framed ? 1 : 0)) << what;
    ASSERT_EQ(map.W, o.ImageW);
    // Owners of each pixel of the jig area: the pieces whose mask holds it
    // with the piece's colour, as the piece-image cutter takes them.
    std::vector<uint8_t> owners(size_t(o.ImageW) * size_t(o.ImageH), 0);
    std::vector<int32_t> owned(size_t(o.TotalTileNum), 0);
    for (int32_t i = 0; i < o.TileNum; i++) {
        const TJigBox &m = arJigs[size_t(i)].mask;
        // A mask box may reach past the picture, so the loops are clipped to it.
        for (int32_t y = std::max(m.y, 0); y < std::min(m.y + m.h, o.ImageH); y++)
            for (int32_t x = std::max(m.x, 0); x < std::min(m.x + m.w, o.ImageW); x++)
                if (getPixelRGB(map, x, y) == colourOf(i)) {
                    owners[size_t(y) * size_t(o.ImageW) + size_t(x)]++;
                    owned[size_t(i)]++;
                }
    }
    int32_t misses = 0;
    for (int32_t y = 0; y < o.ImageH; y++) {
        for (int32_t x = 0; x < o.ImageW; x++) {
            // JigsR and JigsB are the last pixels inside the area, hence the inclusive
            // comparisons.
            const bool inJig = x >= o.JigsL && x <= o.JigsR && y >= o.JigsT && y <= o.JigsB;
            // A count of 0 means that no mask holding the pixel has its colour, and 2 means that
            // two pieces of one code have masks overlapping there; both would spoil the piece
            // images.
            const bool ok = inJig ? owners[size_t(y) * size_t(o.ImageW) + size_t(x)] == 1
                                  : getPixelRGB(map, x, y) == int32_t(kFrameCodeA) * 65536 + 0x80;
            // Bad pixels are counted instead of checked one by one, so a broken cut gives one
            // message and not thousands.
            misses += !ok;
        }
    }
    EXPECT_EQ(misses, 0) << what;
    for (int32_t i = 0; i < o.TileNum; i++) EXPECT_GT(owned[size_t(i)], 0) << what << " piece " << i;

}

// A knob fitter that hands every call on to placeKnobOnEdge, with a hook.
void (*gBefore)(POINT A, POINT B, int32_t colour, POINT Q) = nullptr;
bool passingPlacer(int32_t flags, int32_t side, int32_t kind, int32_t mirror, POINT A, POINT B, int32_t colour,
                   int32_t margin, TEdgeRect &box, POINT P, POINT Q, double d1, double d2) {
    // gBefore is a plain function pointer and takes only lambdas without captures, which is why
    // the hooks below keep their state in static variables.
    if (gBefore) gBefore(A, B, colour, Q);
    return placeKnobOnEdge(flags, side, kind, mirror, A, B, colour, margin, box, P, Q, d1, d2);
}

// Tests that build share this clean-up. TearDown also runs after a failed ASSERT, so a hook cannot
// leak into the next test. rCurJigOpt and the piece table are left alone; each test fills them
// anew.
class ShapedBuilder : public ::testing::Test {
protected:
    // A shaped build leaves the map mark set; later tests start from a
    // program that has built none.
    void TearDown() override {
        setKnobPlacer(nullptr);
        gBefore = nullptr;
        miPieceMap.reset();
        bMapMark = 0;
    }
};

}  // namespace

TEST_F(ShapedBuilder, SeedsLieInsideTheJigAreaAndApartFromTheSeedsBefore) {
    struct Case {
        int32_t W, H, level, border;
    };
    const Case cases[] = {{300, 200, 0, 0}, {300, 200, 13, 1}, {1000, 700, 4, 1}, {90, 400, 13, 0}};
    for (const Case &c : cases) {
        for (uint32_t seed : {1u, 99u}) {
            ASSERT_TRUE(setUp(c.W, c.H, 0, c.level, c.border));
            TJigOpt &o = rCurJigOpt;
            // The steps are run here without buildShapedPuzzle, so the jig area is set by hand,
            // with the same 20-pixel frame a build uses. It has to be known before the cells are
            // laid out, and arTiles has to be sized before the seeds are drawn.
            o.JigsL = o.JigsT = c.border ? 20 : 0;
            o.JigsR = o.ImageW - o.JigsL - 1;
            o.JigsB = o.ImageH - o.JigsT - 1;
            layoutGridCells();
            arTiles.assign(size_t(o.TileNum), TTile{});
            seedRandom(seed);
            drawCellSeeds();
            for (int32_t i = 0; i < o.TileNum; i++) {
                const POINT s = arTiles[size_t(i)].seed;
                const TJigBox &cell = arJigs[size_t(i)].cell;
                // The comparisons are strict: a seed may not even lie on the outermost pixels of
                // the jig area.
                EXPECT_TRUE(s.x > o.JigsL && s.x < o.JigsR && s.y > o.JigsT && s.y < o.JigsB) << i;
                EXPECT_TRUE(s.x >= cell.x && s.x < cell.x + cell.w && s.y >= cell.y && s.y < cell.y + cell.h) << i;
                EXPECT_EQ(arTiles[size_t(i)].index, i);
                // Looks at the cells numbered before i in a window of two rows up and two columns
                // to each side, at most 12 of them. The first k that is not before i ends both
                // loops. That is normally dy 0, dx 0, but in a grid two cells wide it is already
                // dy -1, dx 2, where k = i - 2 + 2.
                bool stop = false;
                for (int32_t dy = -2; dy <= 0 && !stop; dy++) {
                    for (int32_t dx = -2; dx <= 2; dx++) {
                        const int32_t k = i + dy * o.TilePX + dx;
                        if (k >= i) {
                            stop = true;
                            break;
                        }
                        if (k < 0) continue;
                        const POINT t = arTiles[size_t(k)].seed;
                        // Seeds are too close only if both distances are under 3: (10, 10) and
                        // (12, 15) may stand together, (10, 10) and (12, 12) may not.
                        EXPECT_FALSE(std::abs(t.x - s.x) < 3 && std::abs(t.y - s.y) < 3) << i << " near " << k;
                    }
                }
            }
            arTiles.clear();
        }
    }
}

TEST_F(ShapedBuilder, CutsAreSoundAndReproducibleForEveryStyleSizeAndFrame) {
    struct Case {
        int32_t W, H, level;
    };
    const Case sizes[] = {{300, 200, 0}, {640, 480, 13}, {1000, 700, 5}, {333, 517, 3}};
    // Collects the hashes of all 64 combinations. A repeated hash would mean that style, size,
    // frame or seed had no effect on the cut.
    std::set<uint64_t> hashes;
    for (int32_t style = 0; style <= 3; style++) {
        for (const Case &c : sizes) {
            for (int32_t border = 0; border <= 1; border++) {
                for (uint32_t seed : {1u, 4242u}) {
                    const std::string what = "style " + std::to_string(style) + " " + std::to_string(c.W) + "x" +
                                             std::to_string(c.H) + " level " + std::to_string(c.level) +
                                             " border " + std::to_string(border) + " seed " + std::to_string(seed);
                    ASSERT_TRUE(setUp(c.W, c.H, style, c.level, border)) << what;
                    MessageRecorder messages;
                    ASSERT_EQ(build(seed), TShapedBuildResult::Built) << what;
                    EXPECT_TRUE(messages.messages.empty()) << what;
                    // The mark is the low byte of the colours that colourOf expects.
                    EXPECT_EQ(bMapMark, 0x80);
                    const uint64_t first = cutHash();
                    expectSoundCut(what);

                    // The first build changed the options and filled the records, so both are set
                    // afresh; otherwise the second hash would not start from the same state.
                    ASSERT_TRUE(setUp(c.W, c.H, style, c.level, border));
                    ASSERT_EQ(build(seed), TShapedBuildResult::Built) << what;
                    EXPECT_EQ(cutHash(), first) << what;
                    EXPECT_TRUE(hashes.insert(first).second) << what;
                }
            }
        }
    }
}

TEST_F(ShapedBuilder, GoldenCuts) {
    // Hashes of the map and the records; a change means the cut of a saved
    // seed is no longer what it was. The cuts marked "islands joined" had
    // pieces with parts cut off from the rest (pixels of a cut line touching
    // their piece only at a corner); those parts now belong to a neighbour,
    // which is all that changed in them.
    struct Case {
        int32_t style, W, H, level, border;
        uint32_t seed;
        uint64_t hash;
    };
    const Case cases[] = {
        {0, 1000, 700, 5, 0, 1, 2967247711750894497u},
        {0, 1000, 700, 5, 1, 2, 6242022719672211907u},
        {1, 1000, 700, 5, 0, 3, 8987313952634962265u},   // islands joined
        {1, 800, 600, 2, 1, 4, 9200705334106665860u},
        {2, 1000, 700, 5, 0, 5, 9875177916907252982u},   // islands joined
        {2, 640, 480, 9, 1, 6, 2014212108222013208u},    // islands joined
        {2, 868, 492, 0, 0, 165, 3323301420496938166u},  // two pieces of one code meet; islands joined
        {2, 226, 494, 0, 0, 99, 5415856477662636521u},   // a pocket on the picture's edge; islands joined
        {3, 1000, 700, 5, 0, 7, 7637360144335607492u},
        {3, 800, 600, 3, 1, 8, 13238150672179678498u},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(setUp(c.W, c.H, c.style, c.level, c.border));
        ASSERT_EQ(build(c.seed), TShapedBuildResult::Built);
        EXPECT_EQ(cutHash(), c.hash) << "style " << c.style << " seed " << c.seed;
        // Counts pieces whose code is not the one their row and column give. Those codes differ
        // only between touching cells, so shaped pieces that reach further can meet with the same
        // code, and one then needs another. Of these cuts only the one with seed 165 has such a
        // case.
        int32_t recoded = 0;
        for (int32_t i = 0; i < rCurJigOpt.TileNum; i++)
            recoded += arJigs[size_t(i)].codeA != maskCodeA(i / rCurJigOpt.TilePX, i % rCurJigOpt.TilePX);
        EXPECT_EQ(recoded > 0, c.seed == 165) << "style " << c.style << " seed " << c.seed;
        expectSoundCut("golden seed " + std::to_string(c.seed));
    }
}

TEST_F(ShapedBuilder, FigurePiecesTakeTheBoxOfTheirPixels) {
    ASSERT_TRUE(setUp(1000, 700, 3, 5, 1));
    ASSERT_EQ(build(21), TShapedBuildResult::Built);
    const OMyImage &map = *miPieceMap;
    int32_t figures = 0;
    for (int32_t i = 0; i < rCurJigOpt.TileNum; i++) {
        const TJig &j = arJigs[size_t(i)];
        if (!j.figure) continue;
        figures++;
        EXPECT_EQ(i / rCurJigOpt.TilePX % 2, 1) << i;  // figures stand in odd rows
        // Starts inside out, with limits beyond the 1000 x 700 picture, so the first pixel found
        // sets all four sides. A piece without pixels keeps this box and fails the checks below.
        TEdgeRect box{10000, 10000, -10000, -10000};
        // The search goes two pixels beyond the mask on each side, so that a pixel left outside
        // the mask is noticed.
        for (int32_t y = std::max(j.mask.y - 2, 0); y < std::min(j.mask.y + j.mask.h + 2, map.H); y++)
            for (int32_t x = std::max(j.mask.x - 2, 0); x < std::min(j.mask.x + j.mask.w + 2, map.W); x++)
                if (getPixelRGB(map, x, y) == colourOf(i)) {
                    box.l = std::min(box.l, x);
                    box.t = std::min(box.t, y);
                    box.r = std::max(box.r, x);
                    box.b = std::max(box.b, y);
                }
        // The clean-up of the cut lines may take a pixel off the edge of the
        // box found after the fills.
        const int32_t l = j.mask.x, t = j.mask.y, r = j.mask.x + j.mask.w - 1, b = j.mask.y + j.mask.h - 1;
        // The mask may be one pixel too wide on a side but never too narrow. With l = 100, a
        // leftmost pixel at 100 or 101 passes, while 99 lies outside the mask and 102 leaves it
        // too loose.
        EXPECT_TRUE(l <= box.l && box.l <= l + 1 && t <= box.t && box.t <= t + 1) << i;
        EXPECT_TRUE(box.r <= r && r <= box.r + 1 && box.b <= b && b <= box.b + 1) << i;
    }
    // Without this the test would pass on a cut that has no figures at all.
    EXPECT_GT(figures, 10);
}

TEST_F(ShapedBuilder, FrameAndNeighbourSlots) {
    for (int32_t border = 0; border <= 1; border++) {
        ASSERT_TRUE(setUp(640, 480, 0, 8, border));
        // Read before the build; with a frame, n is also the index of the frame's record.
        const int32_t n = rCurJigOpt.TileNum;
        ASSERT_EQ(build(7), TShapedBuildResult::Built);
        const TJigOpt &o = rCurJigOpt;
        EXPECT_EQ(o.JigsL, border ? 20 : 0);
        EXPECT_EQ(o.JigsB, o.ImageH - 1 - o.JigsT);
        int32_t listsFrame = 0;
        for (int32_t i = 0; i < n; i++) {
            const TJig &j = arJigs[size_t(i)];
            // A slot holds a piece index or -1 for no neighbour. The frame's index n may appear
            // only when there is a frame, and a piece may not list itself.
            for (int16_t nb : j.neighbours) {
                EXPECT_GE(nb, -1);
                EXPECT_LE(nb, border ? n : n - 1);
                EXPECT_NE(nb, i);
                listsFrame += nb == n;
            }
        }
        if (border) {
            EXPECT_EQ(o.TotalTileNum, n + 1);
            const TJig &f = arJigs[size_t(n)];
            EXPECT_EQ(f.codeA, kFrameCodeA);
            EXPECT_EQ(f.codeB, kFrameCodeB);
            EXPECT_EQ((std::vector<int32_t>{f.mask.x, f.mask.y, f.mask.w, f.mask.h}),
                      (std::vector<int32_t>{0, 0, 640, 480}));
            // The link goes one way: pieces list the frame, but the frame lists no pieces.
            for (int16_t nb : f.neighbours) EXPECT_EQ(nb, -1);
            // The number of cells on the rim of the grid, each expected to touch the frame: a 5 x
            // 4 grid has 2 * 9 - 4 = 14, which is 20 less the 3 * 2 inside.
            EXPECT_GE(listsFrame, 2 * (o.TilePX + o.TilePY) - 4);
        } else {
            EXPECT_EQ(o.TotalTileNum, n);
            EXPECT_EQ(listsFrame, 0);
            int32_t frameBlue = 0;
            for (int32_t y = 0; y < o.ImageH; y++)
                for (int32_t x = 0; x < o.ImageW; x++) frameBlue += getPixelPtr(*miPieceMap, x, y)[2] == kFrameCodeA;
            EXPECT_EQ(frameBlue, 0);
        }
    }
}

TEST_F(ShapedBuilder, StyleOneDrawsOnlyTheKindOfEachKnobEdgeAfterTheSeeds) {
    ASSERT_TRUE(setUp(1000, 700, 1, 5, 0));
    TJigOpt &o = rCurJigOpt;
    o.JigsL = o.JigsT = 0;
    o.JigsR = o.ImageW - 1;
    o.JigsB = o.ImageH - 1;
    layoutGridCells();
    arTiles.assign(size_t(o.TileNum), TTile{});
    seedRandom(11);
    drawCellSeeds();
    // The draws used by the seeds alone, measured first so that the rest of a full build with the
    // same seed can be put down to the knobs.
    const int32_t seedDraws = drawsSince(11);
    arTiles.clear();

    // A set, because an edge handed to the placer again with the same end points must count once.
    // It is static for the hook's sake and so has to be cleared by hand.
    static std::set<std::vector<int32_t>> knobEdges;
    knobEdges.clear();
    gBefore = [](POINT A, POINT B, int32_t, POINT) { knobEdges.insert({A.x, A.y, B.x, B.y}); };
    setKnobPlacer(passingPlacer);
    ASSERT_TRUE(setUp(1000, 700, 1, 5, 0));
    ASSERT_EQ(build(11), TShapedBuildResult::Built);
    EXPECT_GT(knobEdges.size(), 100u);
    // Each distinct edge costs exactly one draw. A further draw anywhere in style 1 would shift
    // the sequence and change the cuts of saved seeds.
    EXPECT_EQ(drawsSince(11), seedDraws + int32_t(knobEdges.size()));
}

TEST_F(ShapedBuilder, ACentrePaintedOverIsFilledFromTheMeanOfTheEdgeMidpoints) {
    static POINT painted;
    static bool done;
    done = false;
    // Acts on the first call only, painting the pixel at Q in that call's colour while the map is
    // still being drawn, so the later fill does not find it blank.
    gBefore = [](POINT, POINT, int32_t colour, POINT Q) {
        if (done) return;
        setPixelRGB(*miNewPieceMap, Q.x, Q.y, colour);
        painted = Q;
        done = true;
    };
    setKnobPlacer(passingPlacer);
    ASSERT_TRUE(setUp(1000, 700, 0, 5, 0));
    ASSERT_EQ(build(3), TShapedBuildResult::Built);
    ASSERT_TRUE(done);
    // Finds the piece whose grid cell holds the painted pixel; its centre is the one that has to
    // move.
    int32_t moved = -1;
    for (int32_t i = 0; i < rCurJigOpt.TileNum; i++)
        if (arJigs[size_t(i)].cell.x <= painted.x && painted.x < arJigs[size_t(i)].cell.x + arJigs[size_t(i)].cell.w &&
            arJigs[size_t(i)].cell.y <= painted.y && painted.y < arJigs[size_t(i)].cell.y + arJigs[size_t(i)].cell.h)
            moved = i;
    ASSERT_GE(moved, 0);
    const POINT c = arJigs[size_t(moved)].centre;
    // The record must hold the point the fill really started from, and that point must carry the
    // piece's own colour.
    EXPECT_FALSE(c.x == painted.x && c.y == painted.y);
    EXPECT_EQ(getPixelRGB(*miPieceMap, c.x, c.y), colourOf(moved));
    // The stray pixel was absorbed by the piece around it.
    EXPECT_EQ(getPixelRGB(*miPieceMap, painted.x, painted.y), colourOf(moved));
    expectSoundCut("centre painted over");
}

TEST_F(ShapedBuilder, FailedAttemptsAreRepeatedAndTheThirdFailureIsReported) {
    // A fitter that paints the whole map at its first call in an attempt
    // (the map's corner is still white then) spoils that attempt.
    static int32_t spoils;
    gBefore = [](POINT, POINT, int32_t colour, POINT) {
        // Each attempt starts on a white map, and the fill colours the corner, so the condition
        // holds once per attempt and spoils counts spoiled attempts rather than calls.
        if (spoils > 0 && getPixelRGB(*miNewPieceMap, 0, 0) == kWhite) {
            fillRectRGB(*miNewPieceMap, 0, 0, miNewPieceMap->W, miNewPieceMap->H, colour);
            spoils--;
        }
    };
    setKnobPlacer(passingPlacer);

    struct Case {
        int32_t spoils;
        TShapedBuildResult result;
    };
    for (const Case c : {Case{0, TShapedBuildResult::Built}, Case{1, TShapedBuildResult::Built},
                         Case{2, TShapedBuildResult::Built}, Case{3, TShapedBuildResult::PaintFailed}}) {
        ASSERT_TRUE(setUp(640, 480, 2, 9, 1));
        spoils = c.spoils;
        MessageRecorder messages;
        EXPECT_EQ(build(5), c.result) << c.spoils;
        // The bar ends at the same place however many attempts were made, so a repeated attempt
        // must not add its own progress.
        EXPECT_EQ(pProgressForm->pos(), 9.0) << c.spoils;
        // All planned spoils were used up, so with 3 of them the build really did go through three
        // attempts.
        EXPECT_EQ(spoils, 0);
        if (c.result == TShapedBuildResult::PaintFailed) {
            // Only the final failure is reported, with two messages: a detail line, compared by
            // its beginning because the index varies, and the message for the user. One or two
            // spoiled attempts stay silent.
            ASSERT_EQ(messages.messages.size(), 2u);
            EXPECT_EQ(messages.messages[0].rfind("PaintError: Ind = ", 0), 0u) << messages.messages[0];
            EXPECT_EQ(messages.messages[1], "MS_PaintError");
        } else {
            EXPECT_TRUE(messages.messages.empty());
            expectSoundCut("spoiled " + std::to_string(c.spoils));
        }
    }
}

TEST_F(ShapedBuilder, AFailedTessellationIsReportedWithoutAMap) {
    // One row of three cells in a picture 5 pixels high: the seeds lie on
    // three rows of pixels and give no cells.
    rCurJigOpt = TJigOpt{};
    rCurJigOpt.ImageW = 15;
    rCurJigOpt.ImageH = 5;
    rCurJigOpt.TileS = 5;
    rCurJigOpt.TilePX = 3;
    rCurJigOpt.TilePY = 1;
    rCurJigOpt.TileNum = rCurJigOpt.TotalTileNum = 3;
    allocJigs(4);
    MessageRecorder messages;
    EXPECT_EQ(build(1), TShapedBuildResult::TessellationFailed);
    ASSERT_GE(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages.back(), "MS_PaintError");
    // A failure must not leave the working map, the finished map or the tiles behind.
    EXPECT_FALSE(miPieceMap);
    EXPECT_FALSE(miNewPieceMap);
    EXPECT_TRUE(arTiles.empty());
}

TEST_F(ShapedBuilder, RefusesOptionsItCannotCutWithoutDrawing) {
    struct Case {
        int32_t style;
        void (*spoil)();
    };
    // In order: a style past 3, a TileNum raised on its own, a piece table without the spare
    // record, tiles below 5 pixels, and 1000 columns that cannot fit into 640 pixels although the
    // counts agree with each other.
    const Case cases[] = {
        {4, [] {}},
        {0, [] { rCurJigOpt.TileNum++; }},
        {0, [] { arJigs.resize(size_t(rCurJigOpt.TileNum)); }},
        {0, [] { rCurJigOpt.TileS = 4; }},
        {0, [] { rCurJigOpt.TilePX = 1000; rCurJigOpt.TileNum = rCurJigOpt.TotalTileNum = 1000 * rCurJigOpt.TilePY; }},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(setUp(640, 480, c.style == 4 ? 4 : 0, 9, 0));
        rCurJigOpt.ShapeStyle = uint8_t(c.style);
        // Has to follow setUp, which would overwrite the damage.
        c.spoil();
        MessageRecorder messages;
        EXPECT_EQ(build(8), TShapedBuildResult::BadOptions);
        // The options are checked before the first random number is taken, so a refused build does
        // not move the generator on.
        EXPECT_EQ(drawsSince(8), 0);
        EXPECT_TRUE(messages.messages.empty());
        EXPECT_FALSE(miPieceMap);
    }
}

TEST(AbsorbCutLines, StrayPixelsTakeTheRegionsColourAndLinesStay) {
    struct Case {
        const char *name;
        std::vector<std::string> before, after;
    };
    // The jig area is the whole picture; a letter stands for a colour.
    const Case cases[] = {
        {"a stray pixel inside a region takes its colour",
         {"aaaaaaa", "aaaaaaa", "aaaaaaa", "aaabaaa", "aaaaaaa", "aaaaaaa", "aaaaaaa"},
         {"aaaaaaa", "aaaaaaa", "aaaaaaa", "aaaaaaa", "aaaaaaa", "aaaaaaa", "aaaaaaa"}},
        {"a line across a region stays",
         {"aaaaaaa", "aaaaaaa", "aaaaaaa", "bbbbbbb", "aaaaaaa", "aaaaaaa", "aaaaaaa"},
         {"aaaaaaa", "aaaaaaa", "aaaaaaa", "bbbbbbb", "aaaaaaa", "aaaaaaa", "aaaaaaa"}},
        {"a dangling line erodes from the end scanned first",
         {"aaaaaaa", "aaaaaaa", "aaaaaaa", "abbbbaa", "aaaaaaa", "aaaaaaa", "aaaaaaa"},
         {"aaaaaaa", "aaaaaaa", "aaaaaaa", "aaaaaaa", "aaaaaaa", "aaaaaaa", "aaaaaaa"}},
        {"a diagonal dash erodes",
         {"aaaaaaa", "aaaaaaa", "aabaaaa", "aaabaaa", "aaaabaa", "aaaaaaa", "aaaaaaa"},
         {"aaaaaaa", "aaaaaaa", "aaaaaaa", "aaaaaaa", "aaaaaaa", "aaaaaaa", "aaaaaaa"}},
        {"a lone pixel at a corner takes the run on its right",
         {"aaaacc", "aaaacc", "aaabcc", "aaaccc", "cccccc", "cccccc"},
         {"aaaacc", "aaaacc", "aaaccc", "aaaccc", "cccccc", "cccccc"}},
        {"a lone pixel in a notch takes the run above",
         {"aaaaaa", "aaaaaa", "aabbbb", "abcbbb", "bbbbbb", "bbbbbb"},
         {"aaaaaa", "aaaaaa", "aabbbb", "abbbbb", "bbbbbb", "bbbbbb"}},
        {"a spur on the top border loses its first pixel",
         {"aabbaaa", "aaaaaaa", "aaaaaaa", "aaaaaaa", "aaaaaaa", "aaaaaaa", "aaaaaaa"},
         {"aaabaaa", "aaaaaaa", "aaaaaaa", "aaaaaaa", "aaaaaaa", "aaaaaaa", "aaaaaaa"}},
        {"a spur on the left border loses its first pixel",
         {"aaaaaaa", "aaaaaaa", "baaaaaa", "baaaaaa", "aaaaaaa", "aaaaaaa", "aaaaaaa"},
         {"aaaaaaa", "aaaaaaa", "aaaaaaa", "baaaaaa", "aaaaaaa", "aaaaaaa", "aaaaaaa"}},
        {"spurs on the bottom and right borders",
         {"aaaaaaa", "aaaaaaa", "aaaaaaa", "aaaaaaa", "aaaaaab", "aaaaaab", "aaaabba"},
         {"aaaaaaa", "aaaaaaa", "aaaaaaa", "aaaaaaa", "aaaaaaa", "aaaaaab", "aaaaaba"}},
    };
    // Gives 'a' 0x102030, 'b' 0x204060 and 'c' 0x306090. Dividing by 0x102030 below turns a colour
    // back into its letter.
    auto colour = [](char ch) { return int32_t(ch - 'a' + 1) * 0x102030; };
    for (const Case &c : cases) {
        const int32_t W = int32_t(c.before[0].size()), H = int32_t(c.before.size());
        // The zeroed options put JigsL and JigsT at 0; with JigsR and JigsB on the last pixels,
        // the border cases meet the real edge of the picture.
        rCurJigOpt = TJigOpt{};
        rCurJigOpt.ImageW = W;
        rCurJigOpt.ImageH = H;
        rCurJigOpt.JigsR = W - 1;
        rCurJigOpt.JigsB = H - 1;
        miNewPieceMap = newImageAlpha(W, H, true);
        for (int32_t y = 0; y < H; y++)
            for (int32_t x = 0; x < W; x++) setPixelRGB(*miNewPieceMap, x, y, colour(c.before[size_t(y)][size_t(x)]));
        // Works in place on miNewPieceMap and takes the area from rCurJigOpt, so both must be
        // ready before the call.
        absorbCutLines();
        for (int32_t y = 0; y < H; y++) {
            std::string row;
            for (int32_t x = 0; x < W; x++) row += char('a' + getPixelRGB(*miNewPieceMap, x, y) / 0x102030 - 1);
            EXPECT_EQ(row, c.after[size_t(y)]) << c.name << ", row " << y;
        }
    }
    // This test does not use the fixture and has to release the map itself.
    miNewPieceMap.reset();
}


