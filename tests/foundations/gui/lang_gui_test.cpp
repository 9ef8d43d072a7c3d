// Retitling by number, flag pictures, screen scale, and the data folder
// against the toolkit's own answer.
#include "foundations/gui/lang_gui.h"

#include "foundations/file_names.h"
#include "foundations/lang.h"

#include <QDir>
#include <QMenu>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "tests/support/env_var.h"

namespace {

// A dictionary in pLang for the life of the object.
struct WithDict {
    explicit WithDict(TLangDict d)
    {
        lang = std::make_unique<OLangP>();
        lang->setDict(std::move(d));
        // pLang is a plain pointer that owns nothing, so this object has to outlive every lookup
        // made through it.
        pLang = lang.get();
    }
    // The destructor body runs before the members are destroyed, so pLang is cleared while the
    // dictionary still exists.
    ~WithDict() { pLang = nullptr; }
    std::unique_ptr<OLangP> lang;
};

} // namespace

TEST(LangGui, RetitlesPublishedItemsAndSkipsEmptySlots)
{
    WithDict dict({{"MM_FileOpen", "Open..."}, {"MM_File", "File"}, {"TB_Open", "Open a <jigsaw>"},
                   {"MM_Amp", "Salt & Pepper"}});
    QMenu menu;
    QAction item("old"), tool("old");
    arMainMenuItems[8] = &item;
    arToolbarItems[0] = &tool;
    arMainMenus[1] = &menu;

    setMenuItemTitle(8, "MM_FileOpen");
    EXPECT_EQ(item.text(), "Open...");
    setMenuItemTitle(8, "MM_Amp");
    EXPECT_EQ(item.text(), "Salt && Pepper");  // shows as written, not as a shortcut marker
    setMenuItemTitle(8, "MM_Missing");
    // A key the dictionary lacks is shown as the title itself.
    EXPECT_EQ(item.text(), "MM_Missing");
    setMainMenuTitle(1, "MM_File");
    EXPECT_EQ(menu.title(), "File");
    setToolbarItemTip(0, "TB_Open");
    EXPECT_EQ(tool.toolTip(), "Open a <jigsaw>");

    // Empty slots and numbers outside the tables change nothing and do not crash.
    for (int n : {-1, 7, kMainMenuItemNum, 1000})
        setMenuItemTitle(n, "MM_FileOpen");
    for (int n : {-1, 0, kMainMenuNum})
        setMainMenuTitle(n, "MM_File");
    for (int n : {-1, 5, kToolbarItemNum})
        setToolbarItemTip(n, "TB_Open");

    // A deleted item empties its slot.
    {
        auto gone = std::make_unique<QAction>("x");
        arMainMenuItems[9] = gone.get();
    }
    // The slot notices the deletion by itself, so the call below finds an empty slot and not a
    // dangling pointer.
    EXPECT_TRUE(arMainMenuItems[9].isNull());
    setMenuItemTitle(9, "MM_FileOpen");

    // The tables outlive this test, while the items and the menu are locals.
    arMainMenuItems[8] = nullptr;
    arToolbarItems[0] = nullptr;
    arMainMenus[1] = nullptr;
}

TEST(LangGui, ShowsTheFlagOrTheCustomFlag)
{
    const QString tmp = QDir::tempPath() + "/tolva-langgui-data";
    // Set before the names and the language are built, so a data folder looked up from here on
    // lies in the temporary folder.
    const EnvVar xdg("XDG_DATA_HOME", tmp.toLocal8Bit().constData());
    OFileNames names(TOLVA_SOURCE_RESOURCES);
    OLangP lang(names);
    pLang = &lang;
    ASSERT_FALSE(lang.arLangDesc.empty());
    const std::string english = lang.installedLangName("ENGLISH");
    ASSERT_EQ(english, "english");
    EXPECT_FALSE(langFlagImage(lang.arLangDesc[0]).isNull());

    OLangDesc noFlag{"nowhere", ""};
    const QImage custom = langFlagImage(noFlag);
    EXPECT_FALSE(custom.isNull());
    // The size is compared with the file at sCustomFlagPath, which ties the fallback to that
    // picture.
    EXPECT_EQ(custom.size(), QImage(QString::fromStdString(lang.sCustomFlagPath)).size());
    // Without a language object there is no custom flag to fall back on, so the result is a null
    // image. It also keeps pLang from pointing at a destroyed local.
    pLang = nullptr;
    EXPECT_TRUE(langFlagImage(noFlag).isNull());
    QDir(tmp).removeRecursively();
}

TEST(LangGui, ReadsTheScreenScale)
{
    // Starting from 0 proves that the call itself sets the factor.
    fScrScaleFactor = 0;
    readScreenScale();
    EXPECT_GE(fScrScaleFactor, 1.0);
}

TEST(DataFolderGui, MatchesTheToolkitsDataLocation)
{
    // A trailing slash, a doubled slash and a dot segment must all be tidied as cleanPath does it:
    // the last becomes /tmp/tolva-c/d before the application folder is added.
    for (const char *xdg : {"/tmp/tolva-a", "/tmp/tolva-b/", "/tmp//tolva-c/./d"}) {
        const EnvVar set("XDG_DATA_HOME", xdg);
        const QString qt =
            QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/" + kAppTitle);
        EXPECT_EQ(QString::fromStdString(dataFolderPath()), qt) << xdg;
    }
    // Without the variable the toolkit falls back to .local/share in the home folder, and
    // dataFolderPath has to agree.
    const EnvVar unset("XDG_DATA_HOME", nullptr);
    const QString qt =
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/" + kAppTitle);
    EXPECT_EQ(QString::fromStdString(dataFolderPath()), qt);
}
