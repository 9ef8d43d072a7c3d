// The sprite images of the play table's tools (the sparkle's frames, the
// weight): read from the resource folder as RGBA with the colour
// premultiplied by the alpha, as the scene blends (ONE, ONE_MINUS_SRC_ALPHA).
// The pixels are kept; the window painter makes the texture when it first
// draws one.
#pragma once

#include <cstdint>
#include <string>

#include "foundations/image.h"

// "<resource folder>/<name>" as a sprite; null (and one line in the log)
// when the file is missing, cannot be decoded or is smaller than minW x minH.
OMyImagePtr loadSpriteImage(const std::string &name, int32_t minW, int32_t minH);

// Fills the w x h block at (x, y) with an opaque colour 0x00BBGGRR (cut to the image).
void fillSpriteRect(OMyImage &img, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour);
