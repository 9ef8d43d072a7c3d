// Loading an interface language: the dictionary, then the titles of the
// menus, menu items, toolbar tips, play-window captions and dialogs.
#pragma once

#include <string>

// Loads the language file at path and retitles the interface; false when the
// file is missing or cannot be read: the current texts then stay, after a
// message. Before any language has loaded, the English texts built into the
// program stand in for a file that fails, and the interface takes them.
bool loadLanguageFile(const std::string &path);

// Makes loadLanguageFile the settings' language loader (app/settings.h).
void installLanguageLoader();
