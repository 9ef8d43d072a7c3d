// What the piece operations need from the rest of the play table besides the
// play windows (table/windows.h): the pockets' counts and scroll extents, the
// weight and the sparkle, the scene compositor, the main form's immediate
// redraw, the two sounds, the main window's edited mark and the drawing of one
// textured piece rectangle.
//
// The operations reach all of it through one host object, playHost(). The
// default host is headless: it answers "no pinned group, no weight carried"
// and everything that would draw, sound or show does nothing. The GUI
// installs a host of its own that forwards to the real tools.
#pragma once

#include <cstdint>

#include "foundations/image.h"
#include "foundations/types.h"

class OMyWin;

// Which sound to play.
enum class TPlaySound { Set, Win };

// The scene compositor's frame buffers as renderScene names them.
enum class TSceneBuf { Scene, Move };

class OPlayHost {
public:
    virtual ~OPlayHost() = default;

    // --- pockets
    virtual void updatePocketJigsNum(OMyWin &pocket);
    virtual void updateWinScrollSize(OMyWin &win);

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
};

// The host in use; never null.
OPlayHost &playHost();
// Installs a host (not owned); nullptr restores the headless one.
void setPlayHost(OPlayHost *host);
