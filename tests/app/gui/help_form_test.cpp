// The help panel: pages of the current language, history, links, a missing
// page, Escape, and a language change while the panel is shown or hidden.
#include "app/gui/help_form.h"

#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundations/file_names.h"
#include "foundations/lang.h"
#include "tests/support/shipped_language.h"

namespace fs = std::filesystem;

namespace {

void writePage(const fs::path &p, const std::string &body)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "<html><body>" << body << "</body></html>";
}

// A resource folder (with a blank in its path) holding English and German
// help pages, the German folder in another letter case than the language.
class HelpPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedNames_ = pFileNames;
        savedLang_ = pLang;
        res_ = fs::temp_directory_path() / "help panel" / "res";
        const fs::path en = res_ / "language" / "english-help";
        const fs::path de = res_ / "language" / "German-Help";
        writePage(en / "cont-yem.htm",
                  "<h1>Contents</h1><a href=\"quick.htm\">quick</a> <a href=\"https://example.org/x\">web</a>"
                  " <a href=\"../../outside.htm\">outside</a> <a href=\"file:///etc/passwd\">system</a>"
                  " <a href=\"mailto:a@example.org\">mail</a> <a href=\"gone.htm\">gone</a>");
        writePage(en / "quick.htm", "<h1>Quick start</h1>");
        writePage(res_ / "outside.htm", "<h1>Outside</h1>");
        writePage(de / "cont-yem.htm", "<h1>Inhalt</h1>");
        writePage(de / "quick.htm", "<h1>Schnellstart</h1>");
        names_ = std::make_unique<OFileNames>(res_.string());
        pFileNames = names_.get();
        lang_ = std::make_unique<OLangP>(*names_);
        pLang = lang_.get();
        createHelpForm();
        ASSERT_TRUE(pHelpForm && pHelpForm->webView);
    }
    void TearDown() override
    {
        freeHelpForm();
        pFileNames = savedNames_;
        pLang = savedLang_;
        std::error_code ec;
        fs::remove_all(res_.parent_path(), ec);
    }

    static QTextBrowser *view() { return pHelpForm->webView; }
    static std::string shownFile() { return view()->source().toLocalFile().toStdString(); }
    static std::string shownText() { return view()->toPlainText().toStdString(); }
    std::string page(const char *folder, const char *name) const
    {
        return (res_ / "language" / folder / name).string();
    }

    fs::path res_;
    std::unique_ptr<OFileNames> names_;
    std::unique_ptr<OLangP> lang_;
    OFileNames *savedNames_ = nullptr;
    OLangP *savedLang_ = nullptr;
};

TEST_F(HelpPanel, PagesHistoryAndTextSize)
{
    EXPECT_FALSE(pHelpForm->isShown());
    showHelpPage();
    EXPECT_TRUE(pHelpForm->isShown());
    EXPECT_EQ(shownFile(), page("english-help", "cont-yem.htm"));
    EXPECT_NE(shownText().find("Contents"), std::string::npos);

    showHelpPage("quick");
    EXPECT_EQ(shownFile(), page("english-help", "quick.htm"));
    pHelpForm->o_ButBack->click();
    EXPECT_EQ(shownFile(), page("english-help", "cont-yem.htm"));
    pHelpForm->o_ButForward->click();
    EXPECT_EQ(shownFile(), page("english-help", "quick.htm"));
    pHelpForm->o_ButContents->click();
    EXPECT_EQ(shownFile(), page("english-help", "cont-yem.htm"));
    pHelpForm->o_ButBack->click();
    EXPECT_EQ(shownFile(), page("english-help", "quick.htm"));

    const qreal size = view()->font().pointSizeF();
    pHelpForm->o_ButFontInc->click();
    EXPECT_GT(view()->font().pointSizeF(), size);
    pHelpForm->o_ButFontDec->click();
    pHelpForm->o_ButFontDec->click();
    EXPECT_LT(view()->font().pointSizeF(), size);

    // Escape hides the panel; its page and history stay.
    QTest::keyClick(view(), Qt::Key_Escape);
    EXPECT_FALSE(pHelpForm->isShown());
    EXPECT_EQ(shownFile(), page("english-help", "quick.htm"));
    EXPECT_TRUE(view()->isBackwardAvailable());

    // Return closes it too, except on a link that has the keyboard: that
    // link is followed.
    showHelpPage();
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_FALSE(pHelpForm->isShown());
    showHelpPage();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pHelpForm->o_Window));
    view()->setFocus();
    QTest::keyClick(view(), Qt::Key_Tab);
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_TRUE(pHelpForm->isShown());
    EXPECT_EQ(shownFile(), page("english-help", "quick.htm"));
}

TEST_F(HelpPanel, LinksStayInTheHelpFolderAndMissingPagesSaySo)
{
    pLang->setDict(shippedTexts("english"));
    showHelpPage();
    const std::string contents = page("english-help", "cont-yem.htm");
    // Links that leave the help folder other than to a web page are not followed.
    for (const char *link : {"../../outside.htm", "../english.lng", "file:///etc/passwd", "mailto:a@example.org", "http:///nohost"}) {
        SCOPED_TRACE(link);
        emit view()->anchorClicked(QUrl(QString::fromUtf8(link)));
        EXPECT_EQ(shownFile(), contents);
    }
    emit view()->anchorClicked(QUrl(QStringLiteral("https://example.org/x")));
    EXPECT_EQ(shownFile(), contents);

    emit view()->anchorClicked(QUrl(QStringLiteral("quick.htm")));
    EXPECT_EQ(shownFile(), page("english-help", "quick.htm"));

    // A page that is not installed: a short text, not an empty view; back still works.
    showHelpPage();
    emit view()->anchorClicked(QUrl(QStringLiteral("gone.htm")));
    EXPECT_EQ(shownFile(), page("english-help", "gone.htm"));
    EXPECT_NE(shownText().find("Help page not found"), std::string::npos);
    pHelpForm->o_ButBack->click();
    EXPECT_EQ(shownFile(), contents);

    // So does a language without help pages.
    pLang->sCurLang = "klingon";
    showHelpPage("quick");
    EXPECT_NE(shownText().find("Help page not found"), std::string::npos);
}

// The page for a missing help page speaks the interface language.
TEST_F(HelpPanel, MissingPageSaysSoInTheInterfaceLanguage)
{
    pLang->setDict(shippedTexts("german"));
    pLang->sCurLang = "german";
    showHelpPage("gone");
    EXPECT_EQ(shownFile(), page("German-Help", "gone.htm"));
    EXPECT_NE(shownText().find("Hilfeseite nicht gefunden"), std::string::npos) << shownText();
    EXPECT_NE(shownText().find("Diese Hilfeseite ist nicht installiert:"), std::string::npos);
}

TEST_F(HelpPanel, LanguageChangeShownAndHidden)
{
    showHelpPage("quick");
    // Shown: the new language's contents page at once, and the tool tips.
    pLang->sCurLang = "german";
    pLang->setDict({{"B_Back", "Zurück"}});
    pHelpForm->translateForm();
    EXPECT_TRUE(pHelpForm->isShown());
    EXPECT_EQ(shownFile(), page("German-Help", "cont-yem.htm"));
    EXPECT_EQ(pHelpForm->o_ButBack->toolTip(), QStringLiteral("Zurück"));
    EXPECT_EQ(pHelpForm->o_ButForward->toolTip(), QStringLiteral("B_Forward"));

    // Hidden: nothing is loaded until the next page is asked for.
    pHelpForm->hideForm();
    pLang->sCurLang = "english";
    pHelpForm->translateForm();
    EXPECT_FALSE(pHelpForm->isShown());
    EXPECT_EQ(shownFile(), page("German-Help", "cont-yem.htm"));
    showHelpPage("quick");
    EXPECT_TRUE(pHelpForm->isShown());
    EXPECT_EQ(shownFile(), page("english-help", "quick.htm"));
    // A page of the earlier language in the history keeps its links.
    pHelpForm->o_ButBack->click();
    EXPECT_EQ(shownFile(), page("German-Help", "cont-yem.htm"));
    emit view()->anchorClicked(QUrl(QStringLiteral("quick.htm")));
    EXPECT_EQ(shownFile(), page("German-Help", "quick.htm"));
    pLang->freeDict();
}

} // namespace
