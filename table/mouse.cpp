#include "table/mouse.h"

#include <algorithm>
#include <cstdlib>

#include "builder/jig_options.h"
#include "builder/pieces.h"
#include "foundations/file_names.h"
#include "foundations/utils.h"
#include "table/piece_ops.h"
#include "table/play_globals.h"
#include "table/play_host.h"

MOUSE_SCHEMA rCurMA = kDefaultMouseSchema;
TMouseHooks rMouseHooks;

namespace {
ODragWinP ownDragWin;
} // namespace

ODragWinP *pDragWin = &ownDragWin;

void ODragWinP::clear()
{
    bDragAction = WA_NONE;
    iDragOX = iDragOY = 0;
    win = nullptr;
    but = nullptr;
}

namespace {

// Buttons as the machine counts them.
constexpr int32_t kLeft = 0;
constexpr int32_t kRight = 1;
constexpr int32_t kNoButton = 2;

// The click-to-drag pick's release keeps the pieces carried when it lies this
// close to the pick point.
constexpr int32_t kPickSlackX = 1;
constexpr int32_t kPickSlackY = 2;

ODragWinP &drag()
{
    if (!pDragWin)
        pDragWin = &ownDragWin;
    return *pDragWin;
}

bool gameOpen() { return pFileNames && pFileNames->bOpen; }

OMyWin *glassWin() { return pGlassWin.get(); }
bool glassShown() { return pGlassWin && pGlassWin->bVisible; }

// The point replaced by the scene point under the lens; true when it lay in
// the lens.
bool mapThroughLens(int32_t &x, int32_t &y)
{
    return glassShown() && rMouseHooks.hitTestGlass && rMouseHooks.hitTestGlass(x, y, true);
}

// A window the machine may still act on: one of the play windows or the glass.
bool isLiveWin(const OMyWin *w)
{
    if (!w)
        return false;
    if (w == glassWin())
        return true;
    return std::any_of(arWins.begin(), arWins.end(), [&](const OMyWinPtr &p) { return p.get() == w; });
}

bool isSide(const OMyWin *w) { return w && w->bType == WT_SIDE; }
bool isPocket(const OMyWin *w) { return w && w->bType == WT_POCKET; }
bool holdsPieces(const OMyWin *w) { return isSide(w) || isPocket(w); }

bool isAction(int32_t button, int32_t code, const MOUSE_ACTION &a)
{
    return button == a.bButton && code == a.bShift;
}

POINT contentPoint(const OMyWin &w, int32_t x, int32_t y)
{
    return POINT{x - w.mrClient.L + w.iScrollL, y - w.mrClient.T + w.iScrollT};
}

// Step 11 of a press: a rotate action turns the group under the point (or the
// carried group). True when the press was one.
bool rotatePress(int32_t button, int32_t code, int32_t x, int32_t y)
{
    if (!rCurJigOpt.Rotate)
        return false;
    if (isAction(button, code, rCurMA.RotCCW)) {
        rotateJigGroup(x, y, false);
        return true;
    }
    if (isAction(button, code, rCurMA.RotCW)) {
        rotateJigGroup(x, y, true);
        return true;
    }
    return false;
}

// A window action begins with the press at the screen point pt (window
// controls) and the mapped point (x, y).
void startWindowAction(OMyWin &w, uint8_t action, int32_t x, int32_t y)
{
    ODragWinP &d = drag();
    d.win = &w;
    d.but = w.curButton;
    switch (action) {
    case WA_RESIZE:
        d.iDragOX = w.mrWin.R - x;
        d.iDragOY = w.mrWin.B - y;
        break;
    case WA_MOVE:
        d.iDragOX = x - w.mrWin.L;
        d.iDragOY = y - w.mrWin.T;
        break;
    case WA_HTHUMB:
    case WA_VTHUMB:
        if (d.but) {
            d.iDragOX = x - d.but->MR.L;
            d.iDragOY = y - d.but->MR.T;
        }
        break;
    case WA_LEFT:
    case WA_RIGHT:
    case WA_UP:
    case WA_DOWN:
        scrollWinAndSync(&w, 0, 0);
        break;
    default:
        break;
    }
    if (w.bType == WT_POCKET || w.bType == WT_THUMB) {
        w.moveToFront();
        playHost().updateScene(3);
    } else if (w.bType == WT_GLASS) {
        playHost().updateScene(3);
    }
    bRedrawLevel = 1;
}

// A press while pieces are carried keeps the carry as it is: the active
// window stays the pieces' window and no window control or drag-scroll
// starts (a wheel step, which has no release, would otherwise leave a window
// action running or the pieces stuck to the mouse). Only the rotate actions
// act; the release decides the rest.
void pressWhileCarrying(int32_t button, int32_t code, int32_t x, int32_t y)
{
    drag().clear();
    mapThroughLens(x, y);
    rotatePress(button, code, x, y);
}

// Drops the carried pieces at the release point into the active window.
void dropCarried(int32_t x, int32_t y)
{
    if (bHasSelection) {
        // A carried selection keeps its selection and never joins.
        dragJigs(x, y, nullptr, true);
        iActiveJig = -1;
        bDragState = 0;
    } else {
        dragJigs(x, y, nullptr, false);
        dropAndJoinJigs();
        gatherLostJigs(pActiveWin, false);
    }
    if (isPocket(pActiveWin))
        playHost().updateWinScrollSize(*pActiveWin);
}

// The release of the other-side action on a table side.
void sendToOtherSide(int32_t x, int32_t y)
{
    if (bDragState == 1) {
        // The carried pieces go, whatever lies under the mouse.
        if (bHasSelection) {
            moveJigsToOtherSide(true);
            unselectJigs();
        } else {
            moveJigsToOtherSide(false);
        }
        bDragState = 0;
        // The carry ends here without a drop: a puzzle turned upright while
        // carried is solved now (the check is skipped while pieces are carried).
        checkPuzzleSolved();
        return;
    }
    iActiveJig = jigAtPoint(x, y);
    if (iActiveJig == -1)
        return;
    if (bHasSelection && arJigs[size_t(iActiveJig)].selected) {
        moveJigsToOtherSide(true);
        unselectJigs();
    } else if (bHasSelection) {
        unselectJigs();
        moveJigsToOtherSide(false);
    } else {
        moveJigsToOtherSide(false);
    }
}

// A release ends the window action under way.
void endWindowAction()
{
    ODragWinP &d = drag();
    OMyWin *w = d.win;
    if (isLiveWin(w)) {
        if (d.but)
            d.but->setBDown(false);
        switch (d.bDragAction) {
        case WA_CLOSE:
            if (isPocket(w) && rMouseHooks.setPocketVisible)
                rMouseHooks.setPocketVisible(*w, false);
            else
                w->setVisible(false);
            break;
        case WA_ZOOM2:
            if (rMouseHooks.setGlassZoom)
                rMouseHooks.setGlassZoom(3);
            w->mbZoom2.setBVisible(false);
            w->mbZoom3.setBVisible(true);
            break;
        case WA_ZOOM3:
            if (rMouseHooks.setGlassZoom)
                rMouseHooks.setGlassZoom(2);
            w->mbZoom2.setBVisible(true);
            w->mbZoom3.setBVisible(false);
            break;
        case WA_MOVE:
            keepWinsInView();
            break;
        default:
            break;
        }
    }
    d.clear();
}

// A move while a window action is under way.
void moveWindowAction(int32_t button, int32_t x, int32_t y)
{
    ODragWinP &d = drag();
    OMyWin *w = d.win;
    if (!isLiveWin(w)) {
        // The window is gone: the action ends without a word.
        d.clear();
        return;
    }
    if (button == kNoButton) {
        // Only a held button drags a window, its bars or the table: a move
        // with none ends the action (a wheel step presses without releasing).
        if (d.but)
            d.but->setBDown(false);
        d.clear();
    } else {
        switch (d.bDragAction) {
        case WA_MOVE:
            w->changeLT(POINT{x - d.iDragOX, y - d.iDragOY});
            w->move();
            break;
        case WA_RESIZE: {
            TMyRect r = w->mrWin;
            setMyRectRB(r, x + d.iDragOX, y + d.iDragOY);
            const SIZE s = w->calcPropSizeByClientSize(false, SIZE{r.W, r.H}, true);
            resizeMyRect(r, s.cx, s.cy);
            w->setMrWin(r);
            w->resizeNoCheck();
            if (w == glassWin() && rMouseHooks.setGlassAxes)
                rMouseHooks.setGlassAxes(double(w->mrClient.W / 2), double(w->mrClient.H / 2));
            break;
        }
        case WA_HTHUMB:
        case WA_VTHUMB:
            scrollWinAndSync(w, x - d.iDragOX, y - d.iDragOY);
            break;
        case WA_DRAGSCROLL:
            // The content follows the mouse.
            scrollWinAndSync(w, d.iDragOX - x, d.iDragOY - y);
            break;
        default:
            break;
        }
    }
    bRedrawLevel = 2;
    if (isSide(w)) {
        // A side lies at the bottom of the Z order and has no static scene.
        playHost().renderScene(TSceneBuf::Move, 0);
    } else {
        playHost().renderScene(TSceneBuf::Move, 100);
        playHost().renderScene(TSceneBuf::Move, 4);
    }
}

// The highlight of the window button under the mouse, with no button held.
void hover(POINT pt)
{
    ODragWinP &d = drag();
    const OMyButton *prev = d.but;
    for (int32_t i = 0; i < kPlayWinCount; ++i)
        if (OMyWin *w = getWinByIndex(i))
            w->clearHightlightStatus();
    OMyWin *glass = glassWin();
    if (glass)
        glass->clearHightlightStatus();
    OMyWin *over = nullptr;
    for (int32_t z = kPlayWinCount - 1; z >= 0 && !over; --z)
        if (OMyWin *w = getWinAtZ(z); w && w->updateOverActionWithMousePos(pt, false) != WA_NONE)
            over = w;
    if (!over && glass && glass->updateOverActionWithMousePos(pt, false) != WA_NONE)
        over = glass;
    d.win = over;
    d.but = over ? over->curButton : nullptr;
    if ((prev && prev != d.but) || d.but || glassShown())
        bRedrawLevel = 1;
}

} // namespace

void playMouseDown(int32_t button, int32_t code, int32_t x, int32_t y)
{
    button = button == kLeft ? kLeft : kRight;
    bRedrawLevel = 1;
    if (!gameOpen())
        return;
    if (bDragState == 1) {
        pressWhileCarrying(button, code, x, y);
        return;
    }
    const POINT pt{x, y};
    ODragWinP &d = drag();
    d.clear();
    setActiveWin(nullptr);

    // Through the lens the press acts on the scene point it shows; the
    // glass's own frame takes presses outside the lens.
    if (glassShown()) {
        const bool inLens = mapThroughLens(x, y);
        if (!inLens && glassWin()->hasMouseOnFrame(pt))
            setActiveWin(glassWin());
    }
    if (!pActiveWin) {
        for (int32_t z = kPlayWinCount - 1; z >= 0; --z) {
            OMyWin *w = getWinAtZ(z);
            if (w && w->bVisible && isPtInMyRect(x, y, w->mrWin)) {
                setActiveWin(w);
                break;
            }
        }
        if (!pActiveWin)
            return;
    }
    OMyWin &a = *pActiveWin;

    // Window controls, the frame and a draggable client.
    uint8_t action = a.updateOverActionWithMousePos(pt, true);
    if (action == WA_NONE) {
        if (a.hasMouseOnFrame(pt))
            action = WA_MOVE;
        else if (a.bEnableDragAndMoveClient && isPtInMyRect(x, y, a.mrClient))
            action = WA_MOVE;
    }
    // A table side always fills the view: its bar strips and scroll corner
    // neither move nor resize it.
    if (isSide(&a) && (action == WA_MOVE || action == WA_RESIZE))
        action = WA_NONE;
    d.bDragAction = action;
    if (action != WA_NONE) {
        startWindowAction(a, action, x, y);
        return;
    }

    if (!isPtInMyRect(x, y, a.mrClient)) {
        setActiveWin(nullptr);
        return;
    }
    if (isPocket(&a))
        a.moveToFront();
    if (playHost().isWeightVisible())
        return;

    const int32_t j = jigAtPoint(x, y);
    if (button == kRight && j == -1) {
        // The right button on an empty spot drags a scrolled table.
        if (!a.bHorScrollVisible && !a.bVerScrollVisible)
            return;
        d.win = &a;
        d.bDragAction = WA_DRAGSCROLL;
        if (a.bHorScrollVisible)
            d.iDragOX = a.mbHorThumb.MR.L + x;
        if (a.bVerScrollVisible)
            d.iDragOY = a.mbVerThumb.MR.T + y;
        playHost().updateScene(3);
        bRedrawLevel = 1;
        return;
    }
    if (rotatePress(button, code, x, y))
        return;
    // Any other button or modifier waits for its release (the other side).
    if (button != kLeft || code != 0)
        return;

    if (rCurMA.bClickToDrag) {
        bJustPicked = 1;
        ptPick = POINT{x, y};
    }
    iActiveJig = j;
    if (j == -1) {
        // The rubber band starts on an empty spot.
        if (bHasSelection)
            unselectJigs();
        const POINT c = contentPoint(a, x, y);
        mrSelRect = myRect(c.x, c.y, 1, 1);
        bDragState = 2;
        playHost().updateScene(5);
        bRedrawLevel = 2;
        return;
    }
    if (bHasSelection && arJigs[size_t(j)].selected) {
        startDragJig(x, y, true);
    } else {
        if (bHasSelection)
            unselectJigs();
        startDragJig(x, y, false);
    }
}

void playMouseUp(int32_t button, int32_t code, int32_t x, int32_t y)
{
    button = button == kLeft ? kLeft : kRight;
    bRedrawLevel = 1;
    if (!gameOpen())
        return;
    mapThroughLens(x, y);
    if (drag().bDragAction != WA_NONE) {
        endWindowAction();
        return;
    }
    const int32_t n = jigCount();
    if (rCurMA.bClickToDrag && bDragState == 1 && !pActiveWin && iActiveJig >= 0 && iActiveJig < n)
        pActiveWin = getWinByIndex(arJigs[size_t(iActiveJig)].win);
    if (!pActiveWin)
        return;

    if (button == kLeft) {
        if (rCurMA.bClickToDrag && bDragState == 1) {
            if (bJustPicked && std::abs(ptPick.x - x) <= kPickSlackX && std::abs(ptPick.y - y) <= kPickSlackY) {
                // The picking click's own release: the pieces stay carried.
                bJustPicked = 0;
                return;
            }
            dropCarried(x, y);
            return;
        }
        if (bDragState == 2) {
            TMyRect &r = mrSelRect;
            if (r.W < 0) {
                std::swap(r.L, r.R);
                r.W = -r.W;
            }
            if (r.H < 0) {
                std::swap(r.T, r.B);
                r.H = -r.H;
            }
            bDragState = 0;
            selectJigs(false);
            return;
        }
        if (bDragState != 1 && playHost().isWeightVisible()) {
            if (rMouseHooks.weightDrop)
                rMouseHooks.weightDrop();
            return;
        }
        if (bDragState == 1) {
            dropCarried(x, y);
            return;
        }
    }
    if (isAction(button, code, rCurMA.MoveOW) && !rCurMA.bSingleWin && isSide(pActiveWin))
        sendToOtherSide(x, y);
}

void playMouseMove(int32_t button, int32_t code, int32_t x, int32_t y)
{
    (void)code;
    button = button == kLeft ? kLeft : button == kNoButton ? kNoButton : kRight;
    if (!gameOpen() || !pActiveWin)
        return;
    const POINT pt{x, y};
    // While the glass itself is dragged its point stays unmapped.
    if (pActiveWin != glassWin() || button == kNoButton)
        mapThroughLens(x, y);

    if (playHost().isWeightVisible()) {
        OMyWin *w = findDropWin(x, y);
        bRedrawLevel = 2;
        if (rMouseHooks.weightMoveTo)
            rMouseHooks.weightMoveTo(pt, w);
        return;
    }
    if (drag().bDragAction != WA_NONE) {
        moveWindowAction(button, x, y);
        return;
    }
    if (bDragState == 2) {
        const POINT c = contentPoint(*pActiveWin, x, y);
        setMyRectRB(mrSelRect, c.x, c.y);
        bRedrawLevel = 2;
        playHost().renderScene(TSceneBuf::Move, 100);
        playHost().renderScene(TSceneBuf::Move, 6);
    }
    if (bDragState == 1) {
        OMyWin *w = findDropWin(x, y);
        bRedrawLevel = 2;
        dragJigs(x, y, w, bHasSelection != 0);
    }
    if (button == kNoButton)
        hover(pt);
}

OMyWin *findDropWin(int32_t x, int32_t y)
{
    OMyWin *found = nullptr;
    for (int32_t z = kPlayWinCount - 1; z >= 0 && !found; --z) {
        OMyWin *w = getWinAtZ(z);
        if (!w || !w->bVisible || !holdsPieces(w))
            continue;
        if (isPtInMyRect(x, y, w->mrClient) || (w == pActiveWin && w->isMouseOnScrollControls(POINT{x, y})))
            found = w;
    }
    if (!found)
        return nullptr;
    if (pActiveWin && !isSide(pActiveWin))
        return found == pActiveWin ? nullptr : found;
    return isPocket(found) && found != pActiveWin ? found : nullptr;
}

void keepWinsInView()
{
    if (OMyWin *g = glassWin(); g && g->bVisible) {
        const int32_t m = g->iHandMinOfs;
        const TMyRect r = g->mrWin;
        if (!(r.R > m && r.L < iViewW - m && r.B > m && r.T < iViewH - m)) {
            int32_t L = r.L, T = r.T;
            if (r.R <= m)
                L = m - 1 - (r.W - 1);
            if (r.L >= iViewW - m)
                L = iViewW - m;
            if (r.B <= m)
                T = m - 1 - (r.H - 1);
            if (r.T >= iViewH - m)
                T = iViewH - m;
            g->changeLT(POINT{L, T});
            g->move();
        }
    }
    for (int32_t i = 0; i < kPlayWinCount; ++i) {
        OMyWin *w = getWinByIndex(i);
        if (!w || !w->bVisible || w->iCaptionS == 0)
            continue;
        const int32_t h = w->iBorderS + w->iCaptionS, k = 2 * h;
        TMyRect r = w->mrWin;
        if (r.R > k && r.L < iViewW - k && r.T >= 0 && r.T < iViewH - h)
            continue;
        if (r.R <= k)
            moveMyRect(r, k - 1 - (r.W - 1), r.T);
        if (r.L >= iViewW - k)
            moveMyRect(r, iViewW - k, r.T);
        if (r.T < 0)
            moveMyRect(r, r.L, 0);
        if (r.T >= iViewH - h)
            moveMyRect(r, r.L, iViewH - h);
        w->setMrWin(r);
        w->move();
    }
}

void scrollWinAndSync(OMyWin *win, int32_t x, int32_t y)
{
    if (!win)
        return;
    win->scroll(POINT{x, y}, drag().bDragAction);
    if (!isSide(win))
        return;
    OMyWin *other = getWinByIndex(win->bIndex == MW_SIDE0 ? MW_SIDE1 : MW_SIDE0);
    if (other && other != win)
        other->copyBoundsFrom(*win);
}

bool mouseWheelPress(bool bClockwise, int32_t &button, int32_t &code)
{
    if (!rCurMA.bRotWheel)
        return false;
    const MOUSE_ACTION &a = bClockwise ? rCurMA.RotCW : rCurMA.RotCCW;
    button = a.bButton;
    code = a.bShift;
    return true;
}

void connectMouseMachine()
{
    rWinHooks.keepWinsInView = keepWinsInView;
}
