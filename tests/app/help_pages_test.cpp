// The shipped help pages: every installed language has its help folder with
// the contents and quick-start pages, and every page's links and pictures
// lead to files that are there.
#include "app/help_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "foundations/file_names.h"
#include "foundations/lang.h"

namespace fs = std::filesystem;

// Makes each installed language current in turn, so that helpFolderPath and helpPagePath answer
// for it, then searches the .htm pages of its folder for href and src values. Each value is split
// at '#': the file part must exist relative to the help folder, and the anchor must occur as a
// name attribute in the page it points to. Web addresses are passed over, so the test needs no
// network.
TEST(HelpPages, EveryLanguageHasItsPagesAndEveryLinkLeadsToAFile)
{
    const OFileNames names(TOLVA_SOURCE_RESOURCES);
    OLangP lang(names);
    // With no languages the loop below would run zero times and the test would pass without
    // checking a page.
    ASSERT_FALSE(lang.arLangDesc.empty());
    // Group 2 is the text between the quotes; blanks around the equals sign are allowed.
    const std::regex ref(R"re((href|src)\s*=\s*"([^"]*)")re", std::regex::icase);
    for (const OLangDesc &d : lang.arLangDesc) {
        SCOPED_TRACE(d.sName);
        lang.sCurLang = d.sName;
        const fs::path folder = helpFolderPath(lang);
        // Checked before the folder is listed, because directory_iterator throws when the folder
        // is not there.
        ASSERT_TRUE(fs::is_regular_file(helpPagePath(lang, std::nullopt)));
        ASSERT_TRUE(fs::is_regular_file(helpPagePath(lang, "quick")));
        std::set<std::string> pages;
        for (const auto &e : fs::directory_iterator(folder))
            if (e.path().extension() == ".htm")
                pages.insert(e.path().filename().string());
        for (const std::string &p : pages) {
            SCOPED_TRACE(p);
            std::ifstream in(folder / p);
            std::stringstream text;
            text << in.rdbuf();
            const std::string html = text.str();
            EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
            for (std::sregex_iterator it(html.begin(), html.end(), ref), end; it != end; ++it) {
                std::string target = (*it)[2];
                if (target.rfind("https://", 0) == 0 || target.rfind("http://", 0) == 0)
                    continue;
                // "quick.htm#top" gives the anchor "#top" and leaves "quick.htm" as target;
                // without a '#' the anchor is empty and the target stays whole.
                const std::string anchor = target.substr(target.find('#') == std::string::npos ? target.size()
                                                                                                : target.find('#'));
                target = target.substr(0, target.size() - anchor.size());
                if (!target.empty()) {
                    EXPECT_TRUE(fs::is_regular_file(folder / target)) << target;
                } else {
                    // A bare "#top" points into the page being read.
                    target = p;
                }
                // An anchor names a place of its page.
                if (anchor.size() > 1) {
                    std::ifstream t(folder / target);
                    std::stringstream tt;
                    tt << t.rdbuf();
                    EXPECT_NE(tt.str().find("name=\"" + anchor.substr(1) + "\""), std::string::npos) << anchor;
                }
            }
        }
    }
}
