// Globals the piece operations read that the view, the main form and the
// settings keep (the table size iTableW, iTableH is the window set's,
// table/windows.h). They live here, in the play table's core, so
// that every side (core and GUI) reaches one definition.
#pragma once

#include <cstdint>

// The main view's current size in points (set when the view is resized).
extern int32_t iViewW;
extern int32_t iViewH;

// The redraw request: 0 nothing, 1 render the whole scene and show it, 2 show
// the moving-scene buffer as it is, 3 show it without clearing the screen.
extern uint8_t bRedrawLevel;
// Set while a command or a mouse handler runs.
extern uint8_t bBusy;

// Settings read by the piece operations (defaults as the settings give them):
// the join tolerance factor in tenths, the sounds and the join sparkle.
extern int32_t iStuckKoef;
extern uint8_t bPlaySound;
extern uint8_t bShowJoin;

// Sets bBusy for the lifetime of the object and clears it at the end.
class TBusyScope {
public:
    TBusyScope() { bBusy = 1; }
    ~TBusyScope() { bBusy = 0; }
    TBusyScope(const TBusyScope &) = delete;
    TBusyScope &operator=(const TBusyScope &) = delete;
};
