/*
 * Turns view events into calls through the rMouseHandlers table, with held keys reduced to one
 * modifier code. Presses, releases and moves pass straight through, while wheel deltas gather in
 * gWheelSum until they amount to a press. Space acts on the selection and the table side directly.
 * The busy byte is raised around the work.
 */
#include "table/view_input.h"

#include <cmath>

#include "table/mouse.h"
#include "table/piece_ops.h"
#include "table/view_state.h"
#include "table/windows.h"

namespace {
bool isSingleWinMode()
{
    return rCurMA.bSingleWin != 0;
}
} // namespace

TMouseHandlers rMouseHandlers = defaultMouseHandlers();

TMouseHandlers defaultMouseHandlers()
{
    return TMouseHandlers{playMouseDown, playMouseUp, playMouseMove, mouseWheelPress, isSingleWinMode};
}

namespace {

// The busy byte for the time of one event.
struct TEventBusy {
    TEventBusy() { bBusy = 1; }
    // The end writes 0 rather than the earlier value, so these scopes must not be nested.
    ~TEventBusy() { bBusy = 0; }
    TEventBusy(const TEventBusy &) = delete;
    TEventBusy &operator=(const TEventBusy &) = delete;
};

void callMachine(TMouseHandler handler, int32_t button, uint32_t held, int32_t x, int32_t y)
{
    TEventBusy busy;
    if (handler)
        handler(button, mouseModifierCode(held), x, y);
}

float gWheelSum = 0.0f; // deltas gathered towards the next notch

int32_t roundHalfAway(double v)
{
    return static_cast<int32_t>(std::lround(v));
}

} // namespace

uint8_t mouseModifierCode(uint32_t held)
{
    // The list order is the priority: Option with Control held (2 + 4) gives 2.
    for (uint32_t key : {kModShift, kModOption, kModControl, kModCommand})
        if (held & key)
            return static_cast<uint8_t>(key);
    return 0;
}

void viewMouseDown(int32_t button, uint32_t held, int32_t x, int32_t y)
{
    callMachine(rMouseHandlers.playMouseDown, button, held, x, y);
}

void viewMouseUp(int32_t button, uint32_t held, int32_t x, int32_t y)
{
    callMachine(rMouseHandlers.playMouseUp, button, held, x, y);
}

void viewMouseMove(int32_t button, uint32_t held, int32_t x, int32_t y)
{
    // The position is stored before the call, so the handler already sees the new point, and it is
    // kept even when no handler is set.
    iMouseX = x;
    iMouseY = y;
    callMachine(rMouseHandlers.playMouseMove, button, held, x, y);
}

void viewScrollWheel(float deltaX, float deltaY, float deltaZ, double x, double y)
{
    TEventBusy busy;
    // All three axes count as one turn, so opposite deltas cancel out.
    float s = deltaY + deltaX;
    s = deltaZ + s;
    if (s == 0.0f)
        return;
    int32_t button = 0, code = 0;
    // The scheme is asked on every event, even below a notch; if it does not use the wheel, the
    // gathered sum is dropped.
    if (!rMouseHandlers.wheelPress || !rMouseHandlers.wheelPress(s < 0.0f, button, code)) {
        gWheelSum = 0.0f;
        return;
    }
    // A turn the other way starts again from this event.
    if ((gWheelSum < 0.0f) != (s < 0.0f))
        gWheelSum = 0.0f;
    gWheelSum += s;
    // Deltas of 50, 50 and 50 press once at the third event, where the sum is 150.
    if (std::fabs(gWheelSum) < kWheelNotch)
        return;
    // The excess over a notch is dropped, not carried over, so one large delta gives a single
    // press.
    gWheelSum = 0.0f;
    if (rMouseHandlers.playMouseDown)
        rMouseHandlers.playMouseDown(button, code, roundHalfAway(x), roundHalfAway(y));
}

void resetWheelSteps()
{
    gWheelSum = 0.0f;
}

bool viewKeyDown(uint32_t ch)
{
    if (ch == kKeySpace) {
        if (rMouseHandlers.singleWin && rMouseHandlers.singleWin())
            return false;
        TEventBusy busy;
        // In drag state 1 the selection is kept, so carried pieces stay selected across the
        // switch.
        if (bHasSelection && bDragState != 1)
            unselectJigs();
        // The sides are numbered 0 and 1, so the subtraction picks the other one.
        switchSide(1 - iCurSide);
        return false;
    }
    // Only the information key answers true; Space is handled completely above and answers false.
    return ch == kKeyInfo;
}
