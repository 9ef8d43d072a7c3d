/*
 * Turns the state of the game in play into enabled or disabled menu items and toolbar buttons, and
 * carries out the thumbnail, glass, gathering, weight and pocket commands on the table windows.
 * For enabling, commandState takes a snapshot of the globals, and a button is looked up as a menu
 * item whose rule is tested against that snapshot. The commands work directly on shared globals
 * such as arJigs, pWeight, pGlass and bDragState. They set bRedrawLevel to ask for drawing, and
 * some also call refreshPlayView themselves.
 */
#include "app/commands.h"

#include <algorithm>

#include "builder/jig_options.h"
#include "foundations/file_names.h"
#include "foundations/utils.h"
#include "table/glass.h"
#include "table/mouse.h"
#include "table/piece_ops.h"
#include "table/play_globals.h"
#include "table/pockets.h"
#include "table/weight.h"
#include "table/windows.h"

namespace {

// The enabling rule of an item or button.
enum TRule : uint8_t {
    kNone,       // no item, or an item with no command here
    kAlways,
    kGame,       // a game is open
    kTwoSides,   // a game is open and both table sides are in use
    kSelection,  // a game is open and pieces are selected
    kSolved,     // a game is open and solved
    kPocket,     // a pocket is visible
};

// Indexed by menu item number, so the order of the rows matters. A row missing at the end would be
// zero, which is kNone, and its item would stay disabled.
constexpr TRule kItemRules[kCommandItemNum] = {
    kAlways,    // 0 application menu
    kAlways,    // 1 About
    kAlways,    // 2 Options
    kAlways,    // 3 Hide
    kNone,      // 4 Hide Others
    kNone,      // 5 Show All
    kAlways,    // 6 Quit
    kAlways,    // 7 File menu
    kAlways,    // 8 Open
    kAlways,    // 9 Open Recent
    kAlways,    // 10 recent file 1
    kAlways,    // 11
    kAlways,    // 12
    kAlways,    // 13
    kGame,      // 14 Save
    kGame,      // 15 Save As
    kNone,      // 16 Save solved image (no command)
    kAlways,    // 17 Download
    kAlways,    // 18 Game menu
    kTwoSides,  // 19 Side 1
    kTwoSides,  // 20 Side 2
    kGame,      // 21 Thumbnail
    kGame,      // 22 Background, all windows
    kGame,      // 23 Background, current window
    kGame,      // 24 Information
    kGame,      // 25 Select all
    kSelection, // 26 Arrange
    kGame,      // 27 Gather lost pieces
    kGame,      // 28 Glass
    kGame,      // 29 Weight
    kAlways,    // 30 Pockets menu
    kGame,      // 31 Pocket 1
    kGame,      // 32
    kGame,      // 33
    kGame,      // 34
    kPocket,    // 35 Tile
    kPocket,    // 36 Cascade
    kNone,      // 37
    kNone,      // 38
    kNone,      // 39
    kAlways,    // 40 Help menu
    kAlways,    // 41 Help contents
    kAlways,    // 42 Quick help
    kAlways,    // 43 Web site
    kAlways,    // 44 Game's web page
    kAlways,    // 45 System report
    kAlways,    // 46 Credits
};

// The menu item each toolbar button shares its command with.
constexpr int32_t kButtonItems[kCommandButtonNum] = {
    8, 14, 17, 22, 23, 21, 24, 19, 20, 31, 32, 33, 34, 25, 26, 28, 29, 2, 41,
};

bool ruleHolds(TRule r, const TCommandState &s)
{
    switch (r) {
    case kNone: return false;
    case kAlways: return true;
    case kGame: return s.bGameOpen;
    case kTwoSides: return s.bGameOpen && !s.bSingleWin;
    case kSelection: return s.bGameOpen && s.bHasSelection;
    case kSolved: return s.bGameOpen && s.bSolved;
    case kPocket: return s.bPocketVisible;
    }
    return false;
}

// Maps k = 0..3 to the pocket's window. The result can be null, so callers test it before use.
OMyWin *pocket(int32_t k)
{
    return getWinByIndex(MW_POCKET + k);
}

} // namespace

TCommandState commandState()
{
    TCommandState s;
    s.bGameOpen = pFileNames && pFileNames->bOpen;
    s.bSingleWin = rCurMA.bSingleWin != 0;
    s.bHasSelection = bHasSelection != 0;
    s.bSolved = bSolved != 0;
    for (int32_t k = 0; k < 4; ++k)
        if (const OMyWin *p = pocket(k); p && p->bVisible)
            s.bPocketVisible = true;
    return s;
}

// The range test comes first and short-circuits, so an item number outside 0..46 never indexes the
// table.
bool commandEnabled(int32_t item, const TCommandState &s)
{
    return item >= 0 && item < kCommandItemNum && ruleHolds(kItemRules[item], s);
}

// A button has no rule of its own: button 7 maps to item 19, whose kTwoSides rule needs an open
// game and two sides in use.
bool toolbarCommandEnabled(int32_t button, const TCommandState &s)
{
    return button >= 0 && button < kCommandButtonNum && commandEnabled(kButtonItems[button], s);
}

// --- thumbnail and glass ----------------------------------------------------------

void toggleThumbWin()
{
    OMyWin *w = getWinByIndex(MW_THUMB);
    if (!w)
        return;
    w->setVisible(!w->bVisible);
    // Read again after the toggle, so placing happens only when the window has just come up.
    if (w->bVisible) {
        w->changeLT(POINT{0, 0});
        w->move();
        w->moveToFront();
    }
    bRedrawLevel = 1;
    refreshPlayView();
}

void toggleGlassWin()
{
    // The glass object can exist without its window; both are needed here.
    if (!pGlass || !pGlass->win)
        return;
    OMyWin &w = *pGlass->win;
    w.setVisible(!w.bVisible);
    if (w.bVisible) {
        w.changeLT(POINT{0, 0});
        w.move();
    }
    bRedrawLevel = 1;
    refreshPlayView();
}

// --- gathering ---------------------------------------------------------------------

int32_t bigGroupFirstJig()
{
    // The smaller of the two counts keeps every index below inside arJigOrder.
    const int32_t n = std::min<int32_t>(jigCount(), int32_t(arJigOrder.size()));
    int32_t bestAt = -1, bestLen = 0;
    // Each pass measures one run and then jumps to its end. With groups 3,3,5,5,5,2 the runs are
    // 2, 1 x 3 and 1 long, so bestAt is 2 and bestLen 3.
    for (int32_t i = 0; i < n;) {
        int32_t j = i + 1;
        while (j < n && arJigOrder[size_t(j)].group == arJigOrder[size_t(i)].group)
            ++j;
        if (j - i > bestLen) {
            bestLen = j - i;
            bestAt = i;
        }
        i = j;
    }
    // An empty order leaves bestAt at -1. With 7 pieces the threshold is 7 / 2 = 3, so a run of 3
    // still counts.
    if (bestAt < 0 || bestLen < rCurJigOpt.TotalTileNum / 2)
        return -1;
    return arJigOrder[size_t(bestAt)].index;
}

void gatherLostJigsToSide0()
{
    if (bHasSelection)
        unselectJigs();
    // A drag in progress is dropped before the pieces change windows, so no piece stays active.
    if (bDragState == 1) {
        bDragState = 0;
        iActiveJig = -1;
    }
    const int32_t n = jigCount();
    for (int32_t i = 0; i < n; ++i)
        arJigs[size_t(i)].win = MW_SIDE0;
    // bigGroupFirstJig looks for runs in the drawing order, so the sort has to come before it.
    sortJigs(false);
    if (pWeight && !pWeight->isPinning()) {
        const int32_t first = bigGroupFirstJig();
        if (first >= 0) {
            // The weight is only borrowed: it takes the group's first piece for the reordering
            // call and is then set back to pinning nothing. This is why a weight that already pins
            // a piece is left out.
            pWeight->setIJig(first);
            pWeight->setWeightGroupFirst();
            pWeight->setIJig(-1);
        }
    }
    setActiveWin(getWinByIndex(MW_SIDE0));
    for (int32_t k = 0; k < 4; ++k)
        if (OMyWin *p = pocket(k)) {
            // The count goes to zero first, so the steps after it work on an empty pocket.
            p->iJigsNum = 0;
            setPocketVisible(*p, false);
            updatePocketCaption(*p);
            updateWinScrollSize(*p);
        }
    if (pActiveWin) {
        if (pActiveWin->bType != WT_SIDE)
            pActiveWin->moveToFront();
        else
            switchSide(0);
    }
    gatherLostJigs(pActiveWin, true);
    bRedrawLevel = 1;
}

// --- the weight ----------------------------------------------------------------------

POINT weightDropPoint(int32_t x, int32_t y, int32_t viewW, int32_t viewH)
{
    POINT p{-100, -100};
    if (x >= 0 && x < viewW && y >= 0 && y < viewH)
        p = POINT{x, y};
    // The mapping also runs on the (-100, -100) set for a position outside the view.
    if (pGlass && pGlass->win && pGlass->win->bVisible)
        hitTestGlass(p.x, p.y, true);
    return p;
}

void weightCommand(POINT drop)
{
    if (!pWeight)
        return;
    // The order of the cases matters: a piece being dragged gets pinned even when the weight
    // already pins another one. Without a drag, a pinning or visible weight is put away, and
    // otherwise it is brought out at the drop point.
    if (bDragState == 1 && iActiveJig != -1) {
        pWeight->setIJig(iActiveJig);
        pWeight->updateButton();
    } else if (pWeight->isPinning()) {
        pWeight->bVisible = false;
        pWeight->setIJig(-1);
        pWeight->updateButton();
    } else if (pWeight->bVisible) {
        pWeight->bVisible = false;
        pWeight->setIJig(-1);
        pWeight->updateButton();
        bRedrawLevel = 1;
    } else {
        // One negative coordinate is enough: (-5, 40) becomes (-100, -100).
        if (drop.x < 0 || drop.y < 0)
            drop = POINT{-100, -100};
        pWeight->dragTo(drop);
        bRedrawLevel = 2;
    }
}

// --- pockets -----------------------------------------------------------------------------

std::vector<TMyRect> tilePocketRects(int32_t viewW, int32_t viewH, int32_t n, int32_t minW, int32_t minH)
{
    std::vector<TMyRect> out;
    // Also keeps the division by n below from dividing by zero.
    if (n <= 0)
        return out;
    // A 1000 x 600 view with n = 3 and minimum 200 x 150 gives 250 x 200 pockets at left 750 and
    // tops 0, 200 and 400. When minH wins, the lower pockets can run past the bottom of the view.
    const int32_t w = std::max(viewW / 4, minW), h = std::max(viewH / n, minH);
    for (int32_t k = 0; k < n; ++k)
        out.push_back(myRect(std::max(viewW - w, 0), k * h, w, h));
    return out;
}

std::vector<TMyRect> cascadePocketRects(int32_t viewW, int32_t viewH, int32_t n, int32_t minW, int32_t minH)
{
    std::vector<TMyRect> out;
    if (n <= 0)
        return out;
    const int32_t w = std::max(viewW / 4, minW), h = std::max(viewH - 34 * n, minH);
    // Each pocket lies 30 right of and 34 below the one before, and the last one touches the right
    // edge. For width 1000, w = 250 and n = 3 the lefts are 690, 720 and 750. In a narrow view
    // negative lefts are raised to 0.
    for (int32_t k = 0; k < n; ++k)
        out.push_back(myRect(std::max(viewW - w - 30 * n + 30 + 30 * k, 0), 34 * k, w, h));
    return out;
}

void arrangePockets(bool bCascade)
{
    std::vector<OMyWin *> shown;
    for (int32_t k = 0; k < 4; ++k) {
        OMyWin *p = pocket(k);
        if (!p)
            continue;
        if (p->iJigsNum > 0 && !p->bVisible)
            setPocketVisible(*p, true);
        // Tested after the showing step, so a pocket that has just been shown is arranged too.
        if (p->bVisible)
            shown.push_back(p);
    }
    if (shown.empty())
        return;
    const int32_t n = int32_t(shown.size());
    // The first shown pocket's minimum size serves for all of them; the empty check above makes
    // shown[0] valid.
    const int32_t minW = shown[0]->iMinWinW, minH = shown[0]->iMinWinH;
    const std::vector<TMyRect> rects = bCascade ? cascadePocketRects(iViewW, iViewH, n, minW, minH)
                                                : tilePocketRects(iViewW, iViewH, n, minW, minH);
    for (int32_t k = 0; k < n; ++k) {
        shown[size_t(k)]->setMrWin(rects[size_t(k)]);
        shown[size_t(k)]->resizeNoClient();
        // Going through the pockets in index order brings the last one to the front at the end,
        // which suits the cascade, where later pockets overlap earlier ones.
        shown[size_t(k)]->moveToFront();
        updateWinScrollSize(*shown[size_t(k)]);
    }
    bRedrawLevel = 1;
    refreshPlayView();
}
