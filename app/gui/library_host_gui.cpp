/*
 * Answers the library from globals read at call time, so mainWindow() gives null before the main
 * form exists and after its release.
 */
#include "app/gui/library_host_gui.h"

#include "app/gui/file_flows.h"
#include "app/gui/game_files_gui.h"
#include "app/gui/main_form.h"

QWidget *MCLibraryHost::mainWindow()
{
    return pMainWindow;
}

QImage MCLibraryHost::gameThumb()
{
    return nsiThumb;
}

void MCLibraryHost::askOpenFile(const std::string &path, bool bDirect)
{
    ::askOpenFile(path, bDirect);
}

void installLibraryHost()
{
    static MCLibraryHost host;
    setLibraryHost(&host);
}
