/*
 * Holds the shell's globals and tests, without changing any state, whether an autosave is due.
 */
#include "table/app_state.h"

#include "foundations/file_names.h"
#include "foundations/utils.h"
#include "table/autosave_state.h"
#include "table/play_globals.h"

uint8_t bAppStarted = 0;
int32_t iScreenW = 0;
int32_t iScreenH = 0;

bool isAutosaveDue(double now)
{
    if (!pFileNames || !pFileNames->bOpen || !pAutosave)
        return false;
    const OAutosaveP &a = *pAutosave;
    if (!a.bEnabled || !a.bNeedAutoSave || bBusy != 0)
        return false;
    if (now - a.dtStart < a.dtInterval)
        return false;
    // Tested last, so the disk is asked only once the cheaper conditions hold.
    return !fileExists(pFileNames->sTempSolve);
}
