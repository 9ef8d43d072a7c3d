// The mouse state machine of the play table: presses, releases and moves of
// the main view become window actions (move, resize, scroll, close, the
// glass's zoom), piece actions (pick up, carry, drop and join, rotate, send
// to the other table side, rubber-band selection), the weight's carrying and
// the hover highlight of window buttons.
//
// Coordinates are view coordinates in points with a top-left origin. Buttons
// are 0 left, 1 right or any other, 2 none (a move with no button held); the
// modifier code is one of 0, 1 Shift, 2 Option, 4 Control, 8 Command.
//
// The glass, the weight and the pockets are reached through rMouseHooks; the
// scene through playHost(). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "foundations/types.h"
#include "table/windows.h"

// One press of the mouse controls: a button (0 left, 1 right; the middle and
// other buttons count as 1) and one modifier code (0, 1, 2, 4 or 8).
struct MOUSE_ACTION {
    uint8_t bButton;
    uint8_t bShift;
};
static_assert(sizeof(MOUSE_ACTION) == 2);

// The mouse controls, written raw as nine bytes into saved games.
struct MOUSE_SCHEMA {
    MOUSE_ACTION RotCW;   // turns the group under the mouse a quarter turn clockwise
    MOUSE_ACTION RotCCW;  // turns it counter-clockwise
    MOUSE_ACTION MoveOW;  // the release that sends the group to the other table side
    uint8_t bSingleWin;   // the second table side is not used
    uint8_t bClickToDrag; // a click picks pieces up, a second click drops them
    uint8_t bRotWheel;    // the wheel turns groups
};
static_assert(sizeof(MOUSE_SCHEMA) == 9);
static_assert(offsetof(MOUSE_SCHEMA, RotCW) == 0 && offsetof(MOUSE_SCHEMA, RotCCW) == 2 &&
              offsetof(MOUSE_SCHEMA, MoveOW) == 4 && offsetof(MOUSE_SCHEMA, bSingleWin) == 6 &&
              offsetof(MOUSE_SCHEMA, bClickToDrag) == 7 && offsetof(MOUSE_SCHEMA, bRotWheel) == 8);

constexpr bool operator==(const MOUSE_ACTION &a, const MOUSE_ACTION &b)
{
    return a.bButton == b.bButton && a.bShift == b.bShift;
}

// The default controls: clockwise right + Command, counter-clockwise left +
// Command, the other side by the right button alone, both sides in use,
// hold-to-drag, the wheel turns.
constexpr MOUSE_SCHEMA kDefaultMouseSchema = {{1, 8}, {0, 8}, {1, 0}, 0, 0, 1};

// The controls in use.
extern MOUSE_SCHEMA rCurMA;

// The state of a window action or hover.
class ODragWinP {
public:
    uint8_t bDragAction = WA_NONE; // the window action under way since the last press
    int32_t iDragOX = 0;           // offsets fixed at the press
    int32_t iDragOY = 0;
    OMyWin *win = nullptr;         // the window acted on or hovered (checked before use)
    OMyButton *but = nullptr;      // that window's current button

    void clear();

    uint8_t getBDragAction() const { return bDragAction; }
    int32_t getIDragOX() const { return iDragOX; }
    int32_t getIDragOY() const { return iDragOY; }
    OMyWin *getWin() const { return win; }
    OMyButton *getBut() const { return but; }
    void setBDragAction(uint8_t v) { bDragAction = v; }
    void setIDragOX(int32_t v) { iDragOX = v; }
    void setIDragOY(int32_t v) { iDragOY = v; }
    void setWin(OMyWin *v) { win = v; }
    void setBut(OMyButton *v) { but = v; }
};
// Never null: it starts at an instance of its own.
extern ODragWinP *pDragWin;

// What the machine asks of the glass, the weight and the pockets. An empty
// hook: no lens (points stay as they are), the glass's zoom and lens are not
// told, the weight is not moved or dropped, a pocket is hidden with
// setVisible.
struct TMouseHooks {
    // True when the glass is shown and (x, y) lies in its lens; with bMap the
    // point becomes the scene point the lens shows there.
    std::function<bool(int32_t &x, int32_t &y, bool bMap)> hitTestGlass;
    std::function<void(int32_t)> setGlassZoom;              // pGlass setIZoom
    std::function<void(double, double)> setGlassAxes;       // pGlass setDAxisX, setDAxisY
    std::function<void(POINT, OMyWin *)> weightMoveTo;      // pWeight moveTo:targetWin:
    std::function<void()> weightDrop;                       // pWeight drop
    std::function<void(OMyWin &, bool)> setPocketVisible;   // shows or hides a pocket
};
extern TMouseHooks rMouseHooks;

// A press (a wheel step is a press of the rotate action it stands for).
void playMouseDown(int32_t button, int32_t code, int32_t x, int32_t y);
// A release.
void playMouseUp(int32_t button, int32_t code, int32_t x, int32_t y);
// A move; button 2 when none is held.
void playMouseMove(int32_t button, int32_t code, int32_t x, int32_t y);

// The window into which carried pieces or the weight would go, or none (they
// stay in the active window).
OMyWin *findDropWin(int32_t x, int32_t y);
// Moves the glass and the captioned windows back into the view.
void keepWinsInView();
// Scrolls the window by the drag action to the thumb point; the two table
// sides keep sharing their scroll offsets and size.
void scrollWinAndSync(OMyWin *win, int32_t x, int32_t y);

// The wheel's press: the button and code of the clockwise or counter-
// clockwise action; false when the controls do not turn by the wheel.
bool mouseWheelPress(bool bClockwise, int32_t &button, int32_t &code);

// Points the window set's keepWinsInView hook and the main view's input at
// this machine.
void connectMouseMachine();
