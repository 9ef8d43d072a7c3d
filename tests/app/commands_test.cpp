#include "app/commands.h"

#include <gtest/gtest.h>
#include <string>

#include "builder/jig_options.h"
#include "builder/pieces.h"
#include "table/piece_ops.h"

namespace {

TCommandState gameState()
{
    TCommandState s;
    s.bGameOpen = true;
    return s;
}

// One row per state: the items 0-46 and the buttons 0-18, '1' enabled.
TEST(Commands, EnablingOverEveryItemAndButton)
{
    struct Row {
        const char *name;
        TCommandState state;
        std::string items, buttons;
    };
    TCommandState none;
    TCommandState single = gameState(), selection = gameState(), pocket = gameState(), solved = gameState();
    single.bSingleWin = true;
    selection.bHasSelection = true;
    pocket.bPocketVisible = true;
    solved.bSolved = true;
    const Row rows[] = {
        {"no game", none,
         "1111001111" "1111000110" "0000000000" "1000000000" "1111111", "1010000000000000011"},
        {"game", gameState(),
         "1111001111" "1111110111" "1111110111" "1111100000" "1111111", "1111111111111101111"},
        {"single window", single,
         "1111001111" "1111110110" "0111110111" "1111100000" "1111111", "1111111001111101111"},
        {"selection", selection,
         "1111001111" "1111110111" "1111111111" "1111100000" "1111111", "1111111111111111111"},
        {"pocket shown", pocket,
         "1111001111" "1111110111" "1111110111" "1111111000" "1111111", "1111111111111101111"},
        // The solved-image item has no command, solved or not.
        {"solved", solved,
         "1111001111" "1111110111" "1111110111" "1111100000" "1111111", "1111111111111101111"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_EQ(r.items.size(), size_t(kCommandItemNum));
        ASSERT_EQ(r.buttons.size(), size_t(kCommandButtonNum));
        std::string items, buttons;
        for (int32_t i = 0; i < kCommandItemNum; ++i)
            items += commandEnabled(i, r.state) ? '1' : '0';
        for (int32_t b = 0; b < kCommandButtonNum; ++b)
            buttons += toolbarCommandEnabled(b, r.state) ? '1' : '0';
        EXPECT_EQ(items, r.items);
        EXPECT_EQ(buttons, r.buttons);
    }
    EXPECT_FALSE(commandEnabled(-1, gameState()));
    EXPECT_FALSE(commandEnabled(47, gameState()));
    EXPECT_FALSE(toolbarCommandEnabled(19, gameState()));
}

std::string rects(const std::vector<TMyRect> &v)
{
    std::string s;
    for (const TMyRect &r : v)
        s += "(" + std::to_string(r.L) + "," + std::to_string(r.T) + " " + std::to_string(r.W) + "x" +
             std::to_string(r.H) + ")";
    return s;
}

TEST(Commands, TileAndCascadeRectangles)
{
    EXPECT_EQ(rects(tilePocketRects(1000, 600, 3, 0, 0)), "(750,0 250x200)(750,200 250x200)(750,400 250x200)");
    EXPECT_EQ(rects(cascadePocketRects(1000, 600, 3, 0, 0)), "(690,0 250x498)(720,34 250x498)(750,68 250x498)");
    // A small view: no pocket below its minimum size, none left of the view.
    EXPECT_EQ(rects(tilePocketRects(200, 100, 4, 60, 60)),
              "(140,0 60x60)(140,60 60x60)(140,120 60x60)(140,180 60x60)");
    EXPECT_EQ(rects(cascadePocketRects(200, 100, 4, 60, 60)),
              "(50,0 60x60)(80,34 60x60)(110,68 60x60)(140,102 60x60)");
    EXPECT_EQ(rects(cascadePocketRects(40, 30, 2, 60, 60)), "(0,0 60x60)(0,34 60x60)");
    EXPECT_TRUE(tilePocketRects(1000, 600, 0, 0, 0).empty());
}

// The largest group is lowered by Gather only when it holds at least half of
// the pieces (the half by integer division); on equal runs the earlier one.
TEST(Commands, GatherLowersTheLargestGroupFromHalfThePieces)
{
    struct Case {
        std::vector<int32_t> groups;
        int32_t wantGroup;  // the group of the piece pinned for a moment, -1 none
    };
    const Case cases[] = {
        {{5, 0, 5, 1, 5, 2, 5, 3}, 5},      // 4 of 8
        {{0, 1, 2, 3, 4, 4, 4, 5, 6}, -1},  // 3 of 9: 9 / 2 = 4, too few
        {{0, 1, 2, 4, 4, 4, 4, 5, 6}, 4},   // 4 of 9
        {{7, 7, 2, 2, 3, 9}, -1},           // two runs of 2 of 6: too few
        {{7, 7, 7, 2, 2, 2}, 2},            // two runs of 3: the earlier in drawing order
        {{0}, 0},
    };
    const auto saved = rCurJigOpt;
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.groups));
        const int32_t n = int32_t(c.groups.size());
        arJigs.assign(size_t(n) + 1, TJig{});
        for (int32_t i = 0; i < n; ++i)
            arJigs[size_t(i)].group = c.groups[size_t(i)];
        rCurJigOpt.TotalTileNum = n;
        sortJigs(false);
        const int32_t jig = bigGroupFirstJig();
        EXPECT_EQ(jig < 0 ? -1 : arJigs[size_t(jig)].group, c.wantGroup);
    }
    arJigs.clear();
    arJigOrder.clear();
    rCurJigOpt = saved;
}

TEST(Commands, WeightDropPointOutsideTheViewIsOffTheTable)
{
    EXPECT_EQ(weightDropPoint(10, 20, 800, 600).x, 10);
    EXPECT_EQ(weightDropPoint(10, 20, 800, 600).y, 20);
    for (auto [x, y] : {std::pair{-1, 5}, {5, -1}, {800, 5}, {5, 600}}) {
        const POINT p = weightDropPoint(x, y, 800, 600);
        EXPECT_EQ(p.x, -100);
        EXPECT_EQ(p.y, -100);
    }
}

} // namespace
