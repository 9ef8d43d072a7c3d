// The sparkle: a short animation of five frames at the place where pieces
// join, drawn on the screen over the scene (so its steps need no scene
// render) and clipped to the client of the play window it belongs to.
#pragma once

#include <cstdint>

#include "foundations/image.h"
#include "foundations/types.h"

// The frames: kStarFrames of kStarS x kStarS side by side, kStarStride apart.
constexpr int32_t kStarS = 23;
constexpr int32_t kStarStride = 24;
constexpr int32_t kStarFrames = 5;
// The phase of an idle sparkle; the phase after the last frame (an empty step).
constexpr int32_t kStarIdle = -10000;
constexpr int32_t kStarEnd = 6;
// Each frame shows for at least this long.
constexpr double kStarFrameSeconds = 0.05;

class OStarP {
public:
    uint8_t bScr = 0;            // index of the play window that clips it
    int32_t iPhase = kStarIdle;  // the frame 0..5, or kStarIdle
    POINT pDest{0, 0};           // top-left corner of the frame on the view
    OMyImagePtr miStar;          // the frames
    double tNextRedraw = 0;      // when the next frame is due (clock())

    // The frames of "<resource folder>/star.tif" (plain ones when that cannot be used); idle.
    OStarP();
    // The given frames (plain ones for null); idle.
    explicit OStarP(OMyImagePtr frames);

    // Starts (or restarts) the animation with its frame's top-left corner at p
    // on the view, clipped to window w.
    void setAt(POINT p, uint8_t w);
    // Every frame-timer tick: asks for a screen refresh (level 3) when a frame
    // is due and nothing else is pending.
    void update();
    // Draws the current frame (through the window painter) and advances the
    // animation when the frame is due; a frame clipped away wholly ends it.
    void draw();
    bool isIdle() const { return iPhase == kStarIdle; }

    void setBScr(uint8_t v) { bScr = v; }
    void setIPhase(int32_t v) { iPhase = v; }
    void setPDest(POINT v) { pDest = v; }
    void setMiStar(OMyImagePtr v) { miStar = std::move(v); }
    void setTNextRedraw(double v) { tNextRedraw = v; }

    // The clock the animation reads (seconds, only differences count);
    // nowTime unless a test sets another.
    static double (*clock)();
};

extern OStarP *pStar;

// The frames drawn when star.tif cannot be used: a plain white cross that
// grows and fades out.
OMyImagePtr plainStarFrames();
