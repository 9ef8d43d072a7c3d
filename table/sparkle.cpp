/*
 * Runs the sparkle as a small state machine driven by a clock. setAt starts phase 0, update
 * requests a refresh once the phase is due, and draw paints the phase and moves to the next.
 * Phases advance only inside draw, so the animation waits if no drawing happens.
 */
#include "table/sparkle.h"

#include "foundations/utils.h"
#include "table/piece_ops.h"
#include "table/play_globals.h"
#include "table/sprites.h"
#include "table/win_skin.h"
#include "table/windows.h"

OStarP *pStar = nullptr;
double (*OStarP::clock)() = nowTime;

OMyImagePtr plainStarFrames()
{
    // Five frames need 24 * 4 + 23 = 119 pixels, as the last one has no gap after it.
    OMyImagePtr img = newImageAlpha(kStarStride * (kStarFrames - 1) + kStarS, kStarS, true);
    const int32_t c = kStarS / 2;
    const int32_t arms[kStarFrames] = {3, 6, 9, 7, 4};
    const int32_t greys[kStarFrames] = {0xFFFFFF, 0xFFFFFF, 0xF0F0F0, 0xD8D8D8, 0xC0C0C0};
    for (int32_t k = 0; k < kStarFrames; ++k) {
        // Each arm reaches a pixels either side of the centre, column 11; the longest, 9, covers
        // columns 2 to 20 of its frame.
        const int32_t x0 = k * kStarStride, a = arms[k];
        fillSpriteRect(*img, x0 + c - a, c - 1, 2 * a + 1, 3, greys[k]);
        fillSpriteRect(*img, x0 + c - 1, c - a, 3, 2 * a + 1, greys[k]);
    }
    return img;
}

OStarP::OStarP() : OStarP(loadSpriteImage("star.tif", kStarStride * (kStarFrames - 1) + kStarS, kStarS)) {}

OStarP::OStarP(OMyImagePtr frames) : miStar(frames ? std::move(frames) : plainStarFrames()) {}

void OStarP::setAt(POINT p, uint8_t w)
{
    iPhase = 0;
    pDest = p;
    bScr = w;
    tNextRedraw = clock() + kStarFrameSeconds;
}

void OStarP::update()
{
    // Level 3 is set only over level 0, so a pending full render is never downgraded.
    if (!isIdle() && clock() > tNextRedraw && bRedrawLevel == 0)
        bRedrawLevel = 3;
}

void OStarP::draw()
{
    if (isIdle())
        return;
    int32_t dx = pDest.x, dy = pDest.y, w = kStarS, h = kStarS, sx = iPhase * kStarStride, sy = 0;
    clipJigRect(getWinByIndex(bScr), dx, dy, w, h, sx, sy);
    if (w < 1 || h < 1) {
        iPhase = kStarIdle;
        return;
    }
    // Phase 5 draws nothing, giving the screen one refresh without the cross before the sparkle
    // goes idle.
    if (iPhase < kStarFrames && miStar && miStar->W > 0)
        if (OWinPainter *p = winPainter())
            p->drawImage(*miStar, dx, dy, w, h, sx, sy, w, h);
    const double now = clock();
    // One draw advances at most one phase, and the next deadline counts from now, so a late draw
    // delays frames instead of skipping them.
    if (now > tNextRedraw) {
        ++iPhase;
        tNextRedraw = now + kStarFrameSeconds;
        if (iPhase >= kStarEnd)
            iPhase = kStarIdle;
    }
}
