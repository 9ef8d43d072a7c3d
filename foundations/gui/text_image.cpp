/*
 * Turns a styled text into an image: the text is measured, an RGBA image of that size is created,
 * the text is painted into its bytes and the result goes to the texture upload.
 */
#include "foundations/gui/text_image.h"

#include <QImage>
#include <QPainter>
#include <cmath>

#include "foundations/gui/gl_textures.h"

void createText(OMyImage &img, const TAttrString &text) {
    const QSizeF drawn = attrStringSize(text);
    // Rounded up so that a fractional edge is not cut off: a width of 40.2 gives 41 pixels.
    const int32_t w = static_cast<int32_t>(std::ceil(drawn.width()));
    const int32_t h = static_cast<int32_t>(std::ceil(drawn.height()));
    if (img.createWithSize(SIZE{w, h}, true)) {
        // Drawn straight into the image's bytes, which start transparent.
        QImage view(img.pMem, img.W, img.H, img.iBPL, QImage::Format_RGBA8888_Premultiplied);
        // The view borrows the image's memory and the painter borrows the view; both end with this
        // block, so painting is finished before the upload.
        QPainter p(&view);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        drawAttrString(p, QPointF(0, 0), text, Qt::black);
    }
    img.updateMem();
    createTextureRect(img, false);
}

OMyImagePtr newImageWithText(const TAttrString &text) {
    auto img = std::make_shared<OMyImage>();
    createText(*img, text);
    return img;
}
