/*
 * Checks what happens to piece records that come from outside, in two steps. Counts and masks that
 * don't fit the table or the picture make the check fail, while bad groups, windows, turns,
 * neighbours and positions are put right in place and the check succeeds. Both tests build a small
 * grid in the global tables, damage it and then run the check. The second goes on to sort and drop
 * a piece, so the repaired table is also used.
 */
#include "table/jig_check.h"

#include <gtest/gtest.h>

#include "tests/table/table_fixture.h"

namespace {

TEST_F(TableTest, LoadedRecordsOutsideWhatTheGameHoldsAreRefused) {
    struct Case {
        const char *what;
        // A plain function pointer is enough, as the lambdas capture nothing and change only
        // global state.
        void (*spoil)();
    };
    for (const Case c : {Case{"more pieces than records", [] { rCurJigOpt.TotalTileNum = 99; }},
                         Case{"negative count", [] { rCurJigOpt.TotalTileNum = -1; }},
                         Case{"mask past the picture", [] { arJigs[2].mask.x = rCurJigOpt.ImageW - 5; }},
                         Case{"mask before the picture", [] { arJigs[1].mask.y = -1; }},
                         Case{"empty mask", [] { arJigs[3].mask.w = 0; }},
                         Case{"huge mask", [] { arJigs[0].mask.w = 0x7FFFFFF0; }}}) {
        SCOPED_TRACE(c.what);
        // Built anew each round, so that a refusal can come only from this round's damage.
        makeSyntheticGrid(TSyntheticGrid{.cols = 3, .rows = 2});
        c.spoil();
        EXPECT_FALSE(checkLoadedJigs(rCurJigOpt.ImageW, rCurJigOpt.ImageH));
    }
    makeSyntheticGrid(TSyntheticGrid{.cols = 3, .rows = 2});
    EXPECT_TRUE(checkLoadedJigs(rCurJigOpt.ImageW, rCurJigOpt.ImageH));
    EXPECT_FALSE(checkLoadedJigs(rCurJigOpt.ImageW - 1, rCurJigOpt.ImageH)) << "a smaller picture than the masks";
}

TEST_F(TableTest, LoadedRecordsAreRepairedBeforeUse) {
    for (bool rotate : {true, false}) {
        SCOPED_TRACE(rotate);
        // Six pieces and the frame, which comes last, make n = 7, one for each entry of groups.
        const int32_t n = makeSyntheticGrid(TSyntheticGrid{.cols = 3, .rows = 2, .frame = true, .rotate = rotate});
        // Groups {9, 57, 57, -3, 9, 40, 2}: three pieces share group 57...
        const int32_t groups[] = {9, 57, 57, -3, 9, 40, 2};
        for (int32_t i = 0; i < n; ++i) jig(i).group = groups[i];
        jig(0).win = 9;
        jig(1).rot = 7;
        jig(2).rot = 2;  // in group 57 with piece 1
        jig(2).win = 4;
        jig(3).rot = 1;
        jig(4).selected = 1;
        jig(5).neighbours[0] = 500;
        jig(5).neighbours[1] = -7;
        jig(n - 1).rot = 3;
        jig(1).x = -2000000000;
        ASSERT_TRUE(checkLoadedJigs(rCurJigOpt.ImageW, rCurJigOpt.ImageH));
        // ...renumbered in order of value, keeping which pieces are joined.
        std::vector<int32_t> got;
        for (int32_t i = 0; i < n; ++i) got.push_back(jig(i).group);
        // The distinct values -3, 2, 9, 40, 57 become 0 to 4, so 57 turns into 4 and both its
        // pieces keep sharing it.
        EXPECT_EQ(got, (std::vector<int32_t>{2, 4, 4, 0, 2, 3, 1}));
        EXPECT_EQ(jig(0).win, 0);
        EXPECT_EQ(jig(4).win, 0) << "a group lies in one window";
        // An impossible turn becomes 0 and is not reduced modulo 4, which would give 3. Piece 2
        // has a valid turn but follows, since joined pieces share one.
        EXPECT_EQ(jig(1).rot, 0);
        EXPECT_EQ(jig(2).rot, 0);
        EXPECT_EQ(jig(2).win, jig(1).win);
        EXPECT_EQ(jig(3).rot, rotate ? 1 : 0);
        // A quarter turn swaps the shown sides, so the width must be worked out again after the
        // turn is settled.
        EXPECT_EQ(jig(3).shownW, rotate ? jig(3).mask.h : jig(3).mask.w);
        EXPECT_EQ(jig(n - 1).rot, 0) << "the frame never turns";
        EXPECT_EQ(jig(4).selected, 0);
        EXPECT_EQ(jig(5).neighbours[0], -1);
        EXPECT_EQ(jig(5).neighbours[1], -1);
        // Far positions are pulled in to 16777216 pixels from the origin, on the same side.
        EXPECT_EQ(jig(1).x, -(1 << 24));
        EXPECT_TRUE(isJigIndexInPlay(n - 1));
        EXPECT_FALSE(isJigIndexInPlay(n));
        EXPECT_FALSE(isJigIndexInPlay(-1));
        // The repaired table plays: the order is exact and a drop cannot read
        // past the table.
        sortJigs(false);
        // Piece 5 had the neighbours 500 and -7, so dropping it tries the repaired entries.
        iActiveJig = 5;
        dropAndJoinJigs();
    }
}

}  // namespace
