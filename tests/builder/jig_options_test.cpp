/*
 * Checks how calcLevelFields turns a level and a picture size into tile sizes and piece counts,
 * and how calcFitSize shrinks a picture to the main view. Tests start from a record made by jigsaw
 * and read the results from that record. The view size is global, so the test that changes it puts
 * the old values back.
 */
#include "builder/jig_options.h"

#include <gtest/gtest.h>

#include "builder/pieces.h"

namespace {

// The fitted size starts equal to the picture size, so both settings of FitToScreen see the same
// picture until calcFitSize runs.
TJigOpt jigsaw(int32_t W, int32_t H, uint8_t border, uint8_t shape, int32_t level) {
    TJigOpt o{};
    o.ImageW = W;
    o.ImageH = H;
    o.FitW = W;
    o.FitH = H;
    o.BorderStyle = border;
    o.ShapeStyle = shape;
    o.Level = level;
    return o;
}

}  // namespace

TEST(JigOptions, LevelFieldsOfA1000x700Picture) {
    struct Case {
        uint8_t border;
        int32_t level;
        int32_t MaskS, TileS, TileMargin, StuckS, TilePX, TilePY, TileNum;
    };
    // Counts are whole tiles: 1000 / 46 = 21 and 700 / 46 = 15 give 315. With a border less room
    // is left, so size 45 gives 21 x 14 where the full picture would hold 22 x 15.
    const Case cases[] = {
        {0, 5, 64, 46, 9, 4, 21, 15, 315},
        {1, 5, 64, 45, 9, 4, 21, 14, 294},
        {0, 0, 28, 20, 4, 4, 50, 35, 1750},
        {0, 7, 94, 64, 15, 7, 15, 10, 150},    // StuckS = TileMargin / 2 once above 4
        {0, 13, 256, 175, 40, 20, 5, 4, 20},
        {0, 99, 256, 175, 40, 20, 5, 4, 20},   // a level beyond the table reads the last row
        {0, -1, 28, 20, 4, 4, 50, 35, 1750},
    };
    for (const Case &c : cases) {
        TJigOpt o = jigsaw(1000, 700, c.border, 0, c.level);
        // Set to nonzero values so that the check for 0 below proves they were cleared.
        o.PicPX = o.PicPY = o.PicNum = 3;
        ASSERT_TRUE(calcLevelFields(o));
        EXPECT_EQ(o.MaskS, c.MaskS) << "level " << c.level << " border " << int(c.border);
        EXPECT_EQ(o.TileS, c.TileS) << "level " << c.level << " border " << int(c.border);
        EXPECT_EQ(o.TileMargin, c.TileMargin) << "level " << c.level;
        EXPECT_EQ(o.StuckS, c.StuckS) << "level " << c.level;
        EXPECT_EQ(o.TilePX, c.TilePX) << "level " << c.level;
        EXPECT_EQ(o.TilePY, c.TilePY) << "level " << c.level;
        EXPECT_EQ(o.TileNum, c.TileNum) << "level " << c.level;
        EXPECT_EQ(o.TotalTileNum, c.TileNum) << "level " << c.level;
        EXPECT_EQ(o.PicPX + o.PicPY + o.PicNum, 0);
        // An out-of-range level such as 99 or -1 is limited for the lookup only; the stored value
        // stays.
        EXPECT_EQ(o.Level, c.level);
    }
}

TEST(JigOptions, FigureExtrasStayOutOfThePieceCount) {
    TJigOpt o = jigsaw(1600, 1000, 1, 3, 0);
    ASSERT_TRUE(calcLevelFields(o));
    EXPECT_EQ(o.TileS, 22);
    // 70 * 43 = 3010 cells. Neither shape style 3 nor the border adds to the count at this stage.
    EXPECT_EQ(o.TotalTileNum, 70 * 43);
}

TEST(JigOptions, FitSizeAndTheFitOption) {
    const int32_t savedW = iMaxMainViewW, savedH = iMaxMainViewH;
    TJigOpt o = jigsaw(2000, 1400, 0, 0, 5);
    iMaxMainViewW = iMaxMainViewH = 0;  // view not prepared yet: no fitting
    calcFitSize(o);
    EXPECT_EQ(o.FitW, 2000);
    EXPECT_EQ(o.FitH, 1400);

    // The smaller of the two ratios wins: 1000 / 2000 = 0.5 against 800 / 1400 = 0.57, so the
    // height becomes 700 and the proportions hold.
    iMaxMainViewW = 1000;
    iMaxMainViewH = 800;
    calcFitSize(o);
    EXPECT_EQ(o.FitW, 1000);
    EXPECT_EQ(o.FitH, 700);

    o.FitToScreen = 1;  // the working size is the fitted one
    ASSERT_TRUE(calcLevelFields(o));
    EXPECT_EQ(o.TileS, 46);
    EXPECT_EQ(o.TotalTileNum, 315);
    o.FitToScreen = 0;  // the picture at its own size
    ASSERT_TRUE(calcLevelFields(o));
    // The tile size is taken from the record, as this picture's own size may lead to another one
    // than 46.
    EXPECT_EQ(o.TotalTileNum, (2000 / o.TileS) * (1400 / o.TileS));
    EXPECT_GT(o.TotalTileNum, 315);

    o = jigsaw(300, 200, 0, 0, 5);
    calcFitSize(o);  // already inside the view: kept
    EXPECT_EQ(o.FitW, 300);
    EXPECT_EQ(o.FitH, 200);
    iMaxMainViewW = savedW;
    iMaxMainViewH = savedH;
}

TEST(JigOptions, APictureTooSmallGivesNoPieces) {
    TJigOpt o = jigsaw(1000, 700, 0, 0, 5);
    ASSERT_TRUE(calcLevelFields(o));
    TJigOpt tiny = o;  // level fields of the last picture still in place
    tiny.ImageW = tiny.FitW = 100;
    tiny.ImageH = tiny.FitH = 100;
    tiny.BorderStyle = 1;
    // Failure also clears the level fields, so a caller that ignores the result finds no pieces
    // rather than the counts of the earlier picture.
    EXPECT_FALSE(calcLevelFields(tiny));
    EXPECT_EQ(tiny.TileS, 0);
    EXPECT_EQ(tiny.MaskS, 0);
    EXPECT_EQ(tiny.TilePX, 0);
    EXPECT_EQ(tiny.TotalTileNum, 0);
    EXPECT_EQ(tiny.ImageW, 100);  // the picture's own fields are kept
}
