// The main view's state that the rest of the game reads and writes besides
// the redraw level, the busy byte and the view size (table/play_globals.h)
// and the started flag (table/app_state.h): the values of the redraw level and
// the last mouse position. Plain data, main thread only.
#pragma once

#include <cstdint>

#include "table/app_state.h"
#include "table/play_globals.h"

// The values of bRedrawLevel, the one request channel for a screen refresh,
// which the main view's frame timer turns into a redraw. A setter writes its
// value over whatever is pending; the view sets it back to 0 after drawing.
constexpr uint8_t kRedrawNone = 0;    // nothing to draw: the frame timer does not redraw
constexpr uint8_t kRedrawScene = 1;   // render the whole scene into the moving-scene buffer, show it
constexpr uint8_t kRedrawShow = 2;    // clear the screen and show the moving-scene buffer as it is
constexpr uint8_t kRedrawOverlay = 3; // show the moving-scene buffer without clearing (sparkle steps)

// The last mouse position in view coordinates (top-left origin), shown by
// the information overlay.
extern int32_t iMouseX;
extern int32_t iMouseY;
