// The help page of a page name in the current language's help folder.
#include "app/help_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundations/file_names.h"
#include "foundations/lang.h"

namespace fs = std::filesystem;

TEST(HelpPaths, PageNamesAndLanguageFolders)
{
    // A resource folder with blanks in its path, holding one help folder
    // whose name differs in letter case from the language name.
    const fs::path res = fs::temp_directory_path() / "help res" / "my resources";
    fs::create_directories(res / "language" / "German-Help");
    fs::create_directories(res / "language" / "english-help");
    const OFileNames names(res.string());
    OLangP lang(names);
    const std::string langDir = (res / "language").string() + "/";

    struct Case {
        const char *lang;
        std::optional<std::string> page;
        std::string expected;
    } cases[] = {
        {"english", std::nullopt, langDir + "english-help/cont-yem.htm"},
        {"english", "", langDir + "english-help/cont-yem.htm"},
        {"english", "quick", langDir + "english-help/quick.htm"},
        // The folder on disk answers a language name in another letter case.
        {"german", std::nullopt, langDir + "German-Help/cont-yem.htm"},
        {"GERMAN", "quick", langDir + "German-Help/quick.htm"},
        // No such folder: the name as sCurLang holds it (the viewer then
        // shows its page-not-found text).
        {"Klingon", "quick", langDir + "Klingon-help/quick.htm"},
    };
    for (const Case &c : cases) {
        lang.sCurLang = c.lang;
        EXPECT_EQ(helpPagePath(lang, c.page), c.expected) << c.lang << " / " << c.page.value_or("(none)");
    }
    EXPECT_EQ(helpContentsPageName(), "cont-yem");
}
