/*
 * Defines the view size, redraw, busy and settings variables with their starting values.
 */
#include "table/play_globals.h"

int32_t iViewW = 0;
int32_t iViewH = 0;
uint8_t bRedrawLevel = 0;
uint8_t bBusy = 0;
int32_t iStuckKoef = 12;
uint8_t bPlaySound = 1;
uint8_t bShowJoin = 1;
