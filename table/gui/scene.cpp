/*
 * Composes the play table off screen and hands the result to the view. renderScene picks what to
 * draw by mode: window modes walk the windows by z and draw their frame, then picture or pieces;
 * layer modes add one moving part over what the buffer already holds. updateScene chains these
 * passes, rendering the static part into rSceneFB, copying it into rMoveFB and laying the moving
 * part on top. The buffers must exist first, since rendering into a buffer whose fbo is 0 does
 * nothing.
 */
#include "table/gui/scene.h"

#include <QOpenGLFunctions_2_1>
#include <algorithm>

#include "builder/jig_options.h"
#include "builder/piece_images.h"
#include "builder/pieces.h"
#include "foundations/file_names.h"
#include "foundations/gui/gl_context.h"
#include "foundations/gui/gl_textures.h"
#include "table/gui/jig_draw.h"
#include "table/piece_ops.h"
#include "table/play_globals.h"
#include "table/windows.h"

RENDER_BUF rSceneFB{0, 0, 0, 0, 0};
RENDER_BUF rMoveFB{0, 0, 0, 0, 0};
TSceneTools rSceneTools;

namespace {

uint64_t gRenders = 0;

// The modes missing here are layers or the copy; clearing for them would wipe what the passes
// before them put into the buffer.
bool clearsFirst(int32_t mode)
{
    return mode == SCENE_ALL || mode == SCENE_NOT_CARRIED || mode == SCENE_NOT_ACTIVE || mode == SCENE_NO_SELRECT;
}

bool drawsWindows(int32_t mode)
{
    return mode == SCENE_ALL || mode == SCENE_NOT_CARRIED || mode == SCENE_NOT_ACTIVE || mode == SCENE_ACTIVE ||
           mode == SCENE_NO_SELRECT;
}

// The group of the active piece, or none.
bool activeGroup(int32_t n, int32_t &group)
{
    if (iActiveJig < 0 || iActiveJig >= n)
        return false;
    group = arJigs[static_cast<size_t>(iActiveJig)].group;
    return true;
}

// The picture as the thumbnail window shows it: the play picture itself, or
// where it is larger than the largest texture a copy scaled down to fit (the
// window shows it scaled anyway). The copy lives as long as its picture.
static OMyImage &shownPicture()
{
    // Passing the picture on untouched also drops the copy, so a scaled picture's memory is not
    // kept once it is no longer needed.
    static OMyImagePtr &copy = *new OMyImagePtr; // never destroyed: no texture call after the context
    static std::weak_ptr<OMyImage> of;
    OMyImage &pic = *miPicture;
    const int32_t limit = maxRectTextureSize();
    if (limit <= 0 || (pic.W <= limit && pic.H <= limit) || !pic.pMem) {
        copy.reset();
        return pic;
    }
    // The weak pointer detects a changed picture without keeping the old one alive; once that one
    // is gone, lock() gives null, which never equals the current picture.
    if (!copy || of.lock() != miPicture) {
        const double s = double(limit) / std::max(pic.W, pic.H);
        // With a limit of 4096, a picture of 8192 x 6000 gets scale 0.5 and a copy of 4096 x 3000.
        // The lower bound of 1 matters for very thin pictures: 16384 x 2 would otherwise truncate
        // to a height of 0.
        copy = newImageAlpha(std::clamp(int32_t(pic.W * s), 1, limit), std::clamp(int32_t(pic.H * s), 1, limit), true);
        scaleImage(*copy, pic);
        of = miPicture;
    }
    return *copy;
}

void drawPicture(const OMyWin &w)
{
    if (!miPicture || miPicture->W <= 0)
        return;
    OMyImage &pic = shownPicture();
    // Textures go with their context: a picture that keeps its pixels gets
    // its texture again when next drawn.
    if (pic.Texture == 0 && pic.pMem)
        createTextureRect(pic, false);
    if (pic.Texture == 0)
        return;
    drawTexRect(pic, w.mrClient.L, w.mrClient.T, w.mrClient.W, w.mrClient.H, 0, 0, pic.W, pic.H);
}

// The pieces of a side or pocket, lowest group first; bLeaveCarried leaves
// out the active piece's group and the selected pieces.
void drawWinJigs(const OMyWin &w, bool bLeaveCarried)
{
    const int32_t count = jigCount();
    // Taking the smaller count keeps the walk inside arJigOrder when it holds fewer entries than
    // there are pieces; the index check below covers entries that name no existing piece.
    const int32_t n = std::min<int32_t>(count, static_cast<int32_t>(arJigOrder.size()));
    int32_t group = 0;
    const bool hasGroup = bLeaveCarried && activeGroup(count, group);
    const TJig *jigs = arJigs.data();
    const TJigOrder *order = arJigOrder.data();
    // A piece is drawn only when its box reaches into the client: most of a
    // large table lies outside the view.
    const TMyRect &c = w.mrClient;
    // Piece positions are relative to the scrolled content: with the client's left edge at 100 and
    // a scroll of 30, a piece at x 50 is drawn at 120.
    const int32_t ox = c.L - w.iScrollL, oy = c.T - w.iScrollT;
    // The pieces' quads go out together, one draw call per atlas page run.
    beginJigBatch();
    for (int32_t k = 0; k < n; ++k) {
        const int32_t i = order[k].index;
        if (i < 0 || i >= count)
            continue;
        const TJig &j = jigs[i];
        if (j.win != w.bIndex)
            continue;
        const int32_t x = ox + j.x, y = oy + j.y;
        if (x > c.R || y > c.B || x + j.shownW <= c.L || y + j.shownH <= c.T)
            continue;
        if (bLeaveCarried && (j.selected || (hasGroup && j.group == group)))
            continue;
        drawJig(&w, i);
    }
    endJigBatch();
}

// The carried layer: the active piece's group and the selected pieces, in
// the active piece's window.
void drawCarried()
{
    const int32_t count = jigCount();
    int32_t group = 0;
    // Without this return, group would stay 0 and pieces of group 0 would be taken for carried
    // ones.
    if (!activeGroup(count, group))
        return;
    const OMyWin *w = getWinByIndex(arJigs[static_cast<size_t>(iActiveJig)].win);
    if (!w)
        return;
    const int32_t n = std::min<int32_t>(count, static_cast<int32_t>(arJigOrder.size()));
    beginJigBatch();
    // The same order as in drawWinJigs, so overlapping pieces keep their stacking while they are
    // carried.
    for (int32_t k = 0; k < n; ++k) {
        const int32_t i = arJigOrder[static_cast<size_t>(k)].index;
        if (i < 0 || i >= count)
            continue;
        const TJig &j = arJigs[static_cast<size_t>(i)];
        if (j.group == group || j.selected)
            drawJig(w, i);
    }
    endJigBatch();
}

void drawWindows(int32_t mode)
{
    const bool open = pFileNames && pFileNames->bOpen;
    const OMyWin *active = pActiveWin;
    // Windows are painted in rising z, so a later one covers those before it.
    for (int32_t z = 0; z < kPlayWinCount; ++z) {
        OMyWin *w = getWinAtZ(z);
        if (!w || !w->bVisible)
            continue;
        if ((mode == SCENE_NOT_ACTIVE && w == active) || (mode == SCENE_ACTIVE && w != active))
            continue;
        w->draw();
        // Without an open file the windows themselves are still drawn, but not their contents.
        if (!open)
            continue;
        if (w->bType == WT_THUMB) {
            drawPicture(*w);
        } else if (w->bType == WT_SIDE || w->bType == WT_POCKET) {
            drawWinJigs(*w, mode == SCENE_NOT_CARRIED);
            // Drawn straight after the active window's pieces, so windows higher in z still cover
            // the rectangle.
            if (bDragState == 2 && mode != SCENE_NO_SELRECT && w == active && rSceneTools.drawSelectRect)
                rSceneTools.drawSelectRect();
        }
    }
}

} // namespace

void setPointProjection(GLCurrent &gl, int32_t w, int32_t h, int32_t pixelW, int32_t pixelH)
{
    // The viewport counts pixels and the projection points: 800 x 600 points on 1600 x 1200 pixels
    // draws each point as 2 x 2 pixels.
    gl->glViewport(0, 0, pixelW, pixelH);
    gl->glMatrixMode(GL_PROJECTION);
    gl->glLoadIdentity();
    gl->glOrtho(0, w, h, 0, -1, 1);
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glLoadIdentity();
}

void beginSceneState(GLCurrent &gl)
{
    // Each call needs a matching endSceneState, or the attribute stack fills up and the state
    // leaks into later drawing.
    gl->glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_TEXTURE_BIT);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl->glEnable(GL_TEXTURE_RECTANGLE);
}

void endSceneState(GLCurrent &gl)
{
    gl->glPopAttrib();
}

void drawSceneBuf(const RENDER_BUF &buf)
{
    // Row 0 of a frame buffer is its bottom, so the source starts at iViewH and runs downward by a
    // negative height.
    drawFrameBufRect(buf, 0, 0, iViewW, iViewH, 0, iViewH, iViewW, -iViewH);
}

void renderScene(RENDER_BUF &buf, int32_t mode)
{
    if (buf.fbo == 0 || iViewW <= 0 || iViewH <= 0)
        return;
    GLCurrent gl;
    if (!gl)
        return;
    ++gRenders;
    gl.fbo().BindFramebuffer(GL_FRAMEBUFFER_EXT, buf.fbo);
    // Off screen one point is one pixel, whatever the screen's pixel ratio.
    setPointProjection(gl, iViewW, iViewH, iViewW, iViewH);
    if (clearsFirst(mode)) {
        gl->glClearColor(kSceneClearR, kSceneClearG, kSceneClearB, kSceneClearA);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    beginSceneState(gl);
    if (drawsWindows(mode))
        drawWindows(mode);
    else if (mode == SCENE_CARRIED)
        drawCarried();
    else if (mode == SCENE_SELRECT && rSceneTools.drawSelectRect)
        rSceneTools.drawSelectRect();
    else if (mode == SCENE_COPY)
        drawSceneBuf(rSceneFB);
    // Keeping the weight out of rSceneFB lets it move without leaving an image of itself in the
    // static scene.
    if (&buf != &rSceneFB && rSceneTools.drawWeight)
        rSceneTools.drawWeight();
    endSceneState(gl);
    // Drawing that follows goes to the window again rather than into this buffer.
    gl.bindWindowFramebuffer();
}

void updateScene(int32_t mode)
{
    int32_t layer;
    switch (mode) {
    case SCENE_ALL:
        // -1 stands for no layer, because 0 is itself a mode, SCENE_ALL.
        layer = -1;
        break;
    case SCENE_NOT_CARRIED:
        layer = SCENE_CARRIED;
        break;
    case SCENE_NOT_ACTIVE:
        layer = SCENE_ACTIVE;
        break;
    case SCENE_NO_SELRECT:
        layer = SCENE_SELRECT;
        break;
    default:
        return;
    }
    // The order matters: the copy reads rSceneFB, so that must be finished, and the copy would
    // cover a layer drawn before it.
    renderScene(rSceneFB, mode);
    renderScene(rMoveFB, SCENE_COPY);
    if (layer >= 0)
        renderScene(rMoveFB, layer);
}

bool createSceneBuffers()
{
    const int32_t w = std::max(iMaxMainViewW, iViewW), h = std::max(iMaxMainViewH, iViewH);
    if (w <= 0 || h <= 0)
        return false;
    // Both are attempted before the results are combined, so a failure of the first does not skip
    // the second.
    const bool move = createFrameBuf(rMoveFB, w, h);
    const bool scene = createFrameBuf(rSceneFB, w, h);
    return move && scene;
}

void freeSceneBuffers()
{
    freeFrameBuf(rMoveFB);
    freeFrameBuf(rSceneFB);
}

void fitSceneBuffers(int32_t viewW, int32_t viewH)
{
    if (rMoveFB.fbo == 0 && rSceneFB.fbo == 0)
        return;
    if (viewW <= rMoveFB.W && viewH <= rMoveFB.H && viewW <= rSceneFB.W && viewH <= rSceneFB.H)
        return;
    // The size never falls below rMoveFB's: buffers of 1920 x 1000 and a view of 2000 x 900 give
    // 2000 x 1000.
    const int32_t w = std::max({iMaxMainViewW, viewW, rMoveFB.W}), h = std::max({iMaxMainViewH, viewH, rMoveFB.H});
    createFrameBuf(rMoveFB, w, h);
    createFrameBuf(rSceneFB, w, h);
}

uint64_t sceneRenderCount()
{
    return gRenders;
}
