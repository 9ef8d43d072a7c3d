/*
 * Runs the whole application against its language and settings files and checks the texts the
 * player would see. The Started tests use an application that is already up, change its language
 * through a language file or a settings dictionary, and read the titles back from the global
 * menus, toolbar, windows and open form. The SettingsFile tests create their own delegate, because
 * they are about what a start reads from disk and what a quit writes there. They take it through
 * loading and launching to its end, then reset the global state that outlives it and remove the
 * settings file.
 */
#include "app/gui/language.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/gui/app_delegate.h"
#include "app/gui/main_form.h"
#include "app/last_files.h"
#include "app/settings.h"
#include "foundations/file_names.h"
#include "foundations/gui/lang_gui.h"
#include "foundations/lang.h"
#include "table/app_state.h"
#include "table/play_globals.h"
#include "library/gui/open_form.h"
#include "table/windows.h"
#include "tests/support/message_recorder.h"
#include "started_app.h"

namespace {

using Started = StartedApp;

// After the start every title the player sees comes from the language file:
// no key, no bare number.
TEST_F(Started, EveryMenuTitleAndToolTipComesFromTheLanguage)
{
    ASSERT_NE(pLang, nullptr);
    EXPECT_EQ(pLang->sCurLang, "english");
    for (int i = 0; i < kMainMenuNum; ++i)
        EXPECT_FALSE(arMainMenus[i]->title().startsWith(QLatin1String("MM_"))) << i;
    for (int n = 0; n < kMainMenuItemNum; ++n) {
        // Empty slots and items that open a submenu are passed over, and so are 10 to 13: item 10
        // shows a recent file's name in the quit test below, not a text from the language.
        if (!arMainMenuItems[n] || arMainMenuItems[n]->menu() || (n >= 10 && n <= 13))
            continue;
        const QString t = arMainMenuItems[n]->text();
        // A text missing from the dictionary shows as its key, so a title that begins like a key
        // means a failed lookup.
        EXPECT_FALSE(t.isEmpty() || t.startsWith(QLatin1String("MM_"))) << n << " " << t.toStdString();
    }
    for (int n = 0; n < kToolbarItemNum; ++n) {
        const QString tip = arToolbarItems[n]->toolTip();
        // A tip equal to the item's own index, such as "16" on item 16, is a placeholder and not a
        // text.
        EXPECT_FALSE(tip.isEmpty() || tip == QString::number(n) || tip.startsWith(QLatin1String("TB_")) ||
                     tip.startsWith(QLatin1String("MM_")))
            << n << " " << tip.toStdString();
    }
    EXPECT_EQ(arMainMenuItems[8]->text().toStdString(), getLangText("MM_FileOpen"));
    EXPECT_EQ(getWinByIndex(MW_THUMB)->asCaption, getLangText("MM_GameThumb"));
}

// A second language retitles the menus, the tool tips and the play windows.
TEST_F(Started, LoadingGermanRetitlesItemsTipsAndTheThumbnailCaption)
{
    ASSERT_FALSE(pLang->installedLangName("german").empty());
    ASSERT_TRUE(loadLanguageFile(pLang->getLangFilePath("german")));
    EXPECT_EQ(arMainMenuItems[8]->text(), QString::fromUtf8("Öffnen..."));
    EXPECT_EQ(arMainMenus[2]->title(), QStringLiteral("Spiel"));
    EXPECT_EQ(arToolbarItems[0]->toolTip(), QString::fromUtf8("Ein Puzzle oder ein gesichertes Spiel öffnen"));
    EXPECT_EQ(arToolbarItems[16]->toolTip(), QStringLiteral("Gewicht absetzen"));
    EXPECT_EQ(getWinByIndex(MW_THUMB)->asCaption, "Vorlage");
    EXPECT_EQ(getWinByIndex(MW_POCKET)->asCaption, "Ablage 1");
    // Going back to English must retitle the items again, so the change works in both directions.
    ASSERT_TRUE(loadLanguageFile(pLang->getLangFilePath("english")));
    EXPECT_EQ(arMainMenuItems[8]->text(), QStringLiteral("Open..."));
}

// A stored language whose file cannot be decoded: menus and dialogs alike
// keep the English texts that loaded first, and the stored name is English.
TEST_F(Started, AStoredLanguageThatCannotBeReadLeavesTheGameInEnglish)
{
    MessageRecorder messages;
    const std::filesystem::path folder = std::filesystem::path(pFileNames->sJigsPath) / "languages";
    std::filesystem::create_directories(folder);
    // Plain 8-bit text, which the language reader refuses. The entry itself looks right, so the
    // encoding is what makes it fail.
    std::ofstream(folder / "german.lng", std::ios::binary) << "\"MM_FileOpen\" = \"8-bit text\";";
    const std::string shipped = pLang->sLangPath;
    // The language folder is exchanged just while the settings are applied, so that the stored
    // name "german" finds the unreadable file, and is put back before the checks.
    pLang->sLangPath = folder.string() + "/";
    applySettingsDict(TDict{{"Lang_Name", "german"}});
    pLang->sLangPath = shipped;
    EXPECT_EQ(pLang->sCurLang, "english");
    // This is what would be stored at the next quit, so the failed language is not tried again at
    // each start.
    EXPECT_EQ(settingsDict().at("Lang_Name"), "english");
    EXPECT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(arMainMenuItems[8]->text(), QStringLiteral("Open..."));
    EXPECT_EQ(pOpenForm->o_ButCancel->text(), QStringLiteral("Cancel"));
    // An unknown key comes back unchanged, so any other result proves that a text was found.
    for (const char *key : {"Cap_Load", "B_Next", "B_Open"})
        EXPECT_NE(getLangText(key), key);
}

// Before any language file has loaded, a missing one leaves the built-in
// English texts on every menu and dialog: no key, no blank button.
TEST_F(Started, WithoutAnyLanguageFileTheBuiltInEnglishTextsShow)
{
    MessageRecorder messages;
    // The start has already loaded English. Dropping its texts and blanking a button and a menu
    // makes sure that what shows afterwards was set by the failed load.
    pLang->freeDict();
    pOpenForm->o_ButCancel->setText(QString());
    arMainMenus[1]->setTitle(QString());
    // The load reports failure and still fills in the texts.
    EXPECT_FALSE(loadLanguageFile(pFileNames->sJigsPath + "/missing/english.lng"));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].find("Could not find language file"), std::string::npos);
    EXPECT_EQ(pOpenForm->o_ButCancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(pOpenForm->o_ButOk->text(), QStringLiteral("OK"));
    EXPECT_EQ(arMainMenus[1]->title(), QStringLiteral("File"));
    EXPECT_EQ(getLangText("B_Next"), "Next");
}

// With German as the stored language the game starts in German.
TEST(SettingsFile, StoredLanguageIsTheLanguageOfTheNextStart)
{
    // The path is taken from a temporary object, because the settings must be on disk before the
    // delegate starts.
    const std::string settings = OFileNames().sSettings;
    {
        // The inner block closes the stream, so the file is complete when the start reads it.
        std::ofstream out(settings, std::ios::binary);
        out << writeSettingsPlist(TDict{{"Lang_Name", "German"}, {"FirstSetDefaultDnSrc", "0"}});
    }
    MCAppDelegate delegate;
    delegate.loadInterface();
    delegate.applicationDidFinishLaunching();
    // The name was stored as "German" and comes out in small letters, so the letter case of the
    // setting does not matter.
    EXPECT_EQ(pLang->sCurLang, "german");
    EXPECT_EQ(arMainMenuItems[6]->text(), QStringLiteral("Beenden"));
    EXPECT_TRUE(delegate.applicationShouldTerminate());
    // Left in place, this file would make later starts German too.
    std::remove(settings.c_str());
    bAppStarted = 0;
    bBusy = 0;
}

// Quit writes the settings; the next start reads them back.
TEST(SettingsFile, QuitWritesItAndTheNextStartReadsItBack)
{
    std::string settingsPath;
    // The first run changes two values and quits; the second has a new delegate and must find both
    // again.
    for (int run = 0; run < 2; ++run) {
        MCAppDelegate delegate;
        delegate.loadInterface();
        delegate.applicationDidFinishLaunching();
        ASSERT_NE(pFileNames, nullptr);
        if (run == 0) {
            settingsPath = pFileNames->sSettings;
            // Removed after the start, so the second run can read nothing but what this quit
            // writes.
            std::remove(settingsPath.c_str());
            iStuckKoef = 23;
            pLastFiles->update("/somewhere/R&D.svm");
        } else {
            EXPECT_EQ(iStuckKoef, 23);
            ASSERT_EQ(pLastFiles->filesCount(), 1);
            EXPECT_TRUE(arMainMenuItems[10]->isVisible());
            // Qt takes a single ampersand in a menu text as the mark of a shortcut letter, so the
            // one in the file name must be doubled to be seen.
            EXPECT_EQ(arMainMenuItems[10]->text(), QStringLiteral("1. R&&D.svm"));
        }
        arMainMenuItems[6]->trigger();
        // Quitting may finish after the trigger returns, so events are processed until the
        // delegate reports its end, for 30 seconds at most.
        ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.terminated(); }, 30000));
        bAppStarted = 0;
        bBusy = 0;
    }
    std::remove(settingsPath.c_str());
    // The global would keep 23 for the tests that follow.
    iStuckKoef = 12;
}

} // namespace
