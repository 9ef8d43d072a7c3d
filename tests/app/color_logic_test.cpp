// The background dialog's logic: hit tests, marks, live application and the
// command's way back on Cancel.
#include "app/color_logic.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundations/file_names.h"
#include "table/autosave_state.h"
#include "table/backgrounds.h"
#include "table/game_state.h"
#include "table/windows.h"

namespace {

// Runs the background dialog's logic without a dialog: hit tests, marks and clicks are called
// directly, and their effect is read back from the real window set and from rBkgColors. Those are
// globals, so the fixture builds the windows, the gamma bitmap and a known colour set before a
// test and takes them down afterwards. A click goes through paneMouseDown to the target window, or
// to windows 0 to 5 for target -1, while runBkgChoice wraps a whole choice and keeps or undoes it
// by the callback's result.
class ColorChoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        names = std::make_unique<OFileNames>(TOLVA_SOURCE_RESOURCES);
        pFileNames = names.get();
        // The globals point into the fixture object itself, so TearDown has to clear them before
        // that object dies.
        pAutosave = &autosave;
        // The windows must exist before applyAllBkgColors below, since getWinByIndex answers null
        // until they are made.
        createPlayWins();
        loadGammaBitmap();
        rBkgColors = TBkgColors{};
        // Six different values, 0x102030 to 0x102035, so a restore that mixed up two windows would
        // show.
        for (int i = 0; i < 6; ++i)
            rBkgColors.Win[i] = 0x102030u + uint32_t(i);
        rBkgColors.All = 0x102030;
        applyAllBkgColors();
    }
    void TearDown() override
    {
        freeBkgPicture();
        freeGammaBitmap();
        freePlayWins();
        pAutosave = nullptr;
        pFileNames = nullptr;
    }
    std::unique_ptr<OFileNames> names;
    OAutosaveP autosave;
};

TEST_F(ColorChoice, HitTestsTakeInclusiveCellsAndMissTheGaps)
{
    struct Case {
        int pane, x, y, cell;
    };
    // Palette cells are 24 pixels wide at a pitch of 28 from 6: 29 is the last pixel of cell 0, 30
    // to 33 are gap, 34 starts cell 1. With 8 cells a row, (202, 146) is column 7, row 5, so 5 * 8
    // + 7 = 47. Picture cells take 63 x 50 at a pitch of 67, so cell 7 spans 475 to 537.
    const Case cases[] = {
        {0, 6, 6, 0},      {0, 29, 29, 0},    {0, 30, 6, -1},  {0, 34, 6, 1},   {0, 6, 30, -1},
        {0, 6, 34, 8},     {0, 202, 146, 47}, {0, 0, 0, -1},   {0, 231, 175, -1},
        {5, 6, 6, 0},      {5, 68, 55, 0},    {5, 69, 20, -1}, {5, 73, 20, 1},  {5, 537, 55, 7},
        {5, 538, 20, -1},  {5, 20, 57, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.pane == 0 ? palCellAt(c.x, c.y) : bkgPicCellAt(c.x, c.y), c.cell)
            << c.pane << " " << c.x << "," << c.y;
}

TEST_F(ColorChoice, MarksShowWhereAValueLies)
{
    int32_t gx = 0, gy = 0;
    ASSERT_TRUE(findGammaPos(0x0000E0, gx, gy));
    struct Case {
        const char *what;
        int32_t value;
        bool samples;
        int pal, pic, def;
        bool spot, selShown;
    };
    // A value from 10 up to 17 is a picture code, so 13 marks picture 3, and only when samples are
    // shown. One colour can carry several marks: 0x989898 is both palette cell 44 and the default.
    const Case cases[] = {
        {"palette colour", 0x00C0C0, true, 22, -1, -1, true, true},
        {"default grey, also in the palette", 0x989898, false, 44, -1, 0, false, true},
        {"black", 0x000000, true, 40, -1, -1, true, true},
        {"picture with samples", 13, true, -1, 3, -1, false, false},
        {"picture without samples", 13, false, -1, -1, -1, false, false},
        {"colour off every table", 0x123456, true, -1, -1, -1, false, true},
    };
    for (const Case &c : cases) {
        const TColorMarks m = colorMarks(c.value, c.samples);
        EXPECT_EQ(m.iPalSelInd, c.pal) << c.what;
        EXPECT_EQ(m.iBkgPicsSelInd, c.pic) << c.what;
        EXPECT_EQ(m.iDefColSelInd, c.def) << c.what;
        EXPECT_EQ(m.mrGammaSel.W > 0, c.spot) << c.what;
        EXPECT_EQ(m.bSelColShown, c.selShown) << c.what;
    }
    // A colour picked from the field gets its 5 x 5 spot there.
    int32_t r, g, b;
    gammaColorAt(120, 40, r, g, b);
    // Red goes in the low byte, matching the 0x00BBGGRR layout of the window colours.
    const TColorMarks m = colorMarks(r | g << 8 | b << 16, false);
    ASSERT_EQ(m.mrGammaSel.W, 5);
    EXPECT_EQ(m.mrGammaSel.H, 5);
    // L + 2 is the middle column of the 5-pixel spot; it may lie up to 2 pixels from the column
    // picked.
    EXPECT_LE(std::abs(m.mrGammaSel.L + 2 - 120), 2);
    EXPECT_EQ(palMarkColor(41), 0x00FFFF);
    EXPECT_EQ(palMarkColor(44), 0);
}

TEST_F(ColorChoice, ClicksApplyLiveToTheirTarget)
{
    OColorChoice all(0x00C0C0, true, -1);
    int applied = 0;
    all.onApplied = [&] { ++applied; };
    // Column 6, row 2 is cell 22, which holds 0x00C0C0; choosing the colour already current
    // reports false and applies nothing.
    EXPECT_FALSE(all.paneMouseDown(kPanePalette, 6 + 28 * 6, 6 + 28 * 2));  // the current colour
    EXPECT_FALSE(all.paneMouseDown(kPanePalette, 30, 30));                 // a gap
    EXPECT_EQ(applied, 0);
    EXPECT_TRUE(all.paneMouseDown(kPanePalette, 7, 7));
    EXPECT_EQ(applied, 1);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bkgWinValue(i), 0x800080) << i;
    EXPECT_EQ(rBkgColors.All, 0x800080u);
    // x is 150, inside the third picture (140 to 202), so the value becomes 10 + 2 = 12.
    EXPECT_TRUE(all.paneMouseDown(kPanePictures, 6 + 67 * 2 + 10, 20));
    EXPECT_EQ(all.FCurColor, 12);
    EXPECT_FALSE(all.marks.bSelColShown);
    EXPECT_EQ(all.marks.iBkgPicsSelInd, 2);
    EXPECT_TRUE(all.paneMouseDown(kPaneDefault, 10, 10));
    EXPECT_TRUE(all.marks.bSelColShown);
    EXPECT_EQ(all.marks.iDefColSelInd, 0);
    EXPECT_FALSE(all.paneMouseDown(kPaneDefault, 10, 10));
    EXPECT_FALSE(all.paneMouseDown(kPaneSelected, 10, 10));

    OColorChoice one(bkgWinValue(3), false, 3);
    EXPECT_FALSE(one.paneMouseDown(kPanePictures, 20, 20));  // no pictures here
    EXPECT_TRUE(one.paneMouseDown(kPaneGamma, 150, 150));
    EXPECT_EQ(one.FPointColor, one.FCurColor);
    EXPECT_EQ(bkgWinValue(3), one.FCurColor);
    // Window 2 and All still hold the default grey that the first choice applied to all six, which
    // shows that target 3 touched its own window only.
    EXPECT_EQ(bkgWinValue(2), kDefBkgColor);
    EXPECT_EQ(rBkgColors.All, uint32_t(kDefBkgColor));
}

TEST_F(ColorChoice, CancelAfterSeveralClicksRestoresEveryBackground)
{
    const TBkgColors before = rBkgColors;
    const int32_t r = runBkgChoice(-1, [] {
        // Three applied clicks in a row: Cancel must return to the state before the first one, not
        // to the one before the last.
        OColorChoice c(int32_t(rBkgColors.All), true, -1);
        c.paneMouseDown(kPanePalette, 7, 7);
        c.paneMouseDown(kPanePictures, 10, 10);
        c.paneMouseDown(kPaneGamma, 40, 200);
        return 0;
    });
    EXPECT_EQ(r, 0);
    // Compares the whole record byte for byte, so All is covered along with the window values.
    EXPECT_EQ(std::memcmp(&rBkgColors, &before, sizeof before), 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(getWinByIndex(i)->lBkgColor, int32_t(before.Win[i])) << i;
    EXPECT_FALSE(autosave.bNeedSave);

    // One window: only its value changes, and OK keeps it and marks the game.
    runBkgChoice(1, [] {
        OColorChoice c(bkgWinValue(1), false, 1);
        c.paneMouseDown(kPanePalette, 7, 7);
        // The callback's result decides: 0 takes the choice back, 1 keeps it.
        return 0;
    });
    EXPECT_EQ(bkgWinValue(1), int32_t(before.Win[1]));
    EXPECT_EQ(runBkgChoice(1, [] {
                  OColorChoice c(bkgWinValue(1), false, 1);
                  c.paneMouseDown(kPanePalette, 7, 7);
                  return 1;
              }),
              1);
    EXPECT_EQ(bkgWinValue(1), 0x800080);
    EXPECT_EQ(bkgWinValue(0), int32_t(before.Win[0]));
    EXPECT_TRUE(autosave.bNeedSave);
}

} // namespace
