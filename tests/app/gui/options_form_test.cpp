// The options dialog as the player uses it: the play page's controls, the OK
// check, Cancel, and OK applying the pages.
#include "app/gui/options_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/gui/language.h"
#include "app/settings.h"
#include "builder/piece_images.h"
#include "foundations/file_names.h"
#include "foundations/gui/form_kit.h"
#include "foundations/lang.h"
#include "foundations/utils.h"
#include "modal_helper.h"
#include "table/autosave_state.h"
#include "table/play_globals.h"
#include "tests/support/message_recorder.h"

namespace {

// Compares each byte of the two structs, padding included, so it is stricter than a comparison
// field by field.
bool same(const MOUSE_SCHEMA &a, const MOUSE_SCHEMA &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Setting the index from code makes Qt send currentIndexChanged but not activated, which is kept
// for a choice by the user. The signal is therefore sent by hand, after the index is in place.
void choose(QComboBox *c, int item)
{
    c->setCurrentIndex(item);
    emit c->activated(item);
}

// The fixture owns the objects that the program's global pointers refer to during a test. They
// outlive TearDown, which clears those pointers.
class OptionsForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The names come first because the language object is built from them.
        names = std::make_unique<OFileNames>(TOLVA_SOURCE_RESOURCES);
        pFileNames = names.get();
        lang = std::make_unique<OLangP>(*names);
        // If the file cannot be read, the dictionary stays as it was constructed.
        if (auto d = readStringsFile(lang->getLangFilePath("english")))
            lang->setDict(std::move(*d));
        pLang = lang.get();
        installLanguageLoader();
        pAutosave = &autosave;
        autosave.iIntervalMin = 10;
        autosave.bEnabled = true;
        // A known start for the tests: preset 0 for the mouse, emboss style 1 and factor 12. Later
        // checks compare against these values.
        rCurMA = arPresetMA[0];
        bEmbossStyle = 1;
        iStuckKoef = 12;
        createOptionsForm();
        pOptionsForm->translateForm();
    }
    void TearDown() override
    {
        // The form goes first, while the globals still point to live objects.
        freeOptionsForm();
        setLanguageLoader(nullptr);
        pAutosave = nullptr;
        pLang = nullptr;
        pFileNames = nullptr;
    }
    std::unique_ptr<OFileNames> names;
    std::unique_ptr<OLangP> lang;
    OAutosaveP autosave;
    MessageRecorder messages;
};

TEST_F(OptionsForm, ThePlayPageFollowsThePlayerWithoutFeedingBack)
{
    MCOptions &f = *pOptionsForm;
    // showForm gives 0 after Cancel and 1 after OK, so -1 means that it never returned a result.
    int result = -1;
    const bool acted = withModal([&] { result = f.showForm(); }, [&](QWidget *) {
        EXPECT_EQ(f.o_PlayModes->currentIndex(), 0);
        EXPECT_EQ(f.o_PlayRotCWCombo->currentIndex(), 6);
        EXPECT_EQ(f.o_PlayRotCCWCombo->currentIndex(), 1);
        EXPECT_EQ(f.o_PlayMoveOWCombo->currentIndex(), 4);

        // The dialog's own settings of its controls send no change signals,
        // so one choice cannot set off another.
        QSignalSpy cw(f.o_PlayRotCWCombo, &QComboBox::currentIndexChanged);
        // The rotation box goes from 6 to 4 here, which would raise the spy's count if its signals
        // were not held back.
        choose(f.o_PlayModes, 1);
        EXPECT_EQ(cw.count(), 0);
        EXPECT_EQ(f.o_PlayRotCWCombo->currentIndex(), 4);
        EXPECT_EQ(f.o_PlayRotCCWCombo->currentIndex(), 6);
        EXPECT_EQ(f.o_PlayMoveOWCombo->currentIndex(), 1);
        EXPECT_TRUE(f.o_PlaySingleWin->isChecked() && f.o_PlayClickToDrag->isChecked());
        EXPECT_FALSE(f.o_PlayMoveOWCombo->isEnabled());
        EXPECT_FALSE(f.o_PlayMoveOWIcon->isEnabled());

        // Unticking leaves a mix that matches no preset, so the mode box shows 2, custom. Ticking
        // it again restores preset 1, and the box follows.
        f.o_PlaySingleWin->click();
        EXPECT_EQ(f.o_PlayModes->currentIndex(), 2);
        EXPECT_TRUE(f.o_PlayMoveOWCombo->isEnabled());
        f.o_PlaySingleWin->click();
        EXPECT_EQ(f.o_PlayModes->currentIndex(), 1);
        choose(f.o_PlayModes, 2);  // custom loads nothing and falls back to the matching preset
        EXPECT_EQ(f.o_PlayModes->currentIndex(), 1);

        // The same action twice: a message, the play page in front, still up.
        f.o_Pages->setCurrentIndex(0);
        // The clockwise rotation already stands at 4, so this choice gives two controls the same
        // action.
        choose(f.o_PlayMoveOWCombo, 4);
        f.o_ButOk->click();
        EXPECT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(f.o_Pages->currentWidget(), f.p_PagePlay);
        EXPECT_TRUE(f.o_Window->isVisible());
        // A pending change that Cancel must drop: the style is still 1 afterwards.
        f.o_VisualEmbossBut[3]->click();
        f.o_ButCancel->click();
    });
    // False would mean that no visible modal window was found and none of the checks inside ran.
    EXPECT_TRUE(acted);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(same(rCurMA, arPresetMA[0]));
    EXPECT_EQ(bEmbossStyle, 1);
}

TEST_F(OptionsForm, OkAppliesThePagesAndKeepsAnActionOutsideTheNine)
{
    MCOptions &f = *pOptionsForm;
    // Set before the form is shown, since showing it fills the controls from rCurMA. With no
    // matching entry the box has index -1, and the mode is custom.
    rCurMA.RotCW = MOUSE_ACTION{0, 0};  // the left button alone: not offered
    int result = -1;
    withModal([&] { result = f.showForm(); }, [&](QWidget *) {
        EXPECT_EQ(f.o_PlayRotCWCombo->currentIndex(), -1);
        EXPECT_EQ(f.o_PlayModes->currentIndex(), 2);
        f.o_AutoSlider->setValue(25);
        f.o_AutoSave->setChecked(false);
        f.o_StuckKoefSlider->setValue(20);
        f.o_VisualEmbossBut[2]->click();
        f.o_DnSrc->setCurrentIndex(0);
        f.o_PlayClickToDrag->click();
        f.o_ButOk->click();
    });
    EXPECT_EQ(result, 1);
    // The box still stood at -1 when OK was pressed, so the old action is kept and not replaced by
    // one from the list.
    EXPECT_EQ(rCurMA.RotCW, (MOUSE_ACTION{0, 0}));
    EXPECT_EQ(rCurMA.RotCCW, arPresetMA[0].RotCCW);
    EXPECT_EQ(rCurMA.bClickToDrag, 1);
    EXPECT_EQ(autosave.iIntervalMin, 25);
    EXPECT_FALSE(autosave.bEnabled);
    // The interval in seconds: 25 minutes * 60 = 1500.
    EXPECT_EQ(autosave.dtInterval, 1500.0);
    EXPECT_EQ(iStuckKoef, 20);
    EXPECT_EQ(bEmbossStyle, 2);
    EXPECT_EQ(sDnSrc, arDnSources[0]);
    EXPECT_EQ(pLang->sCurLang, "english");
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(OptionsForm, TheEmbossPreviewFollowsTheRadioButtons)
{
    MCOptions &f = *pOptionsForm;
    withModal([&] { f.showForm(); }, [&](QWidget *) {
        // A failed ASSERT leaves only this lambda, with the dialog still up. withModal then closes
        // it once its 10 seconds are over.
        ASSERT_TRUE(f.o_VisualEmbossBut[1]->isChecked());
        const QImage one = f.o_VisualEmbossImage->pixmap().toImage();
        f.o_VisualEmbossBut[0]->click();
        const QImage none = f.o_VisualEmbossImage->pixmap().toImage();
        EXPECT_EQ(none.size(), QSize(107, 128));
        EXPECT_NE(one, none);
        EXPECT_EQ(none.pixelColor(0, 0), QColor(0x98, 0x98, 0x98));
        f.o_ButCancel->click();
    });
}

TEST_F(OptionsForm, AChosenLanguageRetitlesTheDialog)
{
    MCOptions &f = *pOptionsForm;
    int german = -1;
    for (int i = 0; i < int(pLang->arLangDesc.size()); ++i)
        if (pLang->arLangDesc[size_t(i)].sName == "german")
            german = i;
    // The index is still -1 if the list has no such language, and the test ends before a window
    // opens.
    ASSERT_GE(german, 0);
    const QString before = f.o_Window->windowTitle();
    withModal([&] { f.showForm(); }, [&](QWidget *) {
        f.o_Pages->setCurrentWidget(f.p_PageLang);
        // A click on the flag picks the row.
        const QRect flag = f.o_LangList->visualRect(f.o_LangList->model()->index(german, 0));
        // visualRect gives viewport coordinates, so the click goes to the viewport and not to the
        // table itself.
        QTest::mouseClick(f.o_LangList->viewport(), Qt::LeftButton, {}, flag.center());
        f.o_ButOk->click();
    });
    EXPECT_EQ(pLang->sCurLang, "german");
    EXPECT_NE(f.o_Window->windowTitle(), before);
    EXPECT_EQ(f.o_Window->windowTitle().toStdString(), getLangText("Opt_FormCaption"));
}

// A chosen language whose file cannot be decoded: the dialog keeps the
// language it had, the player is told, and that language stays the one the
// settings store.
TEST_F(OptionsForm, AChosenLanguageThatCannotBeReadLeavesTheLanguageAsItWas)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(pFileNames->sJigsPath) / "broken-languages";
    fs::create_directories(folder);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // dialog reads it.
    std::ofstream(folder / "german.lng", std::ios::binary) << "\"Opt_FormCaption\" = \"8-bit text\";";
    // English was loaded in SetUp, so the new folder matters only for the next language loaded.
    pLang->sLangPath = folder.string() + "/";
    MCOptions &f = *pOptionsForm;
    const int german = 1;
    // The fixed row is checked first; at() throws if the list is shorter.
    ASSERT_EQ(pLang->arLangDesc.at(german).sName, "german");
    withModal([&] { f.showForm(); }, [&](QWidget *) {
        f.o_Pages->setCurrentWidget(f.p_PageLang);
        f.o_LangList->selectRow(german);
        f.o_ButOk->click();
    });
    EXPECT_EQ(pLang->sCurLang, "english");
    EXPECT_EQ(f.o_Window->windowTitle(), QStringLiteral("Options"));
    // A second text, from outside the dialog's title, shows that the English dictionary is still
    // in use.
    EXPECT_EQ(getLangText("B_Next"), "Next");
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].find("cannot be read"), std::string::npos);
    EXPECT_EQ(settingsDict().at("Lang_Name"), "english");
    // The next time, the list shows the language in use.
    withModal([&] { f.showForm(); }, [&](QWidget *) {
        // With nothing selected, value(0) gives an invalid index whose row is -1, so the check
        // fails without reading past the list.
        EXPECT_EQ(f.o_LangList->selectionModel()->selectedRows().value(0).row(), 0);
        f.o_ButCancel->click();
    });
}

TEST_F(OptionsForm, TheCommandWritesTheSettingsOnlyAfterOk)
{
    // Without an old file, its existence later proves that the command wrote it.
    deleteFile(pFileNames->sSettings);
    withModal([] { runOptionsCommand(); }, [](QWidget *) { pOptionsForm->o_ButCancel->click(); });
    EXPECT_FALSE(fileExists(pFileNames->sSettings));
    // Cleared so that the 1 checked below can only come from this run with OK.
    bRedrawLevel = 0;
    withModal([] { runOptionsCommand(); }, [](QWidget *) {
        pOptionsForm->o_StuckKoefSlider->setValue(17);
        pOptionsForm->o_ButOk->click();
    });
    EXPECT_TRUE(fileExists(pFileNames->sSettings));
    EXPECT_EQ(bRedrawLevel, 1);
    // Put back to 12 in memory, so the 17 must come from the file that readSettings loads.
    iStuckKoef = 12;
    readSettings();
    EXPECT_EQ(iStuckKoef, 17);
}

} // namespace
