// Drawing piece rectangles with OpenGL: the GL form of the piece operations'
// drawJigTexture, the piece atlas it draws from, and a play host that draws
// with it.
//
// The piece atlas packs the piece images (arJigImages) into a few large
// rectangle textures, so that the pieces of a window are drawn with one
// texture bind and one draw call per page instead of one of each per piece.
// Pieces are drawn texel for pixel with nearest sampling, from the same texels
// in the same order as from textures of their own, so the picture on the
// table is the same either way. A piece whose image has no place in the atlas
// is drawn from its image's own texture, as before.
#pragma once

#include <cstdint>

#include "foundations/gui/gl_textures.h"
#include "foundations/image.h"
#include "table/play_host.h"

// One rectangle of the piece's image, source size = destination size: the
// highlighted two-pass draw when the piece is selected. Drawn from the atlas
// when it holds the image, else from the image's own texture; nothing for an
// image with neither. Between beginJigBatch and endJigBatch quads of
// unselected pieces that follow one another on the same atlas page are
// gathered and drawn together (at the next page, selected piece, quad drawn
// otherwise, or the batch's end), which keeps their order. The caller's scene
// state (projection, blending, rectangle texturing) is used as it is.
void drawJigTextureGL(int32_t jig, const OMyImage *image, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t sx,
                      int32_t sy);
void beginJigBatch();
void endJigBatch();

// (Re)builds the atlas from arJigImages: after a cut, a recut (emboss
// change) or a load, or when the context went. An image that does not fit a
// page, is not RGBA, or whose page OpenGL cannot make stays out; the result
// tells whether every image went in. No atlas without a context. An image
// uploaded into the atlas lets go of its pixels when they can be cut again
// (pieceImagesRestorable); the build cuts those again first.
bool buildJigAtlas();
// The same in two steps, for images that are still being cut: the pages laid
// out for n images of the sizes given (widths and heights by piece index),
// then each image uploaded into its place once it is cut (arJigImages[i],
// of the size given); a piece is drawn from the atlas only from then on.
// False when some image has no place (or is not of its size).
bool layoutJigAtlas(int32_t n, const int32_t *widths, const int32_t *heights);
bool uploadJigAtlasImage(int32_t i);
void freeJigAtlas();
// Before a cut whose images take at most this many texels, when there is no
// atlas yet: starts making one page of that much room beside the cut, which
// the layout then takes as a page from before (filled first, let go when far
// too large). Nothing when the room exceeds one page.
void reserveJigAtlas(int64_t texels);
// Whether piece i is drawn from the atlas with this image. An atlas whose
// pages went with a lost context is built again here first.
bool jigAtlasHolds(int32_t i, const OMyImage *image);
// The atlas's pages now (0 when there is none), and page p (all zero past
// the last).
int32_t jigAtlasPageCount();
TEX_ATLAS_PAGE jigAtlasPage(int32_t p);
// Limits the pages' side (0: the context's largest rectangle texture), so
// that tests can spread a small game over several pages.
void setJigAtlasPageLimit(int32_t side);

// A play host whose pieces are drawn with drawJigTextureGL; the GUI's host
// derives from it and adds the pockets, tools, scene and sounds.
class OGLPlayHost : public OPlayHost {
public:
    void drawJigTexture(int32_t jig, const OMyImage *image, int32_t dx, int32_t dy, int32_t w, int32_t h,
                        int32_t sx, int32_t sy) override;
};
