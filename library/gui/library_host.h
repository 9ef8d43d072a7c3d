// What the open/save and download dialogs need from the application around
// them: the main window they come up over, the thumbnail of the game in play
// that the save style shows, and the open flow that a finished download hands
// its first jigsaw to.
//
// The dialogs reach all of it through one host object, libraryHost(). The
// default host is headless: no window, no thumbnail, and nothing opens. The
// application installs a host of its own at start-up.
#pragma once

#include <QImage>
#include <string>

class QWidget;

class OLibraryHost {
public:
    virtual ~OLibraryHost() = default;

    // The main window, over whose middle a dialog comes up; null for none.
    virtual QWidget *mainWindow();
    // The game's thumbnail as the dialogs show it; null without a game.
    virtual QImage gameThumb();
    // The open flow: with bDirect a saved game at path opens without the
    // open dialog, else the dialog comes up with path preselected.
    virtual void askOpenFile(const std::string &path, bool bDirect);
};

// The host in use; never null.
OLibraryHost &libraryHost();
// Installs a host (not owned); nullptr restores the headless one.
void setLibraryHost(OLibraryHost *host);
