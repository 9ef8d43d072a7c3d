// Loading an interface language: the dictionary, then the titles of the
// menus, menu items, toolbar tips, play-window captions and dialogs.
#pragma once

#include <string>

// Loads the language file at path and retitles the interface; false when the
// file is missing (the current texts stay, after a message) or unreadable
// (every text then shows its key).
bool loadLanguageFile(const std::string &path);

// Makes loadLanguageFile the settings' language loader (app/settings.h).
void installLanguageLoader();
