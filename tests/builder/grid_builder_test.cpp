/*
 * Cuts made-up games with the grid builder and compares what it leaves behind with values worked
 * out by hand or by a second method. Input and output pass through globals: newGame fills the
 * options, the piece table, the knob strip and the random source, buildGridPuzzle works on them,
 * and the checks read them back. A test that wants an unusual game changes those globals after
 * newGame and before the build, because newGame overwrites them. The random source is shared as
 * well, so tests that count or replay draws depend on exactly when it is seeded and used.
 */
#include "builder/grid_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "builder/jig_options.h"
#include "builder/knobs.h"
#include "builder/pieces.h"
#include "foundations/image.h"
#include "foundations/interaction.h"
#include "foundations/random.h"
#include "tests/support/message_recorder.h"

namespace {

// The strip is loaded on the first call and kept in a static, so later games reuse it, even after
// a test has reset miKnobGlyphs.
OMyImagePtr shippedGlyphs() {
    static OMyImagePtr strip =
        newImageFromFile(std::string(TOLVA_SOURCE_RESOURCES) + "/" + kKnobGlyphFile, false);
    return strip;
}

// The options of a new game of W x H with tile size S, the piece table
// allocated, the source seeded, the shipped strip loaded.
void newGame(int32_t W, int32_t H, int32_t S, int32_t border, int32_t style, uint32_t seed) {
    // Starting from a fresh TJigOpt keeps settings of an earlier game, such as Rotate or a changed
    // TileMargin, out of this one.
    rCurJigOpt = TJigOpt{};
    TJigGrid g;
    calcJigGrid(g, W, H, S, style, border);
    TJigOpt &o = rCurJigOpt;
    o.ImageW = W;
    o.ImageH = H;
    o.MaskS = g.MaskS;
    o.TileS = S;
    o.TileMargin = g.TileMargin;
    o.TilePX = g.cols;
    o.TilePY = g.rows;
    // Both counts start as the bare cell count, border or not. The build raises TotalTileNum
    // itself when it appends the frame piece: 21 x 14 = 294 becomes 295.
    o.TileNum = o.TotalTileNum = g.cols * g.rows;
    o.BorderStyle = uint8_t(border);
    o.ShapeStyle = uint8_t(style);
    o.GameSeed = int32_t(seed);
    // The extra entry is room for the frame piece, whose index follows the last cell. It is asked
    // for in games without a border too.
    allocJigs(o.TotalTileNum + 1);
    // Tests that compare draws count from this point, so nothing between here and the build may
    // draw.
    seedRandom(seed);
    miKnobGlyphs = shippedGlyphs();
    // With the old map gone, a map found after the build was made by that build, and a refused
    // build can be seen to have made none.
    miPieceMap.reset();
}

// The value of the draw after n draws from seed.
int32_t drawAfter(uint32_t seed, int32_t n) {
    // This reseeds the shared source, so callers must store their own next draw before calling.
    // The skipped draws all use the range 2, which matches a build only as long as a draw moves
    // the source equally far whatever its range.
    seedRandom(seed);
    for (int32_t i = 0; i < n; ++i) randomInt(2);
    return randomInt(1 << 30);
}

// Every pixel of the map belongs to exactly one piece: one whose mask holds
// it and whose code A is the pixel's blue byte (red is the map mark, green 0).
// Each piece is one (8-connected) area whose bounds are its mask.
void expectEveryPixelOwnedOnce() {
    const TJigOpt &o = rCurJigOpt;
    // A failed ASSERT returns from this helper only; the calling test carries on after it.
    ASSERT_TRUE(miPieceMap);
    const OMyImage &map = *miPieceMap;
    ASSERT_EQ(map.W, o.ImageW);
    ASSERT_EQ(map.H, o.ImageH);
    // Counts the pieces that claim each pixel: 0 is a hole, 2 means that two pieces with the same
    // code both cover it with their masks.
    std::vector<uint8_t> owners(size_t(map.W) * map.H, 0);
    int32_t badPixels = 0, badPieces = 0;
    for (int32_t i = 0; i < o.TotalTileNum; ++i) {
        const TJig &j = arJigs[size_t(i)];
        // The packed value has red in the lowest byte and blue in the highest, so code 5 gives 5 *
        // 65536 + bMapMark = 327680 + bMapMark. Codes repeat over the grid, so the colour
        // identifies a piece only inside its own mask.
        const int32_t colour = int32_t(j.codeA) * 65536 + bMapMark;
        int32_t count = 0;
        // The box starts inside out, so the first matching pixel sets all four sides. The start
        // values suit pictures whose coordinates stay below 10000.
        TEdgeRect bounds{10000, 10000, -10000, -10000};
        POINT first{-1, -1};
        for (int32_t y = j.mask.y; y < j.mask.y + j.mask.h; ++y)
            for (int32_t x = j.mask.x; x < j.mask.x + j.mask.w; ++x)
                if (getPixelRGB(map, x, y) == colour) {
                    ++owners[size_t(y) * map.W + x];
                    ++count;
                    if (first.x < 0) first = POINT{x, y};
                    bounds = TEdgeRect{std::min(bounds.l, x), std::min(bounds.t, y), std::max(bounds.r, x),
                                       std::max(bounds.b, y)};
                }
        // One area: a walk over the piece's colour inside its mask meets all.
        // Diagonal steps count: a cell's corner pixel, painted with its edge,
        // may touch the rest only diagonally where the knob beside it dips.
        int32_t connected = 0;
        if (count > 0) {
            std::vector<uint8_t> seen(size_t(j.mask.w) * j.mask.h, 0);
            std::deque<POINT> queue{first};
            seen[size_t(first.y - j.mask.y) * j.mask.w + (first.x - j.mask.x)] = 1;
            while (!queue.empty()) {
                const POINT p = queue.front();
                queue.pop_front();
                ++connected;
                // Walks the 3 x 3 block around p: n = 0 is the step (-1, -1), n = 5 is (1, 0), and
                // n = 4 is p itself, which is skipped as already seen.
                for (int32_t n = 0; n < 9; ++n) {
                    const POINT q{p.x + n % 3 - 1, p.y + n / 3 - 1};
                    // The walk must stay in the mask: seen is only that large, and the same colour
                    // outside may belong to another piece.
                    if (q.x < j.mask.x || q.y < j.mask.y || q.x >= j.mask.x + j.mask.w || q.y >= j.mask.y + j.mask.h)
                        continue;
                    uint8_t &s = seen[size_t(q.y - j.mask.y) * j.mask.w + (q.x - j.mask.x)];
                    if (s || getPixelRGB(map, q.x, q.y) != colour) continue;
                    // Marked when queued rather than when taken out, so a pixel reached from
                    // several sides is queued and counted once.
                    s = 1;
                    queue.push_back(q);
                }
            }
        }
        // Both ends of the bounds are inclusive: a mask with x = 20 and w = 30 needs r = 49. A
        // mask that is too large fails here, while one that is too small shows up below as pixels
        // without an owner.
        const bool tight = bounds.l == j.mask.x && bounds.t == j.mask.y && bounds.r == j.mask.x + j.mask.w - 1 &&
                           bounds.b == j.mask.y + j.mask.h - 1;
        if (count == 0 || connected != count || !tight) {
            // Only the first three bad pieces are described, but all are counted for the check at
            // the end.
            if (++badPieces <= 3)
                ADD_FAILURE() << "piece " << i << ": " << count << " pixels, " << connected << " connected, mask "
                              << j.mask.x << "," << j.mask.y << " " << j.mask.w << "x" << j.mask.h;
        }
    }
    for (int32_t y = 0; y < map.H; ++y)
        for (int32_t x = 0; x < map.W; ++x) {
            const uint8_t *p = getPixelPtr(map, x, y);
            if (owners[size_t(y) * map.W + x] != 1 || p[0] != bMapMark || p[1] != 0) {
                if (++badPixels <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << " owned " << int(owners[size_t(y) * map.W + x])
                                  << " times, colour " << getPixelRGB(map, x, y);
            }
        }
    EXPECT_EQ(badPieces, 0);
    EXPECT_EQ(badPixels, 0);
}

TEST(GridBuilder, LaysOutTheCellsOfTheWorkedExample) {
    newGame(1000, 700, 46, 0, 4, 11);
    ASSERT_EQ(rCurJigOpt.TileMargin, 9);
    ASSERT_EQ(rCurJigOpt.TilePX, 21);
    ASSERT_EQ(rCurJigOpt.TilePY, 15);
    ASSERT_EQ(buildGridPuzzle(), TGridBuildResult::Built);
    const TJigOpt &o = rCurJigOpt;
    EXPECT_EQ(o.TotalTileNum, 315);
    EXPECT_EQ(o.JigsL, 0);
    EXPECT_EQ(o.JigsR, 999);
    EXPECT_EQ(o.JigsB, 699);
    for (int32_t r = 0; r < 15; ++r)
        for (int32_t c = 0; c < 21; ++c) {
            const int32_t i = r * 21 + c;
            const TJig &j = arJigs[size_t(i)];
            SCOPED_TRACE("cell " + std::to_string(r) + ", " + std::to_string(c));
            // The spare pixels go one each to the first columns and rows: 1000 = 13 * 48 + 8 * 47
            // and 700 = 10 * 47 + 5 * 46.
            EXPECT_EQ(j.cell.w, c < 13 ? 48 : 47);
            EXPECT_EQ(j.cell.h, r < 10 ? 47 : 46);
            EXPECT_EQ(j.cell.x, c == 0 ? 0 : arJigs[size_t(i - 1)].cell.x + arJigs[size_t(i - 1)].cell.w);
            EXPECT_EQ(j.cellEdges.l, j.cell.x);
            EXPECT_EQ(j.cellEdges.b, j.cell.y + j.cell.h - 1);
            // Code A repeats every three rows and columns, code B every two rows and three
            // columns. Cell (4, 5) takes entry 3 * 1 + 2 = 5 of A and 3 * 0 + 2 = 2 of B.
            EXPECT_EQ(j.codeA, arMaskCodesA[3 * (r % 3) + c % 3]);
            EXPECT_EQ(j.codeB, arMaskCodesB[3 * (r % 2) + c % 3]);
            // Slots 0 to 3 are left, above, right and below, with -1 where the grid ends. Cell (1,
            // 1) has index 22 and expects 21, 1, 23 and 43.
            const int16_t want[9] = {int16_t(c > 0 ? i - 1 : -1), int16_t(r > 0 ? i - 21 : -1),
                                     int16_t(c < 20 ? i + 1 : -1), int16_t(r < 14 ? i + 21 : -1), -1, -1, -1, -1, -1};
            for (int32_t s = 0; s < 9; ++s) EXPECT_EQ(j.neighbours[s], want[s]) << "slot " << s;
            // The OR is zero only if each of these fields is zero.
            EXPECT_EQ(j.x | j.y | j.group | j.win | j.rot | j.centre.x | j.centre.y | j.figure, 0);
        }
    const TJig &last = arJigs[314];
    EXPECT_EQ(last.cellEdges.r, 999);
    EXPECT_EQ(last.cellEdges.b, 699);
    EXPECT_EQ(iKnobKindNum, 1);
    EXPECT_EQ(arKnobKinds[0], 0);
    expectEveryPixelOwnedOnce();
}

TEST(GridBuilder, AppendsTheFramePiece) {
    newGame(1000, 700, 45, 1, 5, 3);
    ASSERT_EQ(rCurJigOpt.TilePX, 21);
    ASSERT_EQ(rCurJigOpt.TilePY, 14);
    ASSERT_EQ(buildGridPuzzle(), TGridBuildResult::Built);
    const TJigOpt &o = rCurJigOpt;
    EXPECT_EQ(o.TotalTileNum, 295);
    // The frame leaves columns 20 to 979 and rows 20 to 679, so the 21 x 14 cells share 960 x 660
    // pixels.
    EXPECT_EQ(o.JigsL, 20);
    EXPECT_EQ(o.JigsT, 20);
    EXPECT_EQ(o.JigsR, 979);
    EXPECT_EQ(o.JigsB, 679);
    EXPECT_EQ(arJigs[0].cell.x, 20);
    EXPECT_EQ(arJigs[0].cell.y, 20);
    EXPECT_EQ(arJigs[293].cellEdges.r, 979);
    EXPECT_EQ(arJigs[293].cellEdges.b, 679);

    // The frame's mask spans the whole picture although it owns just the ring. Its neighbour slots
    // stay empty: cells point to the frame, but the frame does not point back.
    const TJig &f = arJigs[294];
    EXPECT_EQ(f.mask.x, 0);
    EXPECT_EQ(f.mask.y, 0);
    EXPECT_EQ(f.mask.w, 1000);
    EXPECT_EQ(f.mask.h, 700);
    EXPECT_EQ(f.codeA, 5);
    EXPECT_EQ(f.codeB, 128);
    for (int16_t nb : f.neighbours) EXPECT_EQ(nb, -1);
    // Cells on the border list the frame in their outer slots; corners twice.
    for (int32_t r = 0; r < 14; ++r)
        for (int32_t c = 0; c < 21; ++c) {
            const TJig &j = arJigs[size_t(r * 21 + c)];
            // Comparing two truth values checks both ways: an outer cell must list the frame in
            // this slot and an inner one must not.
            EXPECT_EQ(j.neighbours[0] == 294, c == 0);
            EXPECT_EQ(j.neighbours[1] == 294, r == 0);
            EXPECT_EQ(j.neighbours[2] == 294, c == 20);
            EXPECT_EQ(j.neighbours[3] == 294, r == 13);
        }
    EXPECT_EQ(arJigs[0].neighbours[0], 294);
    EXPECT_EQ(arJigs[0].neighbours[1], 294);
    EXPECT_EQ(arJigs[0].neighbours[2], 1);
    // The frame owns the 20-pixel ring.
    EXPECT_EQ(getPixelPtr(*miPieceMap, 0, 0)[2], 5);
    // Column 19 is the last of the left band and (980, 680) is the first corner pixel beyond the
    // cells, while (20, 20) is where cell 0 starts.
    EXPECT_EQ(getPixelPtr(*miPieceMap, 19, 350)[2], 5);
    EXPECT_EQ(getPixelPtr(*miPieceMap, 980, 680)[2], 5);
    EXPECT_NE(getPixelPtr(*miPieceMap, 20, 20)[2], 5);
    EXPECT_EQ(iKnobKindNum, 4);
    expectEveryPixelOwnedOnce();
}

TEST(GridBuilder, EveryPixelBelongsToOnePiece) {
    struct Case {
        int32_t W, H, S, border, style;
        uint32_t seed;
        bool glyphs;
    } cases[] = {
        {640, 480, 20, 0, 6, 1, true},    {640, 480, 23, 1, 6, 2, true},  {801, 603, 31, 0, 5, 3, true},
        {900, 700, 47, 1, 6, 4, true},    {1200, 800, 60, 0, 6, 5, true}, {1200, 800, 90, 1, 5, 6, true},
        {300, 900, 40, 0, 6, 7, true},    {120, 700, 50, 0, 6, 8, true},  {700, 120, 50, 1, 6, 9, true},
        {640, 480, 30, 0, 6, 10, false},  {1024, 768, 25, 1, 4, 12, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H) + " S " + std::to_string(c.S) + " border " +
                     std::to_string(c.border) + " style " + std::to_string(c.style) +
                     (c.glyphs ? "" : " without glyphs"));
        newGame(c.W, c.H, c.S, c.border, c.style, c.seed);
        // This has to follow newGame, which puts the strip back. The cut must still be complete
        // without it.
        if (!c.glyphs) miKnobGlyphs.reset();
        ASSERT_EQ(buildGridPuzzle(), TGridBuildResult::Built);
        expectEveryPixelOwnedOnce();
    }
}

// The bound known before the cut holds the atlas parts of every piece image
// the cut makes (the box of each of four turns when turned, the frame's four
// bands), and is near enough to be worth making a page of its size.
TEST(GridBuilder, TheAtlasBoundHoldsEveryPieceImage) {
    struct Case {
        int32_t W, H, S, border, style;
        uint32_t seed;
    } cases[] = {
        {640, 480, 20, 0, 6, 1}, {801, 603, 31, 0, 5, 3}, {900, 700, 47, 1, 6, 4},
        {1200, 800, 90, 1, 5, 6}, {300, 900, 40, 0, 4, 7}, {1024, 768, 25, 1, 4, 12},
    };
    for (const Case &c : cases)
        for (uint8_t rotate : {0, 1}) {
            SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H) + " S " + std::to_string(c.S) +
                         " border " + std::to_string(c.border) + " style " + std::to_string(c.style) +
                         " rotate " + std::to_string(rotate));
            newGame(c.W, c.H, c.S, c.border, c.style, c.seed);
            rCurJigOpt.Rotate = rotate;
            // Taken before the build, which changes the options, for example TotalTileNum when
            // there is a border.
            const int64_t bound = gridAtlasTexelBound(rCurJigOpt);
            ASSERT_EQ(buildGridPuzzle(), TGridBuildResult::Built);
            int64_t parts = 0;
            // Stops at TileNum because the frame's mask is the whole picture; its bands are added
            // below. A quarter turn swaps w and h but keeps the area, so four turns take 4 * w *
            // h.
            for (int32_t i = 0; i < rCurJigOpt.TileNum; ++i)
                parts += (rotate ? 4 : 1) * int64_t(arJigs[size_t(i)].mask.w) * arJigs[size_t(i)].mask.h;
            // Two bands of full width and two side bands between them: 900 x 700 gives 36000 +
            // 26400 = 62400.
            if (c.border) parts += 2 * 20 * int64_t(c.W) + 2 * 20 * int64_t(c.H - 40);
            EXPECT_GE(bound, parts);
            EXPECT_LE(bound, parts * 3 / 2);
        }
    TJigOpt shaped = rCurJigOpt;
    shaped.ShapeStyle = 2;
    EXPECT_EQ(gridAtlasTexelBound(shaped), 0);
}

// Replays the draws of a build (the knob sides cell by cell, then kind and
// mirror per edge) and checks that every edge's head lies on the side drawn
// for it: across the middle half of the edge, the piece that owns the head
// holds more of the other piece's side of the edge line than the other way
// round. Heads point below (side 0) or above (side 1) horizontal edges and,
// stamped, right (side 0) or left (side 1) of vertical ones, owned by the
// piece the edge is painted for (above, left) on side 0; a curve on a
// vertical edge points the other way.
TEST(GridBuilder, PutsEveryKnobOnTheSideItsDrawSays) {
    for (int32_t S : {30, 60}) {
        SCOPED_TRACE("tile size " + std::to_string(S));
        newGame(400, 330, S, 0, 6, 17);
        ASSERT_EQ(buildGridPuzzle(), TGridBuildResult::Built);
        const TJigOpt &o = rCurJigOpt;
        const OMyImage &map = *miPieceMap;
        std::vector<int32_t> right(size_t(o.TileNum)), bottom(size_t(o.TileNum));
        // Restarts the sequence the build has used. The sides are drawn before any kind or mirror,
        // so replaying the sides alone is enough.
        seedRandom(17);
        for (int32_t r = 0; r < o.TilePY; ++r)
            for (int32_t c = 0; c < o.TilePX; ++c) {
                const int32_t i = r * o.TilePX + c;
                // The last column has no right edge and the last row no bottom edge, and neither
                // draws. One draw too many or too few here would shift every later side.
                if (c < o.TilePX - 1) right[size_t(i)] = randomInt(2) != 0;
                if (r < o.TilePY - 1) bottom[size_t(i)] = randomInt(2) != 0;
            }
        const bool stamped = S + 1 <= kGlyphMaxLen;
        // Compares codes, not indices, which works as long as the two pieces at an edge have
        // different codes.
        auto owns = [&](int32_t x, int32_t y, int32_t piece) {
            return getPixelPtr(map, x, y)[2] == arJigs[size_t(piece)].codeA;
        };
        for (int32_t i = 0; i < o.TileNum; ++i) {
            const TEdgeRect e = arJigs[size_t(i)].cellEdges;
            const int32_t c = i % o.TilePX, r = i / o.TilePX;
            if (c < o.TilePX - 1) {  // vertical edge on column e.r
                int32_t leftBeyond = 0, rightBehind = 0;
                const int32_t h = e.b - e.t;
                // For an edge from 0 to 29, h is 29 and y runs from 7 to 21. Starting d at 1 skips
                // the edge line itself, and the two extra pixels reach past the knob depth in
                // TileMargin.
                for (int32_t y = e.t + h / 4; y <= e.t + 3 * h / 4; ++y)
                    for (int32_t d = 1; d <= o.TileMargin + 2; ++d) {
                        leftBeyond += owns(e.r + d, y, i);
                        rightBehind += owns(e.r - d, y, i + 1);
                    }
                // Side 0 gives a head to the right when stamped, and to the left when drawn as a
                // curve (true == false). Side 1 swaps both.
                const bool headRight = (right[size_t(i)] == 0) == stamped;
                EXPECT_EQ(leftBeyond > rightBehind, headRight) << "vertical edge of cell " << i;
            }
            if (r < o.TilePY - 1) {  // horizontal edge on row e.b
                int32_t upperBeyond = 0, lowerBehind = 0;
                const int32_t w = e.r - e.l;
                for (int32_t x = e.l + w / 4; x <= e.l + 3 * w / 4; ++x)
                    for (int32_t d = 1; d <= o.TileMargin + 2; ++d) {
                        upperBeyond += owns(x, e.b + d, i);
                        lowerBehind += owns(x, e.b - d, i + o.TilePX);
                    }
                // Horizontal edges need no such swap: side 0 points down whether stamped or
                // curved.
                EXPECT_EQ(upperBeyond > lowerBehind, bottom[size_t(i)] == 0) << "horizontal edge of cell " << i;
            }
        }
    }
}

TEST(GridBuilder, DrawsOnceForEachSideThenTwiceForEachEdge) {
    struct Case {
        int32_t W, H, S;
    } cases[] = {{250, 200, 50}, {60, 200, 50}, {250, 70, 50}, {60, 70, 50}};
    for (const Case &c : cases) {
        newGame(c.W, c.H, c.S, 0, 6, 21);
        const int32_t px = rCurJigOpt.TilePX, py = rCurJigOpt.TilePY;
        SCOPED_TRACE(std::to_string(px) + " x " + std::to_string(py));
        ASSERT_EQ(buildGridPuzzle(), TGridBuildResult::Built);
        // A 5 x 4 grid has 4 * 4 + 5 * 3 = 31 edges, so 31 side draws and 62 for kind and mirror
        // make 93. A grid of a single cell has no edges and must draw nothing.
        const int32_t edges = (px - 1) * py + px * (py - 1);
        const int32_t next = randomInt(1 << 30);
        EXPECT_EQ(next, drawAfter(21, edges + 2 * edges));
    }
}

TEST(GridBuilder, TheSeedAloneDecidesTheCut) {
    auto build = [](uint32_t seed) {
        newGame(700, 500, 33, 1, 6, seed);
        // EXPECT is used because ASSERT returns without a value, which a lambda that returns a
        // pair cannot do.
        EXPECT_EQ(buildGridPuzzle(), TGridBuildResult::Built);
        // The pair keeps its own hold on the map and a copy of the table, so both outlast the next
        // newGame.
        return std::pair{miPieceMap, arJigs};
    };
    auto [mapA, jigsA] = build(99);
    auto [mapB, jigsB] = build(99);
    auto [mapC, jigsC] = build(100);
    ASSERT_EQ(jigsA.size(), jigsB.size());
    // Compares the raw bytes of the entries, any padding included, so the table must come out byte
    // for byte the same.
    EXPECT_EQ(0, std::memcmp(jigsA.data(), jigsB.data(), jigsA.size() * sizeof(TJig)));
    EXPECT_EQ(mapA->Bitmap, mapB->Bitmap);
    EXPECT_NE(mapA->Bitmap, mapC->Bitmap);
}

TEST(GridBuilder, ThreadsChangeNothing) {
    auto build = [](int32_t threads) {
        // A global that newGame does not touch, so the value set here still holds when the build
        // runs.
        iMaxBuilderThreads = threads;
        newGame(1300, 1000, 24, 0, 6, 42);
        EXPECT_EQ(buildGridPuzzle(), TGridBuildResult::Built);
        return std::pair{miPieceMap, arJigs};
    };
    auto [mapOne, jigsOne] = build(1);
    auto [mapMany, jigsMany] = build(8);
    iMaxBuilderThreads = 8;
    ASSERT_GT(jigsOne.size(), 2000u);
    ASSERT_EQ(jigsOne.size(), jigsMany.size());
    EXPECT_EQ(0, std::memcmp(jigsOne.data(), jigsMany.data(), jigsOne.size() * sizeof(TJig)));
    EXPECT_EQ(mapOne->Bitmap, mapMany->Bitmap);
}

TEST(GridBuilder, RefusesOptionsItCannotCut) {
    struct Case {
        const char *what;
        // Each function breaks one condition of an otherwise valid game. The case without cells
        // zeroes the counts too, so that they still agree with the grid, and the short table
        // changes arJigs instead of the options; the next newGame allocates it again.
        void (*spoil)(TJigOpt &);
    } cases[] = {
        {"a shaped style", [](TJigOpt &o) { o.ShapeStyle = 3; }},
        {"no cells", [](TJigOpt &o) { o.TilePX = 0, o.TileNum = o.TotalTileNum = 0; }},
        {"cells wider than the picture", [](TJigOpt &o) { o.TileS = 60; }},
        {"counts that disagree", [](TJigOpt &o) { o.TotalTileNum += 1; }},
        {"a table too small", [](TJigOpt &) { arJigs.pop_back(); }},
        {"no picture", [](TJigOpt &o) { o.ImageW = 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        newGame(400, 300, 50, 0, 5, 8);
        c.spoil(rCurJigOpt);
        // Copied after the spoiling, so the comparison below shows what the refused build itself
        // changed.
        const TJigOpt before = rCurJigOpt;
        EXPECT_EQ(buildGridPuzzle(), TGridBuildResult::BadOptions);
        EXPECT_FALSE(miPieceMap);
        EXPECT_EQ(0, std::memcmp(&before, &rCurJigOpt, sizeof before));
        const int32_t next = randomInt(1 << 30);
        // With no draws skipped, drawAfter gives the first number of seed 8, so a refusal must not
        // have drawn at all.
        EXPECT_EQ(next, drawAfter(8, 0));
    }
}

TEST(GridBuilder, ReportsACellItCouldNotFill) {
    // Knobs as deep as the cells are wide cover their neighbours' centres.
    MessageRecorder host;
    newGame(400, 400, 50, 0, 4, 5);
    // Overrides the margin newGame worked out; 45 is nearly the tile size of 50.
    rCurJigOpt.TileMargin = 45;
    EXPECT_EQ(buildGridPuzzle(), TGridBuildResult::PaintFailed);
    ASSERT_EQ(host.messages.size(), 1u);
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // reported index open.
    EXPECT_EQ(host.messages[0].rfind("PaintError: Ind = ", 0), 0u) << host.messages[0];
    // Unlike a refusal, a failed paint leaves its map in place.
    EXPECT_TRUE(miPieceMap);
}

TEST(GridBuilder, AdvancesTheProgressBarElevenTimes) {
    OProgress bar;
    setProgressForm(&bar);
    for (int32_t border : {0, 1}) {
        // The bar is started again for each build, so the expected 11 is the advance of one build
        // and not the sum of both.
        bar.showBar("", 100);
        newGame(400, 300, 50, border, 6, 2);
        ASSERT_EQ(buildGridPuzzle(), TGridBuildResult::Built);
        EXPECT_EQ(bar.pos(), 11.0);
    }
    // Drops the pointer to the local bar before the bar is destroyed.
    setProgressForm(nullptr);
}

}  // namespace
