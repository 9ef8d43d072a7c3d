// Records of the state of play that saved games store raw besides the piece
// records: the background of every table window and the mouse scheme. Their
// layouts are file format.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

// The backgrounds, 36 bytes: eight reserved bytes (kept as held in memory,
// never taken from a file), the value for all windows, then windows 0..5.
// Each value is a colour 0x00BBGGRR or a background-picture code 10..17.
struct TBkgColors {
    uint8_t Reserved[8];
    uint32_t All;
    uint32_t Win[6];
};
static_assert(std::endian::native == std::endian::little, "records are stored in host order");
static_assert(sizeof(TBkgColors) == 36);
static_assert(offsetof(TBkgColors, All) == 8 && offsetof(TBkgColors, Win) == 12);

extern TBkgColors rBkgColors;

// One mouse action: button 0 left, 1 right; modifier 0 none, 1 Shift,
// 2 Option, 4 Control, 8 Command.
struct MOUSE_ACTION {
    uint8_t bButton;
    uint8_t bShift;
};
// The mouse scheme, nine bytes.
struct MOUSE_SCHEMA {
    MOUSE_ACTION RotCW;
    MOUSE_ACTION RotCCW;
    MOUSE_ACTION MoveOW;
    uint8_t bSingleWin;
    uint8_t bClickToDrag;
    uint8_t bRotWheel;
};
static_assert(sizeof(MOUSE_ACTION) == 2 && sizeof(MOUSE_SCHEMA) == 9);
static_assert(offsetof(MOUSE_SCHEMA, RotCCW) == 2 && offsetof(MOUSE_SCHEMA, MoveOW) == 4 &&
              offsetof(MOUSE_SCHEMA, bSingleWin) == 6 && offsetof(MOUSE_SCHEMA, bRotWheel) == 8);

// The scheme in use; a loaded saved game replaces it with its own.
extern MOUSE_SCHEMA rCurMA;

// Whether every byte of a scheme holds a value the mouse code knows.
bool isMouseSchemaValid(const MOUSE_SCHEMA &ma);
