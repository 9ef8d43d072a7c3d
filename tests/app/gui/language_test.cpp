/*
 * Starts the whole application and reads back the titles the player would see, first in English,
 * then after German is loaded over it. Two further tests drive the delegate themselves, because
 * they need control over the settings file between starts: one writes the file before the start,
 * the other lets Quit write it and starts again. Such a run goes through loadInterface,
 * applicationDidFinishLaunching and the shutdown, and then resets bAppStarted and bBusy, which are
 * globals that outlive the delegate. The settings file is removed at the end, so later tests don't
 * start from it.
 */
#include "app/gui/language.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>
#include <cstdio>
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
#include "table/windows.h"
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
        // Left out are unused numbers, items that only carry a submenu, and the recent file slots
        // 10 to 13, whose text is a file name and not a translated title.
        if (!arMainMenuItems[n] || arMainMenuItems[n]->menu() || (n >= 10 && n <= 13))
            continue;
        const QString t = arMainMenuItems[n]->text();
        EXPECT_FALSE(t.isEmpty() || t.startsWith(QLatin1String("MM_"))) << n << " " << t.toStdString();
    }
    for (int n = 0; n < kToolbarItemNum; ++n) {
        const QString tip = arToolbarItems[n]->toolTip();
        // A button is labelled with its number, so a tip equal to that number means no tip was
        // set. A tip starting with a prefix is a key that found no translation.
        EXPECT_FALSE(tip.isEmpty() || tip == QString::number(n) || tip.startsWith(QLatin1String("TB_")) ||
                     tip.startsWith(QLatin1String("MM_")))
            << n << " " << tip.toStdString();
    }
    // The loops only rule out keys and numbers; these two compare with the actual entry of the
    // dictionary.
    EXPECT_EQ(arMainMenuItems[8]->text().toStdString(), getLangText("MM_FileOpen"));
    EXPECT_EQ(getWinByIndex(MW_THUMB)->asCaption, getLangText("MM_GameThumb"));
}

// A second language retitles the menus, the tool tips and the play windows.
TEST_F(Started, LoadingGermanRetitlesItemsTipsAndTheThumbnailCaption)
{
    ASSERT_FALSE(pLang->installedLangName("german").empty());
    // Titles must change at once on the running application, with no restart and no rebuilding of
    // the menus.
    ASSERT_TRUE(loadLanguageFile(pLang->getLangFilePath("german")));
    EXPECT_EQ(arMainMenuItems[8]->text(), QString::fromUtf8("Öffnen..."));
    EXPECT_EQ(arMainMenus[2]->title(), QStringLiteral("Spiel"));
    EXPECT_EQ(arToolbarItems[0]->toolTip(), QString::fromUtf8("Ein Puzzle oder ein gesichertes Spiel öffnen"));
    EXPECT_EQ(arToolbarItems[16]->toolTip(), QStringLiteral("Gewicht absetzen"));
    EXPECT_EQ(getWinByIndex(MW_THUMB)->asCaption, "Vorlage");
    EXPECT_EQ(getWinByIndex(MW_POCKET)->asCaption, "Ablage 1");
    // Going back shows that a title can be replaced again after the first change, and leaves the
    // application in English.
    ASSERT_TRUE(loadLanguageFile(pLang->getLangFilePath("english")));
    EXPECT_EQ(arMainMenuItems[8]->text(), QStringLiteral("Open..."));
}

// With German as the stored language the game starts in German.
TEST(SettingsFile, StoredLanguageIsTheLanguageOfTheNextStart)
{
    // No application runs yet, so the path comes from a temporary object and not from pFileNames.
    const std::string settings = OFileNames().sSettings;
    {
        // The inner block closes the stream, so the settings are on disk before the delegate reads
        // them.
        std::ofstream out(settings, std::ios::binary);
        out << writeSettingsPlist(TDict{{"Lang_Name", "German"}, {"FirstSetDefaultDnSrc", "0"}});
    }
    MCAppDelegate delegate;
    delegate.loadInterface();
    delegate.applicationDidFinishLaunching();
    // Stored as "German" but current as "german": the name is lowered on the way in.
    EXPECT_EQ(pLang->sCurLang, "german");
    EXPECT_EQ(arMainMenuItems[6]->text(), QStringLiteral("Beenden"));
    EXPECT_TRUE(delegate.applicationShouldTerminate());
    std::remove(settings.c_str());
    bAppStarted = 0;
    bBusy = 0;
}

// Quit writes the settings; the next start reads them back.
TEST(SettingsFile, QuitWritesItAndTheNextStartReadsItBack)
{
    // Kept outside the loop because pFileNames does not outlive the run, while the file has to be
    // removed after the second one.
    std::string settingsPath;
    for (int run = 0; run < 2; ++run) {
        MCAppDelegate delegate;
        delegate.loadInterface();
        delegate.applicationDidFinishLaunching();
        ASSERT_NE(pFileNames, nullptr);
        if (run == 0) {
            settingsPath = pFileNames->sSettings;
            // Removed after the start, so a file found by the second run can only have been
            // written since, at the latest by Quit.
            std::remove(settingsPath.c_str());
            iStuckKoef = 23;
            pLastFiles->update("/somewhere/R&D.svm");
        } else {
            EXPECT_EQ(iStuckKoef, 23);
            ASSERT_EQ(pLastFiles->filesCount(), 1);
            EXPECT_TRUE(arMainMenuItems[10]->isVisible());
            // The slot shows its position from 1 and the name without its folder. The ampersand is
            // doubled because Qt takes a single one as the mark of a shortcut letter: R&D.svm
            // becomes R&&D.svm.
            EXPECT_EQ(arMainMenuItems[10]->text(), QStringLiteral("1. R&&D.svm"));
        }
        arMainMenuItems[6]->trigger();
        // Quit may finish after trigger() returns, so the event loop runs until the delegate
        // reports the end, for 30 seconds at most.
        ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.terminated(); }, 30000));
        bAppStarted = 0;
        bBusy = 0;
    }
    std::remove(settingsPath.c_str());
    // The factor is a global, so it is set to 12 again for the tests that follow in this process.
    iStuckKoef = 12;
}

} // namespace
