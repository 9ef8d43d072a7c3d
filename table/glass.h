// The magnifying glass: a movable, resizable play window of its own type
// whose client shows the scene under it magnified two or three times inside
// an elliptic lens. Points inside the lens act on what the lens shows.
//
// This is the glass's model: its window, zoom, lens mask, the lens test and
// mapping, and the geometry of the lens picture. The GUI composes the lens
// picture from the shown scene (table/gui/glass_draw.h).
#pragma once

#include <cstdint>

#include "foundations/image.h"
#include "foundations/types.h"
#include "table/windows.h"

// The lens buffer and mask are this many points on a side: the largest client.
constexpr int32_t kLensS = 480;
// The glass's client lies between these sizes.
constexpr int32_t kGlassMinClientS = 240, kGlassMaxClientS = 480;
// The glass window's index: it is none of the seven play windows, so no
// array indexed by window (backgrounds, piece windows) ever takes it.
constexpr uint8_t kGlassWinIndex = kPlayWinCount;

class OGlassP {
public:
    int32_t iZoom = 2;     // magnification, 2 or 3
    OMyImagePtr miSkin;    // the glass's skin: corner hands and buttons
    OMyImagePtr miCircle;  // the lens mask, kLensS x kLensS
    double dAxisX = 0;     // the lens ellipse's semi-axes: half the client's size
    double dAxisY = 0;
    OMyWinPtr win;         // the glass window (type WT_GLASS), hidden at first

    // Skin "<resource folder>/glass-skin.tif" (the neutral skin when that
    // cannot be used), window at (0, 0, 240, 240), zoom 2, the mask. The
    // window and the skin are registered with the window set (pGlassWin,
    // miGlassSkin) and the lens test with its hooks.
    OGlassP();
    // The same with the given skin.
    explicit OGlassP(OMyImagePtr skin);
    // Unregisters what the constructor registered.
    ~OGlassP();
    OGlassP(const OGlassP &) = delete;
    OGlassP &operator=(const OGlassP &) = delete;

    // The zoom (2 or 3) with its button: the zoom-2 button shows at zoom 2,
    // the zoom-3 button at zoom 3.
    void setIZoom(int32_t z);
    void setDAxisX(double v) { dAxisX = v; }
    void setDAxisY(double v) { dAxisY = v; }
    // dAxisX, dAxisY from the client's size (integer halves).
    void updateAxes();
};

extern OGlassP *pGlass;

// True when the glass window is shown and (x, y) lies inside its lens; with
// bMap the point then becomes the scene point that the lens shows there.
bool hitTestGlass(int32_t &x, int32_t &y, bool bMap);

// The lens mask: transparent outside a circle of radius 241 about (240, 240),
// on its rim (and the last row and column) grey 200 in the upper-left half
// and 100 in the lower-right one, opaque white inside.
OMyImagePtr makeLensMask();

// Where the lens picture comes from and goes, for a client C and zoom z: the
// scene area seen (srcL, srcT, srcW, srcH, centred on the client) is
// magnified z times into the lens buffer's top-left dstW x dstH, and the
// buffer's used part C.W x C.H goes to the client, cut at the view's right
// edge (showW; the buffer is read as far).
struct TGlassLens {
    TMyRect client;
    int32_t srcL, srcT, srcW, srcH;
    int32_t dstW, dstH;
    int32_t showW;
};
TGlassLens glassLens(const TMyRect &client, int32_t zoom, int32_t viewW);
