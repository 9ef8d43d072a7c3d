// The game files' host in the application: the play picture's texture, the
// platform copy of the game's thumbnail that the dialogs show, and the
// weight's pinned piece. The pockets are reached through the play host.
#pragma once

#include <QImage>

#include "app/game_files.h"

// The game's thumbnail as the dialogs show it (a copy of miThumb); null
// without a game.
extern QImage nsiThumb;

class MCGameFilesHost : public OGameFilesHost {
public:
    void uploadPicture(OMyImage &picture) override;
    void thumbChanged() override;
    int32_t maxTextureSide() override;
    // The weight's pinned piece; setting it refreshes the Weight command.
    int32_t weightJig() override;
    void setWeightJig(int32_t jig) override;
    // The seed typed into the open dialog's seed field, if any.
    bool getSeed(int32_t &seed) override;
    // The game's name becomes the main window's title.
    void setWindowTitle(const std::string &title) override;
};

// Installs the application's host (made once, lives to the end).
void installGameFilesHost();
