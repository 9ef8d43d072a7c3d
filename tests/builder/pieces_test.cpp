/*
 * Checks the piece table, the mask codes and the level table against worked numbers. The piece
 * tests size the global table with allocJigs, work on arJigs in place and empty it with freeJigs
 * at their end. The level tests try single grids with calcJigGrid, then let buildLevelTable fill
 * the global arLevelTable. That table keeps its contents between tests, so a test that reads it
 * builds it first.
 */
#include "builder/pieces.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct LevelCase {
    const char *what;
    int32_t W, H, shape, border;
    // {row, tile size, total}
    std::vector<std::array<int32_t, 3>> rows;
};

}  // namespace

TEST(PieceTable, AllocZeroesRecordsAndFreeDropsEverything) {
    allocJigs(5);
    // Dirty the old table so that anything carried over would show. Index 2 also exists in the
    // smaller table, where a stale group would be found.
    arJigs[2].group = 7;
    arJigs[2].neighbours[8] = -1;
    arJigImages.push_back(newImage(2, 2));
    allocJigs(3);  // frees the old table first
    ASSERT_EQ(arJigs.size(), 3u);
    ASSERT_EQ(arJigOrder.size(), 3u);
    EXPECT_TRUE(arJigImages.empty());
    const TJig zero{};
    // Raw bytes are compared, so a field added to TJig later is covered too.
    for (const TJig &j : arJigs) EXPECT_EQ(std::memcmp(&j, &zero, sizeof(TJig)), 0);
    for (const TJigOrder &o : arJigOrder) EXPECT_TRUE(o.group == 0 && o.index == 0);
    freeJigs();
    EXPECT_TRUE(arJigs.empty());
    EXPECT_TRUE(arJigOrder.empty());
    EXPECT_TRUE(arJigImages.empty());
}

// An odd rot swaps the shown width and height. texX is rot times the longer side of the mask: 60 x
// 40 at rot 3 starts at 3 * 60 = 180, and 30 x 50 at rot 2 starts at 2 * 50 = 100.
TEST(PieceTable, RotatedSizeAndTextureOffset) {
    struct Case {
        int32_t w, h;
        uint8_t rot;
        int32_t shownW, shownH, texX;
    };
    const Case cases[] = {
        {60, 40, 0, 60, 40, 0},   {60, 40, 1, 40, 60, 60},   {60, 40, 2, 60, 40, 120},
        {60, 40, 3, 40, 60, 180}, {30, 50, 1, 50, 30, 50},   {30, 50, 2, 30, 50, 100},
        {25, 25, 3, 25, 25, 75},
    };
    allocJigs(1);
    for (const Case &c : cases) {
        TJig &j = arJigs[0];
        j.mask = TJigBox{3, 4, c.w, c.h};
        j.rot = c.rot;
        j.texY = 99;
        calcJigRotSize(0);
        EXPECT_EQ(j.shownW, c.shownW) << c.w << "x" << c.h << " rot " << int(c.rot);
        EXPECT_EQ(j.shownH, c.shownH) << c.w << "x" << c.h << " rot " << int(c.rot);
        EXPECT_EQ(j.texX, c.texX) << c.w << "x" << c.h << " rot " << int(c.rot);
        EXPECT_EQ(j.texY, 0);
    }
    calcJigRotSize(1);   // outside the table: ignored
    calcJigRotSize(-1);
    freeJigs();
}

TEST(PieceCodes, NeighbouringCellsNeverShareCodeA) {
    EXPECT_EQ(maskCodeA(4, 7), 125);
    EXPECT_EQ(maskCodeB(4, 7), 2);
    EXPECT_EQ(maskCodeB(1, 2), 32);
    EXPECT_EQ(maskCodeA(0, 0), 25);
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c)
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    int r2 = r + dr, c2 = c + dc;
                    // Skips the cell itself and positions above or left of the grid; cells
                    // touching only at a corner are compared as well.
                    if ((dr || dc) && r2 >= 0 && c2 >= 0) {
                        EXPECT_NE(maskCodeA(r, c), maskCodeA(r2, c2)) << r << "," << c << " vs " << r2 << "," << c2;
                    }
                }
    // The frame's code must not be one of the piece codes, or frame pixels would count as a
    // piece's.
    for (uint8_t a : arMaskCodesA) EXPECT_NE(a, kFrameCodeA);
}

TEST(LevelTable, GridRows) {
    struct Case {
        int32_t W, H, S, shape, border;
        TJigGrid want;
    };
    // The fields of want follow the order printed below. For 1600 x 1000 with S 22, shape 3 and a
    // frame, each dimension loses 40 pixels: 1560 / 22 gives 70 columns and 960 / 22 gives 43
    // rows, so 3010 cells. Half of each, rounded down, adds 35 * 21 = 735, for a total of 3745.
    const Case cases[] = {
        {1000, 700, 23, 0, 0, {28, 23, 2, 43, 30, 1290, 0, 0, 0, 1290}},
        {1000, 700, 46, 0, 0, {64, 46, 9, 21, 15, 315, 0, 0, 0, 315}},
        {1000, 700, 20, 0, 0, {28, 20, 4, 50, 35, 1750, 0, 0, 0, 1750}},
        {1600, 1000, 22, 3, 1, {28, 22, 3, 70, 43, 3010, 35, 21, 735, 3745}},
        {1000, 700, 45, 0, 1, {64, 45, 9, 21, 14, 294, 0, 0, 0, 294}},
        // Narrower than the frame: no cells, not (-2) x (-2) of them.
        {30, 30, 5, 0, 1, {10, 5, 2, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        TJigGrid g;
        calcJigGrid(g, c.W, c.H, c.S, c.shape, c.border);
        EXPECT_EQ(std::memcmp(&g, &c.want, sizeof g), 0)
            << c.W << "x" << c.H << " S " << c.S << ": " << g.MaskS << " " << g.TileS << " " << g.TileMargin << " "
            << g.cols << " " << g.rows << " " << g.count << " " << g.extraCols << " " << g.extraRows << " "
            << g.extraCount << " " << g.total;
    }
}

TEST(LevelTable, WorkedPictures) {
    const LevelCase cases[] = {
        {"1000x700 style 0",
         1000,
         700,
         0,
         0,
         {{0, 20, 1750},  {1, 24, 1189}, {2, 28, 875},  {3, 33, 630},  {4, 39, 425},
          {5, 46, 315},   {6, 54, 216},  {7, 64, 150},  {8, 76, 117},  {9, 90, 77},
          {10, 106, 54},  {11, 125, 40}, {12, 148, 24}, {13, 175, 20}}},
        {"1600x1000 style 3 with frame", 1600, 1000, 3, 1, {{0, 22, 3745}, {13, 263, 17}}},
        {"300x200 style 0", 300, 200, 0, 0, {{0, 20, 150}, {11, -1, 24}, {12, -1, 24}, {13, 50, 24}}},
        {"1000x700 with frame", 1000, 700, 0, 1, {{5, 45, 294}}},
        {"80x80, the smallest", 80, 80, 0, 0, {{0, 20, 16}, {6, 20, 16}, {13, 20, 16}}},
        {"120x120 with frame", 120, 120, 0, 1, {{0, 20, 16}, {13, 20, 16}}},
    };
    for (const LevelCase &c : cases) {
        ASSERT_TRUE(buildLevelTable(c.W, c.H, c.shape, c.border)) << c.what;
        for (const auto &[row, S, total] : c.rows) {
            // A tile size of -1 leaves the size unchecked; only the total is compared for that
            // row.
            if (S >= 0) {
                EXPECT_EQ(arLevelTable[row].TileS, S) << c.what << " row " << row;
            }
            EXPECT_EQ(arLevelTable[row].total, total) << c.what << " row " << row;
        }
        for (const TJigGrid &g : arLevelTable) {
            EXPECT_GE(g.TileS, kMinTileS) << c.what;
            EXPECT_GE(g.total, 1) << c.what;
        }
    }
}

// With shape 0 each side needs 80 pixels, or 120 with a frame, so 79 and 119 are the largest sides
// refused.
TEST(LevelTable, PicturesTooSmallToCutAreRefusedAndKeepTheTable) {
    ASSERT_TRUE(buildLevelTable(1000, 700, 0, 0));
    TJigGrid before[kLevelRows];
    std::memcpy(before, arLevelTable, sizeof before);
    struct Case {
        int32_t W, H, shape, border;
    };
    const Case cases[] = {
        {0, 700, 0, 0}, {1000, 0, 0, 0}, {-5, 700, 0, 0}, {79, 1000, 0, 0}, {1000, 79, 0, 0},
        {3, 1000, 0, 0}, {119, 119, 0, 1}, {40, 40, 0, 1}, {30, 30, 3, 1}, {1, 1, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(canCutPicture(c.W, c.H, c.shape, c.border)) << c.W << "x" << c.H;
        EXPECT_FALSE(buildLevelTable(c.W, c.H, c.shape, c.border)) << c.W << "x" << c.H;
        // The whole table is compared, so a refusal must come before the first row is written.
        EXPECT_EQ(std::memcmp(before, arLevelTable, sizeof before), 0) << c.W << "x" << c.H;
    }
}

TEST(LevelTable, ExtremeShapesFinish) {
    // Long thin and very large pictures end with usable rows.
    const std::array<int32_t, 4> cases[] = {
        {80, 32767, 0, 0}, {32767, 80, 3, 0}, {32767, 32767, 3, 1}, {121, 5000, 0, 1}};
    for (const auto &[W, H, shape, border] : cases) {
        ASSERT_TRUE(buildLevelTable(W, H, shape, border)) << W << "x" << H;
        // The cap forces larger tiles on large pictures: 20-pixel tiles on 32767 x 32767 with a
        // frame would give 1636 x 1636 cells.
        EXPECT_LE(arLevelTable[0].total, 3999);
        EXPECT_GE(arLevelTable[13].total, 16);
    }
}
