// Program-wide state of the application shell: the started flag, the main
// screen's size, and the autosave timer's test of whether a save is due.
#pragma once

#include <cstdint>

// 1 once start-up is done: the main view draws only then.
extern uint8_t bAppStarted;

// The main screen's frame width and height, truncated (set by the main form).
extern int32_t iScreenW;
extern int32_t iScreenH;

// Whether the autosave tick at time `now` (nowTime) saves: a game is open,
// autosave is on, the game changed since the last autosave, no command runs
// (bBusy), at least the interval has passed since the last autosave or the
// opening of the game, and no temporary save file lies in the data folder
// (a full save is then under way or was cut short).
bool isAutosaveDue(double now);
