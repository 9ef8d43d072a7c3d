// The pockets (play windows 2..5, where the player keeps pieces aside): their
// showing, captions with the number of piece groups they hold, toolbar
// images and scroll extents; the current table window that the Background
// and Select-all commands act on, with those commands' titles; and the
// rubber band of the selection.
//
// Menu titles and tool tips go through rToolsUiHooks (table/tools_ui.h),
// menu-item states and toolbar images through rWinHooks (table/windows.h).
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "foundations/image.h"
#include "foundations/types.h"
#include "table/windows.h"

// Menu items and toolbar buttons retitled for the current table window.
constexpr int32_t kMenuItemBkgCur = 23;
constexpr int32_t kMenuItemSelectAll = 25;
constexpr int32_t kToolbarBkgCur = 4;
constexpr int32_t kToolbarSelectAll = 13;

// The current table window: the first of windows 0..5 that is active and is a
// side or a pocket; else side 0 when it is visible, else side 1 (null before
// the windows exist).
OMyWin *getCurWin();
// Retitles the Background and Select-all commands for the current table window.
void translateCurWinItems();

// iJigsNum := the pocket's number of piece groups, then its toolbar image and caption.
void updatePocketJigsNum(OMyWin &pocket);
// The toolbar image of a pocket by whether it is shown and whether it holds pieces.
void updatePocketToolbarImage(OMyWin &pocket);
// The pocket's name, and with groups in it their count ("Pocket 1 (3 groups)").
std::string pocketCaption(int32_t index, int32_t groups);
void updatePocketCaption(OMyWin &pocket);
// A pocket's scroll extent: the right and bottom edges of its pieces (at
// least 0), then its layout without resizing its client. The sides keep the
// table's extent, so they are left alone.
void updateWinScrollSize(OMyWin &win);
// Shows or hides a pocket; an empty pocket that comes up is placed at the top
// right of the view, or 40 points left of and below the leftmost-lowest
// visible pocket, at a quarter of the view's size.
void setPocketVisible(OMyWin &pocket, bool bVisible);

// Points the window set's hooks at these operations: getCurWin,
// translateCurWinItems, updatePocketCaption and the background picture.
void connectPocketsToWindows();

// --- the selection rectangle

// The 4 x 4 white image of the rubber band (its texture is the GUI's).
extern OMyImagePtr miSelRect;
// Where the rubber band mrSelRect of the active window lies on the view,
// clipped to the window's client; false when nothing of it is left (or
// there is no active window).
bool selectRectOnView(TMyRect &out);
