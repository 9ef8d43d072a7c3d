// Where the help pages of the interface language lie: one folder per
// language in the language folder, named after the language with "-help",
// holding one ".htm" file per page.
#pragma once

#include <optional>
#include <string>

class OLangP;

// The name of the contents page (the edition's own): "cont-yem".
std::string helpContentsPageName();

// The help folder of the current language of `lang`: the entry of its
// language folder named sCurLang + "-help" (found without regard to letter
// case on disk, the exact name first), ending with "/".
std::string helpFolderPath(const OLangP &lang);

// The file of a help page in that folder: page + ".htm"; an absent or empty
// page names the contents page.
std::string helpPagePath(const OLangP &lang, const std::optional<std::string> &page);
