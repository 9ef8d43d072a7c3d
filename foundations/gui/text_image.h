// Text drawn into an image: the captions of the play windows, made once per
// caption and shown through the image's rectangle texture.
#pragma once

#include "foundations/gui/gl_string.h"
#include "foundations/image.h"

// The image becomes an RGBA image of the text's drawn size (each side the
// smallest integer not below it) with the text drawn at (0, 0) in its own
// colour (black when it has none), then uploaded as a rectangle texture with
// the pixels kept. The pixels are premultiplied by their alpha, as the blend
// (ONE, ONE_MINUS_SRC_ALPHA) of the scene expects. Empty text gives an empty
// image without a texture. Fonts should be sized in pixels.
void createText(OMyImage &img, const TAttrString &text);

// A new image made by createText.
OMyImagePtr newImageWithText(const TAttrString &text);
