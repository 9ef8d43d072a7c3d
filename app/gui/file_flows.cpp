#include "app/gui/file_flows.h"

#include <QTimer>
#include <QWidget>

#include "app/game_files.h"
#include "app/last_files.h"
#include "app/gui/main_form.h"
#include "foundations/file_names.h"
#include "foundations/gui/gui_utils.h"
#include "foundations/interaction.h"
#include "foundations/lang.h"
#include "foundations/utils.h"
#include "library/gui/download_form.h"
#include "library/gui/open_form.h"
#include "table/autosave_state.h"
#include "table/backgrounds.h"
#include "table/glass.h"
#include "table/piece_ops.h"
#include "table/play_host.h"
#include "table/play_globals.h"
#include "table/pockets.h"
#include "table/weight.h"
#include "table/windows.h"

bool bSkipStartupOpen = false;

namespace {

// Result 2 of the open dialog (its Extra button): the download dialog.
void openDownloadDialog()
{
    // A modal session that holds the busy byte until it closes; it begins
    // once the open flow's caller has let go of the byte, and its Close may
    // come back here with the first jigsaw that arrived.
    QTimer::singleShot(0, [] {
        if (pDownloadForm)
            pDownloadForm->showForm(false);
    });
}

// A hidden play window shown again at the top-left corner of the view.
void showAgainAtOrigin(OMyWin &w, bool bFront)
{
    w.setVisible(true);
    w.changeLT(makePoint(0, 0));
    w.move();
    if (bFront)
        w.moveToFront();
}

} // namespace

void noteRecentFile(const std::string &path)
{
    if (pLastFiles)
        pLastFiles->update(path);
}

void askOpenFile(const std::string &path, bool bDirect)
{
    std::string p = path;
    if (!pOpenForm || !askSaveChanges())
        return;
    if (bDirect && fileExists(p) && pFileNames->isSavedGamePath(p) && readSolveHeader(p, false)) {
        openGameFile(p);
        return;
    }
    if (p.empty())
        p = !pFileNames->sSolve.empty() ? pFileNames->sSolve : pFileNames->sJig;
    sOpenFileName = p;
    pOpenForm->setFileName(lastPathPart(p));
    pOpenForm->setFormStyle(1);
    const int r = pOpenForm->runModal();
    if (r == 0)
        return;
    // The dialog leaves the screen before the work begins.
    waitRunLoop(0.1);
    if (r == 2)
        openDownloadDialog();
    else
        openGameFile(sOpenFileName);
}

bool openGameFile(const std::string &path)
{
    // The game in play is put aside: its pockets, thumbnail window and glass.
    bool pocketShown[kPocketCount] = {};
    for (int32_t k = 0; k < kPocketCount; ++k)
        if (OMyWin *w = getWinByIndex(MW_POCKET + k); w && w->bVisible) {
            pocketShown[k] = true;
            setPocketVisible(*w, false);
        }
    OMyWin *thumb = getWinByIndex(MW_THUMB);
    OMyWin *glass = pGlassWin.get();
    const bool thumbShown = thumb && thumb->bVisible;
    const bool glassShown = glass && glass->bVisible;
    if (thumb)
        thumb->setVisible(false);
    if (glass)
        glass->setVisible(false);

    int32_t side = 0;
    bool opened;
    const uint64_t saidBefore = shownMessageCount();
    if (pFileNames->isJigsawPath(path)) {
        opened = readJigHeader(path, false) && newGameFromJig(path) && pFileNames->bOpen;
    } else {
        opened = pFileNames->isSavedGamePath(path) && readSolveHeader(path, false) && loadSolveBody(path);
        if (opened) {
            gatherAllLostJigs();
            // The side all pieces lie on; side 0 when they are spread or in a pocket.
            int32_t win = -1;
            bool one = true;
            for (size_t i = 0; i < arJigs.size() && int32_t(i) < rCurJigOpt.TotalTileNum; ++i) {
                if (win < 0)
                    win = arJigs[i].win;
                else if (arJigs[i].win != win)
                    one = false;
            }
            side = one && (win == MW_SIDE0 || win == MW_SIDE1) ? win : 0;
        }
    }
    if (!opened) {
        // A file refused before the game was touched leaves it in play as it
        // was; after a failure past that point no game is open.
        if (pFileNames->bOpen) {
            for (int32_t k = 0; k < kPocketCount; ++k)
                if (OMyWin *w = getWinByIndex(MW_POCKET + k); w && pocketShown[k])
                    setPocketVisible(*w, true);
            if (thumb && thumbShown)
                thumb->setVisible(true);
            if (glass && glassShown)
                glass->setVisible(true);
            bRedrawLevel = 1;
        }
        // The reason is in the log; the player learns which file did not
        // open, unless the step that failed has said why already.
        if (shownMessageCount() == saidBefore)
            showMessage(langFormat(getLangTextML("MS_CantOpenFile"), {lastPathPart(path)}));
        return false;
    }

    gameFilesHost().setWindowTitle(lastPathPart(path));
    noteRecentFile(path);
    for (int32_t k = 0; k < kPocketCount; ++k)
        if (OMyWin *w = getWinByIndex(MW_POCKET + k)) {
            w->setIMaxClientW(iTableW);
            w->setIMaxClientH(iTableH);
            w->updateMinMaxWinSize();
        }
    switchSide(side);
    applyAllBkgColors();
    clearPlayState();
    if (pWeight)
        pWeight->updateButton();
    if (thumb && thumbShown)
        showAgainAtOrigin(*thumb, true);
    if (glass && glassShown)
        showAgainAtOrigin(*glass, false);
    if (pAutosave) {
        pAutosave->bNeedSave = false;
        pAutosave->bNeedAutoSave = false;
        pAutosave->dtStart = nowTime();
    }
    playHost().setDocumentEdited(false);
    bRedrawLevel = 1;
    // The commands of a game in play are there at once.
    if (pMainForm)
        pMainForm->validateCommands();
    return true;
}

int askSaveChanges()
{
    if (!pAutosave || !pAutosave->bNeedSave)
        return 1;
    const int answer = askYesNoCancel(getLangTextML("Q_SaveChanges"));
    if (answer == 3)
        return 0;
    if (answer != 1)
        return 1;
    // The autosave file is never taken as the game's own file.
    if (compareNoCase(pFileNames->sSolve, pFileNames->sAutoSaved) == 0)
        pFileNames->sSolve.clear();
    int r;
    if (!isBlankString(pFileNames->sSolve))
        r = saveSolveFile(pFileNames->sSolve, false) ? 1 : 0;
    else
        r = saveSolveFileAs();
    if (r == 1)
        noteRecentFile(pFileNames->sSolve);
    return r;
}

int saveSolveFileAs()
{
    if (!pOpenForm)
        return 0;
    pOpenForm->setFormStyle(2);
    if (pOpenForm->runModal() != 1)
        return 0;
    waitRunLoop(0.1);
    const std::string previous = pFileNames->sSolve;
    pFileNames->sSolve = sOpenFileName;
    if (saveSolveFile(pFileNames->sSolve, false))
        return 1;
    // The game does not stand on a file that does not hold it.
    pFileNames->sSolve = previous;
    return 0;
}

void startupOpenFlow()
{
    if (bSkipStartupOpen)
        return;
    TBusyScope busy;
    const std::string last = pLastFiles && pLastFiles->filesCount() > 0 ? pLastFiles->fileAt(0) : std::string();
    askOpenFile(fileExists(last) ? last : std::string(), false);
}
