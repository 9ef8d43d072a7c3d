// The play host of the GUI: the piece operations reach the scene compositor,
// the main view's immediate redraw and the GL drawing of piece textures
// through it (table/play_host.h). What it does not answer keeps the headless
// host's behaviour.
#pragma once

#include "table/play_host.h"

class OGLPlayHost : public OPlayHost {
public:
    void updateScene(int32_t mode) override;
    void renderScene(TSceneBuf buf, int32_t mode) override;
    void redrawRect() override;
    // The piece's image as a textured rectangle: drawn twice for the
    // highlight when the piece is selected. An image whose texture went with
    // a lost context gets it again from its pixels.
    void drawJigTexture(int32_t jig, const OMyImage *image, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t sx,
                        int32_t sy) override;
};

// Installs the GUI's one OGLPlayHost as the play host.
void installGLPlayHost();
OGLPlayHost &glPlayHost();

// (Re)makes a piece image's rectangle texture, keeping its pixels (the hit
// test reads their alpha). Pieces are always drawn at their own size, texel
// for pixel, so the texture samples its nearest texel: the same picture as a
// linear filter gives there, for less work per pixel.
void createJigTexture(OMyImage &image);
// Makes the piece images' textures as the builder cuts them.
void installJigTextureUploader();
