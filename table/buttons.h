// The skinned buttons of the play windows: images for each state cut from a
// skin image, placement by distances from the window's edges, stretched
// drawing for the scroll thumbs and a hit test of their own.
#pragma once

#include <cstdint>

#include "foundations/image.h"
#include "foundations/types.h"

// Flags of initCoords.
constexpr int32_t BF_ACTIVE_STATE = 1; // separate images for an active window
constexpr int32_t BF_HOR_STRETCH = 2;  // fixed ends, stretched middle along x
constexpr int32_t BF_VER_STRETCH = 4;  // the same along y

// Space between two state images on a skin row.
constexpr int32_t kButtonImageGap = 3;

class OMyButton {
public:
    TMyRect mrSrcNormal{};     // skin rectangle of the plain image
    TMyRect mrSrcNormalHigh{}; // under the mouse
    TMyRect mrSrcActive{};     // while the window is active
    TMyRect mrSrcActiveHigh{}; // under the mouse while the window is active
    TMyRect mrSrcDown{};       // pressed
    bool bVisible = false;     // drawn and hit-tested
    bool bActive = false;      // its window is the active one
    bool bHigh = false;        // under the mouse
    bool bDown = false;        // pressed
    bool bHorStretch = false;
    bool bVerStretch = false;
    bool bHasActiveState = false;
    uint8_t bOverAction = 0; // the window action code it stands for
    int32_t BW = 0, BH = 0;  // its size
    TMyRect MR{};            // its rectangle on the view
    // Distances from the window's left, top, right and bottom edges in L, T,
    // R, B; kUnsetEdge = not set. Only the four edges mean anything.
    TMyRect mrIndent;

    // All indents unset, invisible, no images.
    OMyButton();

    // Draws the image of the current state from the skin (through the
    // installed window painter); nothing when invisible or without an image.
    void draw(OMyImage &skin) const;
    // Visible and the point inside MR, edges included.
    bool isCoordsIn(POINT p) const;
    // Size from the source rectangle, state images side by side on its row
    // (kButtonImageGap apart), the flags; makes the button visible.
    void initCoords(const TMyRect &src, int32_t params);
    // Places MR by the indents in the window rectangle.
    void updateCoords(const TMyRect &win);
    void setIndentLT(POINT p);
    void setIndentRT(POINT p);
    void setIndentLB(POINT p);
    void setIndentRB(POINT p);
    // Copies size, place, indents, flags and action code; not the images.
    void copyBoundsFrom(const OMyButton &b);

    // The skin rectangle the current state shows: active windows show the
    // pressed, active-high or active image, inactive ones the high or plain
    // image (never the pressed one).
    const TMyRect &stateImage() const;

    void setBVisible(bool v) { bVisible = v; }
    void setBActive(bool v) { bActive = v; }
    void setBHigh(bool v) { bHigh = v; }
    void setBDown(bool v) { bDown = v; }
    void setBOverAction(uint8_t v) { bOverAction = v; }
};
