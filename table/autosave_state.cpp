/*
 * Raises the save and autosave flags together and passes the edited mark to the host.
 */
#include "table/autosave_state.h"

#include "table/play_host.h"

OAutosaveP *pAutosave = nullptr;

void setGameModified() {
    // Read before the flag is raised; without pAutosave it stays false.
    bool wasModified = pAutosave && pAutosave->bNeedSave;
    if (pAutosave) {
        pAutosave->bNeedSave = true;
        pAutosave->bNeedAutoSave = pAutosave->bNeedSave;
    }
    if (!wasModified) playHost().setDocumentEdited(true);
}
