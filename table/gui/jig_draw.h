// Drawing one piece rectangle with OpenGL: the GL form of the piece
// operations' drawJigTexture, and a play host that draws with it.
#pragma once

#include <cstdint>

#include "foundations/image.h"
#include "table/play_host.h"

// One quad of the piece's image texture, source size = destination size:
// the highlighted two-pass draw when the piece is selected. Nothing for an
// image without a texture. The caller's scene state (projection, blending,
// rectangle texturing) is used as it is.
void drawJigTextureGL(int32_t jig, const OMyImage *image, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t sx,
                      int32_t sy);

// A play host whose pieces are drawn with drawJigTextureGL; the GUI's host
// derives from it and adds the pockets, tools, scene and sounds.
class OGLPlayHost : public OPlayHost {
public:
    void drawJigTexture(int32_t jig, const OMyImage *image, int32_t dx, int32_t dy, int32_t w, int32_t h,
                        int32_t sx, int32_t sy) override;
};
