/*
 * Checks that the weight pins the group it is dropped on, keeps that group lowest and lets go on
 * an empty spot, and that its sprite is placed and redrawn properly while carried. The fixture's
 * own weight is published through pWeight, and the host forwards the questions of the piece
 * operations to it. Raising, selecting and joining pieces therefore act on the same object the
 * test inspects. Group numbers carry the result: the pinned group must have number 0, and
 * arJigOrder must agree. Hooks and the host record menu, toolbar and scene calls, while a painter
 * records the quads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "table/weight.h"
#include "tests/table/tools_fixture.h"
#include "tests/table/win_test_support.h"

namespace {

class WeightTest : public ToolsTest {
protected:
    RecordingPainter painter;
    // The sprite is 30 wide and 50 high; the positions expected in the carrying test follow from
    // these numbers.
    OWeightP weight{newImageAlpha(30, 50, true)};

    void SetUp() override {
        ToolsTest::SetUp();
        setWinPainter(&painter);
        // The global points at a member of this fixture. The base TearDown sets it back to null
        // before the member is destroyed.
        pWeight = &weight;
    }
    void TearDown() override {
        setWinPainter(nullptr);
        ToolsTest::TearDown();
    }
    // Carries the weight from p and drops it there.
    void dropWeightAt(POINT p) {
        // dragTo has to come first, since it makes the weight visible and moveTo ignores a weight
        // that is put away.
        weight.dragTo(p);
        weight.moveTo(p, nullptr);
        weight.drop();
    }
};

TEST_F(WeightTest, PinsTheGroupUnderItAndReleasesItOnAnEmptySpot) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 4, .rows = 1});
    // The pieces stand 300 apart, so the drop below can hit piece 2 without touching a neighbour
    // outside its group.
    for (int32_t k = 0; k < 4; ++k) place(k, 100 + 300 * k, 200);
    joinGroups({1, 2});
    place(2, joinedTo(2, 1).x, joinedTo(2, 1).y);
    dropWeightAt(viewPointOn(2));
    EXPECT_FALSE(weight.bVisible);
    // iJig keeps the piece that was hit, not the first of its group. Piece 1 counts as pinned
    // because it shares the group number of piece 2.
    EXPECT_EQ(weight.iJig, 2);
    EXPECT_TRUE(weight.isJigInWeightGroup(1));
    EXPECT_TRUE(weight.isJigInWeightGroup(2));
    EXPECT_FALSE(weight.isJigInWeightGroup(3));
    EXPECT_EQ(jig(1).group, 0) << "the pinned group is lowest";
    EXPECT_EQ(arJigOrder.front().group, 0);
    EXPECT_TRUE(menuState[kMenuItemWeight]);
    EXPECT_EQ(toolbarImage[kToolbarWeight], "tb_weight_jig.png");
    EXPECT_EQ(menuTitle[kMenuItemWeight], "MM_GameWeightOn");
    EXPECT_EQ(toolbarTip[kToolbarWeight], "MM_GameWeightOn");
    EXPECT_EQ(bRedrawLevel, 1);

    // The pinned group is never raised nor selected.
    iActiveJig = 1;
    raiseJigs(false);
    EXPECT_EQ(jig(1).group, 0);
    selectJigs(true);
    EXPECT_FALSE(jig(1).selected || jig(2).selected);
    EXPECT_TRUE(jig(0).selected && jig(3).selected);
    unselectJigs();

    // A piece joining it takes the dropped piece's group number; the grown
    // group goes back to the lowest place.
    dropAt(3, joinedTo(3, 2).x, joinedTo(3, 2).y);
    ASSERT_EQ(jig(3).group, jig(1).group);
    EXPECT_EQ(jig(1).group, 0);
    EXPECT_TRUE(weight.isJigInWeightGroup(3));

    // This point lies far from the row of pieces, so the drop finds nothing: the pin becomes -1
    // and menu, toolbar and title go back to their plain state.
    dropWeightAt(POINT{1500, 900});
    EXPECT_EQ(weight.iJig, -1);
    EXPECT_FALSE(weight.isJigInWeightGroup(1));
    EXPECT_FALSE(menuState[kMenuItemWeight]);
    EXPECT_EQ(toolbarImage[kToolbarWeight], "tb_weight.png");
    EXPECT_EQ(menuTitle[kMenuItemWeight], "MM_GameWeightOff");
}

TEST_F(WeightTest, LoweringThePinnedGroupKeepsTheOthersInOrder) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 5, .rows = 1});
    const int32_t n = 5;
    // The pinned group starts as the lowest, in the middle and as the highest, so both the case
    // with nothing to move and the longest way down are covered.
    for (int32_t pinned : {0, 2, 4}) {
        SCOPED_TRACE(pinned);
        for (int32_t k = 0; k < n; ++k) jig(k).group = k;
        // The groups are now 0, 3, 2, 3, 4: one number is unused and one is shared, so the
        // lowering has to cope with gaps and with groups of several pieces.
        jig(1).group = 3;  // pieces 1 and 3 form one group
        sortJigs(false);
        std::vector<int32_t> before;
        // Taken after the sort, so the comparison starts from the numbers sortJigs leaves.
        for (int32_t k = 0; k < n; ++k) before.push_back(jig(k).group);
        weight.setIJig(pinned);
        weight.setWeightGroupFirst();
        EXPECT_EQ(jig(pinned).group, 0);
        for (int32_t a = 0; a < n; ++a) {
            EXPECT_GE(jig(a).group, 0);
            EXPECT_LT(jig(a).group, n);
            for (int32_t b = 0; b < n; ++b) {
                const bool pa = before[a] == before[pinned], pb = before[b] == before[pinned];
                // The pinned group changes its place on purpose, so pairs that include it say
                // nothing about the order of the others.
                if (pa || pb) continue;
                // Comparing both "less" and "equal" makes sure that the other groups neither swap
                // places, nor merge, nor fall apart.
                EXPECT_EQ(before[a] < before[b], jig(a).group < jig(b).group) << a << " " << b;
                EXPECT_EQ(before[a] == before[b], jig(a).group == jig(b).group) << a << " " << b;
            }
        }
        ASSERT_EQ(arJigOrder.size(), size_t(n));
        EXPECT_TRUE(std::is_sorted(arJigOrder.begin(), arJigOrder.end(),
                                   [](const TJigOrder &x, const TJigOrder &y) { return x.group < y.group; }));
    }
}

TEST_F(WeightTest, APinnedIndexOutsideTheGameIsRefused) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 3, .rows = 1});
    // Each pair is the index given and the index kept. With three pieces, 3 is the first index
    // past the end; refused values all end up as -1, which means no pin.
    const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {2, 2}, {-1, -1}, {3, -1}, {-2, -1}, {4000, -1}, {INT32_MIN, -1}};
    for (const auto &[given, kept] : cases) {
        weight.setIJig(given);
        EXPECT_EQ(weight.iJig, kept) << given;
        weight.setWeightGroupFirst();  // never reaches outside the table
        EXPECT_EQ(weight.isJigInWeightGroup(0), kept == 0) << given;
    }
    // A pin left over from a larger game pins nothing in a smaller one.
    weight.setIJig(2);
    makeSyntheticGrid(TSyntheticGrid{.cols = 2, .rows = 1});
    EXPECT_FALSE(weight.isJigInWeightGroup(0));
    EXPECT_FALSE(weight.isPinning());
    weight.setWeightGroupFirst();
    // Without a game open nothing counts as pinned.
    weight.setIJig(1);
    // Pin 1 is a valid piece here, so it is the closed game alone that must turn the menu item
    // off.
    names.bOpen = false;
    weight.updateButton();
    EXPECT_FALSE(menuState[kMenuItemWeight]);
}

TEST_F(WeightTest, CarriedSpriteHangsAboveThePointAndRedrawsAsItMoves) {
    weight.dragTo(POINT{300, 400});
    EXPECT_TRUE(weight.bVisible);
    // The sprite is centred on the point, 300 - 15 = 285, and its lower edge reaches 4 pixels
    // below it: 400 - 50 + 4 = 354.
    EXPECT_EQ(weight.L, 300 - 15);
    EXPECT_EQ(weight.T, 400 - 50 + 4);
    EXPECT_EQ(weight.bScr, MW_SIDE0);
    EXPECT_EQ(tools.scenes, std::vector<int32_t>{0});
    EXPECT_EQ(bRedrawLevel, 2);
    weight.draw();
    ASSERT_EQ(painter.quads.size(), 1u);
    EXPECT_RECT(painter.quads[0].dest, 285, 354, 30, 50);
    EXPECT_RECT(painter.quads[0].src, 0, 0, 30, 50);

    // Moving within the window copies the static scene under it; into a
    // pocket the pocket comes forward and the scene is rebuilt; without the
    // mouse-move handler's level nothing is redrawn.
    struct Step {
        POINT p;
        int32_t target;  // -1 none
        uint8_t level;
        size_t scenes, renders;
        int32_t active;
    };
    // The scene and render counts are running totals, and dragTo has already made one scene. Step
    // one adds a render, step two enters pocket 3 and adds a scene, step three adds a render, and
    // step four at level 0 moves the point but adds neither.
    const Step steps[] = {
        {{320, 420}, -1, 2, 1, 1, MW_SIDE0},
        {{1100, 200}, 3, 2, 2, 1, 3},
        {{1120, 220}, 3, 2, 2, 2, 3},
        {{1130, 230}, 3, 0, 2, 2, 3},
    };
    for (const Step &s : steps) {
        bRedrawLevel = s.level;
        weight.moveTo(s.p, s.target < 0 ? nullptr : &win(s.target));
        EXPECT_EQ(weight.iPointX, s.p.x);
        EXPECT_EQ(weight.iPointY, s.p.y);
        EXPECT_EQ(tools.scenes.size(), s.scenes);
        EXPECT_EQ(tools.renders.size(), s.renders);
        EXPECT_EQ(activeIndex(), s.active);
    }
    EXPECT_EQ(tools.renders.back(), std::make_pair(TSceneBuf::Move, 100));
    EXPECT_EQ(arWinZOrder.back().get(), &win(3));

    // Once hidden, the weight draws nothing and keeps the point of the last step, 1130, instead of
    // taking 0.
    weight.bVisible = false;
    painter.quads.clear();
    weight.draw();
    weight.moveTo(POINT{0, 0}, nullptr);
    EXPECT_TRUE(painter.quads.empty());
    EXPECT_EQ(weight.iPointX, 1130) << "a weight put away is not carried";
}

TEST(WeightSprite, AMissingSpriteIsAPlainOne) {
    OWeightP w{nullptr};
    // A null image must still give a sprite with a real size, since the weight would otherwise be
    // invisible on the table. Its middle pixel is fully opaque.
    ASSERT_GT(w.W, 0);
    EXPECT_EQ(w.W, w.miWeight->W);
    EXPECT_EQ(getPixelAlpha(*w.miWeight, w.W / 2, w.H / 2), 255);
}

}  // namespace
