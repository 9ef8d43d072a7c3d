// The flows between the commands and the game files: the open flow (the
// save-changes question first, then a saved game directly or the open
// dialog), opening a chosen file with the table reset for it, the
// save-changes question itself and save-as through the open dialog's save
// style. The callers hold the busy byte.
#pragma once

#include <string>

// The open flow. path may be empty; with bDirect a saved game at path whose
// header reads opens without the dialog (a recent saved game). Also called by
// the download dialog.
void askOpenFile(const std::string &path, bool bDirect);

// Opens a jigsaw file (as a new game with the pending options) or a saved
// game and resets the table for it. A file that does not open leaves the game
// that was in play as it was, with its pockets, thumbnail window and glass
// shown again; false then.
bool openGameFile(const std::string &path);

// The save-changes question for a modified game: 1 go on (saved, or not to be
// saved), 0 stop (Cancel, a cancelled save name, or a save that failed).
int askSaveChanges();

// Asks for a save name with the open dialog's save style, then saves: 1 saved,
// 0 cancelled or failed (the failure was reported).
int saveSolveFileAs();

// The recent-files list is told of a path the game now stands on.
void noteRecentFile(const std::string &path);

// Start-up's last step: the open dialog with the most recent file preselected
// when it still exists. Tests that start the main form without a player set
// bSkipStartupOpen.
void startupOpenFlow();
extern bool bSkipStartupOpen;
