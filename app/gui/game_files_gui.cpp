#include "app/gui/game_files_gui.h"

#include "foundations/gui/gl_textures.h"
#include "foundations/gui/image_qt.h"

QImage nsiThumb;

void MCGameFilesHost::uploadPicture(OMyImage &picture) {
    // The pixels stay: the piece cutter, the hit test and the glass read them.
    createTextureRect(picture, false);
}

void MCGameFilesHost::thumbChanged() { nsiThumb = miThumb ? copyNSImage(*miThumb) : QImage(); }

void installGameFilesHost() {
    static MCGameFilesHost host;
    setGameFilesHost(&host);
}
