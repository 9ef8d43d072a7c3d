/*
 * Either fits the pending options' size or builds the play picture from the source and records its
 * size in the current options.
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
    if (o.FitToScreen && (o.FitW != o.ImageW || o.FitH != o.ImageH) && o.FitW >= 1 && o.FitH >= 1) {
        pic = newImageAlpha(o.FitW, o.FitH, true);
        if (pic->W < 1 || !scaleImage(*pic, src)) return false;
    } else {
        pic = newImageAlpha(src.W, src.H, true);
        if (pic->W < 1) return false;
        blitImage(*pic, 0, 0, src.W, src.H, src, 0, 0, false);
    }
    updateImageMem(*pic);
    updateImageMem(src);
    // Reached only after the new image was made, so a failed resample leaves the previous picture
    // and sizes in place.
    miPicture = pic;
    rCurJigOpt.ImageW = pic->W;
    rCurJigOpt.ImageH = pic->H;
    return true;
}
