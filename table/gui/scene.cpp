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
#include "table/win_skin.h"
#include "table/windows.h"

RENDER_BUF rSceneFB{0, 0, 0, 0, 0};
RENDER_BUF rMoveFB{0, 0, 0, 0, 0};
TSceneTools rSceneTools;

namespace {

uint64_t gRenders = 0;

// A rectangle of buffer pixels, x0 <= x < x1 and y0 <= y < y1, rows counted
// from the bottom as OpenGL counts them.
struct TPixRect {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

TPixRect intersect(const TPixRect &a, const TPixRect &b)
{
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

int64_t area(const TPixRect &r)
{
    return r.empty() ? 0 : int64_t(r.x1 - r.x0) * (r.y1 - r.y0);
}

// The view's part of a buffer: its bottom-left iViewW x iViewH.
TPixRect viewPixels()
{
    return {0, 0, iViewW, iViewH};
}

// A view rectangle (top-left origin, in points) as buffer pixels.
TPixRect pixelsOf(const TMyRect &r)
{
    return {r.L, iViewH - (r.T + r.H), r.L + r.W, iViewH - r.T};
}

// What `whole` holds outside `hole`: at most four bands.
int32_t subtract(const TPixRect &whole, const TPixRect &hole, TPixRect out[4])
{
    const TPixRect h = intersect(whole, hole);
    if (h.empty()) {
        out[0] = whole;
        return whole.empty() ? 0 : 1;
    }
    int32_t n = 0;
    const TPixRect bands[4] = {{whole.x0, whole.y0, whole.x1, h.y0},
                               {whole.x0, h.y1, whole.x1, whole.y1},
                               {whole.x0, h.y0, h.x0, h.y1},
                               {h.x1, h.y0, whole.x1, h.y1}};
    for (const TPixRect &b : bands)
        if (!b.empty())
            out[n++] = b;
    return n;
}

// What the scene knows of the contents of a buffer it made itself, so that
// it paints no pixel twice: outside [0, usedW) x [0, usedH) the buffer holds
// the clear colour, and `opaque` is fully opaque (its alpha 1). A fully
// opaque pixel comes out of a blended copy as it is, whatever lay under it,
// and a pixel that the first layer of a render paints opaque needs no clear.
// Buffers made elsewhere have no record and are cleared and copied whole.
struct TBufState {
    uint32_t fbo = 0, texture = 0;
    int32_t W = 0, H = 0;
    int32_t usedW = 0, usedH = 0;
    TPixRect opaque;
};

TBufState gBufStates[2]; // rMoveFB's, rSceneFB's

TBufState *stateOf(const RENDER_BUF &buf)
{
    for (TBufState &s : gBufStates)
        if (s.fbo != 0 && s.fbo == buf.fbo && s.texture == buf.texture && s.W == buf.W && s.H == buf.H)
            return &s;
    return nullptr;
}

// A buffer just made: nothing known of its pixels.
void recordMade(TBufState &s, const RENDER_BUF &buf)
{
    s = TBufState{};
    if (buf.fbo == 0)
        return;
    s.fbo = buf.fbo;
    s.texture = buf.texture;
    s.W = s.usedW = buf.W;
    s.H = s.usedH = buf.H;
}

void recordSceneBuffers()
{
    recordMade(gBufStates[0], rMoveFB);
    recordMade(gBufStates[1], rSceneFB);
}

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

// The last opaque picture an uploader vouched for (see noteUploadedOpacity).
struct TOpaqueNote {
    const OMyImage *image = nullptr;
    uint32_t texture = 0;
} gOpaqueNote;

// Whether drawing the picture paints every pixel it covers opaque. Only a
// picture that holds no bitmap any more, so that its texture came from the
// upload that was noted, and only when the note says opaque.
bool paintsOpaque(const OMyImage &pic)
{
    return !pic.pMem && pic.Texture != 0 && gOpaqueNote.image == &pic && gOpaqueNote.texture == pic.Texture;
}

// Whether the mode draws the window.
bool drawnIn(const OMyWin &w, int32_t mode)
{
    return w.bVisible && !(mode == SCENE_NOT_ACTIVE && &w == pActiveWin) && !(mode == SCENE_ACTIVE && &w != pActiveWin);
}

// The pixels that the mode's render paints fully opaque in its first layer,
// whatever lay there before: the client of the table side, filled with its
// colour or covered by an opaque picture. Empty when no side is drawn or its
// picture may be translucent.
TPixRect opaqueCover(int32_t mode)
{
    if (!drawsWindows(mode) || !winPainter())
        return {};
    for (int32_t z = 0; z < kPlayWinCount; ++z) {
        const OMyWin *w = getWinAtZ(z);
        if (!w || w->bType != WT_SIDE || !drawnIn(*w, mode) || !w->bDrawBkgColor)
            continue;
        const OMyImage *pic = w->shownBkgPicture();
        if (pic && !paintsOpaque(*pic))
            continue;
        return intersect(pixelsOf(w->mrClient), viewPixels());
    }
    return {};
}

void clearRects(GLCurrent &gl, const TPixRect *rects, int32_t n)
{
    if (n <= 0)
        return;
    gl->glPushAttrib(GL_SCISSOR_BIT | GL_ENABLE_BIT);
    gl->glEnable(GL_SCISSOR_TEST);
    for (int32_t k = 0; k < n; ++k) {
        const TPixRect &r = rects[k];
        gl->glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    gl->glPopAttrib();
}

// The clear before a render of a clearing mode: only what its first layer
// leaves unpainted, and outside the view only where an earlier, larger view
// left something.
void clearForRender(GLCurrent &gl, const RENDER_BUF &buf, int32_t mode)
{
    gl->glClearColor(kSceneClearR, kSceneClearG, kSceneClearB, kSceneClearA);
    TBufState *s = stateOf(buf);
    if (!s) {
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    const TPixRect cover = opaqueCover(mode);
    const TPixRect used{0, 0, std::min(buf.W, std::max(s->usedW, iViewW)), std::min(buf.H, std::max(s->usedH, iViewH))};
    TPixRect rest[4];
    clearRects(gl, rest, subtract(used, cover, rest));
    s->usedW = std::min(buf.W, iViewW);
    s->usedH = std::min(buf.H, iViewH);
    s->opaque = cover;
}

// A render that draws over what is there: the view may have grown, and the
// copy of the static scene makes opaque what is opaque there.
void noteDrawnOver(const RENDER_BUF &buf, int32_t mode)
{
    TBufState *s = stateOf(buf);
    if (!s)
        return;
    s->usedW = std::min(buf.W, std::max(s->usedW, iViewW));
    s->usedH = std::min(buf.H, std::max(s->usedH, iViewH));
    if (mode != SCENE_COPY)
        return;
    const TBufState *from = stateOf(rSceneFB);
    const TPixRect copied = from ? intersect(from->opaque, viewPixels()) : TPixRect{};
    if (area(copied) > area(s->opaque))
        s->opaque = copied;
}

void drawWindows(int32_t mode)
{
    const bool open = pFileNames && pFileNames->bOpen;
    for (int32_t z = 0; z < kPlayWinCount; ++z) {
        OMyWin *w = getWinAtZ(z);
        if (!w || !drawnIn(*w, mode))
            continue;
        w->draw();
        if (!open)
            continue;
        if (w->bType == WT_THUMB) {
            drawPicture(*w);
        } else if (w->bType == WT_SIDE || w->bType == WT_POCKET) {
            drawWinJigs(*w, mode == SCENE_NOT_CARRIED);
            if (bDragState == 2 && mode != SCENE_NO_SELRECT && w == pActiveWin && rSceneTools.drawSelectRect)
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

void showSceneBuf(GLCurrent &gl, const RENDER_BUF &buf, int32_t pixelW, int32_t pixelH)
{
    gl->glClearColor(kSceneClearR, kSceneClearG, kSceneClearB, kSceneClearA);
    const TBufState *s = pixelW == iViewW && pixelH == iViewH ? stateOf(buf) : nullptr;
    const TPixRect cover = s ? intersect(s->opaque, viewPixels()) : TPixRect{};
    if (cover.empty()) {
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawSceneBuf(buf);
        return;
    }
    // The opaque part comes out of the blend as it is: copied.
    gl->glPushAttrib(GL_SCISSOR_BIT | GL_ENABLE_BIT);
    const PFNGLBLITFRAMEBUFFEREXTPROC blit = gl.fbo().BlitFramebuffer;
    if (blit) {
        gl->glDisable(GL_SCISSOR_TEST);
        gl.fbo().BindFramebuffer(GL_READ_FRAMEBUFFER_EXT, buf.fbo);
        blit(cover.x0, cover.y0, cover.x1, cover.y1, cover.x0, cover.y0, cover.x1, cover.y1, GL_COLOR_BUFFER_BIT,
             GL_NEAREST);
        gl.bindWindowFramebuffer();
    } else {
        gl->glEnable(GL_SCISSOR_TEST);
        gl->glScissor(cover.x0, cover.y0, cover.x1 - cover.x0, cover.y1 - cover.y0);
        drawSceneBuf(buf);
    }
    // Around it: cleared and blended over the clear colour.
    TPixRect rest[4];
    const int32_t n = subtract(viewPixels(), cover, rest);
    clearRects(gl, rest, n);
    gl->glEnable(GL_SCISSOR_TEST);
    for (int32_t k = 0; k < n; ++k) {
        gl->glScissor(rest[k].x0, rest[k].y0, rest[k].x1 - rest[k].x0, rest[k].y1 - rest[k].y0);
        drawSceneBuf(buf);
    }
    gl->glPopAttrib();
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
    setPointProjection(gl, iViewW, iViewH, iViewW, iViewH);
    if (clearsFirst(mode))
        clearForRender(gl, buf, mode);
    else
        noteDrawnOver(buf, mode);
    beginSceneState(gl);
    if (drawsWindows(mode))
        drawWindows(mode);
    else if (mode == SCENE_CARRIED)
        drawCarried();
    else if (mode == SCENE_SELRECT && rSceneTools.drawSelectRect)
        rSceneTools.drawSelectRect();
    else if (mode == SCENE_COPY)
        drawSceneBuf(rSceneFB);
    if (&buf != &rSceneFB && rSceneTools.drawWeight)
        rSceneTools.drawWeight();
    endSceneState(gl);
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
    const bool move = createFrameBuf(rMoveFB, w, h);
    const bool scene = createFrameBuf(rSceneFB, w, h);
    recordSceneBuffers();
    return move && scene;
}

void freeSceneBuffers()
{
    freeFrameBuf(rMoveFB);
    freeFrameBuf(rSceneFB);
    recordSceneBuffers();
}

void fitSceneBuffers(int32_t viewW, int32_t viewH)
{
    if (rMoveFB.fbo == 0 && rSceneFB.fbo == 0)
        return;
    if (viewW <= rMoveFB.W && viewH <= rMoveFB.H && viewW <= rSceneFB.W && viewH <= rSceneFB.H)
        return;
    const int32_t w = std::max({iMaxMainViewW, viewW, rMoveFB.W}), h = std::max({iMaxMainViewH, viewH, rMoveFB.H});
    createFrameBuf(rMoveFB, w, h);
    createFrameBuf(rSceneFB, w, h);
    recordSceneBuffers();
}

void noteUploadedOpacity(const OMyImage &image, bool bOpaque)
{
    gOpaqueNote = bOpaque && image.Texture != 0 ? TOpaqueNote{&image, image.Texture} : TOpaqueNote{};
}

uint64_t sceneRenderCount()
{
    return gRenders;
}
