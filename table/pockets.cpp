/*
 * Keeps the pockets' counts, captions, toolbar images, scroll extents and placement in step with
 * their pieces, and retitles the commands that act on the current table window. A changed piece
 * count flows from updatePocketJigsNum into iJigsNum, which the image and caption code then read.
 * connectPocketsToWindows makes several of these functions reachable through rWinHooks. The last
 * function maps the selection band onto the view.
 */
#include "table/pockets.h"

#include <algorithm>

#include "builder/pieces.h"
#include "foundations/lang.h"
#include "foundations/utils.h"
#include "table/backgrounds.h"
#include "table/piece_ops.h"
#include "table/play_globals.h"
#include "table/tools_ui.h"

TToolsUiHooks rToolsUiHooks;
OMyImagePtr miSelRect;

namespace {

// Both the type and the index range must agree before a window counts as a pocket.
bool isPocketWin(const OMyWin &w) { return w.bType == WT_POCKET && w.bIndex >= MW_POCKET && w.bIndex < MW_THUMB; }

void setTitle(int32_t item, const std::string &key)
{
    if (rToolsUiHooks.setMenuItemTitle)
        rToolsUiHooks.setMenuItemTitle(item, key);
}

void setTip(int32_t button, const std::string &key)
{
    if (rToolsUiHooks.setToolbarItemTip)
        rToolsUiHooks.setToolbarItemTip(button, key);
}

} // namespace

OMyWin *getCurWin()
{
    // The scan runs upwards, so with several active windows the lowest index wins and sides come
    // before pockets.
    for (int32_t i = MW_SIDE0; i < MW_THUMB; ++i) {
        OMyWin *w = getWinByIndex(i);
        if (w && w->bActive && (w->bType == WT_SIDE || w->bType == WT_POCKET))
            return w;
    }
    OMyWin *side0 = getWinByIndex(MW_SIDE0);
    if (side0 && side0->bVisible)
        return side0;
    return getWinByIndex(MW_SIDE1);
}

void translateCurWinItems()
{
    const OMyWin *w = getCurWin();
    if (!w)
        return;
    std::string bkg, selectAll;
    if (w->bType == WT_POCKET) {
        // Pocket keys count from the first pocket, so index MW_POCKET + 1 gives MM_GameBkgPocket1,
        // while the side keys use the window index directly.
        bkg = langKey("MM_GameBkgPocket%d", w->bIndex - MW_POCKET);
        selectAll = langKey("MM_GameSelectAllPocket%d", w->bIndex - MW_POCKET);
    } else {
        bkg = langKey("MM_GameBkgSide%d", w->bIndex);
        selectAll = langKey("MM_GameSelectAllSide%d", w->bIndex);
    }
    setTitle(kMenuItemBkgCur, bkg);
    setTip(kToolbarBkgCur, bkg);
    setTitle(kMenuItemSelectAll, selectAll);
    setTip(kToolbarSelectAll, selectAll);
}

void updatePocketJigsNum(OMyWin &pocket)
{
    // The count must be stored first, because both calls below read iJigsNum rather than counting
    // again.
    pocket.setIJigsNum(pocket.countJigs(true));
    updatePocketToolbarImage(pocket);
    updatePocketCaption(pocket);
}

void updatePocketToolbarImage(OMyWin &pocket)
{
    if (!rWinHooks.setToolbarItemImage)
        return;
    const bool full = pocket.iJigsNum > 0;
    const char *name = pocket.bVisible ? (full ? "tb_pocket_full-sel.png" : "tb_pocket_empty-sel.png")
                                       : (full ? "tb_pocket_full.png" : "tb_pocket_empty.png");
    rWinHooks.setToolbarItemImage(pocket.ToolbarButton, name);
}

std::string pocketCaption(int32_t index, int32_t groups)
{
    const std::string name = getLangText(langKey("MM_PocketsPocket%d", index - MW_POCKET));
    if (groups < 1)
        return name;
    // Counts 1 to 9 have a text each, so 3 uses Pocket_Jigs_3, while 12 uses the shared
    // Pocket_Jigs_M with the number filled in.
    const std::string key = groups > 9 ? std::string("Pocket_Jigs_M") : langKey("Pocket_Jigs_%d", groups);
    // The language's text is filled literally: it is never a format.
    return name + " " + langFormat(getLangText(key), groups);
}

void updatePocketCaption(OMyWin &pocket) { pocket.setCaption(pocketCaption(pocket.bIndex, pocket.iJigsNum)); }

void updateWinScrollSize(OMyWin &win)
{
    if (!isPocketWin(win))
        return;
    // Starting from 0 gives an empty pocket a zero extent and ignores pieces lying wholly at
    // negative coordinates.
    int32_t w = 0, h = 0;
    const int32_t n = jigCount();
    for (int32_t i = 0; i < n; ++i) {
        const TJig &j = arJigs[size_t(i)];
        if (j.win != win.bIndex)
            continue;
        w = std::max(w, j.x + j.shownW);
        h = std::max(h, j.y + j.shownH);
    }
    win.setIMaxScrollW(w);
    win.setIMaxScrollH(h);
    win.resizeNoClient();
}

void setPocketVisible(OMyWin &pocket, bool bVisible)
{
    // The visible flag is changed before the toolbar image is chosen, since that choice reads
    // bVisible.
    pocket.setVisible(bVisible);
    if (bVisible)
        pocket.moveToFront();
    updatePocketToolbarImage(pocket);
    if (rWinHooks.setMenuItemState)
        rWinHooks.setMenuItemState(pocket.MenuItem, bVisible);
    // Only an empty pocket is placed anew; one that holds pieces comes back where it was.
    if (bVisible && pocket.iJigsNum == 0) {
        updatePocketCaption(pocket);
        const int32_t w4 = iViewW / 4, h4 = iViewH / 4;
        // These start values lose to ordinary window positions, so the first other visible pocket
        // becomes the reference.
        int32_t refL = 10000, refT = -10000;
        bool found = false;
        for (int32_t i = MW_POCKET; i < MW_THUMB; ++i) {
            const OMyWin *o = getWinByIndex(i);
            if (!o || o == &pocket || !o->bVisible)
                continue;
            // A candidate must be both further left and lower than the reference; one that is
            // better on a single count is passed over.
            if (o->mrWin.L < refL && o->mrWin.T > refT) {
                refL = o->mrWin.L;
                refT = o->mrWin.T;
                found = true;
            }
        }
        int32_t x = iViewW - w4, y = 0;
        if (found) {
            // The new pocket steps 40 points left and down from the reference unless it would
            // cross the right or bottom edge. In a 1200 x 800 view it measures 300 x 200: the
            // first lands at (900, 0), and the next at (860, 40).
            x = refL + w4 - 40 > iViewW ? iViewW - w4 : refL - 40;
            y = refT + h4 + 40 > iViewH ? iViewH - h4 : refT + 40;
        }
        // The clamp to 0 keeps the top-left corner on the view when the step left would pass its
        // edge.
        pocket.setMrWin(myRect(std::max(x, 0), std::max(y, 0), w4, h4));
        pocket.resizeNoClient();
    }
    bRedrawLevel = 1;
}

void connectPocketsToWindows()
{
    rWinHooks.getCurWin = getCurWin;
    rWinHooks.translateCurWinItems = translateCurWinItems;
    rWinHooks.updatePocketCaption = updatePocketCaption;
    rWinHooks.bkgPicture = currentBkgPicture;
}

bool selectRectOnView(TMyRect &out)
{
    const OMyWin *w = pActiveWin;
    if (!w)
        return false;
    const TMyRect &s = mrSelRect;
    // A band dragged left or up has a negative size, and its smaller edge is then R or B. With L
    // 100, R 60 and W -40 the left edge is 60 and the width 40.
    int32_t width = s.W < 0 ? -s.W : s.W, height = s.H < 0 ? -s.H : s.H;
    const int32_t left = s.W < 0 ? s.R : s.L, top = s.H < 0 ? s.B : s.T;
    // The band is in the window's scrolled content coordinates: with client left 200, band left 60
    // and scroll 10, it starts at 250 on the view. The offsets sx and sy only satisfy the clipping
    // call and are not used afterwards.
    int32_t dx = w->mrClient.L + left - w->iScrollL, dy = w->mrClient.T + top - w->iScrollT, sx = 0, sy = 0;
    clipJigRect(w, dx, dy, width, height, sx, sy);
    if (width < 1 || height < 1)
        return false;
    out = myRect(dx, dy, width, height);
    return true;
}
