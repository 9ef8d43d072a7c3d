/*
 * Holds the window backgrounds and checks a mouse scheme's bytes: bShift takes one bit at most, so
 * 3 fails.
 */
#include "table/game_state.h"

TBkgColors rBkgColors;

bool isMouseSchemaValid(const MOUSE_SCHEMA &ma) {
    auto action = [](const MOUSE_ACTION &a) {
        return a.bButton <= 1 && (a.bShift == 0 || a.bShift == 1 || a.bShift == 2 || a.bShift == 4 || a.bShift == 8);
    };
    return action(ma.RotCW) && action(ma.RotCCW) && action(ma.MoveOW) && ma.bSingleWin <= 1 &&
           ma.bClickToDrag <= 1 && ma.bRotWheel <= 1;
}
