/*
 * Keeps the play area's windows (two sides, the pockets, the thumbnail and the magnifying glass)
 * laid out, hit-tested, scrolled and drawn. Nearly everything in a window derives from its outer
 * rectangle mrWin: the resize methods settle the size, decide the scroll bars and clamp the
 * offsets, then move() places the client, bars, buttons and corner squares that drawing and hit
 * tests read. The set lives in two shared lists, one by index and one by stacking order, with the
 * glass held apart from both. Other parts of the game are reached through rWinHooks, whose entries
 * may be empty.
 */
#include "table/windows.h"

#include <algorithm>

#include "builder/jig_options.h"
#include "builder/pieces.h"
#include "foundations/file_names.h"
#include "foundations/lang.h"
#include "foundations/log.h"
#include "foundations/utils.h"
#include "table/win_skin.h"

std::vector<OMyWinPtr> arWins;
// Holds the same windows as arWins, from the back to the front at the end. The two sides keep
// positions 0 and 1.
std::vector<OMyWinPtr> arWinZOrder;
// Does not own the window: freePlayWins clears it before the windows go.
OMyWin *pActiveWin = nullptr;
OMyImagePtr miWinSkin;
// Not in arWins or arWinZOrder, so a loop over those misses it; eachWindowAndGlass covers both.
OMyWinPtr pGlassWin;
OMyImagePtr miGlassSkin;
// Size of the content the sides scroll over, set by setTableSize.
int32_t iTableW = 0, iTableH = 0;
int32_t iCurSide = 0;
TWinSetHooks rWinHooks;

namespace {

// Skin rectangles of the buttons' first images.
constexpr TMyRect kSrcClose = {2, 133, 21, 152, 20, 20};
// The fields run L, T, R, B, W, H, with R and B the last pixels inside: 196 + 14 - 1 = 209. These
// inclusive edges are the reason for the + 1 and - 1 in the layout code below.
constexpr TMyRect kSrcGlassClose = {196, 2, 209, 15, 14, 14};
constexpr TMyRect kSrcGlassZoom2 = {196, 25, 222, 51, 27, 27};
constexpr TMyRect kSrcGlassZoom3 = {196, 55, 222, 81, 27, 27};
constexpr TMyRect kSrcLeft = {211, 1, 227, 17, 17, 17};
constexpr TMyRect kSrcRight = {211, 21, 227, 37, 17, 17};
constexpr TMyRect kSrcHorThumb = {211, 41, 227, 57, 17, 17};
constexpr TMyRect kSrcUp = {211, 61, 227, 77, 17, 17};
constexpr TMyRect kSrcDown = {211, 81, 227, 97, 17, 17};
constexpr TMyRect kSrcVerThumb = {211, 101, 227, 117, 17, 17};

// The glass centres its buttons in boxes of this size at its corners.
constexpr int32_t kGlassButtonBoxW = 46, kGlassButtonBoxH = 44;
// The glass's resize square, from its right and bottom edges.
constexpr int32_t kGlassResizeS = 21;
// Alpha above which a glass hand's pixel is frame.
constexpr uint8_t kGlassHandAlpha = 200;

// One pixel just outside the view's top-left corner, for parts a window does not have. It is not
// empty, so the point (-1, -1) would still hit it.
TMyRect nowhere() { return myRect(-1, -1, 1, 1); }

// The product is taken in 64 bits so that large sizes do not overflow; the quotient is cut toward
// zero, and a divisor of 0 gives 0.
int32_t mulDiv(int32_t a, int32_t b, int32_t c)
{
    return c == 0 ? 0 : static_cast<int32_t>(static_cast<int64_t>(a) * b / c);
}

// Thumb position along a track for a scroll offset, pulled back so that the
// thumb ends on the track's last pixel at most.
int32_t thumbPos(int32_t trackStart, int32_t trackLen, int32_t trackEnd, int32_t offset, int32_t content,
                 int32_t thumbLen)
{
    // A track of 200 starting at 20 (end 219), with offset 300 of content 1200, gives 20 + 50 =
    // 70.
    int32_t pos = trackStart + mulDiv(offset, trackLen, content);
    // A thumb held at its minimum length is longer than its proportional share, so near the end of
    // the content it would stick out past the track without this.
    if (pos + thumbLen > trackEnd + 1)
        pos = trackEnd + 1 - thumbLen;
    return pos;
}

int32_t thumbLen(int32_t trackLen, int32_t clientLen, int32_t content)
{
    // The thumb takes the share of the track that the client takes of the content: track 200,
    // client 300, content 1200 give 50. Long contents stop at kMinThumbS so the thumb can still be
    // grabbed.
    const int32_t len = mulDiv(trackLen, clientLen, content);
    return len <= kMinThumbS ? kMinThumbS : len;
}

// These values of lBkgColor select a background picture instead of a plain colour.
bool isBkgPicture(int32_t v) { return v >= 10 && v <= 17; }

// The skin a window draws from; the neutral one when none was loaded.
OMyImage &usableSkin(OMyImagePtr &skin, TSkinKind kind)
{
    // The neutral skin is stored in the caller's pointer, so later frames find an image there and
    // the message is not logged at every draw.
    if (!skin || skin->W <= 0) {
        logLine(kind == TSkinKind::Frame ? "window skin not loaded: drawing the neutral skin"
                                         : "glass skin not loaded: drawing the neutral skin");
        skin = neutralSkinImage(kind);
    }
    return *skin;
}

void eachWindowAndGlass(const std::function<void(OMyWin &)> &f)
{
    for (auto &w : arWins)
        if (w)
            f(*w);
    if (pGlassWin)
        f(*pGlassWin);
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and layout.

OMyWin::OMyWin(const TMyRect &r, uint8_t type)
    : mrHorScroll(emptyMyRect()), mrVerScroll(emptyMyRect()), mrScrollsCorner(nowhere()), mrResizeSq(nowhere()),
      mrCaptionDest(nowhere()), mrWin(r), mrClient(r)
{
    for (int k = 0; k < 4; ++k)
        mrSrcHand[k] = mrDestHand[k] = emptyMyRect();
    // The type fixes the frame thickness and abilities first, because the client limits, the
    // button indents and the first layout below are all computed from them.
    bType = type;
    switch (type) {
    case WT_SIDE:
        bEnableScrolling = true;
        break;
    case WT_POCKET:
        iBorderS = 4;
        iCaptionS = 18;
        bEnableScrolling = true;
        bEnableDragAndResize = true;
        break;
    case WT_THUMB:
        iBorderS = 4;
        iCaptionS = 18;
        bEnableDragAndResize = true;
        bEnableDragAndMoveClient = true;
        bPropResize = true;
        break;
    case WT_GLASS:
        iHandS = kGlassHandS;
        iHandMinOfs = 38;
        for (int k = 0; k < 4; ++k)
            mrSrcHand[k] = myRect(kGlassHandX[k], kGlassHandY[k], kGlassHandS, kGlassHandS);
        break;
    default:
        break;
    }
    iWinClientDW = 2 * iBorderS;
    iWinClientDH = iCaptionS + 2 * iBorderS;
    iMinClientW = iMinClientH = bEnableScrolling ? kMinScrollClientS : kMinClientS;
    // A client maximum of 0 means no limit. iMaxWinW and iMaxWinH then hold just the frame's
    // share, so test the client values to learn whether a limit exists.
    iMaxClientW = iMaxClientH = 0;
    updateMinMaxWinSize();

    // This order fixes each button's place in arButtons: 0 to 2 are close and the zooms, 3 to 8
    // the scroll buttons. copyBoundsFrom relies on that range.
    const uint8_t codes[9] = {WA_CLOSE, WA_ZOOM2, WA_ZOOM3, WA_LEFT, WA_RIGHT, WA_HTHUMB, WA_UP, WA_DOWN, WA_VTHUMB};
    for (int k = 0; k < 9; ++k)
        arButtons[k].bOverAction = codes[k];
    const int32_t b = iBorderS, c = iCaptionS;
    if (type == WT_POCKET || type == WT_THUMB) {
        mbClose.initCoords(kSrcClose, BF_ACTIVE_STATE);
        mbClose.setIndentLT(makePoint(0, 0));
    } else if (type == WT_GLASS) {
        mbClose.initCoords(kSrcGlassClose, 0);
        mbClose.setIndentLT(makePoint((kGlassButtonBoxW - mbClose.BW) / 2, (kGlassButtonBoxH - mbClose.BH) / 2));
        mbZoom2.initCoords(kSrcGlassZoom2, 0);
        // A 27 by 27 button in the 46 by 44 box gets indents (46 - 27) / 2 = 9 and (44 - 27) / 2 =
        // 8.
        mbZoom2.setIndentRT(makePoint((kGlassButtonBoxW - mbZoom2.BW) / 2, (kGlassButtonBoxH - mbZoom2.BH) / 2));
        mbZoom3.initCoords(kSrcGlassZoom3, 0);
        // Both zoom buttons share one place, so mbZoom2's indent has to be set before it is copied
        // here.
        mbZoom3.setIndentRT(makePoint(mbZoom2.mrIndent.R, mbZoom2.mrIndent.T));
    }
    if (bEnableScrolling) {
        mbHorLeft.initCoords(kSrcLeft, 0);
        mbHorLeft.setIndentLB(makePoint(b, b));
        mbHorRight.initCoords(kSrcRight, 0);
        // The extra kScrollBarS leaves the square between the two bars free; the down button below
        // does the same vertically.
        mbHorRight.setIndentRB(makePoint(b + kScrollBarS, b));
        mbHorThumb.initCoords(kSrcHorThumb, BF_HOR_STRETCH);
        mbVerUp.initCoords(kSrcUp, 0);
        mbVerUp.setIndentRT(makePoint(b, b + c));
        mbVerDown.initCoords(kSrcDown, 0);
        mbVerDown.setIndentRB(makePoint(b, b + kScrollBarS));
        mbVerThumb.initCoords(kSrcVerThumb, BF_VER_STRETCH);
    }
    // Comes last: it applies the minimum client size, which may enlarge the rectangle passed in,
    // and places everything set up above.
    resizeNoClient();
}

OMyWin::~OMyWin() { freeCaption(); }

// Has to run again after any change to the client limits, since the window limits are stored and
// not computed on demand.
void OMyWin::updateMinMaxWinSize()
{
    iMinWinW = iMinClientW + iWinClientDW;
    iMinWinH = iMinClientH + iWinClientDH;
    iMaxWinW = iMaxClientW + iWinClientDW;
    iMaxWinH = iMaxClientH + iWinClientDH;
}

// Called from move() once mrClient is set, because the thumb's length depends on the client width.
// iScrollL must already be clamped.
void OMyWin::placeHorBar()
{
    if (!bHorScrollVisible || iMaxScrollW <= 0) {
        mbHorLeft.MR = mbHorRight.MR = mbHorThumb.MR = emptyMyRect();
        mrHorScroll = emptyMyRect();
        return;
    }
    mbHorLeft.updateCoords(mrWin);
    mbHorRight.updateCoords(mrWin);
    // The track is what lies between the arrow buttons: a left button ending at 20 and a right one
    // starting at 163 give a track from 21 to 162.
    mrHorScroll = myRectLTRB(mbHorLeft.MR.R + 1, mbHorLeft.MR.T, mbHorRight.MR.L - 1, mbHorLeft.MR.B);
    const TMyRect &t = mrHorScroll;
    const int32_t len = thumbLen(t.W, mrClient.W, iMaxScrollW);
    mbHorThumb.MR = myRect(thumbPos(t.L, t.W, t.R, iScrollL, iMaxScrollW, len), t.T, len, t.H);
}

void OMyWin::placeVerBar()
{
    if (!bVerScrollVisible || iMaxScrollH <= 0) {
        mbVerUp.MR = mbVerDown.MR = mbVerThumb.MR = emptyMyRect();
        mrVerScroll = emptyMyRect();
        return;
    }
    mbVerUp.updateCoords(mrWin);
    mbVerDown.updateCoords(mrWin);
    mrVerScroll = myRectLTRB(mbVerUp.MR.L, mbVerUp.MR.B + 1, mbVerUp.MR.R, mbVerDown.MR.T - 1);
    const TMyRect &t = mrVerScroll;
    const int32_t len = thumbLen(t.H, mrClient.H, iMaxScrollH);
    mbVerThumb.MR = myRect(t.L, thumbPos(t.T, t.H, t.B, iScrollT, iMaxScrollH, len), t.W, len);
}

// Recomputes every derived rectangle from mrWin and the two bar flags, without changing size or
// offsets. Whoever changes either has to call it, directly or through a resize method.
void OMyWin::move()
{
    const TMyRect &w = mrWin;
    const int32_t b = iBorderS, c = iCaptionS;
    const int32_t sv = bVerScrollVisible ? kScrollBarS : 0, sh = bHorScrollVisible ? kScrollBarS : 0;
    // With border 4, caption 18 and no bars, a 100 by 100 window at (0, 0) gets a client from (4,
    // 22) to (95, 95), which is 92 by 74. The bars are placed after this because they read
    // mrClient.
    mrClient = myRectLTRB(w.L + b, w.T + b + c, w.R - b - sv, w.B - b - sh);
    if (c > 0) {
        mrCaptionDest = myRectLTRB(w.L + b + mbClose.BW + 8, w.T, w.R - b - 7, w.T + b + c - 1);
        mbClose.updateCoords(w);
    } else {
        mrCaptionDest = nowhere();
    }
    placeHorBar();
    placeVerBar();
    const int32_t cornerL = w.R - b - (kScrollBarS - 1), cornerT = w.B - b - (kScrollBarS - 1);
    mrScrollsCorner = (sv || sh) ? myRect(cornerL, cornerT, kScrollBarS, kScrollBarS) : nowhere();
    // Starts where the scroll corner starts but runs on to the window's outer edge, so the frame's
    // corner can be grabbed too. Without bars it overlaps the client.
    mrResizeSq = bEnableDragAndResize ? myRectLTRB(cornerL, cornerT, w.R, w.B) : nowhere();
    if (bType == WT_GLASS) {
        const int32_t s = iHandS;
        const POINT at[4] = {{w.L, w.T}, {w.R - s + 1, w.T}, {w.L, w.B - s + 1}, {w.R - s + 1, w.B - s + 1}};
        for (int k = 0; k < 4; ++k)
            mrDestHand[k] = myRect(at[k].x, at[k].y, s, s);
        mbClose.updateCoords(w);
        mbZoom2.updateCoords(w);
        mbZoom3.updateCoords(w);
        // Replaces the value set above, as the glass resizes without bEnableDragAndResize: the
        // square covers w.R - 25 to w.R - 5 and w.B - 24 to w.B - 4.
        mrResizeSq = myRect(w.R - 25, w.B - 24, kGlassResizeS, kGlassResizeS);
    }
}

// ---------------------------------------------------------------------------
// Sizing.

SIZE OMyWin::calcPropSizeByClientSize(bool bClient, SIZE s, bool bWidthChanged) const
{
    // bClient tells whether s is a client or a whole window size, and the result is of the same
    // kind. Nothing in the window is changed.
    int32_t w = s.cx, h = s.cy;
    if (!bClient) {
        w -= iWinClientDW;
        h -= iWinClientDH;
    }
    w = std::max(w, iMinClientW);
    h = std::max(h, iMinClientH);
    // Applied after the minimum, so the maximum wins where the two conflict, as for a thumbnail
    // whose picture is very small.
    if (iMaxClientW != 0)
        w = std::min(w, iMaxClientW);
    if (iMaxClientH != 0)
        h = std::min(h, iMaxClientH);
    // The side that was dragged drives the other: with a maximum of 400 by 300, a width of 200
    // gives a height of 150. The derived side is not clamped again, which relies on minimums in
    // the same proportion, as setupThumbWin sets them.
    if (bPropResize && iMaxClientW > 0) {
        if (bWidthChanged)
            h = mulDiv(iMaxClientH, w, iMaxClientW);
        else if (iMaxClientH > 0)
            w = mulDiv(iMaxClientW, h, iMaxClientH);
    }
    if (!bClient) {
        w += iWinClientDW;
        h += iWinClientDH;
    }
    return makeSize(w, h);
}

void OMyWin::clampScrollOffsets(bool hadHor, bool hadVer)
{
    // The client size is worked out from mrWin because mrClient is still the old one until move()
    // runs.
    const int32_t cw = mrWin.W - iWinClientDW - (bVerScrollVisible ? kScrollBarS : 0);
    const int32_t ch = mrWin.H - iWinClientDH - (bHorScrollVisible ? kScrollBarS : 0);
    // A bar that has just appeared or gone starts its direction again at the content's edge.
    // hadHor and hadVer must therefore be read before the flags are changed.
    if (bHorScrollVisible != hadHor)
        iScrollL = 0;
    if (bVerScrollVisible != hadVer)
        iScrollT = 0;
    // Keeps the client filled to its far edge: content 1000 wide, client 400 and offset 700 give
    // an offset of 600.
    if (iScrollL > 0 && iScrollL + cw > iMaxScrollW)
        iScrollL = iMaxScrollW - cw;
    if (iScrollT > 0 && iScrollT + ch > iMaxScrollH)
        iScrollT = iMaxScrollH - ch;
    // An offset read from a file may lie beyond a content smaller than the
    // client, or below 0: the content then starts at the client's edge.
    iScrollL = std::max(iScrollL, 0);
    iScrollT = std::max(iScrollT, 0);
}

void OMyWin::resizeWithClient(bool bClient, SIZE s)
{
    const bool hadHor = bHorScrollVisible, hadVer = bVerScrollVisible;
    // With bClient false the size in s is ignored and the window's present size is used.
    int32_t w = bClient ? s.cx : mrWin.W - iWinClientDW;
    int32_t h = bClient ? s.cy : mrWin.H - iWinClientDH;
    if (bPropResize && iMaxClientW > 0)
        h = mulDiv(iMaxClientH, w, iMaxClientW);
    w = std::max(w, iMinClientW);
    h = std::max(h, iMinClientH);
    if (iMaxClientW != 0)
        w = std::min(w, iMaxClientW);
    if (iMaxClientH != 0)
        h = std::min(h, iMaxClientH);
    // A content width of 0 means that no content size has been set yet, so there are no bars and
    // nothing to scroll.
    const bool scrolls = bEnableScrolling && iMaxScrollW != 0;
    if (scrolls) {
        // Both bars are decided on the client before either takes its room.
        bHorScrollVisible = w < iMaxScrollW;
        bVerScrollVisible = h < iMaxScrollH;
    } else {
        bHorScrollVisible = bVerScrollVisible = false;
        iScrollL = iScrollT = 0;
    }
    // The top-left corner stays. mrWin has to be final before the offsets are clamped against it,
    // and the offsets before move() places the thumbs.
    mrWin = myRect(mrWin.L, mrWin.T, iWinClientDW + w, iWinClientDH + h);
    if (scrolls)
        clampScrollOffsets(hadHor, hadVer);
    updateScrollButtonsVisible();
    move();
}

// Reapplies limits, proportion, bars and layout to the present mrWin; this is the call to make
// after setting mrWin or the content size.
void OMyWin::resizeNoClient() { resizeWithClient(false, makeSize(mrWin.W, mrWin.H)); }

// Unlike resizeNoClient it takes mrWin as it stands, with no minimum, maximum or proportion
// applied, and refreshes just the bars, offsets and layout.
void OMyWin::resizeNoCheck()
{
    const bool hadHor = bHorScrollVisible, hadVer = bVerScrollVisible;
    const int32_t w = mrWin.W - iWinClientDW, h = mrWin.H - iWinClientDH;
    const bool scrolls = bEnableScrolling && iMaxScrollW != 0;
    if (scrolls) {
        bHorScrollVisible = w < iMaxScrollW;
        bVerScrollVisible = h < iMaxScrollH;
        clampScrollOffsets(hadHor, hadVer);
    } else {
        bHorScrollVisible = bVerScrollVisible = false;
        iScrollL = iScrollT = 0;
    }
    updateScrollButtonsVisible();
    move();
}

// Moves the outer rectangle alone; the client, bars and buttons keep their old places until move()
// or a resize method runs.
void OMyWin::changeLT(POINT p) { moveMyRect(mrWin, p.x, p.y); }

void OMyWin::updateScrollButtonsVisible()
{
    mbHorLeft.bVisible = mbHorRight.bVisible = mbHorThumb.bVisible = bHorScrollVisible;
    mbVerUp.bVisible = mbVerDown.bVisible = mbVerThumb.bVisible = bVerScrollVisible;
}

// ---------------------------------------------------------------------------
// Scrolling.

void OMyWin::scroll(POINT p, uint8_t action)
{
    // A shown bar with a positive content size and track is required, which also keeps the
    // divisions below meaningful.
    const bool hor = bHorScrollVisible && iMaxScrollW > 0 && mrHorScroll.W > 0;
    const bool ver = bVerScrollVisible && iMaxScrollH > 0 && mrVerScroll.H > 0;
    if (hor && (action == WA_HTHUMB || action == WA_DRAGSCROLL)) {
        const TMyRect &t = mrHorScroll;
        TMyRect &m = mbHorThumb.MR;
        // For the thumb actions p is the wanted top-left corner of the thumb, not a distance, and
        // it is held inside the track. WA_DRAGSCROLL moves both thumbs at once.
        const int32_t x = std::min(std::max(p.x, t.L), t.R + 1 - m.W);
        moveMyRect(m, x, m.T);
        // The reverse of thumbPos: a thumb 50 pixels into a track of 200 over content 1000 gives
        // offset 250.
        iScrollL = mulDiv(x - t.L, iMaxScrollW, t.W);
        if (iScrollL >= 1 && iScrollL + mrClient.W > iMaxScrollW)
            iScrollL = iMaxScrollW - mrClient.W;
        // A thumb longer than its track puts x before the track's start and would make the offset
        // negative.
        iScrollL = std::max(iScrollL, 0);
    }
    if (ver && (action == WA_VTHUMB || action == WA_DRAGSCROLL)) {
        const TMyRect &t = mrVerScroll;
        TMyRect &m = mbVerThumb.MR;
        const int32_t y = std::min(std::max(p.y, t.T), t.B + 1 - m.H);
        moveMyRect(m, m.L, y);
        iScrollT = mulDiv(y - t.T, iMaxScrollH, t.H);
        if (iScrollT >= 1 && iScrollT + mrClient.H > iMaxScrollH)
            iScrollT = iMaxScrollH - mrClient.H;
        iScrollT = std::max(iScrollT, 0);
    }
    if (hor && (action == WA_LEFT || action == WA_RIGHT)) {
        // One step is a tenth of the content, not of the client. With content 1000, client 400 and
        // offset 550, a step right stops at 600 instead of 650.
        const int32_t step = iMaxScrollW / 10;
        if (action == WA_LEFT)
            iScrollL = std::max(iScrollL - step, 0);
        else
            iScrollL = std::max(std::min(iScrollL + step, iMaxScrollW - mrClient.W), 0);
        const TMyRect &t = mrHorScroll;
        TMyRect &m = mbHorThumb.MR;
        // No move() follows a scroll, so the thumb is set to match the new offset here.
        moveMyRect(m, thumbPos(t.L, t.W, t.R, iScrollL, iMaxScrollW, m.W), m.T);
    }
    if (ver && (action == WA_UP || action == WA_DOWN)) {
        const int32_t step = iMaxScrollH / 10;
        if (action == WA_UP)
            iScrollT = std::max(iScrollT - step, 0);
        else
            iScrollT = std::max(std::min(iScrollT + step, iMaxScrollH - mrClient.H), 0);
        const TMyRect &t = mrVerScroll;
        TMyRect &m = mbVerThumb.MR;
        moveMyRect(m, m.L, thumbPos(t.T, t.H, t.B, iScrollT, iMaxScrollH, m.H));
    }
}

// ---------------------------------------------------------------------------
// Hit tests.

uint8_t OMyWin::updateOverActionWithMousePos(POINT p, bool bDown)
{
    // Cleared before any early return, so a highlight or pressed state never outlives the pointer
    // leaving the button.
    clearHightlightStatus();
    if (!bVisible || !isPtInMyRect(p.x, p.y, mrWin))
        return WA_NONE;
    const bool inClient = isPtInMyRect(p.x, p.y, mrClient);
    if (bType != WT_GLASS) {
        if (bEnableDragAndResize) {
            // The resize square reaches into the client when no bars are shown, so it has to be
            // let through before the client is ruled out.
            if (inClient && !isPtInMyRect(p.x, p.y, mrResizeSq))
                return WA_NONE;
        } else if (inClient) {
            return WA_NONE;
        }
    }
    bool resize = false;
    // On the glass only the lower-right half of the 21-pixel square counts: 10 across and 11 down
    // add up to 21 and hit, 10 and 10 do not.
    if (bEnableDragAndResize)
        resize = isPtInMyRect(p.x, p.y, mrResizeSq);
    else if (bType == WT_GLASS)
        resize = isPtInMyRect(p.x, p.y, mrResizeSq) &&
                 (p.x - mrResizeSq.L) + (p.y - mrResizeSq.T) >= mrResizeSq.W;
    // A side has no resize square, so the corner between its bars is tested separately, and just
    // while a bar is shown.
    if (bType == WT_SIDE && (bHorScrollVisible || bVerScrollVisible) && isPtInMyRect(p.x, p.y, mrScrollsCorner))
        return WA_RESIZE;
    if (resize)
        return WA_RESIZE;
    if (bHorScrollVisible && mbHorThumb.bVisible) {
        const TMyRect &t = mrHorScroll, &m = mbHorThumb.MR;
        // The track on either side of the thumb acts like the arrow button at that end, but
        // highlights nothing and leaves curButton null.
        if (isPtInMyRect(p.x, p.y, myRectLTRB(m.R + 1, t.T, t.R, t.B)))
            return mbHorRight.bOverAction;
        if (isPtInMyRect(p.x, p.y, myRectLTRB(t.L, t.T, m.L - 1, t.B)))
            return mbHorLeft.bOverAction;
    }
    if (bVerScrollVisible && mbVerThumb.bVisible) {
        const TMyRect &t = mrVerScroll, &m = mbVerThumb.MR;
        if (isPtInMyRect(p.x, p.y, myRectLTRB(t.L, t.T, t.R, m.T - 1)))
            return mbVerUp.bOverAction;
        if (isPtInMyRect(p.x, p.y, myRectLTRB(t.L, m.B + 1, t.R, t.B)))
            return mbVerDown.bOverAction;
    }
    for (OMyButton &b : arButtons) {
        if (b.isCoordsIn(p)) {
            b.bHigh = true;
            if (bDown)
                b.bDown = true;
            // Points into this window's own arButtons, so it must not be kept longer than the
            // window.
            curButton = &b;
            return b.bOverAction;
        }
    }
    return WA_NONE;
}

bool OMyWin::hasMouseOnFrame(POINT p) const
{
    // Everything outside the client is frame here, including the caption and the scroll bars.
    if (bType != WT_GLASS)
        return isPtInMyRect(p.x, p.y, mrWin) && !isPtInMyRect(p.x, p.y, mrClient);
    if (rWinHooks.isInGlassLens && rWinHooks.isInGlassLens(p))
        return false;
    for (int k = 0; k < 4; ++k) {
        const TMyRect &d = mrDestHand[k];
        if (!isPtInMyRect(p.x, p.y, d))
            continue;
        // Without a skin the hands count as solid, so the glass can still be moved.
        if (!miGlassSkin || miGlassSkin->W <= 0)
            return true;
        // Carries the point over to the skin image: 10 pixels into the second hand, whose source
        // starts at 96, reads column 106. A transparent pixel does not end the search, because the
        // hands of a glass narrower or lower than 186 overlap.
        const TMyRect &s = mrSrcHand[k];
        if (getPixelAlpha(*miGlassSkin, s.L + p.x - d.L, s.T + p.y - d.T) > kGlassHandAlpha)
            return true;
    }
    return false;
}

bool OMyWin::isMouseOnScrollControls(POINT p) const
{
    if (!bVisible)
        return false;
    auto in = [&](const TMyRect &r) { return isPtInMyRect(p.x, p.y, r); };
    // The thumb needs no test of its own, as it lies on the track.
    if (bHorScrollVisible && (in(mrHorScroll) || in(mbHorLeft.MR) || in(mbHorRight.MR)))
        return true;
    if (bVerScrollVisible && (in(mrVerScroll) || in(mbVerUp.MR) || in(mbVerDown.MR)))
        return true;
    if (!bHorScrollVisible && !bVerScrollVisible)
        return false;
    return in(mrScrollsCorner);
}

void OMyWin::clearHightlightStatus()
{
    curButton = nullptr;
    for (OMyButton &b : arButtons)
        b.bHigh = b.bDown = false;
}

void OMyWin::setButtonsActiveStatus(bool v)
{
    for (OMyButton &b : arButtons)
        b.bActive = v;
}

// ---------------------------------------------------------------------------
// Caption, activation, copying, counting.

void OMyWin::freeCaption()
{
    asCaption.clear();
    miCaption.reset();
}

void OMyWin::setCaption(const std::string &s)
{
    asCaption = s;
    // Without the hook the image is null and draw() leaves the caption bar without text; asCaption
    // still holds it.
    miCaption = rWinHooks.makeCaptionImage ? rWinHooks.makeCaptionImage(s) : nullptr;
}

void OMyWin::moveToFront()
{
    auto it = std::find_if(arWinZOrder.begin(), arWinZOrder.end(), [&](const OMyWinPtr &w) { return w.get() == this; });
    // Positions 0 and 1 belong to the sides, which stay behind the pockets and the thumbnail. For
    // them, and for a window not in the list, nothing happens, not even activation.
    if (it == arWinZOrder.end() || it - arWinZOrder.begin() < 2)
        return;
    // The copy is needed because erase() invalidates the iterator.
    OMyWinPtr self = *it;
    arWinZOrder.erase(it);
    arWinZOrder.push_back(self);
    setActiveWin(this);
}

void OMyWin::setVisible(bool v)
{
    const bool was = bVisible;
    bVisible = v;
    if (!v)
        bActive = false;
    // Runs on a change from shown to hidden only, and after bVisible is set, so the hook already
    // sees this window as hidden. Without the hook no window stays active.
    if (was && !v)
        setActiveWin(rWinHooks.getCurWin ? rWinHooks.getCurWin() : nullptr);
}

void OMyWin::copyBoundsFrom(const OMyWin &src)
{
    mrWin = src.mrWin;
    mrClient = src.mrClient;
    iMinClientW = src.iMinClientW;
    iMinClientH = src.iMinClientH;
    iMaxClientW = src.iMaxClientW;
    iMaxClientH = src.iMaxClientH;
    iMinWinW = src.iMinWinW;
    iMinWinH = src.iMinWinH;
    iMaxWinW = src.iMaxWinW;
    iMaxWinH = src.iMaxWinH;
    iWinClientDW = src.iWinClientDW;
    iWinClientDH = src.iWinClientDH;
    iScrollL = src.iScrollL;
    iScrollT = src.iScrollT;
    iMaxScrollW = src.iMaxScrollW;
    iMaxScrollH = src.iMaxScrollH;
    mrHorScroll = src.mrHorScroll;
    mrVerScroll = src.mrVerScroll;
    mrScrollsCorner = src.mrScrollsCorner;
    mrResizeSq = src.mrResizeSq;
    mrCaptionDest = src.mrCaptionDest;
    // Copies the scroll buttons alone; close and zoom buttons keep their own places.
    for (int k = 3; k < 9; ++k)
        arButtons[k].copyBoundsFrom(src.arButtons[k]);
    bHorScrollVisible = src.bHorScrollVisible;
    bVerScrollVisible = src.bVerScrollVisible;
}

int32_t OMyWin::countJigs(bool) const
{
    int32_t n = 0;
    const int32_t pieces = static_cast<int32_t>(arJigs.size());
    for (size_t k = 0; k < arJigOrder.size(); ++k) {
        const int32_t i = arJigOrder[k].index;
        // Entries whose index lies outside arJigs are skipped, as are pieces in other windows.
        if (i < 0 || i >= pieces || arJigs[i].win != bIndex)
            continue;
        // Counts groups, not pieces: neighbours with groups 5, 5, 7 count as 2. This relies on a
        // group's pieces being adjacent in arJigOrder and lying in one window. The unnamed
        // argument has no effect.
        if (k == 0 || arJigOrder[k].group != arJigOrder[k - 1].group)
            ++n;
    }
    return n;
}

// ---------------------------------------------------------------------------
// Drawing.

void OMyWin::draw()
{
    OWinPainter *p = winPainter();
    if (!p)
        return;
    OMyImage &skin = usableSkin(miWinSkin, TSkinKind::Frame);
    const TMyRect &w = mrWin;
    const int32_t b = iBorderS, c = iCaptionS;
    const int32_t x0 = bActive ? kSkinPanelActiveX : kSkinPanelInactiveX;
    if (c > 0) {
        p->drawImage(skin, w.L, w.T, 6, c + b, x0, 1, 6, c + b);
        p->drawImage(skin, w.R - 5, w.T, 6, c + b, x0 + 94, 1, 6, c + b);
        // The ends keep their 6-pixel width and only this middle strip is stretched, so the
        // corners do not distort.
        p->drawImage(skin, w.L + 6, w.T, w.W - 12, c + b, x0 + 6, 1, 6, c + b);
        if (miCaption && miCaption->W > 0) {
            const TMyRect &d = mrCaptionDest;
            const int32_t cw = std::min(d.W, miCaption->W), ch = std::min(d.H, miCaption->H);
            if (cw >= 1 && ch >= 1) {
                // Centred on the whole window, but never starting before d.L, so the text clears
                // the close button. In a 200-wide pocket at 0, a 160-pixel caption is cut to 157
                // and would start at 21; it is moved to 32.
                const int32_t x = std::max(w.L + (w.W - cw) / 2, d.L), y = d.T + (d.H - ch) / 2;
                p->drawImage(*miCaption, x, y, cw, ch, 0, 0, cw, ch);
            }
        }
    }
    if (b > 0) {
        const int32_t y = w.B - b + 1;
        p->drawImage(skin, w.L + 10, y, w.W - 20, b, x0 + 10, 97, 50, b);
        p->drawImage(skin, w.L, y, 10, b, x0, 97, 10, b);
        p->drawImage(skin, w.R - 9, y, 10, b, x0 + 90, 97, 10, b);
        const int32_t sy = w.T + b + c, sh = w.H - (c + 2 * b);
        p->drawImage(skin, w.L, sy, b, sh, x0, 31, b, 50);
        // Drawn over the stretched side piece, so the first 5 rows under the caption keep their
        // own look.
        p->drawImage(skin, w.L, sy, b, 5, x0, 23, b, 5);
        p->drawImage(skin, w.R - b + 1, sy, b, sh, x0 + 96, 31, b, 50);
        p->drawImage(skin, w.R - b + 1, sy, b, 5, x0 + 96, 23, b, 5);
    }
    if (bVerScrollVisible) {
        const TMyRect &t = mrVerScroll;
        p->drawImage(skin, t.L, t.T, t.W, t.H, kSkinVerTrackX, kSkinVerTrackY, t.W, kSkinVerTrackH);
    }
    if (bHorScrollVisible) {
        const TMyRect &t = mrHorScroll;
        p->drawImage(skin, t.L, t.T, t.W, t.H, kSkinHorTrackX, kSkinHorTrackY, kSkinHorTrackW, t.H);
    }
    if (bHorScrollVisible || bVerScrollVisible) {
        const TMyRect &r = mrScrollsCorner;
        p->drawImage(skin, r.L, r.T, r.W, r.H, kSkinCornerX, kSkinCornerY, kScrollBarS, kScrollBarS);
    }
    if (bDrawBkgColor) {
        const TMyRect &cl = mrClient;
        // The part taken starts at the scroll offsets and has the client's size, so the picture
        // scrolls with the content and is not stretched.
        if (OMyImage *pic = shownBkgPicture())
            p->drawImage(*pic, cl.L, cl.T, cl.W, cl.H, iScrollL, iScrollT, cl.W, cl.H);
        else
            p->fillRect(cl.L, cl.T, cl.W, cl.H, rgbBkgColor);
    }
    OMyImage *buttonSkin = &skin;
    if (bType == WT_GLASS) {
        OMyImage &glass = usableSkin(miGlassSkin, TSkinKind::Glass);
        for (int k = 0; k < 4; ++k) {
            const TMyRect &d = mrDestHand[k], &s = mrSrcHand[k];
            p->drawImage(glass, d.L, d.T, d.W, d.H, s.L, s.T, s.W, s.H);
        }
        buttonSkin = &glass;
    }
    // Buttons come last so that they lie over the frame, the background and the glass's hands.
    for (const OMyButton &btn : arButtons)
        btn.draw(*buttonSkin);
}

OMyImage *OMyWin::shownBkgPicture() const
{
    if (!bDrawBkgColor || !isBkgPicture(lBkgColor) || !rWinHooks.bkgPicture)
        return nullptr;
    // Null here makes draw() fill with rgbBkgColor, so a picture that is not ready falls back to
    // the colour.
    OMyImage *pic = rWinHooks.bkgPicture();
    return pic && pic->W > 0 ? pic : nullptr;
}

// ---------------------------------------------------------------------------
// The window set.

void setActiveWin(OMyWin *w)
{
    // Every window is cleared first, the glass included, so at most one is active afterwards.
    eachWindowAndGlass([](OMyWin &x) {
        x.bActive = false;
        x.setButtonsActiveStatus(false);
    });
    // Set before the hook runs, so the hook can read the new active window. Null leaves none
    // active and skips the hook.
    pActiveWin = w;
    if (w) {
        w->bActive = true;
        w->setButtonsActiveStatus(true);
        if (rWinHooks.translateCurWinItems)
            rWinHooks.translateCurWinItems();
    }
}

void createPlayWins()
{
    // Makes a repeated call replace the set instead of adding a second one.
    freePlayWins();
    const TMyRect start = myRect(0, 0, 100, 100);
    auto add = [](const OMyWinPtr &w) {
        // getWinByIndex uses the position in arWins as the window's index, so the order of
        // creation has to match the bIndex values: sides, pockets, thumbnail.
        arWins.push_back(w);
        arWinZOrder.push_back(w);
    };
    for (uint8_t s = 0; s < 2; ++s) {
        auto w = std::make_shared<OMyWin>(start, WT_SIDE);
        w->bIndex = s;
        w->bVisible = true;
        w->bDrawBkgColor = true;
        w->lBkgColor = kDefaultBkgColor;
        w->rgbBkgColor = rgbToRGB16(kDefaultBkgColor);
        w->ToolbarButton = 7 + s;
        w->MenuItem = 19 + s;
        w->iJigsNum = 0;
        w->resizeNoClient();
        add(w);
    }
    for (int32_t j = 0; j < kPocketCount; ++j) {
        // Each pocket starts 50 pixels further right and down, so the third one lies at (100, 100)
        // and none fully covers another.
        auto w = std::make_shared<OMyWin>(myRect(50 * j, 50 * j, 100, 100), WT_POCKET);
        w->bIndex = static_cast<uint8_t>(MW_POCKET + j);
        w->bVisible = false;
        w->bDrawBkgColor = true;
        w->lBkgColor = kDefaultBkgColor;
        w->rgbBkgColor = rgbToRGB16(kDefaultBkgColor);
        w->ToolbarButton = 9 + j;
        w->MenuItem = 31 + j;
        w->iJigsNum = 0;
        // Called after bIndex is set, so the hook can tell which pocket it is given.
        if (rWinHooks.updatePocketCaption)
            rWinHooks.updatePocketCaption(*w);
        else
            w->setCaption(getLangText(langKey("MM_PocketsPocket%d", j)));
        w->resizeNoClient();
        add(w);
    }
    auto t = std::make_shared<OMyWin>(start, WT_THUMB);
    t->bIndex = MW_THUMB;
    t->bVisible = false;
    t->setCaption("Thumbnail");
    t->resizeNoClient();
    add(t);
}

void freePlayWins()
{
    // An active glass is kept, because it is not part of the set destroyed here.
    if (pActiveWin && pActiveWin != pGlassWin.get())
        pActiveWin = nullptr;
    arWinZOrder.clear();
    arWins.clear();
}

OMyWin *getWinByIndex(int32_t index)
{
    return index >= 0 && index < static_cast<int32_t>(arWins.size()) ? arWins[index].get() : nullptr;
}

OMyWin *getWinAtZ(int32_t pos)
{
    return pos >= 0 && pos < static_cast<int32_t>(arWinZOrder.size()) ? arWinZOrder[pos].get() : nullptr;
}

void resizePlayWins()
{
    const SIZE v = rWinHooks.viewSize ? rWinHooks.viewSize() : zeroSize();
    for (int32_t s = 0; s < 2; ++s)
        if (OMyWin *w = getWinByIndex(s)) {
            // Both sides fill the whole view. With no view size the rectangle is empty, and
            // resizeNoClient brings it up to the minimum.
            w->setMrWin(myRect(0, 0, v.cx, v.cy));
            w->resizeNoClient();
        }
    if (pFileNames && pFileNames->bOpen && rWinHooks.keepWinsInView)
        rWinHooks.keepWinsInView();
}

void switchSide(int32_t s)
{
    // Every value but 0 means side 1.
    s = s == 0 ? 0 : 1;
    OMyWin *shown = getWinByIndex(s), *other = getWinByIndex(1 - s);
    if (!shown || !other)
        return;
    if (rWinHooks.setRedrawLevel)
        rWinHooks.setRedrawLevel(1);
    shown->setVisible(true);
    other->setVisible(false);
    // Hiding the other side may already have activated the window getCurWin names, at a time when
    // iCurSide still holds the old side. Activating after both visibility changes makes sure the
    // shown side ends up active.
    setActiveWin(shown);
    if (rWinHooks.setMenuItemState) {
        rWinHooks.setMenuItemState(shown->MenuItem, true);
        rWinHooks.setMenuItemState(other->MenuItem, false);
    }
    if (rWinHooks.setToolbarItemImage) {
        OMyWin *side0 = getWinByIndex(0), *side1 = getWinByIndex(1);
        rWinHooks.setToolbarItemImage(side0->ToolbarButton, s == 0 ? "tb_side1-sel.png" : "tb_side1.png");
        rWinHooks.setToolbarItemImage(side1->ToolbarButton, s == 1 ? "tb_side2-sel.png" : "tb_side2.png");
    }
    // Updated before the last two hooks, so they already find the new side.
    iCurSide = s;
    if (rWinHooks.carryToSide)
        rWinHooks.carryToSide(static_cast<uint8_t>(s));
    if (rWinHooks.refreshPlayView)
        rWinHooks.refreshPlayView();
}

void setupThumbWin(int32_t pw, int32_t ph)
{
    OMyWin *t = getWinByIndex(MW_THUMB);
    if (!t)
        return;
    // A picture under 2 pixels on a side still gets a client of at least one.
    const int32_t maxW = std::max(pw / 2, 1), maxH = std::max(ph / 2, 1);
    // The client can grow to half the picture. A picture of 1200 by 800 gives a maximum of 600 by
    // 400, a minimum of 60 by 40 and a starting client of 300 by 200.
    t->iMaxClientW = maxW;
    t->iMaxClientH = maxH;
    // The shorter side gets the minimum of 40 and the longer one follows in proportion, which
    // keeps the minimum usable for proportional resizing.
    if (maxW > maxH) {
        t->iMinClientH = 40;
        t->iMinClientW = mulDiv(maxW, 40, maxH);
    } else {
        t->iMinClientW = 40;
        t->iMinClientH = mulDiv(maxH, 40, maxW);
    }
    t->updateMinMaxWinSize();
    t->resizeWithClient(true, makeSize(pw / 4, ph / 4));
}

void setTableSize(int32_t pw, int32_t ph)
{
    OMyWin *s0 = getWinByIndex(MW_SIDE0), *s1 = getWinByIndex(MW_SIDE1);
    // The table is never smaller than the largest main view, nor than the size passed in, and is
    // set even when the sides do not exist yet.
    iTableW = std::max(iMaxMainViewW, pw);
    iTableH = std::max(iMaxMainViewH, ph);
    if (!s0 || !s1)
        return;
    s0->iMaxScrollW = iTableW;
    s0->iMaxScrollH = iTableH;
    s0->iScrollL = s0->iScrollT = 0;
    s0->resizeNoClient();
    // Side 0 has to be resized first, since side 1 takes over its finished layout, offsets and bar
    // flags and is not laid out on its own.
    s1->copyBoundsFrom(*s0);
}
