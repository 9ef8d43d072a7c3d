// The scene compositor: everything on the play table is composed off screen
// in two frame buffers of the largest view size, and the screen is refreshed
// from the second only.
//
// rSceneFB holds the static scene (every window with its pieces except what
// is moving), rMoveFB a copy of it with the moving layer on top (carried
// pieces, a dragged window, the selection rectangle, the carried weight).
// Both are drawn in view points with a top-left origin; their content lies in
// their bottom-left iViewW x iViewH corner, so every copy out of them is
// drawn vertically flipped. Main thread only.
#pragma once

#include <cstdint>

#include "foundations/gui/gl_textures.h"

class GLCurrent;

extern RENDER_BUF rSceneFB;
extern RENDER_BUF rMoveFB;

// renderScene modes.
constexpr int32_t SCENE_ALL = 0;         // every window and piece (clears first)
constexpr int32_t SCENE_NOT_CARRIED = 1; // all but the active piece's group and the selected pieces (clears)
constexpr int32_t SCENE_CARRIED = 2;     // the active piece's group and the selected pieces only
constexpr int32_t SCENE_NOT_ACTIVE = 3;  // every window but the active one (clears)
constexpr int32_t SCENE_ACTIVE = 4;      // the active window only
constexpr int32_t SCENE_NO_SELRECT = 5;  // everything but the selection rectangle (clears)
constexpr int32_t SCENE_SELRECT = 6;     // the selection rectangle alone
constexpr int32_t SCENE_COPY = 100;      // rSceneFB copied in

// Renders the part of the scene the mode names into the buffer; modes 0, 1,
// 3 and 5 clear it first (to the clear colour), the others draw over what is
// there. In the scene's own two buffers the clear leaves out what the table
// side's colour fills anyway, and outside the view what holds the clear
// colour already; the pixels come out the same. (The depth buffer, which no
// scene pass tests, is cleared only where the colour is.) Unless the buffer is rSceneFB the weight is drawn
// last. Other modes draw only the weight. Nothing without a context or with
// a buffer that holds no frame buffer.
void renderScene(RENDER_BUF &buf, int32_t mode);

// Rebuilds both buffers for a kind of movement: rSceneFB rendered with the
// mode, then rMoveFB as its copy with the moving layer on top: 0 nothing
// more (a full rebuild), 1 the carried pieces, 3 the active window, 5 the
// selection rectangle. Other modes do nothing.
void updateScene(int32_t mode);

// Makes both buffers at the largest view size (iMaxMainViewW x iMaxMainViewH,
// or the view's size when that is larger). False when either could not be
// made.
bool createSceneBuffers();
void freeSceneBuffers();
// Makes the buffers again when the view has outgrown them (a window manager
// that ignores the view's maximum size). Buffers that were never made stay
// unmade.
void fitSceneBuffers(int32_t viewW, int32_t viewH);

// The drawing state of every scene pass: colour-buffer, enable and texture
// state saved; depth test off; blending (ONE, ONE_MINUS_SRC_ALPHA) on, the
// blend for colour premultiplied by alpha; rectangle textures on.
void beginSceneState(GLCurrent &gl);
void endSceneState(GLCurrent &gl);
// Viewport (0, 0, pixelW, pixelH) and a projection of w x h points with the
// origin at the top left, identity model view.
void setPointProjection(GLCurrent &gl, int32_t w, int32_t h, int32_t pixelW, int32_t pixelH);
// The buffer's view-sized corner drawn over (0, 0, iViewW, iViewH), flipped.
void drawSceneBuf(const RENDER_BUF &buf);
// The screen's picture from a scene buffer: what the clear colour with the
// buffer's view-sized corner drawn over it shows, pixel for pixel, with the
// screen's frame buffer bound, the view's point projection (pixelW x pixelH
// pixels) set and the scene state begun. Where the scene knows the buffer's
// pixels to be opaque they are copied as they are, without a clear.
void showSceneBuf(GLCurrent &gl, const RENDER_BUF &buf, int32_t pixelW, int32_t pixelH);

// Notes what an uploader of a picture that lets go of its bitmap (the
// background picture) saw before the pixels went: whether every pixel is
// opaque. The scene then needs no clear under a side that shows it. A note
// holds only for that image with that texture.
void noteUploadedOpacity(const OMyImage &image, bool bOpaque);

// The clear colour of the scene and the screen.
constexpr float kSceneClearR = 0.0f, kSceneClearG = 0.5f, kSceneClearB = 0.9f, kSceneClearA = 0.0f;

// What the scene draws that the play table's tools own, filled in by them; a
// null entry draws nothing. The weight draws only while it is carried.
struct TSceneTools {
    void (*drawSelectRect)() = nullptr; // the selection rectangle of the active window
    void (*drawWeight)() = nullptr;     // the weight
    void (*updateStar)() = nullptr;     // the sparkle's frame step (every frame-timer tick)
    void (*drawStar)() = nullptr;       // the sparkle, on the screen
    void (*drawGlass)() = nullptr;      // the magnifying glass, on the screen
};
extern TSceneTools rSceneTools;

// How many times renderScene drew into a buffer since the start.
uint64_t sceneRenderCount();
