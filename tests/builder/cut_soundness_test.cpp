// Cuts every shape style over every level, frame on and off, for a range of
// seeds, and checks every piece the player gets: its pixels form one
// 4-connected region (no island, not in several parts) and it has an
// interior pixel (one whose eight neighbours all belong to it).
//
// The suite runs a bounded set of seeds. The whole range runs with
//   TOLVA_CUT_SEEDS=1-40 build/test_builder --gtest_filter='*CutSoundness*'
// (first-last seed, inclusive), which takes some minutes; TOLVA_CUT_SIZE=WxH
// cuts a picture of another size.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "builder/figures.h"
#include "builder/grid_builder.h"
#include "builder/jig_options.h"
#include "builder/knob_sides.h"
#include "builder/knobs.h"
#include "builder/piece_islands.h"
#include "builder/pieces.h"
#include "builder/shaped_builder.h"
#include "foundations/image.h"
#include "foundations/interaction.h"
#include "foundations/random.h"
#include "tests/support/message_recorder.h"

namespace {

struct TPieceFault {
    int32_t piece;
    std::string what;
};

// The faults of the pieces of the cut just built. A piece is the pixels of
// its colour inside its mask, as the piece images are cut.
std::vector<TPieceFault> pieceFaults() {
    std::vector<TPieceFault> faults;
    const TJigOpt &o = rCurJigOpt;
    const OMyImage &map = *miPieceMap;
    std::vector<int32_t> mark, stack;
    for (int32_t i = 0; i < o.TotalTileNum; i++) {
        const TJig &j = arJigs[size_t(i)];
        const int32_t colour = jigMapColour(j);
        const int32_t x0 = std::max(j.mask.x, 0), y0 = std::max(j.mask.y, 0);
        const int32_t x1 = std::min(j.mask.x + j.mask.w, map.W), y1 = std::min(j.mask.y + j.mask.h, map.H);
        const int32_t w = x1 - x0, h = y1 - y0;
        if (w <= 0 || h <= 0) {
            faults.push_back({i, "empty mask"});
            continue;
        }
        auto own = [&](int32_t x, int32_t y) {
            return x >= x0 && x < x1 && y >= y0 && y < y1 && getPixelRGB(map, x, y) == colour;
        };
        mark.assign(size_t(w) * size_t(h), 0);
        int32_t regions = 0, pixels = 0, smallest = INT32_MAX;
        bool interior = false;
        for (int32_t y = y0; y < y1; y++) {
            for (int32_t x = x0; x < x1; x++) {
                if (!own(x, y)) continue;
                pixels++;
                if (!interior) {
                    bool all = true;
                    for (int32_t dy = -1; dy <= 1 && all; dy++)
                        for (int32_t dx = -1; dx <= 1 && all; dx++) all = own(x + dx, y + dy);
                    interior = all;
                }
                if (mark[size_t(y - y0) * size_t(w) + size_t(x - x0)]) continue;
                regions++;
                int32_t size = 0;
                stack.assign(1, (y - y0) * w + (x - x0));
                mark[size_t(stack[0])] = 1;
                while (!stack.empty()) {
                    const int32_t p = stack.back();
                    stack.pop_back();
                    size++;
                    const int32_t px = x0 + p % w, py = y0 + p / w;
                    const int32_t next[4][2] = {{px, py - 1}, {px - 1, py}, {px + 1, py}, {px, py + 1}};
                    for (const auto &q : next) {
                        if (!own(q[0], q[1])) continue;
                        const int32_t k = (q[1] - y0) * w + (q[0] - x0);
                        if (mark[size_t(k)]) continue;
                        mark[size_t(k)] = 1;
                        stack.push_back(k);
                    }
                }
                smallest = std::min(smallest, size);
            }
        }
        if (pixels == 0) faults.push_back({i, "no pixels"});
        else if (!interior) faults.push_back({i, "no interior pixel (" + std::to_string(pixels) + " pixels)"});
        if (regions > 1)
            faults.push_back({i, std::to_string(regions) + " regions, the smallest of " + std::to_string(smallest) +
                                     " pixels"});
    }
    return faults;
}

// The seeds to cut: TOLVA_CUT_SEEDS=first-last, else the suite's range.
void seedRange(uint32_t &first, uint32_t &last) {
    first = 1;
    last = 2;
    if (const char *v = std::getenv("TOLVA_CUT_SEEDS")) {
        unsigned a = 0, b = 0;
        if (std::sscanf(v, "%u-%u", &a, &b) == 2 && a >= 1 && b >= a) first = a, last = b;
    }
}

struct TStressSize {
    int32_t W, H;
};

// Cuts every style, level and frame for the seeds of the range at one
// picture size (TOLVA_CUT_SIZE=WxH in place of the given one) and reports
// every faulty piece.
void cutAndCheck(TStressSize size, int32_t firstStyle, int32_t lastStyle) {
    uint32_t first, last;
    seedRange(first, last);
    if (const char *v = std::getenv("TOLVA_CUT_SIZE")) {
        int W = 0, H = 0;
        if (std::sscanf(v, "%dx%d", &W, &H) == 2 && W > 0 && H > 0) size = TStressSize{W, H};
    }
    MessageRecorder messages;
    // The grid styles stamp knobs from the shipped strip, as in the game.
    static const OMyImagePtr strip =
        newImageFromFile(std::string(TOLVA_SOURCE_RESOURCES) + "/" + kKnobGlyphFile, false);
    miKnobGlyphs = strip;
    for (int32_t style = firstStyle; style <= lastStyle; style++) {
        for (int32_t level = 0; level <= 13; level++) {
            for (int32_t border = 0; border <= 1; border++) {
                for (uint32_t seed = first; seed <= last; seed++) {
                    const std::string what = std::to_string(size.W) + "x" + std::to_string(size.H) + " style " +
                                             std::to_string(style) + " level " + std::to_string(level) +
                                             " border " + std::to_string(border) + " seed " + std::to_string(seed);
                    TJigOpt o{};
                    o.ImageW = o.FitW = size.W;
                    o.ImageH = o.FitH = size.H;
                    o.Level = level;
                    o.ShapeStyle = uint8_t(style);
                    o.BorderStyle = uint8_t(border);
                    ASSERT_TRUE(calcLevelFields(o)) << what;
                    rCurJigOpt = o;
                    allocJigs(o.TotalTileNum + 1);
                    pProgressForm->setPos(0);
                    seedRandom(seed);
                    const bool built = style < 4 ? buildShapedPuzzle() == TShapedBuildResult::Built
                                                 : buildGridPuzzle() == TGridBuildResult::Built;
                    EXPECT_TRUE(built) << what;
                    if (!built) continue;
                    for (const TPieceFault &f : pieceFaults())
                        ADD_FAILURE() << what << ": piece " << f.piece << ": " << f.what;
                }
            }
        }
    }
    miPieceMap.reset();
    miKnobGlyphs.reset();
    bMapMark = 0;
}

}  // namespace

// One test per shape style, so that they run side by side.
class CutSoundness : public ::testing::TestWithParam<int32_t> {};

TEST_P(CutSoundness, EveryPieceIsOneRegionWithAnInterior) { cutAndCheck({1000, 700}, GetParam(), GetParam()); }

INSTANTIATE_TEST_SUITE_P(EveryStyle, CutSoundness, ::testing::Range(0, 7),
                         [](const ::testing::TestParamInfo<int32_t> &info) {
                             return "Style" + std::to_string(info.param);
                         });

namespace {

// Counts the painting attempts of a shaped build: each starts by putting the
// progress bar back.
class AttemptCounter : public OProgress {
public:
    AttemptCounter() : saved_(pProgressForm) { pProgressForm = this; }
    ~AttemptCounter() override { pProgressForm = saved_; }
    void setPos(double value) override {
        OProgress::setPos(value);
        positions++;
    }
    int32_t positions = 0;

private:
    OProgress *saved_;
};

// At the first knob of the build, paints a square of the painting piece's
// colour round the neighbour's centre, leaving only a cross of five white
// pixels there: the neighbour's fill then finds white at its centre but
// no room for a piece.
bool gSpoiled = false;
bool squeezingPlacer(int32_t flags, int32_t side, int32_t kind, int32_t mirror, POINT A, POINT B, int32_t colour,
                     int32_t margin, TEdgeRect &box, POINT P, POINT Q, double d1, double d2) {
    if (!gSpoiled) {
        gSpoiled = true;
        fillRectRGB(*miNewPieceMap, Q.x - 7, Q.y - 7, 15, 15, colour);
        for (const POINT p : {Q, POINT{Q.x - 1, Q.y}, POINT{Q.x + 1, Q.y}, POINT{Q.x, Q.y - 1}, POINT{Q.x, Q.y + 1}})
            setPixelRGB(*miNewPieceMap, p.x, p.y, 0xFFFFFF);
    }
    return placeKnobOnEdge(flags, side, kind, mirror, A, B, colour, margin, box, P, Q, d1, d2);
}

// At the first knob of the build, reports the knob's box as reaching over
// the whole picture, as an edge run on across the jig area widens the masks
// of its pieces: they then meet pieces of their working code.
bool stretchingPlacer(int32_t flags, int32_t side, int32_t kind, int32_t mirror, POINT A, POINT B, int32_t colour,
                      int32_t margin, TEdgeRect &box, POINT P, POINT Q, double d1, double d2) {
    const bool placed = placeKnobOnEdge(flags, side, kind, mirror, A, B, colour, margin, box, P, Q, d1, d2);
    if (placed && !gSpoiled && box.l <= box.r) {
        gSpoiled = true;
        box = TEdgeRect{0, 0, rCurJigOpt.ImageW - 1, rCurJigOpt.ImageH - 1};
    }
    return placed;
}

// Cuts a 1000 x 700 picture at level 5 from seed 3 with the given knob
// placer (none: the builder's own) and tells how many painting attempts the
// cut took; the cut itself must be built and sound.
int32_t attemptsOfCut(TKnobPlacer placer) {
    TJigOpt o{};
    o.ImageW = o.FitW = 1000;
    o.ImageH = o.FitH = 700;
    o.Level = 5;
    EXPECT_TRUE(calcLevelFields(o));
    rCurJigOpt = o;
    allocJigs(o.TotalTileNum + 1);
    gSpoiled = false;
    setKnobPlacer(placer);
    MessageRecorder messages;
    AttemptCounter attempts;
    seedRandom(3);
    EXPECT_EQ(buildShapedPuzzle(), TShapedBuildResult::Built);
    setKnobPlacer(nullptr);
    for (const TPieceFault &f : pieceFaults()) ADD_FAILURE() << "piece " << f.piece << ": " << f.what;
    miPieceMap.reset();
    bMapMark = 0;
    return attempts.positions;
}

}  // namespace

TEST(CutSoundnessAttempts, PiecesOfOneWorkingCodeThatMeetFailTheirAttempt) {
    EXPECT_EQ(attemptsOfCut(nullptr), 1);
    EXPECT_EQ(attemptsOfCut(stretchingPlacer), 2);
}

TEST(CutSoundnessAttempts, AFillWithoutRoomForAPieceFailsItsAttempt) {
    EXPECT_EQ(attemptsOfCut(nullptr), 1);
    EXPECT_EQ(attemptsOfCut(squeezingPlacer), 2);
}

TEST(PieceIslands, IslandsGoToTheNeighbourWithTheLongestBorder) {
    // Pieces 0, 1, 2 side by side in a 30 x 10 map, 10 columns each. Piece 0
    // also holds two pixels inside piece 1 and a line of 12 pixels along
    // piece 2's bottom row that touches piece 1 on one pixel only; piece 1
    // holds a 4 x 4 block inside piece 2.
    bMapMark = 0x80;
    allocJigs(3);
    auto newMap = newImageAlpha(30, 10, true);
    OMyImage &map = *newMap;
    for (int32_t i = 0; i < 3; i++) {
        arJigs[size_t(i)].codeA = uint8_t(10 + i);
        arJigs[size_t(i)].mask = TJigBox{10 * i, 0, 10, 10};
        fillRectRGB(map, 10 * i, 0, 10, 10, jigMapColour(arJigs[size_t(i)]));
    }
    const int32_t c0 = jigMapColour(arJigs[0]), c1 = jigMapColour(arJigs[1]), c2 = jigMapColour(arJigs[2]);
    setPixelRGB(map, 14, 5, c0);
    setPixelRGB(map, 15, 5, c0);
    fillRectRGB(map, 20, 9, 10, 1, c0);
    fillRectRGB(map, 24, 2, 4, 4, c1);
    arJigs[0].mask = TJigBox{0, 0, 30, 10};
    arJigs[1].mask = TJigBox{10, 0, 20, 10};
    auto pieceAt = [&](int32_t x, int32_t y) {
        const int32_t c = getPixelRGB(map, x, y);
        for (int32_t i = 0; i < 3; i++)
            if (c == jigMapColour(arJigs[size_t(i)])) return i;
        return -1;
    };
    EXPECT_EQ(joinPieceIslands(map, 3, pieceAt), 2 + 10 + 16);
    EXPECT_EQ(getPixelRGB(map, 14, 5), c1);
    EXPECT_EQ(getPixelRGB(map, 15, 5), c1);
    for (int32_t x = 20; x < 30; x++) EXPECT_EQ(getPixelRGB(map, x, 9), c2) << x;
    EXPECT_EQ(getPixelRGB(map, 25, 3), c2);
    EXPECT_EQ(getPixelRGB(map, 5, 5), c0);
    EXPECT_EQ(getPixelRGB(map, 12, 5), c1);
    // The masks of the pieces that took pixels cover them.
    const TJigBox &m2 = arJigs[2].mask;
    EXPECT_TRUE(m2.x <= 20 && m2.x + m2.w >= 30 && m2.y + m2.h >= 10);
    freeJigs();
    bMapMark = 0;
}

TEST(PieceIslands, APieceOfLinesHasNoInterior) {
    bMapMark = 0x80;
    allocJigs(1);
    arJigs[0].codeA = 10;
    auto newMap = newImageAlpha(20, 20, true);
    OMyImage &map = *newMap;
    fillRectRGB(map, 0, 0, 20, 20, 0xFFFFFF);
    const int32_t c = jigMapColour(arJigs[0]);
    // Two crossing one-pixel lines and a 2-pixel-wide band: no pixel has all
    // eight neighbours of the piece.
    fillRectRGB(map, 2, 10, 16, 1, c);
    fillRectRGB(map, 10, 2, 1, 16, c);
    fillRectRGB(map, 2, 2, 6, 2, c);
    arJigs[0].mask = TJigBox{0, 0, 20, 20};
    EXPECT_FALSE(pieceHasInterior(map, 0));
    fillRectRGB(map, 2, 4, 3, 1, c);  // a 3 x 3 block at (2, 2)
    EXPECT_TRUE(pieceHasInterior(map, 0));
    arJigs[0].mask = TJigBox{3, 0, 17, 20};  // only inside the mask
    EXPECT_FALSE(pieceHasInterior(map, 0));
    freeJigs();
    bMapMark = 0;
}

// Island cases drawn as text: a letter is a piece ('a' piece 0, 'b' piece
// 1, ...), '.' no piece; each piece's mask is the box of its letters. After
// the join the map must read as `after`.
struct TIslandCase {
    const char *name;
    std::vector<std::string> before, after;
    int64_t repainted;
};

TEST(PieceIslands, PartsAreFoundAcrossRowsAndTheMainPartChosen) {
    const TIslandCase cases[] = {
        // Two arms of piece a that start apart and meet three rows down: one
        // part, nothing moves.
        {"arms meeting below",
         {"aaabaaa", "aaabaaa", "aaabaaa", "aaaaaaa", "aaaaaaa"},
         {"aaabaaa", "aaabaaa", "aaabaaa", "aaaaaaa", "aaaaaaa"},
         0},
        // Four teeth of a, each touching b: joined in pairs two rows down
        // and the pairs one row further.
        {"comb",
         {"bbbbbbbbb", "ba.a.a.ab", "ba.a.a.ab", "baaa.aaab", "bb.aaa.bb", "bbbbbbbbb"},
         {"bbbbbbbbb", "ba.a.a.ab", "ba.a.a.ab", "baaa.aaab", "bb.aaa.bb", "bbbbbbbbb"},
         0},
        // A pixel of a that meets its body at a corner only: an island of
        // b, whose border it shares.
        {"corner only",
         {"aaaabbbb", "aaaabbbb", "aaaabbbb", "bbbbabbb", "bbbbbbbb"},
         {"aaaabbbb", "aaaabbbb", "aaaabbbb", "bbbbbbbb", "bbbbbbbb"},
         1},
        // A long line of a without interior and a smaller block with one:
        // the block is the main part, the line goes to b.
        {"interior before size",
         {"aaabbbbbbbbbbbb", "aaabaaaaaaaaaaa", "aaabbbbbbbbbbbb", "bbbbbbbbbbbbbbb"},
         {"aaabbbbbbbbbbbb", "aaabbbbbbbbbbbb", "aaabbbbbbbbbbbb", "bbbbbbbbbbbbbbb"},
         11},
        // Two equal parts without interior: the first in raster order
        // stays, the other goes to its neighbour.
        {"tie to the first",
         {"aabbbbbbb", "bbbbbbbaa", "ccccccccc"},
         {"aabbbbbbb", "bbbbbbbbb", "ccccccccc"},
         2},
    };
    for (const TIslandCase &c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t h = int32_t(c.before.size()), w = int32_t(c.before[0].size());
        int32_t pieces = 0;
        for (const std::string &row : c.before)
            for (const char ch : row)
                if (ch != '.') pieces = std::max(pieces, ch - 'a' + 1);
        bMapMark = 0x80;
        allocJigs(pieces);
        auto newMap = newImageAlpha(w, h, true);
        OMyImage &map = *newMap;
        for (int32_t i = 0; i < pieces; i++) arJigs[size_t(i)].codeA = uint8_t(10 + i);
        std::vector<TEdgeRect> box(size_t(pieces), TEdgeRect{10000, 10000, -10000, -10000});
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++) {
                const char ch = c.before[size_t(y)][size_t(x)];
                if (ch == '.') {
                    setPixelRGB(map, x, y, 0xFFFFFF);
                    continue;
                }
                const int32_t i = ch - 'a';
                setPixelRGB(map, x, y, jigMapColour(arJigs[size_t(i)]));
                TEdgeRect &b = box[size_t(i)];
                b = TEdgeRect{std::min(b.l, x), std::min(b.t, y), std::max(b.r, x), std::max(b.b, y)};
            }
        for (int32_t i = 0; i < pieces; i++) {
            const TEdgeRect &b = box[size_t(i)];
            arJigs[size_t(i)].mask = TJigBox{b.l, b.t, b.r - b.l + 1, b.b - b.t + 1};
        }
        auto pieceAt = [&](int32_t x, int32_t y) {
            const int32_t colour = getPixelRGB(map, x, y);
            for (int32_t i = 0; i < pieces; i++)
                if (colour == jigMapColour(arJigs[size_t(i)])) return i;
            return -1;
        };
        EXPECT_EQ(joinPieceIslands(map, pieces, pieceAt), c.repainted);
        std::vector<std::string> after(size_t(h), std::string(size_t(w), '.'));
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++) {
                const int32_t i = pieceAt(x, y);
                if (i >= 0) after[size_t(y)][size_t(x)] = char('a' + i);
            }
        EXPECT_EQ(after, c.after);
        freeJigs();
        bMapMark = 0;
    }
}
