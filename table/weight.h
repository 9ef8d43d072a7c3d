// The weight: a sprite the player carries with the mouse and drops on a
// piece, whose group it then pins: that group stays lowest in the drawing
// order, is never raised and never selected.
#pragma once

#include <cstdint>

#include "foundations/image.h"
#include "foundations/types.h"

class OMyWin;

// The Weight command's menu item and toolbar button.
constexpr int32_t kMenuItemWeight = 29;
constexpr int32_t kToolbarWeight = 16;
// The sprite hangs above the point that carries it, its bottom this far below it.
constexpr int32_t kWeightHang = 4;

class OWeightP {
public:
    bool bVisible = false;       // being carried (and drawn)
    uint8_t bScr = 0;            // index of the window it is over
    int32_t iPointX = 0;         // the point that carries it, view coordinates
    int32_t iPointY = 0;
    int32_t L = 0, T = 0, W = 0, H = 0; // the sprite on the view; W, H the image's size
    int32_t iJig = -1;           // the piece whose group is pinned, -1 none
    OMyImagePtr miWeight;        // the sprite

    // The sprite "<resource folder>/weight.tif" (a plain one when that cannot be used); nothing pinned.
    OWeightP();
    // The given sprite (a plain one for null).
    explicit OWeightP(OMyImagePtr sprite);

    // Starts carrying the weight at the view point (the Weight command).
    void dragTo(POINT p);
    // Carries it on, into the window w when one is given (a side or a pocket).
    void moveTo(POINT p, OMyWin *targetWin);
    // Pins the group of the piece under the carrying point in the active
    // window, or unpins when there is none; the weight is put away.
    void drop();
    // The sprite while it is carried (through the window painter).
    void draw();
    // The Weight command's check mark, title, toolbar image and tool tip;
    // lowers the pinned group again.
    void updateButton();
    // The pinned group gets the lowest drawing position.
    void setWeightGroupFirst();
    // Whether piece i lies in the pinned group (false when nothing is pinned).
    bool isJigInWeightGroup(int32_t i) const;
    // Whether a piece of the game in play is pinned.
    bool isPinning() const;

    // The pinned piece: -1 or a piece of the game in play (0 .. jigCount() - 1);
    // any other index (a damaged saved game) pins nothing.
    void setIJig(int32_t v);
    void setBVisible(bool v) { bVisible = v; }
    void setBScr(uint8_t v) { bScr = v; }
    void setIPointX(int32_t v) { iPointX = v; }
    void setIPointY(int32_t v) { iPointY = v; }
    void setL(int32_t v) { L = v; }
    void setT(int32_t v) { T = v; }
    void setW(int32_t v) { W = v; }
    void setH(int32_t v) { H = v; }
    void setMiWeight(OMyImagePtr v);

private:
    void place(POINT p);
};

extern OWeightP *pWeight;

// The sprite drawn when weight.tif cannot be used: a plain grey block.
OMyImagePtr plainWeightSprite();
