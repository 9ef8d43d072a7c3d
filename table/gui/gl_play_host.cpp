/*
 * Passes drawing requests from the play code to the scene functions, the main view and GL. Piece
 * textures are made by the uploader as images arrive. When one is missing at drawing time,
 * drawJigTexture makes it from the image's pixels.
 */
#include "table/gui/gl_play_host.h"

#include <QOpenGLFunctions_2_1>

#include "builder/piece_images.h"
#include "builder/pieces.h"
#include "foundations/gui/gl_context.h"
#include "foundations/gui/gl_textures.h"
#include "table/gui/main_view.h"
#include "table/gui/scene.h"

// The leading :: picks the free function; without it the method would call itself.
void OGLPlayHost::updateScene(int32_t mode)
{
    ::updateScene(mode);
}

void OGLPlayHost::renderScene(TSceneBuf buf, int32_t mode)
{
    ::renderScene(buf == TSceneBuf::Scene ? rSceneFB : rMoveFB, mode);
}

void OGLPlayHost::redrawRect()
{
    if (MCMainView *v = MCMainView::current())
        v->drawRect();
}

void OGLPlayHost::drawJigTexture(int32_t jig, const OMyImage *image, int32_t dx, int32_t dy, int32_t w, int32_t h,
                                 int32_t sx, int32_t sy)
{
    if (!image || image->W <= 0)
        return;
    // The piece images are the piece table's own (arJigImages), never const.
    OMyImage &img = const_cast<OMyImage &>(*image);
    if (img.Texture == 0 && img.pMem)
        createJigTexture(img);
    // With no pixels left, or when making the texture failed, the piece is skipped.
    if (img.Texture == 0)
        return;
    // An index outside arJigs, such as -1, counts as not selected.
    const bool selected = jig >= 0 && static_cast<size_t>(jig) < arJigs.size() && arJigs[jig].selected;
    if (selected)
        drawTexRectTwoPass(img, dx, dy, w, h, sx, sy, w, h);
    else
        drawTexRect(img, dx, dy, w, h, sx, sy, w, h);
}

OGLPlayHost &glPlayHost()
{
    // Made on the first call and kept until the program ends, so the pointer given to setPlayHost
    // stays valid.
    static OGLPlayHost host;
    return host;
}

void installGLPlayHost()
{
    setPlayHost(&glPlayHost());
}

void createJigTexture(OMyImage &image)
{
    createTextureRect(image, false);
    if (image.Texture == 0)
        return;
    GLCurrent gl;
    if (!gl)
        return;
    // Saves the caller's texture binding, which glPopAttrib gives back.
    gl->glPushAttrib(GL_TEXTURE_BIT);
    gl->glBindTexture(GL_TEXTURE_RECTANGLE, image.Texture);
    gl->glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl->glPopAttrib();
}

void installJigTextureUploader()
{
    setPieceImageUploader([](int32_t, OMyImage &image) { createJigTexture(image); });
}
