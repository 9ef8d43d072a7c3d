// The jigsaw library's host in the running game: the dialogs come up over the
// main window, show the game's thumbnail and open what a download brought
// through the application's open flow.
#pragma once

#include "library/gui/library_host.h"

class MCLibraryHost : public OLibraryHost {
public:
    QWidget *mainWindow() override;
    QImage gameThumb() override;
    void askOpenFile(const std::string &path, bool bDirect) override;
};

// Installs the one host (made once, lives to the end), before the dialogs are made.
void installLibraryHost();
