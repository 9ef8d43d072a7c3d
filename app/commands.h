// The commands of the main menu and toolbar: when each item and button is
// enabled, and the Game and Pockets commands that work on the play table.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "foundations/types.h"

// What the enabling rules look at.
struct TCommandState {
    bool bGameOpen = false;       // a game is on the table
    bool bSingleWin = false;      // the mouse scheme uses one table side only
    bool bHasSelection = false;   // pieces are selected
    bool bSolved = false;         // the game in play is solved
    bool bPocketVisible = false;  // at least one pocket is shown
};
// The state from the globals of the game in play.
TCommandState commandState();

inline constexpr int32_t kCommandItemNum = 47;    // menu items 0 to 46
inline constexpr int32_t kCommandButtonNum = 19;  // toolbar buttons 0 to 18

// Whether menu item `item` / toolbar button `button` can be chosen. Numbers
// that hold no item, Hide Others and Show All (which have no meaning here)
// and the solved-image item (which has no command) are disabled.
bool commandEnabled(int32_t item, const TCommandState &s);
bool toolbarCommandEnabled(int32_t button, const TCommandState &s);

// --- Game and Pockets commands on the play table (the windows must exist)

// The thumbnail window / the glass shown or hidden; a window that comes up is
// placed at (0, 0) (the thumbnail also to the front).
void toggleThumbWin();
void toggleGlassWin();

// The largest group: the longest run of one group in the drawing order (the
// earlier run on equal lengths). Its first piece when the run holds at least
// half the pieces (integer half), else -1.
int32_t bigGroupFirstJig();
// Gathering the lost pieces after the player said yes: every piece to side 0,
// the big group lowest when the weight pins nothing, the pockets emptied and
// hidden, side 0 shown and its lost groups brought back into view.
void gatherLostJigsToSide0();

// The drop point of the Weight command from the mouse position in the view
// (view coordinates, top-left origin): (-100, -100) outside the view, and
// through the glass's mapping when the glass is shown.
POINT weightDropPoint(int32_t x, int32_t y, int32_t viewW, int32_t viewH);
// The Weight command at that drop point.
void weightCommand(POINT drop);

// The rectangles (left, top, width, height) of n visible pockets tiled along
// the view's right edge, or cascaded from its top right; never smaller than
// minW x minH, so a small view still gets usable pockets.
std::vector<TMyRect> tilePocketRects(int32_t viewW, int32_t viewH, int32_t n, int32_t minW, int32_t minH);
std::vector<TMyRect> cascadePocketRects(int32_t viewW, int32_t viewH, int32_t n, int32_t minW, int32_t minH);
// Tile / Cascade: hidden pockets that hold pieces are shown first; then the
// visible pockets in index order get their rectangles.
void arrangePockets(bool bCascade);
