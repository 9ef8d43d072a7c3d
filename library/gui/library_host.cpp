/*
 * Answers with empty results while no application host is installed, and looks the current host up
 * afresh on each libraryHost call.
 */
#include "library/gui/library_host.h"

QWidget *OLibraryHost::mainWindow()
{
    return nullptr;
}

QImage OLibraryHost::gameThumb()
{
    return {};
}

void OLibraryHost::askOpenFile(const std::string &, bool) {}

namespace {
OLibraryHost gHeadlessHost;
OLibraryHost *gHost = nullptr;
} // namespace

OLibraryHost &libraryHost()
{
    return gHost ? *gHost : gHeadlessHost;
}

void setLibraryHost(OLibraryHost *host)
{
    gHost = host;
}
