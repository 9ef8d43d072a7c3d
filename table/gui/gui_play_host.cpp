/*
 * Passes the scene calls on to the compositor and the main view, and gives each piece image its GL
 * storage: a place in the shared atlas, or else a rectangle texture of its own. The whole-set
 * upload and the builder's one-by-one stream both try the atlas first and fall back to
 * createJigTexture.
 */
#include "table/gui/gui_play_host.h"

#include <QOpenGLFunctions_2_1>

#include "builder/piece_images.h"
#include "builder/pieces.h"
#include "foundations/gui/gl_context.h"
#include "foundations/gui/gl_textures.h"
#include "table/gui/main_view.h"
#include "table/gui/scene.h"

// The leading :: picks the free function; without it the method would call itself.
void OGuiPlayHost::updateScene(int32_t mode)
{
    ::updateScene(mode);
}

void OGuiPlayHost::renderScene(TSceneBuf buf, int32_t mode)
{
    ::renderScene(buf == TSceneBuf::Scene ? rSceneFB : rMoveFB, mode);
}

void OGuiPlayHost::redrawRect()
{
    if (MCMainView *v = MCMainView::current())
        v->drawRect();
}

void OGuiPlayHost::drawJigTexture(int32_t jig, const OMyImage *image, int32_t dx, int32_t dy, int32_t w, int32_t h,
                                  int32_t sx, int32_t sy)
{
    // The piece images are the piece table's own (arJigImages), never const.
    if (image && image->Texture == 0 && image->pMem && !jigAtlasHolds(jig, image))
        createJigTexture(const_cast<OMyImage &>(*image));
    // The base draws from the atlas, else from image->Texture, and draws nothing when the piece
    // has neither.
    OGLPlayHost::drawJigTexture(jig, image, dx, dy, w, h, sx, sy);
}

OGuiPlayHost &guiPlayHost()
{
    static OGuiPlayHost host;
    return host;
}

void installGuiPlayHost()
{
    setPlayHost(&guiPlayHost());
}

void createJigTexture(OMyImage &image)
{
    createTextureRect(image, false);
    if (image.Texture == 0)
        return;
    GLCurrent gl;
    if (!gl)
        return;
    // The push and pop put the caller's texture binding back.
    gl->glPushAttrib(GL_TEXTURE_BIT);
    gl->glBindTexture(GL_TEXTURE_RECTANGLE, image.Texture);
    gl->glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl->glPopAttrib();
}

void uploadJigImages()
{
    // Comes first: it cuts dropped pixels again and fills the entries that jigAtlasHolds checks
    // below.
    buildJigAtlas();
    for (size_t i = 0; i < arJigImages.size(); i++) {
        OMyImage *image = arJigImages[i].get();
        if (!image)
            continue;
        if (jigAtlasHolds(int32_t(i), image))
            deleteTexture(*image);
        else
            createJigTexture(*image);
    }
}

void streamJigImage(int32_t i, OMyImage &image)
{
    // The upload reads arJigImages[i], not the argument, so image must already be that entry.
    if (uploadJigAtlasImage(i))
        deleteTexture(image);
    else
        createJigTexture(image);
}

namespace {

const TPieceImageStream kJigTextureStream{
    [](int32_t n, const int32_t *widths, const int32_t *heights) { layoutJigAtlas(n, widths, heights); },
    &streamJigImage,
    [](bool ok) {
        // Also frees a page that reserveJigAtlas started but no layout took.
        if (!ok)
            freeJigAtlas();
    },
    &reserveJigAtlas,
};

} // namespace

void installJigTextureUploader()
{
    setPieceImageUploader(nullptr);
    setPieceImageStream(&kJigTextureStream);
}
