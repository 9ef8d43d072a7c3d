/*
 * Draws the table's tools in OpenGL and plugs them into the scene through callbacks.
 * initToolsDrawing fills rSceneTools and rToolsUiHooks; from then on renderScene reaches the
 * selection rectangle and the weight through those pointers, until freeToolsDrawing empties them.
 * The glass works in two steps: composeLens builds its picture off screen in rGlassFB, and
 * drawGlass lays that over the glass window in the target bound by the caller. Textures are made
 * again on drawing when they are gone but the pixels remain.
 */
#include "table/gui/tools_draw.h"

#include <QOpenGLFunctions_2_1>

#include "foundations/gui/gl_context.h"
#include "foundations/gui/gl_error.h"
#include "foundations/gui/lang_gui.h"
#include "table/glass.h"
#include "table/gui/scene.h"
#include "table/play_globals.h"
#include "table/pockets.h"
#include "table/sparkle.h"
#include "table/tools_ui.h"
#include "table/weight.h"

RENDER_BUF rGlassFB{0, 0, 0, 0, 0};

namespace {

// Whether every pixel of the image is opaque: no alpha, or alpha 255 throughout.
bool isImageOpaque(const OMyImage &image)
{
    if (!image.bAlpha)
        return true;
    // With no pixels to look at the answer is no, which only costs the scene an extra clear.
    if (!image.pMem || image.iBPP != 4)
        return false;
    for (int32_t y = 0; y < image.H; ++y) {
        // Starts at the alpha byte of the row's first pixel; rows are iBPL bytes apart, which need
        // not equal W * 4.
        const uint8_t *p = image.pMem + size_t(y) * size_t(image.iBPL) + 3;
        for (int32_t x = 0; x < image.W; ++x, p += 4)
            if (*p != 255)
                return false;
    }
    return true;
}

GLint boundFramebuffer(GLCurrent &gl)
{
    GLint fbo = 0;
    gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &fbo);
    return fbo;
}

// Makes the lens buffer on first use and keeps it until freeGlassBuffer; false means the glass is
// drawn without its lens picture.
bool ensureLensBuffer(GLCurrent &gl)
{
    if (rGlassFB.fbo != 0)
        return true;
    if (!gl.fbo().complete())
        return false;
    // Making a buffer binds the window's frame buffer; the caller's target stays bound.
    const GLint target = boundFramebuffer(gl);
    const bool ok = createFrameBuf(rGlassFB, kLensS, kLensS);
    gl.fbo().BindFramebuffer(GL_FRAMEBUFFER_EXT, GLuint(target));
    return ok;
}

void fillQuad(GLCurrent &gl, int32_t w, int32_t h)
{
    gl->glBegin(GL_QUADS);
    gl->glVertex2i(0, 0);
    gl->glVertex2i(0, h);
    gl->glVertex2i(w, h);
    gl->glVertex2i(w, 0);
    gl->glEnd();
}

// The lens picture in the top-left C.W x C.H of the lens buffer: black, the
// seen part of the scene magnified over it (colour only, so the picture
// stays opaque), then multiplied by the mask.
void composeLens(GLCurrent &gl, const TGlassLens &l, const RENDER_BUF &scene)
{
    const GLint target = boundFramebuffer(gl);
    // The viewport is saved by hand because the attribute groups pushed below do not include it.
    GLint viewport[4] = {};
    gl->glGetIntegerv(GL_VIEWPORT, viewport);
    gl->glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT);
    gl->glMatrixMode(GL_PROJECTION);
    gl->glPushMatrix();
    gl->glLoadIdentity();
    gl->glOrtho(0, kLensS, kLensS, 0, -1, 1);
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glPushMatrix();
    gl->glLoadIdentity();

    gl.fbo().BindFramebuffer(GL_FRAMEBUFFER_EXT, rGlassFB.fbo);
    gl->glViewport(0, 0, kLensS, kLensS);
    gl->glClearColor(0, 0, 0, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDisable(GL_TEXTURE_RECTANGLE);
    gl->glDisable(GL_TEXTURE_2D);
    gl->glColor4f(0, 0, 0, 1);
    fillQuad(gl, l.client.W, l.client.H);

    gl->glEnable(GL_TEXTURE_RECTANGLE);
    // Alpha stays at the 1 the black quad wrote, even where the scene's own alpha is lower.
    gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    // The scene lies bottom-up in its buffer, hence the negative height: with iViewH 600, srcT 100
    // and srcH 50 it reads from row 500 down to row 450.
    drawFrameBufRect(scene, 0, 0, l.dstW, l.dstH, l.srcL, iViewH - l.srcT, l.srcW, -l.srcH);
    gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    OMyImage &mask = *pGlass->miCircle;
    if (mask.Texture == 0 && mask.pMem)
        createTextureRect(mask, false);
    gl->glEnable(GL_BLEND);
    // The result is mask times picture, alpha included: a white opaque mask pixel keeps the lens
    // pixel, and one of all zeros makes it fully transparent.
    gl->glBlendFunc(GL_DST_COLOR, GL_ZERO);
    drawTexRect(mask, 0, 0, l.client.W, l.client.H, 0, 0, mask.W, mask.H);

    gl.fbo().BindFramebuffer(GL_FRAMEBUFFER_EXT, GLuint(target));
    gl->glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    gl->glMatrixMode(GL_PROJECTION);
    gl->glPopMatrix();
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glPopMatrix();
    gl->glPopAttrib();
}

} // namespace

void drawGlass(const RENDER_BUF &scene)
{
    if (!pGlass || !pGlass->win || !pGlass->win->bVisible)
        return;
    GLCurrent gl;
    if (!gl)
        return;
    OMyWin &w = *pGlass->win;
    const TGlassLens l = glassLens(w.mrClient, pGlass->iZoom, iViewW);
    // The buffer is asked for last, so none is made while there is no scene texture or mask.
    const bool lens = scene.texture != 0 && pGlass->miCircle && pGlass->miCircle->W > 0 && ensureLensBuffer(gl);
    if (lens)
        composeLens(gl, l, scene);
    w.draw();
    // The top-left origin put the picture at the buffer's upper rows, so reading starts at kLensS
    // and goes down; only the left showW columns are shown, unscaled.
    if (lens && l.showW > 0)
        drawFrameBufRect(rGlassFB, l.client.L, l.client.T, l.showW, l.client.H, 0, kLensS, l.showW, -l.client.H);
}

void freeGlassBuffer() { freeFrameBuf(rGlassFB); }

void initSelectRectImage()
{
    miSelRect = newImageAlpha(4, 4, true);
    std::fill(miSelRect->Bitmap.begin(), miSelRect->Bitmap.end(), uint8_t(0xFF));
    createTextureRect(*miSelRect, false);
    if (miSelRect->Texture == 0)
        logGLError();
}

void drawSelectRect()
{
    TMyRect r{};
    if (!miSelRect || !selectRectOnView(r))
        return;
    // pMem is still set here because the upload passed false, so the texture can be rebuilt.
    if (miSelRect->Texture == 0 && miSelRect->pMem)
        createTextureRect(*miSelRect, false);
    drawTexRectFade(*miSelRect, r.L, r.T, r.W, r.H, 0, 0, miSelRect->W, miSelRect->H, 0.5f);
}

void installToolsUi()
{
    rToolsUiHooks.setMenuItemTitle = [](int32_t item, const std::string &key) { setMenuItemTitle(item, key); };
    rToolsUiHooks.setToolbarItemTip = [](int32_t button, const std::string &key) { setToolbarItemTip(button, key); };
    rToolsUiHooks.uploadDroppingBitmap = [](OMyImage &image) {
        const bool opaque = isImageOpaque(image); // seen while the pixels are there
        createTextureRect(image, true);
        // Must follow the upload: the note stores the texture's name, and one taken earlier would
        // not match the texture the scene later compares.
        noteUploadedOpacity(image, opaque);
    };
}

void initToolsDrawing()
{
    initSelectRectImage();
    installToolsUi();
    rSceneTools.drawSelectRect = drawSelectRect;
    // The pointer is tested at each call, so the weight may be absent when the callbacks are
    // installed.
    rSceneTools.drawWeight = [] {
        if (pWeight)
            pWeight->draw();
    };
    rSceneTools.updateStar = [] {
        if (pStar)
            pStar->update();
    };
    rSceneTools.drawStar = [] {
        if (pStar)
            pStar->draw();
    };
    rSceneTools.drawGlass = [] { drawGlass(rMoveFB); };
}

void freeToolsDrawing()
{
    rSceneTools = TSceneTools{};
    rToolsUiHooks = TToolsUiHooks{};
    freeGlassBuffer();
}
