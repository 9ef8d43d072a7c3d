// The skin images of the play windows and the painter through which the
// windows and their buttons draw themselves.
//
// The windows compute every piece they draw here in the core; the painter
// turns each piece into a textured quad (the GUI installs one that draws
// with OpenGL into the bound frame buffer). Without a painter nothing is
// drawn.
#pragma once

#include <cstdint>
#include <string>

#include "foundations/image.h"
#include "foundations/types.h"

class OWinPainter {
public:
    virtual ~OWinPainter() = default;
    // The image's (tx, ty, tw, th) part stretched over (x, y, w, h), blended
    // as the scene blends.
    virtual void drawImage(OMyImage &image, int32_t x, int32_t y, int32_t w, int32_t h, int32_t tx, int32_t ty,
                           int32_t tw, int32_t th) = 0;
    // An untextured quad of the colour (components 0..255) from (x, y) to
    // (x + w, y + h); the drawing state is left as it was.
    virtual void fillRect(int32_t x, int32_t y, int32_t w, int32_t h, RGBColor color) = 0;
};

// Installs the painter (not owned); null draws nothing.
void setWinPainter(OWinPainter *painter);
OWinPainter *winPainter();

// ---------------------------------------------------------------------------
// Skin layout, in pixels of the skin images (top-left origin).

// The frame skin: two frame panels, inactive and active, side by side.
constexpr int32_t kSkinPanelInactiveX = 1;
constexpr int32_t kSkinPanelActiveX = 103;
// The scroll-bar pieces outside the panels.
constexpr int32_t kSkinVerTrackX = 276, kSkinVerTrackY = 22, kSkinVerTrackH = 3;
constexpr int32_t kSkinHorTrackX = 297, kSkinHorTrackY = 1, kSkinHorTrackW = 3;
constexpr int32_t kSkinCornerX = 276, kSkinCornerY = 1;
// The glass skin's corner hands.
constexpr int32_t kGlassHandS = 93;
constexpr int32_t kGlassHandX[4] = {0, 96, 0, 96};
constexpr int32_t kGlassHandY[4] = {0, 0, 96, 96};

// Scroll bars are this thick; the scroll corner is a square of this side.
constexpr int32_t kScrollBarS = 17;

// The smallest images that hold every piece the windows draw from them.
enum class TSkinKind { Frame, Glass };
constexpr int32_t kFrameSkinMinW = 300, kFrameSkinMinH = 153;
constexpr int32_t kGlassSkinMinW = 283, kGlassSkinMinH = 189;

// The skin image of a kind from a file, decoded as RGBA with its colour
// premultiplied by its alpha (the scene blends with ONE, ONE_MINUS_SRC_ALPHA).
// A file that is missing, cannot be decoded or is smaller than the kind's
// smallest size is logged, and the neutral skin comes back in its place.
// The pixels are kept (the glass's frame test reads the alpha); the texture
// is made when the image is first drawn.
OMyImagePtr loadSkinImage(const std::string &path, TSkinKind kind);

// A plain grey skin of the kind with every piece at its place: what is shown
// when the skin file cannot be used.
OMyImagePtr neutralSkinImage(TSkinKind kind);

// Multiplies R, G and B of an RGBA image by its alpha (rounded).
void premultiplyAlpha(OMyImage &image);
