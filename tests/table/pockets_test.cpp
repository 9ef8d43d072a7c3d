/*
 * Checks what the player sees of the pockets: group counts, captions, toolbar images and scroll
 * extents as pieces come and go, and the place a pocket takes when it is shown. Further tests
 * cover which window counts as current and how the selection rectangle is mapped to the view. They
 * all work on the shared play windows by index, where window 2 is captioned "Pocket 1", window 3
 * "Pocket 2" and so on.
 */
#include <gtest/gtest.h>

#include "table/pockets.h"
#include "tests/table/tools_fixture.h"

namespace {

// ---------------------------------------------------------------------------
// Counts, captions, toolbar images and scroll extents follow the pieces.

TEST_F(ToolsTest, PocketCountCaptionImageAndExtentFollowPiecesInAndOut) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 3, .rows = 1});
    place(0, 100, 100);
    place(1, 400, 100);
    place(2, 700, 100);
    OMyWin &pocket = win(3);
    // Drop points are view coordinates, so a target inside the pocket is given from its client
    // corner.
    const int32_t L = pocket.mrClient.L, T = pocket.mrClient.T;
    struct Step {
        int32_t piece, target;
        POINT at;
        int32_t groups;
        const char *caption, *image;
    };
    // The steps build on each other: the pocket holds 1, 2, 1 and then 0 groups, and the last one
    // must bring back the bare caption and the empty image.
    const Step steps[] = {
        {0, 3, {L + 40, T + 40}, 1, "Pocket 2 (1 group)", "tb_pocket_full.png"},
        {1, 3, {L + 200, T + 150}, 2, "Pocket 2 (2 groups)", "tb_pocket_full.png"},
        {0, 0, {300, 500}, 1, "Pocket 2 (1 group)", "tb_pocket_full.png"},
        {1, 0, {600, 500}, 0, "Pocket 2", "tb_pocket_empty.png"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.caption);
        carryInto(s.piece, s.target, s.at);
        EXPECT_EQ(jig(s.piece).win, s.target);
        EXPECT_EQ(pocket.iJigsNum, s.groups);
        EXPECT_EQ(pocket.asCaption, s.caption);
        EXPECT_EQ(toolbarImage[pocket.ToolbarButton], s.image);
        // The expected extent is worked out afresh from the pieces: the furthest right and bottom
        // edges of those in the pocket, or 0 when it holds none.
        int32_t w = 0, h = 0;
        for (int32_t k = 0; k < 3; ++k)
            if (jig(k).win == 3) {
                w = std::max(w, jig(k).x + jig(k).shownW);
                h = std::max(h, jig(k).y + jig(k).shownH);
            }
        EXPECT_EQ(pocket.iMaxScrollW, w);
        EXPECT_EQ(pocket.iMaxScrollH, h);
    }
}

TEST_F(ToolsTest, CaptionTextsByCountAreFilledLiterally) {
    // The extra % sequences must come out unchanged: only %d is replaced, so a translated text
    // can't act as a format string.
    lang.Dict->insert_or_assign("Pocket_Jigs_M", "(%d groups %s %n %@)");
    // Counts of zero or less give the bare name. 1 and 9 have texts of their own, while 10 and 12
    // share the entry replaced above.
    const std::pair<int32_t, const char *> cases[] = {
        {-1, "Pocket 3"}, {0, "Pocket 3"}, {1, "Pocket 3 (1 group)"}, {9, "Pocket 3 (nine)"},
        {10, "Pocket 3 (10 groups %s %n %@)"}, {12, "Pocket 3 (12 groups %s %n %@)"},
        // A count whose key the language lacks shows the key.
        {3, "Pocket 3 Pocket_Jigs_3"},
    };
    for (const auto &[n, want] : cases) EXPECT_EQ(pocketCaption(4, n), want) << n;
}

TEST_F(ToolsTest, ScrollExtentStaysAtLeastZeroAndLeavesTheSidesAlone) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 2, .rows = 1});
    // The window is set directly, not by a drop, so the extent changes only with the explicit
    // updateWinScrollSize calls below.
    for (int32_t k = 0; k < 2; ++k) jig(k).win = 2;
    place(0, -500, -400);
    place(1, -300, -200);
    updateWinScrollSize(win(2));
    EXPECT_EQ(win(2).iMaxScrollW, 0);
    EXPECT_EQ(win(2).iMaxScrollH, 0);
    // Only x becomes positive, which shows that width and height are floored at 0 separately.
    place(1, 30, -200);
    updateWinScrollSize(win(2));
    EXPECT_EQ(win(2).iMaxScrollW, 30 + jig(1).shownW);
    EXPECT_EQ(win(2).iMaxScrollH, 0);
    // A side keeps the table's width as its extent, whatever pieces lie in it.
    updateWinScrollSize(win(MW_SIDE0));
    EXPECT_EQ(win(MW_SIDE0).iMaxScrollW, kTableW);
}

// ---------------------------------------------------------------------------
// Showing pockets.

struct TPlaceCase {
    const char *what;
    TMyRect other;  // a visible pocket already there (W 0: none)
    int32_t x, y;   // where the pocket shown next goes
};

class PocketPlacement : public ToolsTest, public ::testing::WithParamInterface<TPlaceCase> {};

TEST_P(PocketPlacement, AnEmptyPocketGoesBesideTheOthers) {
    const TPlaceCase &c = GetParam();
    // The other pocket is shown through its own setVisible and then given its rectangle, so the
    // placement under test runs just once, for window 4.
    if (c.other.W > 0) {
        win(2).setVisible(true);
        win(2).setMrWin(c.other);
    }
    bRedrawLevel = 0;
    setPocketVisible(win(4), true);
    const int32_t w4 = kViewW / 4, h4 = kViewH / 4;
    // The new pocket goes 40 left of and 40 below the other, then is held inside the view. Beside
    // (1300, 100) that is (1260, 140), and L drops to 1600 - 400 = 1200; beside (800, 800) T would
    // be 840 and becomes 1000 - 250 = 750; beside (20, 300) L would be -20 and becomes 0.
    EXPECT_EQ(win(4).mrWin.L, c.x);
    EXPECT_EQ(win(4).mrWin.T, c.y);
    EXPECT_EQ(win(4).mrWin.W, w4);
    EXPECT_EQ(win(4).mrWin.H, h4);
    EXPECT_TRUE(win(4).bVisible);
    EXPECT_EQ(activeIndex(), 4) << "a shown pocket comes to the front";
    EXPECT_TRUE(menuState[win(4).MenuItem]);
    EXPECT_EQ(toolbarImage[win(4).ToolbarButton], "tb_pocket_empty-sel.png");
    EXPECT_EQ(win(4).asCaption, "Pocket 3");
    EXPECT_EQ(bRedrawLevel, 1);
}

// The view is 1600 x 1000, so a pocket is 400 x 250.
INSTANTIATE_TEST_SUITE_P(
    Places, PocketPlacement,
    ::testing::Values(TPlaceCase{"alone: top right", {0, 0, 0, 0, 0, 0}, 1200, 0},
                      TPlaceCase{"beside another", myRect(1200, 0, 400, 250), 1160, 40},
                      TPlaceCase{"pulled back from the right", myRect(1300, 100, 400, 250), 1200, 140},
                      TPlaceCase{"pulled back from the bottom", myRect(800, 800, 400, 250), 760, 750},
                      TPlaceCase{"kept inside at the left", myRect(20, 300, 400, 250), 0, 340}),
    [](const auto &info) {
        // GoogleTest allows only letters, digits and underscores in these names, so "alone: top
        // right" becomes "alone__top_right". The cast is needed because isalnum is undefined for
        // negative char values.
        std::string s = info.param.what;
        for (char &ch : s)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return s;
    });

TEST_F(ToolsTest, TheReferenceIsTheVisiblePocketFurthestLeftAndDown) {
    setPocketVisible(win(2), true);
    setPocketVisible(win(3), true);
    setPocketVisible(win(4), true);
    // Each pocket steps from the one before: (1200, 0), (1160, 40), (1120, 80).
    EXPECT_EQ(win(3).mrWin.L, 1160);
    EXPECT_EQ(win(4).mrWin.L, 1120);
    EXPECT_EQ(win(4).mrWin.T, 80);
    // A hidden pocket is no reference.
    setPocketVisible(win(4), false);
    EXPECT_FALSE(menuState[win(4).MenuItem]);
    EXPECT_EQ(toolbarImage[win(4).ToolbarButton], "tb_pocket_empty.png");
    setPocketVisible(win(5), true);
    // With window 4 hidden, window 3 at 1160 is the reference again, so window 5 gets the same
    // 1120.
    EXPECT_EQ(win(5).mrWin.L, 1120);
    // A later pocket further left but higher up does not take over: both
    // edges must improve at once.
    setPocketVisible(win(5), false);
    win(2).setMrWin(myRect(1200, 300, 400, 250));
    win(3).setMrWin(myRect(1000, 100, 400, 250));
    setPocketVisible(win(5), true);
    // Window 2 at (1200, 300) stays the reference, giving 1200 - 40 and 300 + 40; window 3 would
    // have given (960, 140).
    EXPECT_EQ(win(5).mrWin.L, 1160);
    EXPECT_EQ(win(5).mrWin.T, 340);
}

TEST_F(ToolsTest, APocketHoldingPiecesKeepsItsPlace) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 2, .rows = 1});
    place(1, 700, 400);
    carryInto(0, 2, POINT{win(2).mrClient.L + 30, win(2).mrClient.T + 30});
    ASSERT_EQ(win(2).iJigsNum, 1);
    // An empty pocket shown alone would go to (1200, 0) at 400 x 250, so finding this odd
    // rectangle again proves that it was not placed anew.
    win(2).setMrWin(myRect(123, 321, 300, 200));
    win(2).resizeNoClient();
    setPocketVisible(win(2), true);
    EXPECT_EQ(win(2).mrWin.L, 123);
    EXPECT_EQ(win(2).mrWin.T, 321);
    EXPECT_EQ(toolbarImage[win(2).ToolbarButton], "tb_pocket_full-sel.png");
    EXPECT_EQ(win(2).asCaption, "Pocket 1 (1 group)");
}

// ---------------------------------------------------------------------------
// The current table window and its command titles.

TEST_F(ToolsTest, CurrentWindowAndItsCommandTitles) {
    struct Case {
        int32_t active;  // -1 none
        bool side0Shown;
        int32_t cur;
        const char *bkg, *selectAll;
    };
    // An active side or pocket is itself the current window; with the thumbnail or nothing active,
    // the visible side is. The title keys count pockets from 0, so window 4, captioned "Pocket 3",
    // uses the Pocket2 keys.
    const Case cases[] = {
        {MW_SIDE0, true, 0, "MM_GameBkgSide0", "MM_GameSelectAllSide0"},
        {MW_SIDE1, false, 1, "MM_GameBkgSide1", "MM_GameSelectAllSide1"},
        {4, true, 4, "MM_GameBkgPocket2", "MM_GameSelectAllPocket2"},
        {MW_THUMB, true, 0, "MM_GameBkgSide0", "MM_GameSelectAllSide0"},
        {-1, false, 1, "MM_GameBkgSide1", "MM_GameSelectAllSide1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bkg);
        win(MW_SIDE0).bVisible = c.side0Shown;
        win(MW_SIDE1).bVisible = !c.side0Shown;
        // Emptied so that a title left by the case before can't satisfy the checks.
        menuTitle.clear();
        setActiveWin(c.active < 0 ? nullptr : &win(c.active));
        translateCurWinItems();
        ASSERT_NE(getCurWin(), nullptr);
        EXPECT_EQ(getCurWin()->bIndex, c.cur);
        EXPECT_EQ(menuTitle[kMenuItemBkgCur], c.bkg);
        EXPECT_EQ(toolbarTip[kToolbarBkgCur], c.bkg);
        EXPECT_EQ(menuTitle[kMenuItemSelectAll], c.selectAll);
        EXPECT_EQ(toolbarTip[kToolbarSelectAll], c.selectAll);
    }
}

// ---------------------------------------------------------------------------
// The rubber band on the view.

TEST_F(ToolsTest, RubberBandIsDrawnFromItsFarCornerAndClipped) {
    OMyWin &p = win(2);  // client (1020, 120, 300, 300), not scrolled
    // The selection is in window content coordinates, so the view position is client corner -
    // scroll + selection: 1020 - 10 + 50 = 1060 and 120 - 20 + 60 = 160 in the first case.
    p.iScrollL = 10;
    p.iScrollT = 20;
    activate(2);
    struct Case {
        const char *what;
        TMyRect sel;
        bool drawn;
        TMyRect want;
    };
    const Case cases[] = {
        {"down and right", myRect(50, 60, 30, 40), true, myRect(1060, 160, 30, 40)},
        // Dragged up and left: left = R, top = B, sizes |W| and |H|.
        {"up and left", TMyRect{80, 100, 51, 61, -30, -40}, true, myRect(1061, 161, 30, 40)},
        {"leaving the client", myRect(250, 250, 200, 200), true, myRect(1260, 350, 60, 70)},
        {"before the client", myRect(-40, 0, 60, 30), true, myRect(1020, 120, 10, 10)},
        {"outside", myRect(400, 400, 20, 20), false, {}},
        {"no width", myRect(50, 60, 0, 40), false, {}},
    };
    // Clipping by the numbers: a band from 1260 is cut at the client's right edge, 1020 + 300 =
    // 1320, leaving 60. One from 970 to 1030 starts at 1020 instead, leaving 10.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        mrSelRect = c.sel;
        TMyRect got{};
        ASSERT_EQ(selectRectOnView(got), c.drawn);
        if (c.drawn) {
            EXPECT_EQ(got.L, c.want.L);
            EXPECT_EQ(got.T, c.want.T);
            EXPECT_EQ(got.W, c.want.W);
            EXPECT_EQ(got.H, c.want.H);
        }
    }
    setActiveWin(nullptr);
    TMyRect got{};
    EXPECT_FALSE(selectRectOnView(got));
}

}  // namespace
