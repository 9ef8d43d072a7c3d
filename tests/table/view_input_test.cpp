// The main view's input: modifier codes, the calls of the mouse state
// machine with the busy byte, wheel turns as rotate presses, and the keys.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "table/mouse.h"
#include "table/view_input.h"
#include "table/view_state.h"
#include "tests/table/table_fixture.h"

namespace {

// One handler call with the value bBusy had while the handler ran, which a check made afterwards
// could no longer see. The defaulted comparison lets a test match a whole list of calls at once.
struct TCall {
    char kind; // 'd' down, 'u' up, 'm' move
    int32_t button, code, x, y;
    uint8_t busy; // bBusy during the call
    bool operator==(const TCall &) const = default;
};
// Lets a failed comparison print calls in readable form. The busy byte goes through int, as a
// uint8_t would be printed as a character.
std::ostream &operator<<(std::ostream &o, const TCall &c)
{
    return o << c.kind << "(" << c.button << ", " << c.code << ", " << c.x << ", " << c.y << ") busy "
             << int(c.busy);
}
// Shared by the three recorders below, which are plain functions and have no fixture to write to.
// SetUp empties it, so a test sees just its own calls.
std::vector<TCall> gCalls;

void recordDown(int32_t b, int32_t c, int32_t x, int32_t y) { gCalls.push_back({'d', b, c, x, y, bBusy}); }
void recordUp(int32_t b, int32_t c, int32_t x, int32_t y) { gCalls.push_back({'u', b, c, x, y, bBusy}); }
void recordMove(int32_t b, int32_t c, int32_t x, int32_t y) { gCalls.push_back({'m', b, c, x, y, bBusy}); }

// The scheme of the tests: clockwise is the right button with Command,
// counter-clockwise the left button with Command; the wheel and the second
// side are used unless a test says otherwise.
bool gRotWheel = true, gSingleWin = false;
// Button and code are filled in even when the wheel is switched off; the return value alone says
// whether the press may happen.
bool schemeWheelPress(bool cw, int32_t &button, int32_t &code)
{
    button = cw ? kMouseRight : kMouseLeft;
    code = kModCommand;
    return gRotWheel;
}
bool schemeSingleWin() { return gSingleWin; }

class ViewInput : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        gCalls.clear();
        gRotWheel = true;
        gSingleWin = false;
        bBusy = 0;
        // The wheel sum outlives a single call, so a part of a notch left by one test would make
        // the next one press too early.
        resetWheelSteps();
        rMouseHandlers = TMouseHandlers{recordDown, recordUp, recordMove, schemeWheelPress, schemeSingleWin};
    }
    void TearDown() override
    {
        rMouseHandlers = defaultMouseHandlers();
        TableTest::TearDown();
    }
};

} // namespace

TEST(MouseModifierCode, FirstHeldKeyInShiftOptionControlCommandOrderWins)
{
    struct Case {
        uint32_t held;
        uint8_t code;
    };
    // The codes are not added up: Shift with Command gives 1, not 9, because the first held key in
    // the order decides alone.
    const Case cases[] = {
        {0, 0},
        {kModShift, 1},
        {kModOption, 2},
        {kModControl, 4},
        {kModCommand, 8},
        {kModShift | kModCommand, 1},
        {kModOption | kModControl, 2},
        {kModControl | kModCommand, 4},
        {kModShift | kModOption | kModControl | kModCommand, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mouseModifierCode(c.held), c.code) << "held " << c.held;
}

TEST_F(ViewInput, MouseEventsCallTheMachineWhileBusyAndMovesKeepThePosition)
{
    viewMouseDown(kMouseLeft, kModShift | kModCommand, 10, 20);
    viewMouseMove(kMouseLeft, 0, 11, 22);
    viewMouseUp(kMouseRight, kModOption, 12, 23);
    viewMouseMove(kMouseNone, kModControl, -3, 40);
    // The second number is the modifier code, so Shift with Command arrives as 1, and the last is
    // the busy byte seen inside the handler. A move with no button held is still passed on, as
    // button 2.
    const std::vector<TCall> want = {
        {'d', 0, 1, 10, 20, 1},
        {'m', 0, 0, 11, 22, 1},
        {'u', 1, 2, 12, 23, 1},
        {'m', 2, 4, -3, 40, 1},
    };
    EXPECT_EQ(gCalls, want);
    EXPECT_EQ(bBusy, 0);
    EXPECT_EQ(iMouseX, -3);
    EXPECT_EQ(iMouseY, 40);

    // Without a machine nothing happens, and the busy byte is cleared still.
    rMouseHandlers = TMouseHandlers{};
    // Empty handlers stand for a view with no machine behind it; both entry points must cope with
    // that and leave bBusy at 0.
    viewMouseDown(kMouseLeft, 0, 1, 1);
    viewScrollWheel(0, -120, 0, 1, 1);
    EXPECT_EQ(bBusy, 0);
}

TEST_F(ViewInput, WheelPressesTheRotateActionBySignOfTheSummedDeltas)
{
    struct Case {
        const char *what;
        bool rotWheel;
        float dx, dy, dz;
        double x, y;
        std::vector<TCall> want;
    };
    // The sign of dx + dy picks the direction: 200 - 80 = 120 is positive and turns
    // counter-clockwise. The position is rounded to the nearest pixel with halves away from zero,
    // so 10.5 becomes 11 and -2.5 becomes -3.
    const Case cases[] = {
        {"a notch towards the user turns clockwise", true, 0, -120, 0, 10.5, 20.4, {{'d', 1, 8, 11, 20, 1}}},
        {"a notch away turns counter-clockwise", true, 0, 120, 0, -2.5, 7.6, {{'d', 0, 8, -3, 8, 1}}},
        {"the horizontal delta counts too", true, 200, -80, 0, 1, 1, {{'d', 0, 8, 1, 1, 1}}},
        {"deltas summing to 0 do nothing", true, 120, -120, 0, 1, 1, {}},
        {"without rotate-by-wheel nothing", false, 0, -120, 0, 1, 1, {}},
    };
    for (const Case &c : cases) {
        gCalls.clear();
        // Without this a remainder from one case would count towards the next.
        resetWheelSteps();
        gRotWheel = c.rotWheel;
        viewScrollWheel(c.dx, c.dy, c.dz, c.x, c.y);
        EXPECT_EQ(gCalls, c.want) << c.what;
    }
}

TEST_F(ViewInput, SmallWheelDeltasAddUpToOneNotchAndATurnBackStartsAgain)
{
    // Two turns of -50 make -100, which is not yet a notch; the further -30 brings the sum to -130
    // and causes one press.
    viewScrollWheel(0, -50, 0, 5, 5);
    viewScrollWheel(0, -50, 0, 5, 5);
    EXPECT_TRUE(gCalls.empty());
    viewScrollWheel(0, -30, 0, 5, 5);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].button, kMouseRight);
    // The sum starts again after a press, and after a turn the other way.
    viewScrollWheel(0, -100, 0, 5, 5);
    // The turn back must drop the -100 before it. Then 60 + 50 = 110 is still too little and the
    // last 10 reaches 120, which presses; with the -100 kept, the sum would end at 20.
    viewScrollWheel(0, 60, 0, 5, 5);
    viewScrollWheel(0, 50, 0, 5, 5);
    EXPECT_EQ(gCalls.size(), 1u);
    viewScrollWheel(0, 10, 0, 5, 5);
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[1].button, kMouseLeft);
}

TEST_F(ViewInput, SpaceSwitchesSidesUnlessSingleWindowAndClearsASelectionNotCarried)
{
    makeSyntheticGrid(TSyntheticGrid{.cols = 2, .rows = 1});
    struct Case {
        const char *what;
        bool singleWin;
        uint8_t dragState;
        int32_t side; // the side shown after the key
        uint8_t selected;
    };
    const Case cases[] = {
        {"switches and clears the selection", false, 0, 1, 0},
        {"keeps the selection of carried pieces", false, 1, 1, 1},
        {"single-window mode does nothing", true, 0, 0, 1},
    };
    for (const Case &c : cases) {
        // Each case starts from side 0 with piece 0 selected, so the expected side and selection
        // show what this one key press did.
        switchSide(0);
        gSingleWin = c.singleWin;
        jig(0).selected = 1;
        bHasSelection = 1;
        bDragState = c.dragState;
        EXPECT_FALSE(viewKeyDown(kKeySpace)) << c.what;
        EXPECT_EQ(iCurSide, c.side) << c.what;
        EXPECT_EQ(win(c.side).bVisible, true) << c.what;
        EXPECT_EQ(jig(0).selected, c.selected) << c.what;
        EXPECT_EQ(bBusy, 0) << c.what;
    }
    // The drag state is a global, so it is put back to rest whatever the last case used.
    bDragState = 0;
}

TEST_F(ViewInput, OnlyTheLetterIAsksForTheOverlay)
{
    // A true result is the request for the overlay. The last check shows that none of these keys
    // reaches the mouse handlers.
    EXPECT_TRUE(viewKeyDown(kKeyInfo));
    EXPECT_FALSE(viewKeyDown('I'));
    EXPECT_FALSE(viewKeyDown('x'));
    EXPECT_TRUE(gCalls.empty());
}

TEST(ViewInputDefaults, TheViewReachesThePlayTablesMachineAndSchemeInUse)
{
    // The handlers are fetched once, before rCurMA is changed below, so the checks pass only if
    // the scheme is read at each call and not when the defaults are made.
    const TMouseHandlers d = defaultMouseHandlers();
    EXPECT_EQ(d.playMouseDown, &playMouseDown);
    EXPECT_EQ(d.playMouseUp, &playMouseUp);
    EXPECT_EQ(d.playMouseMove, &playMouseMove);
    // A full copy, put back at the end, because rCurMA is global and other tests use it too.
    const MOUSE_SCHEMA saved = rCurMA;
    for (uint8_t single : {0, 1}) {
        rCurMA.bSingleWin = single;
        EXPECT_EQ(d.singleWin(), single != 0);
    }
    rCurMA.bRotWheel = 0;
    int32_t button = -1, code = -1;
    EXPECT_FALSE(d.wheelPress(true, button, code));
    rCurMA = saved;
}
