// The main view's input, as plain functions the GUI view calls with what an
// event says: mouse and wheel events become calls of the mouse state machine
// with integer top-left view coordinates, a button and one modifier code;
// Space switches to the other table side. Each handler sets the busy byte
// while it runs. Main thread only.
#pragma once

#include <cstdint>

// Modifier keys held, one bit each. The four keys of the mouse controls are
// Shift, Option, Control and Command; on this platform Alt plays Option's
// part, Meta Control's and Ctrl Command's (as Qt maps them on macOS).
constexpr uint32_t kModShift = 1;
constexpr uint32_t kModOption = 2;
constexpr uint32_t kModControl = 4;
constexpr uint32_t kModCommand = 8;

// The modifier code of the mouse controls: 1 with Shift held, else 2 with
// Option, else 4 with Control, else 8 with Command, else 0. Only the first
// match counts, so a code never combines keys.
uint8_t mouseModifierCode(uint32_t held);

// Buttons as the mouse state machine counts them: the left one, every other
// one, and none (a move with no button held).
constexpr int32_t kMouseLeft = 0;
constexpr int32_t kMouseRight = 1;
constexpr int32_t kMouseNone = 2;

// The mouse state machine as the view reaches it: its three entry points (x
// and y in view coordinates with a top-left origin) and what the wheel and
// the Space key read of the mouse scheme in use. It starts at the machine of
// table/mouse.h; a null entry does nothing or answers false.
using TMouseHandler = void (*)(int32_t button, int32_t code, int32_t x, int32_t y);
struct TMouseHandlers {
    TMouseHandler playMouseDown = nullptr;
    TMouseHandler playMouseUp = nullptr;
    TMouseHandler playMouseMove = nullptr;
    // The press a wheel turn stands for: the button and modifier code of the
    // scheme's clockwise (bClockwise) or counter-clockwise rotate action;
    // false when the scheme does not rotate by the wheel.
    bool (*wheelPress)(bool bClockwise, int32_t &button, int32_t &code) = nullptr;
    // Single-window mode: the second table side is not used.
    bool (*singleWin)() = nullptr;
};
extern TMouseHandlers rMouseHandlers;
// The play table's machine and the scheme in use (rCurMA).
TMouseHandlers defaultMouseHandlers();

// A press and a release: playMouseDown / playMouseUp with the button, the
// modifier code of the keys held and the point.
void viewMouseDown(int32_t button, uint32_t held, int32_t x, int32_t y);
void viewMouseUp(int32_t button, uint32_t held, int32_t x, int32_t y);
// A move (button kMouseNone when none is held): the point becomes the last
// mouse position, then playMouseMove.
void viewMouseMove(int32_t button, uint32_t held, int32_t x, int32_t y);

// One wheel event's deltas in eighths of a degree (a plain wheel's notch is
// 120) and its point. When the scheme rotates by the wheel, the summed
// deltas press the clockwise action when negative and the counter-clockwise
// one when positive: playMouseDown with the action's button and code and the
// point rounded half away from zero; no release follows. A plain wheel
// presses once per event; the small deltas of a high-resolution wheel or a
// touchpad add up until they make a notch, so that a light stroke turns a
// piece once, not once per event. A sum of exactly 0 does nothing.
void viewScrollWheel(float deltaX, float deltaY, float deltaZ, double x, double y);
constexpr float kWheelNotch = 120.0f;
// Forgets the deltas gathered so far (a new game, a lost focus).
void resetWheelSteps();

// A key by the first character of its text: Space (32), unless in
// single-window mode, clears the selection when no piece is carried and
// shows the other table side; "i" (105) asks for the information overlay to
// be toggled (true); any other key does nothing.
bool viewKeyDown(uint32_t ch);
constexpr uint32_t kKeySpace = 32;
constexpr uint32_t kKeyInfo = 105;
