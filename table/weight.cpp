/*
 * Lets the player carry a sprite with the mouse and turns the drop into a pinned piece group.
 * dragTo starts the carry, moveTo follows it from window to window, and drop looks up the piece
 * under the carrying point; updateButton then passes the new state to the menu and toolbar hooks
 * and sinks the pinned group to the lowest position. The pin is kept as a piece index, since
 * sinking a group renumbers it.
 */
#include "table/weight.h"

#include "builder/pieces.h"
#include "foundations/file_names.h"
#include "table/piece_ops.h"
#include "table/play_globals.h"
#include "table/play_host.h"
#include "table/sprites.h"
#include "table/tools_ui.h"
#include "table/win_skin.h"
#include "table/windows.h"

OWeightP *pWeight = nullptr;

namespace {

bool isPieceOfGame(int32_t i) { return i >= 0 && i < jigCount(); }

} // namespace

OMyImagePtr plainWeightSprite()
{
    constexpr int32_t s = 32;
    OMyImagePtr img = newImageAlpha(s, s, true);
    fillSpriteRect(*img, 0, 0, s, s, 0x505050);
    fillSpriteRect(*img, 2, 2, s - 4, s - 4, 0x9A9A9A);
    return img;
}

OWeightP::OWeightP() : OWeightP(loadSpriteImage("weight.tif", 1, 1)) {}

OWeightP::OWeightP(OMyImagePtr sprite) { setMiWeight(std::move(sprite)); }

void OWeightP::setMiWeight(OMyImagePtr v)
{
    miWeight = v && v->W > 0 ? std::move(v) : plainWeightSprite();
    W = miWeight->W;
    H = miWeight->H;
}

void OWeightP::place(POINT p)
{
    iPointX = p.x;
    iPointY = p.y;
    // The sprite is centred on the point and hangs above it: a 32 x 32 sprite carried at (100,
    // 100) gets L = 84 and T = 72, so its bottom edge is at 104.
    L = p.x - W / 2;
    T = p.y - H + kWeightHang;
}

void OWeightP::dragTo(POINT p)
{
    bVisible = true;
    place(p);
    bScr = pActiveWin ? pActiveWin->bIndex : 0;
    playHost().updateScene(0);
    bRedrawLevel = 2;
}

void OWeightP::moveTo(POINT p, OMyWin *targetWin)
{
    if (!bVisible)
        return;
    // Compared before bScr takes the new index below; afterwards a change of window could no
    // longer be seen.
    const bool changed = targetWin && targetWin->bIndex != bScr;
    place(p);
    if (targetWin) {
        bScr = targetWin->bIndex;
        setActiveWin(targetWin);
        if (targetWin->bType == WT_POCKET)
            targetWin->moveToFront();
    }
    if (bRedrawLevel == 2) {
        if (changed)
            playHost().updateScene(0);
        else
            playHost().renderScene(TSceneBuf::Move, 100);
    }
}

void OWeightP::drop()
{
    // Without an active window there is nothing to pin or unpin: it stays carried.
    if (!bVisible || !pActiveWin)
        return;
    // An index outside the game becomes -1 here and so unpins; updateButton must come after, as it
    // reads iJig.
    setIJig(jigAtPoint(iPointX, iPointY));
    bVisible = false;
    updateButton();
    bRedrawLevel = 1;
}

void OWeightP::draw()
{
    if (!bVisible || !miWeight || miWeight->W <= 0)
        return;
    if (OWinPainter *p = winPainter())
        p->drawImage(*miWeight, L, T, W, H, 0, 0, miWeight->W, miWeight->H);
}

bool OWeightP::isPinning() const { return pFileNames && pFileNames->bOpen && isPieceOfGame(iJig); }

void OWeightP::updateButton()
{
    const bool pinned = isPinning();
    if (rWinHooks.setMenuItemState)
        rWinHooks.setMenuItemState(kMenuItemWeight, pinned);
    if (rWinHooks.setToolbarItemImage)
        rWinHooks.setToolbarItemImage(kToolbarWeight, pinned ? "tb_weight_jig.png" : "tb_weight.png");
    const std::string key = pinned ? "MM_GameWeightOn" : "MM_GameWeightOff";
    if (rToolsUiHooks.setMenuItemTitle)
        rToolsUiHooks.setMenuItemTitle(kMenuItemWeight, key);
    if (rToolsUiHooks.setToolbarItemTip)
        rToolsUiHooks.setToolbarItemTip(kToolbarWeight, key);
    if (pinned)
        setWeightGroupFirst();
}

void OWeightP::setWeightGroupFirst()
{
    if (!isPieceOfGame(iJig))
        return;
    // g is copied first because the loop renumbers the pinned piece too. With g = 2, groups 0 and
    // 1 become 1 and 2, group 2 goes to 0 by way of lifted, and groups above 2 keep their numbers.
    const int32_t n = jigCount(), g = arJigs[size_t(iJig)].group, lifted = n + 1000;
    for (int32_t k = 0; k < n; ++k) {
        TJig &j = arJigs[size_t(k)];
        if (j.group == g)
            j.group = lifted;
        else if (j.group < g)
            ++j.group;
    }
    for (int32_t k = 0; k < n; ++k)
        if (arJigs[size_t(k)].group == lifted)
            arJigs[size_t(k)].group = 0;
    sortJigs(false);
}

bool OWeightP::isJigInWeightGroup(int32_t i) const
{
    return isPieceOfGame(iJig) && isPieceOfGame(i) && arJigs[size_t(i)].group == arJigs[size_t(iJig)].group;
}

void OWeightP::setIJig(int32_t v) { iJig = isPieceOfGame(v) ? v : -1; }
