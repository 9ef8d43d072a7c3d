// The helpers of the small utility set that need the GUI toolkit.
#pragma once

#include <QColor>
#include <cstdint>

// The colour integer 0x00BBGGRR as an opaque colour, each byte / 255.
QColor colorFromRGB(uint32_t c);

// Serves pending events, timers and drawing for the given number of seconds
// without delivering user input (mouse and keys stay queued), so a build or
// a closing dialog cannot be re-entered by the player.
void waitRunLoop(double seconds);
