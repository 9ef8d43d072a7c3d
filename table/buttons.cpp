/*
 * Lays out, hit-tests and draws buttons whose state images lie side by side in a skin image.
 * initCoords comes first and cuts out the images; the setIndent methods then tie the button to
 * window edges, and updateCoords turns those indents into MR for a given window rectangle. draw
 * and isCoordsIn both work from MR, so updateCoords must follow a window's move or resize.
 */
#include "table/buttons.h"

#include "foundations/utils.h"
#include "table/win_skin.h"

OMyButton::OMyButton() : mrIndent(emptyMyRect()) {}

const TMyRect &OMyButton::stateImage() const
{
    // The down image shows only while the button is active, and then wins over the highlight.
    if (bActive)
        return bDown ? mrSrcDown : (bHigh ? mrSrcActiveHigh : mrSrcActive);
    return bHigh ? mrSrcNormalHigh : mrSrcNormal;
}

void OMyButton::draw(OMyImage &skin) const
{
    OWinPainter *p = winPainter();
    if (!bVisible || !p)
        return;
    const TMyRect &img = stateImage();
    if (img.W == 0)
        return;
    // A stretched image keeps e columns (rows) at each end and stretches the
    // one between them; an image too small to have ends is drawn whole.
    if (bHorStretch && img.W / 2 - 1 >= 1) {
        // An image 20 wide gives e = 9: columns 0..8 and 11..19 are the ends and column 9 is
        // stretched. In an MR 100 wide it fills 82 pixels.
        const int32_t e = img.W / 2 - 1;
        p->drawImage(skin, MR.L, MR.T, e, MR.H, img.L, img.T, e, img.H);
        // MR.R is the last column inside the rectangle, hence the + 1.
        p->drawImage(skin, MR.R - e + 1, MR.T, e, MR.H, img.L + img.W - e, img.T, e, img.H);
        if (MR.W - 2 * e >= 1)
            p->drawImage(skin, MR.L + e, MR.T, MR.W - 2 * e, MR.H, img.L + e, img.T, 1, img.H);
    } else if (bVerStretch && img.H / 2 - 1 >= 1) {
        const int32_t e = img.H / 2 - 1;
        p->drawImage(skin, MR.L, MR.T, MR.W, e, img.L, img.T, img.W, e);
        p->drawImage(skin, MR.L, MR.B - e + 1, MR.W, e, img.L, img.T + img.H - e, img.W, e);
        if (MR.H - 2 * e >= 1)
            p->drawImage(skin, MR.L, MR.T + e, MR.W, MR.H - 2 * e, img.L, img.T + e, img.W, 1);
    } else {
        p->drawImage(skin, MR.L, MR.T, MR.W, MR.H, img.L, img.T, img.W, img.H);
    }
}

bool OMyButton::isCoordsIn(POINT p) const { return bVisible && isPtInMyRect(p.x, p.y, MR); }

void OMyButton::initCoords(const TMyRect &src, int32_t params)
{
    BW = src.W;
    BH = src.H;
    MR = myRect(0, 0, BW, BH);
    bHasActiveState = (params & BF_ACTIVE_STATE) != 0;
    bHorStretch = (params & BF_HOR_STRETCH) != 0;
    bVerStretch = (params & BF_VER_STRETCH) != 0;
    auto image = [&](int32_t k) { return myRect(src.L + k * (BW + kButtonImageGap), src.T, BW, BH); };
    mrSrcNormal = image(0);
    mrSrcNormalHigh = image(1);
    if (bHasActiveState) {
        mrSrcActive = image(2);
        mrSrcActiveHigh = image(3);
        mrSrcDown = image(4);
    } else {
        // Without an active state the strip holds three images, so the down image is the third
        // instead of the fifth.
        mrSrcActive = mrSrcNormal;
        mrSrcActiveHigh = mrSrcNormalHigh;
        mrSrcDown = image(2);
    }
    bVisible = true;
}

void OMyButton::updateCoords(const TMyRect &w)
{
    int32_t x = w.L, y = w.T;
    // Left wins over right, and top over bottom. With w.R = 99, a right indent of 5 and BW = 20, x
    // is 75: the button covers 75..94 and leaves 5 columns free.
    if (mrIndent.L != kUnsetEdge)
        x = w.L + mrIndent.L;
    else if (mrIndent.R != kUnsetEdge)
        x = w.R - (mrIndent.R + BW) + 1;
    if (mrIndent.T != kUnsetEdge)
        y = w.T + mrIndent.T;
    else if (mrIndent.B != kUnsetEdge)
        y = w.B - (mrIndent.B + BH) + 1;
    // The size returns to BW x BH, so a stretched button's larger MR must be set after this call.
    MR = myRect(x, y, BW, BH);
}

// Each setter writes two edges and leaves the others, so a left or top indent set earlier still
// wins in updateCoords.
void OMyButton::setIndentLT(POINT p)
{
    mrIndent.L = p.x;
    mrIndent.T = p.y;
}

void OMyButton::setIndentRT(POINT p)
{
    mrIndent.R = p.x;
    mrIndent.T = p.y;
}

void OMyButton::setIndentLB(POINT p)
{
    mrIndent.L = p.x;
    mrIndent.B = p.y;
}

void OMyButton::setIndentRB(POINT p)
{
    mrIndent.R = p.x;
    mrIndent.B = p.y;
}

// The mrSrc rectangles are not copied: the button takes over place and state but keeps its own
// images.
void OMyButton::copyBoundsFrom(const OMyButton &b)
{
    BW = b.BW;
    BH = b.BH;
    MR = b.MR;
    mrIndent = b.mrIndent;
    bVisible = b.bVisible;
    bActive = b.bActive;
    bHigh = b.bHigh;
    bDown = b.bDown;
    bHorStretch = b.bHorStretch;
    bVerStretch = b.bVerStretch;
    bHasActiveState = b.bHasActiveState;
    bOverAction = b.bOverAction;
}
