// The Help menu's commands through the running game: the pages of the
// interface language, and the system report of the game in play.
#include <QTextBrowser>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/game_files.h"
#include "app/gui/help_form.h"
#include "app/settings.h"
#include "app/system_report.h"
#include "builder/jig_options.h"
#include "foundations/file_names.h"
#include "foundations/gui/lang_gui.h"
#include "foundations/log.h"
#include "started_app.h"

namespace {

// Runs the commands in a fully started application while collecting the addresses it would hand to
// the system, so no browser or viewer opens during the tests.
class HelpCommands : public StartedApp {
protected:
    void SetUp() override
    {
        // Installed before the application starts, so an address opened during the start is
        // collected too.
        setUrlOpener([this](const std::string &url) { opened.push_back(url); });
        StartedApp::SetUp();
        ASSERT_NE(pHelpForm, nullptr);
    }
    void TearDown() override
    {
        StartedApp::TearDown();
        // The opener set above captures this fixture. It is replaced once the application has shut
        // down, as a later call would reach a destroyed object.
        setUrlOpener([](const std::string &url) { logLine("test: not opening " + url); });
    }
    static std::string shownFile() { return pHelpForm->webView->source().toLocalFile().toStdString(); }

    std::vector<std::string> opened;
};

TEST_F(HelpCommands, ContentsAndQuickStartShowTheLanguagesPages)
{
    const std::string folder = pFileNames->sLangPath + "english-help/";
    ASSERT_TRUE(arMainMenuItems[41]->isEnabled());
    // Numbers index the menu registry: 41 is Contents and 42 is Quick start. Toolbar button 18
    // below is Help.
    arMainMenuItems[41]->trigger();
    EXPECT_TRUE(pHelpForm->isShown());
    EXPECT_EQ(shownFile(), folder + "cont-yem.htm");
    arMainMenuItems[42]->trigger();
    EXPECT_EQ(shownFile(), folder + "quick.htm");
    // Hidden first, so the toolbar button has to show the panel again and not only change its
    // page.
    pHelpForm->hideForm();
    arToolbarItems[18]->trigger();
    EXPECT_TRUE(pHelpForm->isShown());
    EXPECT_EQ(shownFile(), folder + "cont-yem.htm");
    // A link of the page to a web page goes to the opener, not to the view.
    emit pHelpForm->webView->anchorClicked(QUrl(QStringLiteral("https://example.org/help")));
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/help"});
    EXPECT_EQ(shownFile(), folder + "cont-yem.htm");
}

TEST_F(HelpCommands, SystemReportOfTheGameInPlayIsWrittenAndOpened)
{
    const std::string path = pFileNames->sDistJigsPath + "Ladybird.tlv";
    rOpenJigOpt = TJigOpt{};
    rOpenJigOpt.Level = 13;
    rOpenJigOpt.ShapeStyle = 4;
    rOpenJigOpt.FitToScreen = 1;
    // The steps build on each other and stop at the first failure: header, then the fields derived
    // from the level, then the new game.
    ASSERT_TRUE(readJigHeader(path, false) && calcLevelFields(rOpenJigOpt) && newGameFromJig(path));
    // The game was started without a menu command, so the enabled states are refreshed by hand
    // before item 45 is checked.
    pMainForm->validateCommands();

    ASSERT_TRUE(arMainMenuItems[45]->isEnabled());
    arMainMenuItems[45]->trigger();
    const std::string file = pFileNames->sJigsPath + "/tolva-report.txt";
    ASSERT_EQ(opened.size(), 1u);
    // Compared as a local path, so escaped characters in the address make no difference.
    EXPECT_EQ(QUrl(QString::fromStdString(opened[0])).toLocalFile().toStdString(), file);
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    // getenv gives null when HOME is unset, and a std::string must not be built from null.
    const char *home = std::getenv("HOME");
    EXPECT_NE(text.find("\n------ Jigsaw ------\n\nsJig: " + pathWithoutHome(path, home ? home : "") + "\n"),
              std::string::npos);
    // A new game has all its pieces on side 0. The line break after each number makes the match
    // exact: a count of 12 would not match 120.
    EXPECT_NE(text.find("\nSideNum = 1\nJigs in MW_SIDE0 = " + std::to_string(rCurJigOpt.TotalTileNum) +
                        "\nJigs in MW_SIDE1 = 0\nJigs in MW_POCKET0 = 0\n"),
              std::string::npos);
    // The text ends before the value of iUnsolvedNum, so only the presence of that line is
    // checked.
    EXPECT_NE(text.find("\nJigs in MW_POCKET3 = 0\niUnsolvedNum = "), std::string::npos);
    EXPECT_NE(text.find("\nsDnSrc: " + sDnSrc + "\n"), std::string::npos);
}

} // namespace
