// The GUI's play host: the piece operations reach the scene compositor, the
// main view's immediate redraw and the GL drawing of piece textures through
// it (table/play_host.h). What it does not answer keeps the headless host's
// behaviour.
#pragma once

#include "table/gui/jig_draw.h"

class OGuiPlayHost : public OGLPlayHost {
public:
    void updateScene(int32_t mode) override;
    void renderScene(TSceneBuf buf, int32_t mode) override;
    void redrawRect() override;
    // An image whose texture went with a lost context gets it again from its
    // pixels before it is drawn.
    void drawJigTexture(int32_t jig, const OMyImage *image, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t sx,
                        int32_t sy) override;
};

// Installs the GUI's one OGuiPlayHost as the play host.
void installGuiPlayHost();
OGuiPlayHost &guiPlayHost();

// (Re)makes a piece image's rectangle texture, keeping its pixels (the hit
// test reads their alpha). Pieces are always drawn at their own size, texel
// for pixel, so the texture samples its nearest texel: the same picture as a
// linear filter gives there, for less work per pixel.
void createJigTexture(OMyImage &image);
// Gives the piece images (arJigImages) their textures: the atlas, and a
// texture of its own for each image the atlas does not hold.
void uploadJigImages();
// One image of the builder's stream: into its place in the atlas laid out for
// the cut, or a texture of its own when it has none.
void streamJigImage(int32_t i, OMyImage &image);
// Makes the piece images' textures as the builder cuts them: the atlas laid
// out before the cutting, each image uploaded as soon as it is cut.
void installJigTextureUploader();
