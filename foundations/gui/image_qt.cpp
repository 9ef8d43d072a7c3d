/*
 * Wraps an image's pixel rows in a QImage, shared for painting or copied for keeping, after one
 * common check.
 */
#include "foundations/gui/image_qt.h"

namespace {

// Other depths are refused here, which lets formatOf treat whatever is not 4 as RGB.
bool hasPixels(const OMyImage &img) {
    return img.pMem && img.W > 0 && img.H > 0 && (img.iBPP == 3 || img.iBPP == 4);
}

QImage::Format formatOf(const OMyImage &img) {
    return img.iBPP == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
}

} // namespace

QImage imageBitmapView(OMyImage &img) {
    if (!hasPixels(img)) return {};
    return QImage(img.pMem, img.W, img.H, img.iBPL, formatOf(img));
}

QImage copyNSImage(const OMyImage &img) {
    if (!hasPixels(img)) return {};
    // The constructor over const bytes never writes them; copy() detaches.
    return QImage(static_cast<const uchar *>(img.pMem), img.W, img.H, img.iBPL, formatOf(img)).copy();
}
