// Records of the state of play that saved games store raw besides the piece
// records: the background of every table window and the mouse scheme. Their
// layouts are file format.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "table/mouse.h"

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

// The mouse scheme records and the scheme in use (a loaded saved game
// replaces it with its own) belong to the mouse state machine (table/mouse.h).

// Whether every byte of a scheme holds a value the mouse code knows.
bool isMouseSchemaValid(const MOUSE_SCHEMA &ma);
