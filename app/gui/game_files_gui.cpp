/*
 * Connects the game-file code to the widgets and the weight; pWeight and pOpenForm may be null,
 * and these overrides then report no piece, do nothing or use the base class.
 */
#include "app/gui/game_files_gui.h"

#include "app/gui/main_form.h"

#include "foundations/gui/gl_textures.h"
#include "foundations/gui/image_qt.h"
#include "library/gui/open_form.h"
#include "table/weight.h"

QImage nsiThumb;

void MCGameFilesHost::uploadPicture(OMyImage &picture) {
    // The pixels stay: the piece cutter, the hit test and the glass read them.
    createTextureRect(picture, false);
}

int32_t MCGameFilesHost::maxTextureSide() { return maxRectTextureSize(); }

// Without a thumbnail a null QImage replaces the old copy, so no earlier game's picture stays
// behind.
void MCGameFilesHost::thumbChanged() { nsiThumb = miThumb ? copyNSImage(*miThumb) : QImage(); }

int32_t MCGameFilesHost::weightJig() { return pWeight ? pWeight->iJig : -1; }

void MCGameFilesHost::setWeightJig(int32_t jig) {
    if (!pWeight) return;
    pWeight->setIJig(jig);
    pWeight->updateButton();
}

bool MCGameFilesHost::getSeed(int32_t &seed)
{
    if (pOpenForm)
        return pOpenForm->getSeed(seed);
    return OGameFilesHost::getSeed(seed);
}

void MCGameFilesHost::setWindowTitle(const std::string &title) {
    OGameFilesHost::setWindowTitle(title);
    setMainWindowTitle(title);
}

void installGameFilesHost() {
    // Built on the first call; a repeated call registers the same object again.
    static MCGameFilesHost host;
    setGameFilesHost(&host);
}
