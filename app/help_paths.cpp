/*
 * Builds the path of a help page from the current language and a page name: "english" and "intro"
 * end in "english-help/intro.htm", letter case as on disk.
 */
#include "app/help_paths.h"

#include "foundations/file_names.h"
#include "foundations/lang.h"
#include "foundations/utils.h"

std::string helpContentsPageName()
{
    return std::string("cont-") + kEditionCode;
}

std::string helpFolderPath(const OLangP &lang)
{
    return lang.langFolderEntry(lang.sCurLang + "-help") + "/";
}

std::string helpPagePath(const OLangP &lang, const std::optional<std::string> &page)
{
    const std::string name = isEmptyString(page) ? helpContentsPageName() : *page;
    return helpFolderPath(lang) + name + ".htm";
}
