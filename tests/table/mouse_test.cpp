#include "table/mouse.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "foundations/file_names.h"
#include "tests/table/table_fixture.h"

namespace {

// Modifier codes.
constexpr int32_t kNone = 0, kShift = 1, kOption = 2, kControl = 4, kCommand = 8;
constexpr int32_t kL = 0, kR = 1, kNoBtn = 2;

// The play table of the piece-operation tests with the windows laid out as the
// view lays them out, a game open, and a host that also records the scene
// requests and carries a weight on demand.
class MouseTest : public TableTest {
protected:
    struct THost : TRecordingHost {
        bool weight = false;
        std::vector<int32_t> scenes, renders;
        bool isWeightVisible() override { return weight; }
        void updateScene(int32_t mode) override { scenes.push_back(mode); }
        void renderScene(TSceneBuf, int32_t mode) override { renders.push_back(mode); }
    };
    THost mhost;
    std::unique_ptr<OFileNames> names;
    OFileNames *savedNames = nullptr;
    // What the glass, weight and pocket hooks were asked.
    std::vector<int32_t> zooms;
    std::vector<POINT> weightPoints;
    std::vector<int32_t> weightTargets;
    int32_t weightDrops = 0;
    std::vector<int32_t> pocketsHidden;

    void SetUp() override {
        TableTest::SetUp();
        setPlayHost(&mhost);
        setenv("XDG_DATA_HOME", ::testing::TempDir().c_str(), 1);
        names = std::make_unique<OFileNames>("/nonexistent");
        names->bOpen = true;
        savedNames = pFileNames;
        pFileNames = names.get();
        rCurMA = kDefaultMouseSchema;
        pDragWin->clear();
        connectMouseMachine();
        for (int32_t s = MW_SIDE0; s <= MW_SIDE1; ++s) {
            win(s).setMrWin(myRect(0, 0, kViewW, kViewH));
            win(s).resizeNoClient();
        }
        win(MW_SIDE1).bVisible = false;
        win(2).setMrWin(myRect(1000, 100, 300, 300));
        win(3).setMrWin(myRect(200, 500, 300, 300));
        for (int32_t p = 2; p <= 5; ++p) win(p).resizeNoClient();
        setupThumbWin(800, 600);
        win(MW_THUMB).changeLT(POINT{600, 300});
        win(MW_THUMB).move();
        rMouseHooks.setGlassZoom = [this](int32_t z) { zooms.push_back(z); };
        rMouseHooks.weightMoveTo = [this](POINT p, OMyWin *w) {
            weightPoints.push_back(p);
            weightTargets.push_back(w ? w->bIndex : -1);
        };
        rMouseHooks.weightDrop = [this] { ++weightDrops; };
        rMouseHooks.setPocketVisible = [this](OMyWin &w, bool v) {
            if (!v) pocketsHidden.push_back(w.bIndex);
            w.setVisible(v);
        };
        activate(MW_SIDE0);
    }

    void TearDown() override {
        pFileNames = savedNames;
        pGlassWin.reset();
        rMouseHooks = TMouseHooks{};
        pDragWin->clear();
        rCurMA = kDefaultMouseSchema;
        TableTest::TearDown();
    }

    static void down(int32_t b, int32_t code, POINT p) { playMouseDown(b, code, p.x, p.y); }
    static void up(int32_t b, int32_t code, POINT p) { playMouseUp(b, code, p.x, p.y); }
    static void moveTo(int32_t b, int32_t code, POINT p) { playMouseMove(b, code, p.x, p.y); }
    static void click(int32_t b, int32_t code, POINT p) {
        down(b, code, p);
        up(b, code, p);
    }
    static POINT plus(POINT p, int32_t dx, int32_t dy) { return POINT{p.x + dx, p.y + dy}; }
    static POINT centre(const TMyRect &r) { return POINT{r.L + r.W / 2, r.T + r.H / 2}; }

    // Shows the glass at (L, T) with a lens over its whole client (zoom 2,
    // mapping as the lens shows the scene).
    OMyWin &showGlass(int32_t L, int32_t T) {
        pGlassWin = std::make_shared<OMyWin>(myRect(L, T, 240, 240), WT_GLASS);
        pGlassWin->bVisible = true;
        pGlassWin->mbZoom3.setBVisible(false);
        rMouseHooks.hitTestGlass = [](int32_t &x, int32_t &y, bool bMap) {
            const TMyRect c = pGlassWin->mrClient;
            if (!pGlassWin->bVisible || !isPtInMyRect(x, y, c)) return false;
            const double ax = c.W / 2, ay = c.H / 2, dx = x - c.L - ax, dy = y - c.T - ay;
            if (dx * dx / (ax * ax) + dy * dy / (ay * ay) > 1.0) return false;
            if (bMap) {
                const int32_t hw = c.W / 2, hh = c.H / 2;
                x = c.L + hw - hw / 2 + (x - c.L) / 2;
                y = c.T + hh - hh / 2 + (y - c.T) / 2;
            }
            return true;
        };
        return *pGlassWin;
    }
};

// ---------------------------------------------------------------------------
// Pieces

TEST_F(MouseTest, PickCarryDropJoins) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 2, .rows = 1});
    place(0, 300, 200);
    place(1, 900, 600);
    const POINT p = viewPointOn(1);
    down(kL, kNone, p);
    EXPECT_EQ(bDragState, 1);
    EXPECT_EQ(iActiveJig, 1);
    EXPECT_EQ(mhost.scenes, std::vector<int32_t>{1});
    // Carried on in two steps to 3 and 2 pixels off its joined place.
    const POINT exact = joinedTo(1, 0);
    const int32_t dx = exact.x - 900 + 3, dy = exact.y - 600 + 2;
    moveTo(kL, kNone, plus(p, dx / 2, dy / 2));
    EXPECT_EQ(jig(1).x, 900 + dx / 2);
    EXPECT_EQ(bRedrawLevel, 2);
    EXPECT_EQ(mhost.renders, (std::vector<int32_t>{100, 2}));
    moveTo(kL, kNone, plus(p, dx, dy));
    up(kL, kNone, plus(p, dx, dy));
    EXPECT_EQ(jig(0).group, jig(1).group);
    EXPECT_EQ(jig(1).x, exact.x);
    EXPECT_EQ(jig(1).y, exact.y);
    EXPECT_EQ(bDragState, 0);
    EXPECT_EQ(iActiveJig, -1);
    EXPECT_EQ(bRedrawLevel, 1);
}

TEST_F(MouseTest, CarriedSelectionMovesWholeAndNeverJoins) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 3, .rows = 1});
    place(0, 300, 200);
    place(1, 500, 200);
    place(2, 900, 600);
    // A band around pieces 0 and 1.
    down(kL, kNone, POINT{280, 180});
    EXPECT_EQ(bDragState, 2);
    EXPECT_EQ(mhost.scenes, std::vector<int32_t>{5});
    moveTo(kL, kNone, POINT{580, 280});
    EXPECT_EQ(mhost.renders, (std::vector<int32_t>{100, 6}));
    up(kL, kNone, POINT{580, 280});
    ASSERT_EQ(bHasSelection, 1);
    EXPECT_EQ(jig(0).selected + jig(1).selected, 2);
    EXPECT_EQ(jig(2).selected, 0);
    // Carried by piece 1 so that piece 0 would lie exactly beside piece 2.
    const POINT p = viewPointOn(1);
    const POINT exact = joinedTo(0, 2);
    down(kL, kNone, p);
    moveTo(kL, kNone, plus(p, exact.x - 300, exact.y - 200));
    up(kL, kNone, plus(p, exact.x - 300, exact.y - 200));
    EXPECT_EQ(jig(0).x, exact.x);
    EXPECT_EQ(jig(1).x, 500 + exact.x - 300) << "the whole selection moved";
    EXPECT_NE(jig(0).group, jig(2).group);
    EXPECT_EQ(jig(0).selected + jig(1).selected, 2) << "the selection stays";
    EXPECT_EQ(bDragState, 0);
    // A press on an unselected piece clears the selection and carries its group.
    down(kL, kNone, viewPointOn(2));
    EXPECT_EQ(bHasSelection, 0);
    EXPECT_EQ(jig(0).selected + jig(1).selected, 0);
    EXPECT_EQ(iActiveJig, 2);
}

// A band from (sx, sy) to (ex, ey) around a piece at (400, 300), 60 wide and
// high (a third of it, 20, may lie outside). Dragged left or up, the band is
// normalised from its start, which lies one pixel inside the pixels it spans.
struct TBandCase {
    int32_t sx, sy, ex, ey;
    bool selects;
};
class Band : public MouseTest, public ::testing::WithParamInterface<TBandCase> {};

TEST_P(Band, IsNormalisedBeforeTheSelectionTest) {
    const TBandCase c = GetParam();
    makeSyntheticGrid(TSyntheticGrid{.cols = 3, .rows = 3});
    for (int32_t i = 0; i < 9; ++i) place(i, 1200, 800);
    place(4, 400, 300);
    down(kL, kNone, POINT{c.sx, c.sy});
    moveTo(kL, kNone, POINT{(c.sx + c.ex) / 2, (c.sy + c.ey) / 2});
    moveTo(kL, kNone, POINT{c.ex, c.ey});
    up(kL, kNone, POINT{c.ex, c.ey});
    EXPECT_EQ(jig(4).selected, c.selects ? 1 : 0);
    EXPECT_EQ(mrSelRect.W >= 0 && mrSelRect.H >= 0, true);
    EXPECT_EQ(bDragState, 0);
}

// The piece needs L <= 420, T <= 320, L + W >= 440, T + H >= 340; its opaque
// cell (410..449, 310..349) takes presses, so the bands start beside it.
INSTANTIATE_TEST_SUITE_P(Directions, Band,
                         ::testing::Values(TBandCase{405, 305, 439, 339, true}, TBandCase{421, 305, 439, 339, false},
                                           TBandCase{405, 305, 438, 339, false},
                                           TBandCase{405, 305, 439, 338, false},
                                           TBandCase{441, 355, 405, 300, true},   // left, from one past the piece
                                           TBandCase{440, 355, 405, 300, false},  // left, from its last column
                                           TBandCase{455, 341, 405, 300, true},   // up, from one past the piece
                                           TBandCase{455, 340, 405, 300, false},  // up, from its last row
                                           TBandCase{405, 355, 439, 300, true})); // right and up

TEST_F(MouseTest, RotationByButtonAndItsSchemeChoices) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 2, .rows = 1, .rotate = true});
    place(1, 700, 500);
    // The nine actions the options offer, each in turn as the clockwise one,
    // with the next one counter-clockwise and the one after for the other side.
    const MOUSE_ACTION offered[9] = {{0, 2}, {0, 8}, {0, 4}, {0, 1}, {1, 0}, {1, 2}, {1, 8}, {1, 4}, {1, 1}};
    for (int32_t k = 0; k < 9; ++k) {
        rCurMA.RotCW = offered[k];
        rCurMA.RotCCW = offered[(k + 1) % 9];
        rCurMA.MoveOW = offered[(k + 2) % 9];
        for (int32_t t = 0; t < 9; ++t) {
            SCOPED_TRACE(testing::Message() << "scheme " << k << ", press " << t);
            jig(1).rot = 0;
            jig(1).win = 0;
            calcJigRotSize(1);
            place(1, 700, 500);
            const POINT p = viewPointOn(1);
            down(offered[t].bButton, offered[t].bShift, p);
            const int32_t want = t == k ? 1 : t == (k + 1) % 9 ? 3 : 0;
            EXPECT_EQ(jig(1).rot, want);
            EXPECT_EQ(bDragState, 0) << "a turn or another press never picks up";
            up(offered[t].bButton, offered[t].bShift, p);
            EXPECT_EQ(jig(1).win, t == (k + 2) % 9 ? 1 : 0) << "only the other-side action's release sends";
        }
    }
}

TEST_F(MouseTest, NoTurnsInAGameWithoutRotation) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 2, .rows = 1});
    place(1, 700, 500);
    const POINT p = viewPointOn(1);
    down(kR, kCommand, p);
    EXPECT_EQ(jig(1).rot, 0);
    EXPECT_EQ(bDragState, 0);
    EXPECT_EQ(iActiveJig, -1);
    up(kR, kCommand, p);
    EXPECT_EQ(jig(1).win, 0);
}

TEST_F(MouseTest, WheelStepsPressTheRotateActions) {
    struct TCase {
        uint8_t wheel;
        bool clockwise;
        bool presses;
        int32_t button, code;
    };
    for (const TCase c : {TCase{1, true, true, 1, 8}, TCase{1, false, true, 0, 8}, TCase{0, true, false, 0, 0},
                          TCase{0, false, false, 0, 0}}) {
        rCurMA.bRotWheel = c.wheel;
        int32_t b = -1, code = -1;
        EXPECT_EQ(mouseWheelPress(c.clockwise, b, code), c.presses);
        if (c.presses) {
            EXPECT_EQ(b, c.button);
            EXPECT_EQ(code, c.code);
        }
    }
    // A wheel step (a press without a release) turns the group under the mouse.
    makeSyntheticGrid(TSyntheticGrid{.cols = 2, .rows = 1, .rotate = true});
    place(1, 700, 500);
    rCurMA.bRotWheel = 1;
    int32_t b, code;
    ASSERT_TRUE(mouseWheelPress(false, b, code));
    down(b, code, viewPointOn(1));
    EXPECT_EQ(jig(1).rot, 3);
    ASSERT_TRUE(mouseWheelPress(true, b, code));
    down(b, code, viewPointOn(1));
    down(b, code, viewPointOn(1));
    EXPECT_EQ(jig(1).rot, 1);
}

// A press while pieces are carried: the carry goes on in its window; only the
// rotate actions act. A wheel step over the thumbnail or over an empty spot
// of the scrolled table starts no window action.
TEST_F(MouseTest, PressesWhileCarryingKeepTheCarry) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 2, .rows = 1, .rotate = true});
    place(1, 300, 300);
    win(MW_THUMB).bVisible = true;
    const POINT p = viewPointOn(1);
    down(kL, kNone, p);
    const POINT overThumb = centre(win(MW_THUMB).mrClient);
    moveTo(kL, kNone, overThumb);
    ASSERT_EQ(jig(1).win, 0) << "the thumbnail takes no pieces";
    const TMyRect thumbWin = win(MW_THUMB).mrWin;
    down(kR, kCommand, overThumb);  // the wheel's clockwise press
    EXPECT_EQ(jig(1).rot, 1);
    EXPECT_EQ(pDragWin->bDragAction, WA_NONE);
    EXPECT_EQ(activeIndex(), MW_SIDE0);
    EXPECT_EQ(bDragState, 1);
    moveTo(kL, kNone, plus(overThumb, 40, 30));
    EXPECT_EQ(win(MW_THUMB).mrWin.L, thumbWin.L) << "the thumbnail did not start moving";
    const POINT empty{100, 900};
    moveTo(kL, kNone, empty);
    down(kR, kCommand, empty);
    EXPECT_EQ(pDragWin->bDragAction, WA_NONE) << "no drag-scroll in the middle of a carry";
    EXPECT_EQ(jig(1).rot, 2);
    up(kL, kNone, empty);
    EXPECT_EQ(bDragState, 0);
    EXPECT_EQ(win(MW_SIDE0).iScrollL, 0);
}

TEST_F(MouseTest, TheOtherSideByTheRightButton) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 3, .rows = 1});
    place(0, 300, 300);
    place(1, 600, 300);
    place(2, 900, 300);
    joinGroups({0, 1});
    // A right press on a piece does nothing; its release sends the group.
    down(kR, kNone, viewPointOn(1));
    EXPECT_EQ(bDragState, 0);
    EXPECT_EQ(pDragWin->bDragAction, WA_NONE);
    up(kR, kNone, viewPointOn(1));
    EXPECT_EQ(jig(0).win, 1);
    EXPECT_EQ(jig(1).win, 1);
    EXPECT_EQ(jig(2).win, 0);
    // While carrying, the release sends the carried group and ends the carry.
    const POINT p = viewPointOn(2);
    down(kL, kNone, p);
    moveTo(kL, kNone, plus(p, 50, 0));
    click(kR, kNone, plus(p, 50, 0));
    EXPECT_EQ(jig(2).win, 1);
    EXPECT_EQ(bDragState, 0);
    up(kL, kNone, plus(p, 50, 0));
    EXPECT_EQ(jig(2).win, 1);
    // In single-window mode the release sends nothing.
    jig(2).win = 0;
    rCurMA.bSingleWin = 1;
    click(kR, kNone, viewPointOn(2));
    EXPECT_EQ(jig(2).win, 0);
}

TEST_F(MouseTest, APuzzleTurnedUprightWhileCarriedAndSentOverIsCongratulated) {
    // Both pieces joined and a quarter turn short of upright: the turn while
    // carrying solves the puzzle, but the check waits for the carry's end,
    // which here is the move to the other side.
    clearPlayState();
    makeSyntheticGrid(TSyntheticGrid{.cols = 2, .rows = 1, .rotate = true});
    for (int32_t i = 0; i < 2; ++i) {
        jig(i).rot = 3;
        calcJigRotSize(i);
    }
    place(0, 300, 300);
    place(1, 300, 300 + jig(0).shownH);
    joinGroups({0, 1});
    const POINT p = viewPointOn(0);
    down(kL, kNone, p);
    moveTo(kL, kNone, plus(p, 20, 0));
    down(kR, kCommand, plus(p, 20, 0));  // the wheel's clockwise press
    up(kR, kCommand, plus(p, 20, 0));
    ASSERT_EQ(jig(0).rot, 0);
    ASSERT_EQ(jig(1).rot, 0);
    EXPECT_EQ(bSolved, 0);
    EXPECT_TRUE(ui.messages.empty());
    click(kR, kNone, plus(p, 20, 0));
    EXPECT_EQ(jig(0).win, 1);
    EXPECT_EQ(bDragState, 0);
    EXPECT_EQ(bSolved, 1);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"MS_Congratulat"});
    up(kL, kNone, plus(p, 20, 0));
    EXPECT_EQ(ui.messages.size(), 1u);
}

// ---------------------------------------------------------------------------
// Click-to-drag

struct TClickCase {
    int32_t dx, dy;
    bool keepsCarrying;
};
class ClickToDrag : public MouseTest, public ::testing::WithParamInterface<TClickCase> {};

TEST_P(ClickToDrag, TheReleaseNearThePickKeepsThePiecesCarried) {
    const TClickCase c = GetParam();
    rCurMA.bClickToDrag = 1;
    makeSyntheticGrid(TSyntheticGrid{.cols = 2, .rows = 1});
    place(1, 600, 400);
    const POINT p = viewPointOn(1);
    down(kL, kNone, p);
    up(kL, kNone, plus(p, c.dx, c.dy));
    EXPECT_EQ(bDragState, c.keepsCarrying ? 1 : 0);
    if (!c.keepsCarrying) return;
    // The pieces follow the mouse with no button; the next click drops them.
    moveTo(kNoBtn, kNone, plus(p, 100, 50));
    EXPECT_EQ(jig(1).x, 700);
    EXPECT_EQ(jig(1).y, 450);
    down(kL, kNone, plus(p, 100, 50));
    EXPECT_EQ(bDragState, 1) << "the second press only waits for its release";
    up(kL, kNone, plus(p, 100, 50));
    EXPECT_EQ(bDragState, 0);
    EXPECT_EQ(iActiveJig, -1);
}

INSTANTIATE_TEST_SUITE_P(Offsets, ClickToDrag,
                         ::testing::Values(TClickCase{0, 0, true}, TClickCase{1, 2, true}, TClickCase{-1, -2, true},
                                           TClickCase{2, 0, false}, TClickCase{0, 3, false},
                                           TClickCase{-2, 1, false}));

TEST_F(MouseTest, ClickToDragDropsWhereAPressLeftNoActiveWindow) {
    rCurMA.bClickToDrag = 1;
    makeSyntheticGrid(TSyntheticGrid{.cols = 2, .rows = 1});
    place(1, 600, 400);
    const POINT p = viewPointOn(1);
    click(kL, kNone, p);
    ASSERT_EQ(bDragState, 1);
    setActiveWin(nullptr);
    up(kL, kNone, plus(p, 30, 0));
    EXPECT_EQ(bDragState, 0);
    EXPECT_EQ(jig(1).x, 630);
}

// ---------------------------------------------------------------------------
// Scrolling

TEST_F(MouseTest, ArrowsThumbsAndDragScrollKeepTheSidesAlike) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 2, .rows = 1});
    place(1, 600, 400);
    OMyWin &s0 = win(MW_SIDE0);
    const OMyWin &s1 = win(MW_SIDE1);
    ASSERT_TRUE(s0.bHorScrollVisible && s0.bVerScrollVisible);
    click(kL, kNone, centre(s0.mbHorRight.MR));
    EXPECT_EQ(s0.iScrollL, kTableW / 10);
    EXPECT_EQ(s1.iScrollL, kTableW / 10);
    click(kL, kNone, centre(s0.mbVerDown.MR));
    EXPECT_EQ(s0.iScrollT, kTableH / 10);
    click(kL, kNone, centre(s0.mbHorLeft.MR));
    click(kL, kNone, centre(s0.mbHorLeft.MR));
    EXPECT_EQ(s0.iScrollL, 0) << "the left arrow stops at 0";
    // The horizontal thumb follows the mouse along its track.
    const TMyRect thumb = s0.mbHorThumb.MR, track = s0.mrHorScroll;
    const POINT grip = plus(POINT{thumb.L, thumb.T}, 5, 5);
    down(kL, kNone, grip);
    EXPECT_EQ(pDragWin->bDragAction, WA_HTHUMB);
    moveTo(kL, kNone, plus(grip, 100, 40));
    EXPECT_EQ(s0.mbHorThumb.MR.L, thumb.L + 100);
    EXPECT_EQ(s0.iScrollL, (thumb.L + 100 - track.L) * kTableW / track.W);
    EXPECT_EQ(s1.iScrollL, s0.iScrollL);
    EXPECT_EQ(mhost.renders.back(), 0) << "a side is rendered whole";
    up(kL, kNone, plus(grip, 100, 40));
    EXPECT_EQ(pDragWin->bDragAction, WA_NONE);
    // The right button on an empty spot drags the table; its release sends nothing.
    const int32_t before = s0.iScrollL, thumbL = s0.mbHorThumb.MR.L;
    down(kR, kNone, POINT{300, 300});
    EXPECT_EQ(pDragWin->bDragAction, WA_DRAGSCROLL);
    moveTo(kR, kNone, POINT{270, 300});
    EXPECT_EQ(s0.mbHorThumb.MR.L, thumbL + 30);
    EXPECT_GT(s0.iScrollL, before);
    EXPECT_EQ(s1.iScrollL, s0.iScrollL);
    up(kR, kNone, POINT{270, 300});
    EXPECT_EQ(jig(0).win + jig(1).win, 0);
    // A move with no button ends a drag-scroll.
    down(kR, kNone, POINT{300, 300});
    moveTo(kNoBtn, kNone, POINT{250, 300});
    EXPECT_EQ(pDragWin->bDragAction, WA_NONE);
    EXPECT_EQ(s0.mbHorThumb.MR.L, thumbL + 30);
}

// ---------------------------------------------------------------------------
// Windows

// A pocket dragged by its caption to (L, T): the release keeps 44 pixels of it
// in view on the left and the right, its top in view and its caption above
// the bottom.
struct TKeepCase {
    int32_t L, T, wantL, wantT;
};
class KeepInView : public MouseTest, public ::testing::WithParamInterface<TKeepCase> {};

TEST_P(KeepInView, AMovedPocketComesBackIntoView) {
    const TKeepCase c = GetParam();
    makeSyntheticGrid(TSyntheticGrid{.cols = 1, .rows = 1});
    OMyWin &pocket = win(2);
    pocket.bVisible = true;
    const POINT grip{1100, 105};  // on the caption
    down(kL, kNone, grip);
    ASSERT_EQ(pDragWin->bDragAction, WA_MOVE);
    EXPECT_EQ(activeIndex(), 2);
    EXPECT_EQ(arWinZOrder.back().get(), &pocket) << "the pocket comes to the front";
    EXPECT_EQ(mhost.scenes, std::vector<int32_t>{3});
    const POINT to{c.L + 100, c.T + 5};
    moveTo(kL, kNone, to);
    EXPECT_EQ(pocket.mrWin.L, c.L);
    EXPECT_EQ(pocket.mrClient.L, c.L + 4) << "laid out as it moves";
    EXPECT_EQ(mhost.renders, (std::vector<int32_t>{100, 4}));
    up(kL, kNone, to);
    EXPECT_EQ(pocket.mrWin.L, c.wantL);
    EXPECT_EQ(pocket.mrWin.T, c.wantT);
    EXPECT_EQ(pocket.mrWin.W, 300);
}

INSTANTIATE_TEST_SUITE_P(Edges, KeepInView,
                         ::testing::Values(TKeepCase{500, 400, 500, 400},        // inside
                                           TKeepCase{1590, 400, 1556, 400},      // 10 pixels at the right
                                           TKeepCase{-290, 400, -256, 400},      // 10 pixels at the left
                                           TKeepCase{-256, 400, -256, 400},      // 44 at the left, R = 43
                                           TKeepCase{700, -50, 700, 0},          // above the view
                                           TKeepCase{700, 990, 700, 978},        // caption below the bottom
                                           TKeepCase{1700, 1200, 1556, 978}));   // off a corner

TEST_F(MouseTest, TheGlassKeeps38PixelsInViewAndZooms) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 1, .rows = 1});
    OMyWin &glass = showGlass(600, 300);
    const POINT hand{605, 305};  // a corner hand, outside the lens
    down(kL, kNone, hand);
    EXPECT_EQ(pActiveWin, &glass);
    ASSERT_EQ(pDragWin->bDragAction, WA_MOVE);
    EXPECT_EQ(mhost.scenes, std::vector<int32_t>{3});
    moveTo(kL, kNone, POINT{6 - 230, 305});  // R = 10
    EXPECT_EQ(glass.mrWin.R, 10);
    up(kL, kNone, POINT{6 - 230, 305});
    EXPECT_EQ(glass.mrWin.R, 37);
    // Moved off the bottom right: its top-left comes back to 38 pixels from the edges.
    down(kL, kNone, POINT{glass.mrWin.L + 5, 305});
    moveTo(kL, kNone, POINT{1595, 995});
    up(kL, kNone, POINT{1595, 995});
    EXPECT_EQ(glass.mrWin.L, kViewW - 38);
    EXPECT_EQ(glass.mrWin.T, kViewH - 38);
    // Its zoom buttons switch 2 and 3 on their release.
    glass.changeLT(POINT{600, 300});
    glass.move();
    ASSERT_TRUE(glass.mbZoom2.bVisible);
    const POINT zoom = centre(glass.mbZoom2.MR);
    down(kL, kNone, zoom);
    EXPECT_TRUE(glass.mbZoom2.bDown);
    EXPECT_TRUE(zooms.empty());
    up(kL, kNone, zoom);
    EXPECT_EQ(zooms, std::vector<int32_t>{3});
    EXPECT_FALSE(glass.mbZoom2.bVisible);
    EXPECT_TRUE(glass.mbZoom3.bVisible);
    EXPECT_FALSE(glass.mbZoom2.bDown);
    click(kL, kNone, centre(glass.mbZoom3.MR));
    EXPECT_EQ(zooms, (std::vector<int32_t>{3, 2}));
    EXPECT_TRUE(glass.mbZoom2.bVisible);
    EXPECT_FALSE(glass.mbZoom3.bVisible);
}

TEST_F(MouseTest, ResizingKeepsTheLimitsAndTheThumbnailsProportions) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 1, .rows = 1});
    OMyWin &pocket = win(2);
    pocket.bVisible = true;
    const POINT corner{1290, 390};
    down(kL, kNone, corner);
    ASSERT_EQ(pDragWin->bDragAction, WA_RESIZE);
    moveTo(kL, kNone, POINT{1000, 150});
    EXPECT_EQ(pocket.mrClient.W, kMinScrollClientS);
    EXPECT_EQ(pocket.mrClient.H, kMinScrollClientS);
    EXPECT_EQ(pocket.mrWin.L, 1000);
    moveTo(kL, kNone, POINT{1390, 440});
    EXPECT_EQ(pocket.mrWin.W, 400);
    EXPECT_EQ(pocket.mrWin.H, 350);
    up(kL, kNone, POINT{1390, 440});
    // The thumbnail's client keeps the picture's 4:3 within 400 x 300.
    OMyWin &thumb = win(MW_THUMB);
    thumb.bVisible = true;
    const POINT tc{thumb.mrWin.R - 2, thumb.mrWin.B - 2};
    down(kL, kNone, tc);
    ASSERT_EQ(pDragWin->bDragAction, WA_RESIZE);
    for (int32_t dx : {60, 120, 400}) {
        moveTo(kL, kNone, plus(tc, dx, 0));
        EXPECT_EQ(thumb.mrClient.W, std::min(200 + dx, 400));
        EXPECT_EQ(thumb.mrClient.H, thumb.mrClient.W * 300 / 400);
    }
    up(kL, kNone, tc);
    // Through its client the thumbnail moves.
    down(kL, kNone, centre(thumb.mrClient));
    EXPECT_EQ(pDragWin->bDragAction, WA_MOVE);
}

TEST_F(MouseTest, ASidesFrameAndScrollCornerStayInert) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 1, .rows = 1});
    OMyWin &s0 = win(MW_SIDE0);
    const TMyRect before = s0.mrWin;
    const POINT corner = centre(s0.mrScrollsCorner);
    down(kL, kNone, corner);
    EXPECT_EQ(pDragWin->bDragAction, WA_NONE);
    moveTo(kL, kNone, POINT{800, 500});
    up(kL, kNone, POINT{800, 500});
    EXPECT_EQ(s0.mrWin.W, before.W);
    EXPECT_EQ(s0.mrWin.H, before.H);
    EXPECT_EQ(s0.mrWin.L, 0);
}

TEST_F(MouseTest, CloseButtonsHideOnTheirRelease) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 1, .rows = 1});
    OMyWin &pocket = win(2);
    pocket.bVisible = true;
    const POINT x = centre(pocket.mbClose.MR);
    down(kL, kNone, x);
    EXPECT_EQ(pDragWin->bDragAction, WA_CLOSE);
    EXPECT_TRUE(pocket.bVisible);
    EXPECT_TRUE(pocket.mbClose.bDown);
    up(kL, kNone, x);
    EXPECT_FALSE(pocket.bVisible);
    EXPECT_EQ(pocketsHidden, std::vector<int32_t>{2});
    EXPECT_FALSE(pocket.mbClose.bDown);
    OMyWin &thumb = win(MW_THUMB);
    thumb.bVisible = true;
    click(kL, kNone, centre(thumb.mbClose.MR));
    EXPECT_FALSE(thumb.bVisible);
    EXPECT_EQ(pocketsHidden.size(), 1u) << "the thumbnail is not a pocket";
}

// A wheel step is a press with no release: a window control it lands on ends
// with the next move that holds no button.
TEST_F(MouseTest, AWheelStepOnAWindowLeavesNoActionRunning) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 1, .rows = 1});
    OMyWin &pocket = win(2);
    pocket.bVisible = true;
    const TMyRect before = pocket.mrWin;
    down(kL, kCommand, POINT{1100, 105});
    moveTo(kNoBtn, kNone, POINT{1150, 300});
    moveTo(kNoBtn, kNone, POINT{1180, 320});
    EXPECT_EQ(pocket.mrWin.L, before.L);
    EXPECT_EQ(pocket.mrWin.T, before.T);
    EXPECT_EQ(pDragWin->bDragAction, WA_NONE);
}

TEST_F(MouseTest, APressOutsideEveryClientDeactivatesAndWindowsGoneEndTheirAction) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 1, .rows = 1});
    // The pocket's caption band holds no control: a press there with the
    // pocket hidden falls through to the side below.
    down(kL, kNone, POINT{1100, 105});
    EXPECT_EQ(activeIndex(), MW_SIDE0);
    up(kL, kNone, POINT{1100, 105});
    // Beyond the view no window is hit: none stays active.
    down(kL, kNone, POINT{kViewW + 50, 500});
    EXPECT_EQ(pActiveWin, nullptr);
    up(kL, kNone, POINT{kViewW + 50, 500});
    // On the side's scroll bar track no piece and no band starts.
    OMyWin &s0 = win(MW_SIDE0);
    const POINT bar{s0.mrHorScroll.R - 1, s0.mrHorScroll.T + 3};
    down(kL, kNone, bar);
    EXPECT_NE(pDragWin->bDragAction, WA_NONE);
    up(kL, kNone, bar);
    EXPECT_EQ(bDragState, 0);
    // A glass replaced in the middle of its move: the old one stays put.
    showGlass(600, 300);
    const OMyWinPtr old = pGlassWin;
    down(kL, kNone, POINT{605, 305});
    ASSERT_EQ(pDragWin->bDragAction, WA_MOVE);
    pGlassWin = std::make_shared<OMyWin>(myRect(0, 0, 240, 240), WT_GLASS);
    activate(MW_SIDE0);
    moveTo(kL, kNone, POINT{700, 400});
    EXPECT_EQ(old->mrWin.L, 600);
    EXPECT_EQ(pDragWin->bDragAction, WA_NONE);
}

// ---------------------------------------------------------------------------
// Drop targets, pockets, weight, glass, hover

struct TDropCase {
    int32_t active;
    POINT at;
    int32_t want;  // window index, -1 none
};
class DropWin : public MouseTest, public ::testing::WithParamInterface<TDropCase> {};

TEST_P(DropWin, FindsWhereCarriedThingsGo) {
    const TDropCase c = GetParam();
    win(2).bVisible = true;
    win(3).bVisible = true;
    activate(c.active);
    OMyWin *w = findDropWin(c.at.x, c.at.y);
    EXPECT_EQ(w ? w->bIndex : -1, c.want);
}

// Pocket 2's client: (1004, 122) 292 x 274; pocket 3's: (204, 522).
INSTANTIATE_TEST_SUITE_P(Cases, DropWin,
                         ::testing::Values(TDropCase{MW_SIDE0, {1100, 200}, 2},  // side -> pocket
                                           TDropCase{MW_SIDE0, {800, 200}, -1},  // side -> side
                                           TDropCase{MW_SIDE0, {1100, 105}, -1}, // a pocket's caption
                                           TDropCase{2, {800, 200}, 0},          // pocket -> side
                                           TDropCase{2, {1100, 200}, -1},        // pocket -> itself
                                           TDropCase{2, {300, 600}, 3},          // pocket -> pocket
                                           TDropCase{MW_SIDE0, {700, 992}, -1},  // the side's own bar
                                           TDropCase{2, {700, 992}, -1}));       // the side's bar, not active

TEST_F(MouseTest, TheActivePocketsScrollBarShieldsThePocketBelow) {
    OMyWin &below = win(2), &above = win(3);
    below.bVisible = above.bVisible = true;
    above.setMrWin(myRect(900, 0, 300, 300));
    above.iMaxScrollW = above.iMaxScrollH = 1000;
    above.resizeNoClient();
    ASSERT_TRUE(above.bHorScrollVisible);
    const POINT onBar{1100, above.mrHorScroll.T + 3};
    ASSERT_TRUE(isPtInMyRect(onBar.x, onBar.y, below.mrClient));
    activate(3);
    EXPECT_EQ(findDropWin(onBar.x, onBar.y), nullptr);
    activate(MW_SIDE0);
    EXPECT_EQ(findDropWin(onBar.x, onBar.y), &below);
}

TEST_F(MouseTest, CarryingIntoAPocketAndBack) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 2, .rows = 1});
    place(1, 600, 400);
    OMyWin &pocket = win(2);
    pocket.bVisible = true;
    const POINT p = viewPointOn(1);
    down(kL, kNone, p);
    moveTo(kL, kNone, POINT{1100, 250});
    EXPECT_EQ(jig(1).win, 2);
    EXPECT_EQ(activeIndex(), 2);
    moveTo(kL, kNone, POINT{1150, 260});
    EXPECT_EQ(jig(1).win, 2);
    up(kL, kNone, POINT{1150, 260});
    EXPECT_EQ(jig(1).win, 2);
    EXPECT_FALSE(mhost.scrollSizeUpdates.empty());
    EXPECT_EQ(mhost.scrollSizeUpdates.back(), 2) << "the pocket's extent follows the drop";
    // Out again onto the side.
    down(kL, kNone, POINT{1150, 260});
    ASSERT_EQ(bDragState, 1);
    moveTo(kL, kNone, POINT{500, 600});
    up(kL, kNone, POINT{500, 600});
    EXPECT_EQ(jig(1).win, 0);
}

TEST_F(MouseTest, TheWeightIsCarriedAndDroppedByTheLeftRelease) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 1, .rows = 1});
    place(0, 600, 400);
    win(2).bVisible = true;
    mhost.weight = true;
    down(kL, kNone, viewPointOn(0));
    EXPECT_EQ(bDragState, 0) << "no piece is picked up";
    moveTo(kNoBtn, kNone, POINT{1100, 200});
    moveTo(kNoBtn, kNone, POINT{800, 200});
    ASSERT_EQ(weightPoints.size(), 2u);
    EXPECT_EQ(weightPoints[0].x, 1100);
    EXPECT_EQ(weightTargets, (std::vector<int32_t>{2, -1}));
    EXPECT_EQ(bRedrawLevel, 2);
    up(kR, kNone, POINT{800, 200});
    EXPECT_EQ(weightDrops, 0);
    up(kL, kNone, POINT{800, 200});
    EXPECT_EQ(weightDrops, 1);
}

TEST_F(MouseTest, ThroughTheLensPiecesAreHitAtTheScenePointShown) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 1, .rows = 1});
    // The lens at (800, 400) 240 x 240 shows around its centre (920, 520) at
    // zoom 2: the screen point (1020, 520) shows the scene point (970, 520).
    place(0, 950, 500);
    showGlass(800, 400);
    down(kL, kNone, POINT{1020, 520});
    EXPECT_EQ(bDragState, 1);
    EXPECT_EQ(iActiveJig, 0);
    up(kL, kNone, POINT{1020, 520});
    // Without the lens the same press starts a band.
    pGlassWin->bVisible = false;
    down(kL, kNone, POINT{1020, 520});
    EXPECT_EQ(bDragState, 2);
}

TEST_F(MouseTest, HoverRedrawsOnlyWhileAButtonIsOrWasHighlighted) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 1, .rows = 1});
    OMyWin &pocket = win(2);
    pocket.bVisible = true;
    struct TStep {
        POINT at;
        uint8_t level;
        bool high;
    };
    const POINT close = centre(pocket.mbClose.MR);
    for (const TStep &s : {TStep{{800, 500}, 0, false}, TStep{close, 1, true}, TStep{plus(close, 1, 0), 1, true},
                           TStep{{1150, 250}, 1, false}, TStep{{1160, 250}, 0, false}}) {
        bRedrawLevel = 0;
        moveTo(kNoBtn, kNone, s.at);
        EXPECT_EQ(bRedrawLevel, s.level) << s.at.x << "," << s.at.y;
        EXPECT_EQ(pocket.mbClose.bHigh, s.high);
    }
    showGlass(100, 100);
    bRedrawLevel = 0;
    moveTo(kNoBtn, kNone, POINT{800, 500});
    EXPECT_EQ(bRedrawLevel, 1) << "the glass shows the scene under it";
}

TEST_F(MouseTest, NothingHappensWithoutAGame) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 1, .rows = 1});
    place(0, 600, 400);
    names->bOpen = false;
    bRedrawLevel = 0;
    down(kL, kNone, viewPointOn(0));
    EXPECT_EQ(bRedrawLevel, 1);
    EXPECT_EQ(bDragState, 0);
    moveTo(kL, kNone, POINT{700, 500});
    up(kL, kNone, POINT{700, 500});
    EXPECT_EQ(jig(0).x, 600);
}

TEST_F(MouseTest, TheWindowSetKeepsWindowsInViewThroughItsHook) {
    ASSERT_TRUE(rWinHooks.keepWinsInView);
    OMyWin &pocket = win(2);
    pocket.bVisible = true;
    pocket.changeLT(POINT{1590, 2000});
    pocket.move();
    rWinHooks.viewSize = [] { return SIZE{kViewW, kViewH}; };
    resizePlayWins();
    EXPECT_EQ(pocket.mrWin.L, kViewW - 44);
    EXPECT_EQ(pocket.mrWin.T, kViewH - 22);
}

}  // namespace
