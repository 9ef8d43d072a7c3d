// What the piece operations need from the rest of the play table: the play
// windows (geometry, activation, Z order), the pockets' counts and scroll
// extents, the weight and the sparkle, the scene compositor, the main form's
// immediate redraw, the two sounds, the main window's edited mark and the
// drawing of one textured piece rectangle.
//
// The operations reach all of it through one host object, playHost(). The
// default host is headless: its windows are plain geometry records that a
// test or a tool sets with setWinGeom, and everything that would draw, sound
// or show does nothing. The GUI installs a host of its own that answers from
// the real windows and tools.
#pragma once

#include <cstdint>

#include "foundations/image.h"
#include "foundations/types.h"

// Window indexes: the same numbers as the piece records' win byte and the
// saved games' pocket entries.
constexpr uint8_t MW_SIDE0 = 0;   // first table side
constexpr uint8_t MW_SIDE1 = 1;   // second table side
constexpr uint8_t MW_POCKET = 2;  // pockets 2..5
constexpr uint8_t MW_THUMB = 6;   // thumbnail window
constexpr int32_t kPlayWinCount = 7;

// Window types (bType).
constexpr uint8_t WT_SIDE = 0;
constexpr uint8_t WT_POCKET = 1;
constexpr uint8_t WT_THUMB = 2;
constexpr uint8_t WT_GLASS = 3;

// A window as the piece operations name it: a play window by its index
// 0..6, the glass window, or none.
using TPlayWin = int32_t;
constexpr TPlayWin kNoWin = -1;
constexpr TPlayWin kGlassWin = kPlayWinCount;

// What the piece operations read of a window.
struct TPlayWinGeom {
    uint8_t bIndex = 0;         // window index (the glass: whatever it holds)
    uint8_t bType = WT_SIDE;    // WT_*
    bool bVisible = false;
    TMyRect mrClient{0, 0, -1, -1, 0, 0};  // client rectangle in view coordinates
    int32_t iScrollL = 0;       // content point shown at the client's top-left
    int32_t iScrollT = 0;
    int32_t iMaxScrollW = 0;    // content size; 0 = the window does not scroll
    int32_t iMaxScrollH = 0;
};

// Which sound to play.
enum class TPlaySound { Set, Win };

// The scene compositor's frame buffers as renderScene names them.
enum class TSceneBuf { Scene, Move };

class OPlayHost {
public:
    OPlayHost();
    virtual ~OPlayHost() = default;

    // --- play windows (pActiveWin, getWinByIndex and the window fields)
    // The active window, kNoWin when there is none.
    virtual TPlayWin activeWin();
    // The window's fields; false when there is no such window.
    virtual bool winGeom(TPlayWin win, TPlayWinGeom &geom);
    // setActiveWin: makes the window (or none) the one active window.
    virtual void setActiveWin(TPlayWin win);
    // The window's moveToFront (sides are left alone).
    virtual void moveToFront(TPlayWin win);

    // --- pockets
    // The current table window (a side or a pocket).
    virtual TPlayWin getCurWin();
    virtual void updatePocketJigsNum(TPlayWin win);
    virtual void updateWinScrollSize(TPlayWin win);

    // --- weight and sparkle
    virtual bool isJigInWeightGroup(int32_t jig);
    virtual void setWeightGroupFirst();
    // The weight is being carried (pWeight bVisible).
    virtual bool isWeightVisible();
    // pStar setAt:scr:, the sparkle's top-left corner in view coordinates.
    virtual void setStarAt(POINT at, uint8_t win);

    // --- scene and main form
    virtual void updateScene(int32_t mode);
    virtual void renderScene(TSceneBuf buf, int32_t mode);
    // The main form's redrawRect: draws the scene at once.
    virtual void redrawRect();
    virtual void playSound(TPlaySound sound);
    // The main window's edited mark.
    virtual void setDocumentEdited(bool edited);

    // drawJigTexture: one textured rectangle of the piece's image, source size
    // = destination size; highlighted when the piece is selected.
    virtual void drawJigTexture(int32_t jig, const OMyImage *image, int32_t dx, int32_t dy, int32_t w, int32_t h,
                                int32_t sx, int32_t sy);

    // The headless windows: the records winGeom answers with (handles 0..6
    // and kGlassWin), and the active one. The GUI's host does not use them.
    void setWinGeom(TPlayWin win, const TPlayWinGeom &geom);
    TPlayWinGeom *headlessWin(TPlayWin win);

protected:
    TPlayWinGeom p_Wins[kPlayWinCount + 1];
    bool p_bHasWin[kPlayWinCount + 1] = {};
    TPlayWin p_Active = kNoWin;
};

// The host in use; never null.
OPlayHost &playHost();
// Installs a host (not owned); nullptr restores the headless one.
void setPlayHost(OPlayHost *host);

// Whether a window holds pieces (a side or a pocket).
inline bool isPieceWinType(uint8_t type) { return type == WT_SIDE || type == WT_POCKET; }
