// The play table's tools drawn with OpenGL: the magnifying glass with its
// lens composed from the shown scene, the rubber band's white veil, and the
// GUI side of the tools' hooks (menu titles and tool tips, textures that let
// go of their pixels). The sparkle and the weight draw through the window
// painter (table/gui/win_draw.h).
#pragma once

#include "foundations/gui/gl_textures.h"

// The glass's lens buffer, kLensS x kLensS; made when the glass is first
// drawn (and again after a lost context).
extern RENDER_BUF rGlassFB;

// The glass on the screen, after the scene and the sparkle: its window, then
// its lens. The lens shows the part of the scene buffer `scene` under the
// client magnified iZoom times inside the ellipse, its rim darkened to a
// light upper-left and a dark lower-right bevel; outside the ellipse the
// screen shows through. `scene` holds the view's picture in its bottom-left
// iViewW x iViewH, as the scene compositor leaves it. Nothing while the glass
// is hidden. The caller's drawing state (projection of the view in points,
// blending (ONE, ONE_MINUS_SRC_ALPHA), rectangle textures) is used and kept.
void drawGlass(const RENDER_BUF &scene);
// Frees the lens buffer.
void freeGlassBuffer();

// miSelRect := a 4 x 4 opaque white image with a rectangle texture (its pixels kept).
void initSelectRectImage();
// The rubber band of the active window as a white veil of half opacity,
// clipped to the window's client.
void drawSelectRect();

// Points rToolsUiHooks at the menus and toolbar (retitling by number) and at
// the GL layer (textures that drop their pixels).
void installToolsUi();

// With the view's context current, after createPlayTools: the selection
// image, the tools' UI hooks, and the scene's tool passes (the rubber band,
// the weight, the sparkle's steps and frames, the glass over the shown
// scene rMoveFB).
void initToolsDrawing();
// Frees the lens buffer and empties the scene's tool passes and the UI hooks.
void freeToolsDrawing();
