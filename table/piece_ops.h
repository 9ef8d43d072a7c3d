// The engine of play: plain functions over the piece table (arJigs, with n =
// TotalTileNum of rCurJigOpt pieces in play) that pick, raise, carry, drop and
// join, rotate, select, scatter, arrange and gather pieces, test whether the
// puzzle is solved, draw one piece and report how far it is solved.
//
// Every operation keeps these rules: all pieces of a group share their window
// index (0..5) and their rotation; groups lie in 0..n-1; arJigOrder holds the
// n pieces sorted ascending by group (see table/jig_order.h) after every
// operation. Piece positions are content coordinates of the piece's window; a
// view point (x, y) lies at the content point (x - client.L + iScrollL,
// y - client.T + iScrollT) of a window.
//
// The play windows are those of table/windows.h (pActiveWin, getWinByIndex);
// pockets, the weight, the sparkle, the scene, sounds and the main window are
// reached through playHost() (table/play_host.h). Main thread only.
#pragma once

#include <cstdint>

#include "builder/pieces.h"
#include "foundations/types.h"
#include "table/play_host.h"
#include "table/windows.h"

// The play state. Opening a game clears it whole (clearPlayState).
struct TPlayState {
    uint8_t bDragState;     // 0 idle, 1 carrying pieces, 2 drawing the selection rectangle
    POINT ptGrab;           // carried piece's position minus the mouse position, content coordinates
    uint8_t bHasSelection;  // some pieces are selected; while carrying: the carried set is the selection
    uint8_t bJustPicked;    // click-to-drag: the picking click's release is still to come
    POINT ptPick;           // click-to-drag pick point
    TMyRect mrSelRect;      // the selection rectangle in content coordinates of the active window
};
extern TPlayState rPlayState;
inline uint8_t &bDragState = rPlayState.bDragState;
inline POINT &ptGrab = rPlayState.ptGrab;
inline uint8_t &bHasSelection = rPlayState.bHasSelection;
inline uint8_t &bJustPicked = rPlayState.bJustPicked;
inline POINT &ptPick = rPlayState.ptPick;
inline TMyRect &mrSelRect = rPlayState.mrSelRect;

extern int32_t iActiveJig;  // the picked or carried piece; -1 none
extern uint8_t bSolved;     // the solved message was shown for this game

// The pieces in play: TotalTileNum of the current options, never more than
// the table holds.
int32_t jigCount();

// Opening a game: the play state cleared, bJustPicked 1, iActiveJig -1, bSolved 0.
void clearPlayState();

// The first layout of a new game on the table, after the cut gave every piece
// its first state (builder/new_cut.h: own group, side 0, a random turn):
// scatterJigs(0, SpreadOut), the drawing order, and with a frame the frame
// piece centred on the table in rotation 0. The scatter's random draws follow
// the cut's.
void layoutNewJigs();

// --- drawing

// Rebuilds the scene after a menu toggle: updateScene(1) while a piece is
// carried, else updateScene(0) when the weight is carried.
void refreshPlayView();
// Clips a draw rectangle (destination dx, dy, size w, h, source sx, sy) to the
// window's client rectangle (to nothing when there is no window).
void clipJigRect(const OMyWin *win, int32_t &dx, int32_t &dy, int32_t &w, int32_t &h, int32_t &sx, int32_t &sy);
// One textured rectangle of the piece image (highlighted when selected).
void drawJigTexture(int32_t jig, const OMyImage *image, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t sx,
                    int32_t sy);
// Draws piece i into the window; the frame piece as its four 20-pixel strips.
void drawJig(const OMyWin *win, int32_t i);

// --- order, picking, carrying

// arJigOrder := the n pieces sorted by group (descending with bDescending).
void sortJigs(bool bDescending);
// bSelected false: the active piece's group goes on top (n - 1), the groups
// above it move down by one; nothing at all for the weight's pinned group.
// bSelected true: the selected pieces go above all others in their former
// order and the groups are renumbered 0..k.
void raiseJigs(bool bSelected);
// The topmost piece of the active window that is opaque at the view point, or -1.
int32_t jigAtPoint(int32_t x, int32_t y);
// Starts carrying the active piece's group (bSelection false) or the selection.
void startDragJig(int32_t x, int32_t y, bool bSelection);
// Moves the carried pieces to follow the mouse; into the target window when one
// (a side or a pocket) is given.
void dragJigs(int32_t x, int32_t y, OMyWin *target, bool bSelection);
// After a drop: joins the dropped group with the neighbours that lie within
// the tolerance of their true place, ends the carry, runs the solved check.
void dropAndJoinJigs();
// Where piece me lies relative to piece q (me's position minus q's) when the
// two are joined, both in me's rotation.
POINT jigJoinOffset(int32_t me, int32_t q);
// Once per game: when all pieces form one group in rotation 0, centres the
// picture on the table, plays the win sound and congratulates.
void checkPuzzleSolved();
// Turns the group under the point (or the carried group) a quarter turn about the point.
void rotateJigGroup(int32_t x, int32_t y, bool bClockwise);

// --- selection and windows

// Clears every selection flag, gathers the active window's lost groups.
void unselectJigs();
// Sends the selection (bSelection) or the active piece's group to the other table side.
void moveJigsToOtherSide(bool bSelection);
// A side switch while pieces are carried from a side: the carried pieces (the
// selected ones and the carried piece's group) go to side s with the view.
// Pieces carried from a pocket stay in it.
void carryJigsToSide(uint8_t s);
// Points the window set's hooks into the play table at these operations: the
// carried pieces following a side switch, the scene refresh after it and the
// redraw level.
void connectPieceOpsToWindows();
// Selects the groups inside mrSelRect (bAll false) or every group of the active window.
void selectJigs(bool bAll);

// --- layout

// Shifts the groups of the window that lie too far outside back in; true when any moved.
bool gatherLostJigs(OMyWin *win, bool bFull);
// Lays the single pieces of window index win out at random or on a shuffled grid.
void scatterJigs(int32_t win, bool bSpreadOut);
// Lays the selected single pieces out on a shuffled grid from the selection's top-left.
void arrangeJigs();
// gatherLostJigs(window, true) for every side and pocket.
void gatherAllLostJigs();

// The grid of the spread-out scatter for k pieces on a W x H table, and of
// arranging k pieces over an AW x AH area: cols x rows with at least k cells.
void calcScatterGrid(int32_t k, int32_t tableW, int32_t tableH, int32_t &cols, int32_t &rows);
void calcArrangeGrid(int32_t k, int32_t areaW, int32_t areaH, int32_t &cols, int32_t &rows);

// --- progress

// Both -1 and false when no game is open; else the number of unsolved parts
// (groups, or n when no two pieces are joined) and the solved percent.
bool getSolveState(int32_t &unsolved, int32_t &percent);
