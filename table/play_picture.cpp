/*
 * Prepares the picture a game is played on: one call fits the size in the pending options, a later
 * one makes the pixels from miSrcPicture and publishes them in miPicture, with their size in
 * rCurJigOpt.
 */
#include "table/play_picture.h"

#include "builder/jig_options.h"

OMyImagePtr miSrcPicture;

bool fitJigPicture(bool bBuild) {
    if (!bBuild) {
        calcFitSize(rOpenJigOpt);
        return true;
    }
    if (!miSrcPicture || miSrcPicture->W < 1 || miSrcPicture->H < 1 || !miSrcPicture->pMem) return false;
    OMyImage &src = *miSrcPicture;
    const TJigOpt &o = rCurJigOpt;
    OMyImagePtr pic;
    // A fitted size below 1 in either direction falls through to the unscaled branches.
    if (o.FitToScreen && (o.FitW != o.ImageW || o.FitH != o.ImageH) && o.FitW >= 1 && o.FitH >= 1) {
        pic = newImageAlpha(o.FitW, o.FitH, true);
        if (pic->W < 1 || !scaleImage(*pic, src)) return false;
    } else if (src.iBPP == 4 && src.bAlpha && src.iBPL == src.W * 4) {
        // Already RGBA: made opaque in place (what a copy would give), the
        // source itself is the play picture.
        for (int32_t y = 0; y < src.H; y++) {
            uint8_t *p = getPixelPtr(src, 0, y);
            for (int32_t x = 0; x < src.W; x++, p += 4) p[3] = 255;
        }
        // miPicture and miSrcPicture now share one image, so a pixel changed through either shows
        // in both.
        pic = miSrcPicture;
    } else {
        pic = newImageAlpha(src.W, src.H, true);
        if (pic->W < 1) return false;
        blitImage(*pic, 0, 0, src.W, src.H, src, 0, 0, false);
    }
    updateImageMem(*pic);
    updateImageMem(src);
    // Every failure has returned by now, so a failed call leaves the former miPicture in place.
    miPicture = pic;
    rCurJigOpt.ImageW = pic->W;
    rCurJigOpt.ImageH = pic->H;
    return true;
}
