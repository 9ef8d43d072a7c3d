/*
 * Answers the play table's requests for sounds and the edited mark through the main form's
 * globals, with one static host installed by pointer.
 */
#include "app/gui/play_host_gui.h"

#include "app/gui/main_form.h"
#include "table/gui/sounds.h"

namespace {
MCPlayHost gHost;
}

void MCPlayHost::playSound(TPlaySound sound)
{
    playSystemSound(sound == TPlaySound::Win ? iSoundWin : iSoundSet);
}

void MCPlayHost::setDocumentEdited(bool edited)
{
    if (pMainWindow)
        pMainWindow->setWindowModified(edited);
}

void installPlayHost()
{
    setPlayHost(&gHost);
}

void removePlayHost()
{
    installGuiPlayHost();
}
