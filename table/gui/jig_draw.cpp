#include "table/gui/jig_draw.h"

#include "builder/pieces.h"
#include "foundations/gui/gl_textures.h"

void drawJigTextureGL(int32_t jig, const OMyImage *image, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t sx,
                      int32_t sy) {
    if (!image || !image->Texture || w <= 0 || h <= 0) return;
    const bool selected = jig >= 0 && size_t(jig) < arJigs.size() && arJigs[size_t(jig)].selected;
    if (selected)
        drawTexRectTwoPass(*image, dx, dy, w, h, sx, sy, w, h);
    else
        drawTexRect(*image, dx, dy, w, h, sx, sy, w, h);
}

void OGLPlayHost::drawJigTexture(int32_t jig, const OMyImage *image, int32_t dx, int32_t dy, int32_t w, int32_t h,
                                 int32_t sx, int32_t sy) {
    drawJigTextureGL(jig, image, dx, dy, w, h, sx, sy);
}
