// The game files' host in the application: the play picture's texture and
// the platform copy of the game's thumbnail that the dialogs show. The rest of
// what the game files ask of the play table keeps the headless behaviour of
// OGameFilesHost until the play windows, pockets and weight take it over.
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
};

// Installs the application's host (made once, lives to the end).
void installGameFilesHost();
