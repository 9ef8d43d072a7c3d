// The play windows drawn with OpenGL: the window painter over the GL layer's
// textured quads, the captions drawn into images, and the frame skin.
#pragma once

#include "foundations/gui/gl_string.h"

// The caption text attributes of the play windows: the label font of 13
// pixels, white. Made by initWinDrawing unless the main form set them first.
extern TTextAttrs mdCaptionText;
TTextAttrs captionTextAttrs();

// Installs the GL window painter and the caption maker (captions are drawn
// with mdCaptionText into images with rectangle textures). Windows drawn
// before it draw nothing; captions set before it have no image.
void initWinDrawing();

// miWinSkin := "<resource folder>/win-skin.tif" (the neutral skin when that
// cannot be used) with its rectangle texture, pixels kept.
void initWinSkin();
