// The open/save dialog: its states by style, file and game, the runs that end
// in a path, the save-name checks, deleting and restoring, and the level page.
#include "library/gui/open_form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <deque>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "app/game_files.h"
#include "builder/jig_options.h"
#include "builder/pieces.h"
#include "foundations/file_names.h"
#include "foundations/gui/form_kit.h"
#include "foundations/interaction.h"
#include "foundations/utils.h"
#include "tests/app/gui/modal_helper.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/test_game.h"

namespace fs = std::filesystem;

namespace {

// A double-click as the window system delivers it: press, release, a second
// press and the double-click event, release, all within the interval.
void systemDoubleClick(QWidget *w, QPoint pos)
{
    static quint64 t = 1000000;
    t += 10000;
    const QPoint global = w->mapToGlobal(pos);
    auto send = [&](QEvent::Type type, Qt::MouseButtons buttons, quint64 at) {
        QMouseEvent e(type, pos, global, Qt::LeftButton, buttons, {});
        e.setTimestamp(at);
        QApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton, t);
    send(QEvent::MouseButtonRelease, Qt::NoButton, t + 60);
    send(QEvent::MouseButtonPress, Qt::LeftButton, t + 120);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton, t + 120);
    send(QEvent::MouseButtonRelease, Qt::NoButton, t + 180);
}

// Each test gets its own OFileNames and an emptied data folder. The dialog, the game and the
// options are globals, so TearDown has to undo them or the next test would start from this one's
// choices.
class OpenForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        names = std::make_unique<OFileNames>(TOLVA_SOURCE_RESOURCES);
        pFileNames = names.get();
        D = names->sJigsPath;
        // Saved games of earlier tests would upset the entry counts. The tests still find Aqua.tlv
        // and other shipped jigsaws here later, because missing ones are copied back into the
        // folder.
        for (const auto &e : fs::directory_iterator(D))
            fs::remove_all(e.path());
        createPlayWins();
    }
    void TearDown() override
    {
        // The dialog goes first, while the game, the play windows and pFileNames still exist; the
        // pointer is cleared only after everything that may use it is gone.
        freeOpenForm();
        closeGame();
        freePlayWins();
        pFileNames = nullptr;
        sOpenFileName.clear();
        // Presses on the level page write into the default options too, so all three sets return
        // to their initial values.
        rDefJigOpt = rOpenJigOpt = rCurJigOpt = TJigOpt{};
    }
    // A saved game in the data folder (no game is left in play).
    void makeSavedGame(const std::string &name)
    {
        // The game has to be in play to be saved and is closed again afterwards. A failed
        // assertion in here leaves only this helper, and the calling test goes on.
        makeTestGame(TTestGameSpec{});
        ASSERT_TRUE(saveSolveFile(D + "/" + name + ".svm", false));
        // An autosaved game would be one more .svm file in the folder, and tests that count saved
        // games or take the first one would be off.
        fs::remove(names->sAutoSaved);
        closeGame();
    }
    void closeGame()
    {
        // This is also called when no game is open, from TearDown and before each case of the
        // state test, so every step must work on empty globals.
        freeJigs();
        miPicture.reset();
        miPieceMap.reset();
        miThumb.reset();
        names->bOpen = false;
        names->sSolve.clear();
        names->sJig.clear();
    }
    MCOpen &form()
    {
        // The dialog is made on first use, after a test has put its files in place, and the same
        // one then serves the whole test. State left by one case is therefore still there for the
        // next.
        if (!pOpenForm)
            createOpenForm();
        return *pOpenForm;
    }

    std::unique_ptr<OFileNames> names;
    std::string D;
};

TEST_F(OpenForm, StatesByStyleFileAndGame)
{
    makeSavedGame("Game");
    std::ofstream(D + "/Broken.tlv") << "not a jigsaw";
    // The values index the file array in the loop below, so both must keep the same order.
    enum Kind { None, Jigsaw, Saved, Missing, Invalid };
    // The rows show how file and game decide together. A jigsaw alone stands on page 0 with
    // B_Next, because the level page is still to come; with a game in play it starts on page 2
    // with B_Open. A saved game gives B_Open on page 1 either way.
    struct Case {
        int style;
        Kind kind;
        bool game;
        int page;  // 0 jigsaws, 1 saved games, 2 level
        bool extra;
        const char *okTitle;
        bool okEnabled;
        bool comment;  // "Invalid Jigsaw" shown
    } cases[] = {
        {1, None, false, 0, true, "B_Next", true, false},      // the first jigsaw preselected
        {1, Jigsaw, false, 0, true, "B_Next", true, false},
        {1, Jigsaw, true, 2, true, "B_Open", true, false},
        {1, Saved, false, 1, true, "B_Open", true, false},
        {1, Saved, true, 1, true, "B_Open", true, false},
        {1, Missing, true, 0, true, "B_Next", false, false},
        {1, Invalid, false, 0, true, "B_Next", false, true},
        {2, None, true, 1, false, "B_Save", true, false},
        {2, Saved, true, 1, false, "B_Save", true, false},
    };
    // One dialog goes through all rows, so each also checks that the former state is overwritten:
    // the save row after Invalid must enable OK and hide the comment again.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + " kind " + std::to_string(c.kind) + " game " + std::to_string(c.game));
        // The row before may have left a game in play, as the third does for the fourth, which
        // wants none.
        closeGame();
        if (c.game)
            makeTestGame(TTestGameSpec{});
        // Gone.tlv is never created, while Broken.tlv exists with content that is no jigsaw.
        const char *file[] = {"", "Ladybird.tlv", "Game.svm", "Gone.tlv", "Broken.tlv"};
        sOpenFileName = c.kind == None ? "" : D + "/" + file[c.kind];
        MCOpen &f = form();
        f.setFileName(lastPathPart(sOpenFileName));
        // The path and the name are set before the style, and the page, the buttons and the
        // preselected file are read only after it.
        f.setFormStyle(c.style);
        const QWidget *pages[] = {f.p_PageJigs, f.p_PageGames, f.p_PageLevel};
        EXPECT_EQ(f.selectedPage(), pages[c.page]);
        // isHidden() tells a widget's own state. isVisible() would be false for all of them as
        // long as the window itself is not shown.
        EXPECT_EQ(!f.o_ButExtra->isHidden(), c.extra);
        EXPECT_EQ(f.o_ButOk->text().toStdString(), c.okTitle);
        EXPECT_EQ(f.o_ButOk->isEnabled(), c.okEnabled);
        EXPECT_EQ(f.o_Pages->isTabEnabled(0), c.style == 1);
        EXPECT_EQ(f.o_Pages->isTabEnabled(2), c.style == 1);
        EXPECT_TRUE(f.o_Pages->isTabEnabled(1));
        EXPECT_EQ(!f.o_FileName->isHidden(), c.style == 2);
        EXPECT_EQ(!f.o_Comment->isHidden(), c.comment);
        // Comment and preview picture exclude each other: exactly one of them shows in every row.
        EXPECT_EQ(f.o_PreviewThumb->isHidden(), c.comment);
        // Compared in both directions, so the text may not linger after the broken file is left.
        EXPECT_EQ(f.o_Comment->text() == QString::fromUtf8(kInvalidJigsawText), c.comment);
        if (c.style == 2)
            EXPECT_EQ(f.o_FileName->text(), QStringLiteral("Test game"));  // the game's own name
        // The path went in empty and has to come out as the full path of the first entry in name
        // order.
        if (c.kind == None && c.style == 1)
            EXPECT_EQ(sOpenFileName, D + "/Aqua.tlv");
    }
}

TEST_F(OpenForm, RunsEndInAPathOrNot)
{
    makeSavedGame("Game");
    MCOpen &f = form();
    // Runs the dialog once from a given start and returns its result; act works on it while
    // runModal() blocks. The results are 1 for a chosen path, 0 for cancel and 2 for the extra
    // button.
    auto run = [&](const std::string &preselect, int style, const std::function<void(QWidget *)> &act) {
        sOpenFileName = preselect;
        f.setFileName(lastPathPart(preselect));
        f.setFormStyle(style);
        int r = -1;
        withModal([&] { r = f.runModal(); }, act);
        return r;
    };
    // A jigsaw: Return goes to the level page, a second Return opens it.
    EXPECT_EQ(run(D + "/Dune.tlv", 1,
                  [&](QWidget *w) {
                      QTest::keyClick(w, Qt::Key_Return);
                      EXPECT_EQ(f.selectedPage(), f.p_PageLevel);
                      QTest::keyClick(w, Qt::Key_Return);
                  }),
              1);
    EXPECT_EQ(sOpenFileName, D + "/Dune.tlv");
    EXPECT_FALSE(f.o_Window->isVisible());
    // Closing also has to stop the lazy picture loader, or its timer would go on for a hidden
    // grid.
    EXPECT_FALSE(f.o_JigsScrollView->bReadThumbTimerActive());
    // A saved game opens at once; Escape cancels, Extra asks for downloads.
    EXPECT_EQ(run(D + "/Game.svm", 1, [&](QWidget *w) { QTest::keyClick(w, Qt::Key_Return); }), 1);
    EXPECT_EQ(sOpenFileName, D + "/Game.svm");
    EXPECT_EQ(run(D + "/Game.svm", 1, [&](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); }), 0);
    EXPECT_EQ(run(D + "/Game.svm", 1, [&](QWidget *) { f.o_ButExtra->click(); }), 2);

    // A double-click on a jigsaw goes to the level page.
    sOpenFileName.clear();
    f.setFileName("");
    f.setFormStyle(1);
    // The page is chosen explicitly, so the click lands on the jigsaw grid whatever page the runs
    // before left.
    f.selectPage(f.p_PageJigs);
    withModal([&] { f.runModal(); },
              [&](QWidget *) {
                  // The cell is given in document coordinates, which equal viewport coordinates
                  // only while the grid is not scrolled. 20 pixels in from the corner lies well
                  // inside the cell.
                  const OThumbEntry &e = *f.o_JigsScrollView->list.arListThumbs[2];
                  QTest::mouseDClick(f.o_JigsScrollView->viewport(), Qt::LeftButton, {},
                                     QPoint(e.mrCell.L + 20, e.mrCell.T + 20));
                  EXPECT_EQ(f.selectedPage(), f.p_PageLevel);
                  EXPECT_EQ(f.o_FileName->text().toStdString(), e.sDisplayName + ".tlv");
                  // The double-click only changes the page, so the dialog must be ended here or
                  // runModal() would not return.
                  f.butCancelPressed();
              });
}

TEST_F(OpenForm, SaveStyleNames)
{
    makeSavedGame("Game");
    ScriptedBoxes boxes;
    MCOpen &f = form();
    // A run that ends with OK disabled leaves nothing behind in the save style.
    sOpenFileName = D + "/Gone.tlv";
    f.setFormStyle(1);
    EXPECT_FALSE(f.o_ButOk->isEnabled());
    makeTestGame(TTestGameSpec{});
    f.setFormStyle(2);
    EXPECT_TRUE(f.o_ButOk->isEnabled());
    f.setFileName("   ");
    EXPECT_FALSE(f.o_ButOk->isEnabled());

    struct Case {
        const char *typed;
        std::vector<int> answers;
        int result;            // -1: the dialog stays
        const char *path;      // chosen
        const char *said;      // the box's key, "" none
    } cases[] = {
        {" sub/New game.svm ", {}, 1, "/New game.svm", ""},
        {"Trip.2027.01", {}, 1, "/Trip.2027.01.svm", ""},
        {"autosaved.x.y", {}, 1, "/autosaved.x.y.svm", ""},
        {"a?b", {}, -1, "", "MS_InvalidFileName"},
        {"autosaved", {}, -1, "", "MS_AutoSavedName"},
        {"AUTOSAVED.svm", {}, -1, "", "MS_AutoSavedName"},
        {".hidden", {}, -1, "", "MS_DotFileName"},
        {"very long name that the file system cannot hold at all, since it is longer than two hundred "
         "and fifty-five bytes once the extension of a saved game is added to it, which is the most that "
         "a name of one file may have on the file systems where this game runs, so it is refused.",
         {}, -1, "", "MS_LongFileName"},
        {".svm", {}, -1, "", "MS_EnterFileName"},
        {"Game", {2}, -1, "", "Q_OverwriteFile"},   // Cancel keeps the dialog
        {"Game", {1}, 1, "/Game.svm", "Q_OverwriteFile"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        boxes.said.clear();
        boxes.answers.assign(c.answers.begin(), c.answers.end());
        sOpenFileName.clear();
        f.setFormStyle(2);
        int r = -1;
        withModal([&] { r = f.runModal(); },
                  [&](QWidget *w) {
                      f.o_FileName->setText(QString::fromUtf8(c.typed));
                      EXPECT_TRUE(f.o_ButOk->isEnabled());
                      QTest::keyClick(f.o_FileName, Qt::Key_Return);
                      if (f.o_Window->isVisible()) {
                          EXPECT_EQ(c.result, -1);
                          static_cast<QDialog *>(w)->done(0);
                      }
                  });
        if (c.result == 1) {
            EXPECT_EQ(r, 1);
            EXPECT_EQ(sOpenFileName, D + c.path);
        }
        if (*c.said) {
            ASSERT_EQ(boxes.said.size(), 1u);
            EXPECT_EQ(boxes.said[0].rfind(c.said, 0), 0u) << boxes.said[0];
        } else {
            EXPECT_TRUE(boxes.said.empty());
        }
    }
}

TEST_F(OpenForm, DeletingAndRestoring)
{
    makeSavedGame("a");
    makeSavedGame("b");
    makeSavedGame("c");
    // The list goes by extension and not by content, so this file counts as a jigsaw although it
    // is none.
    std::ofstream(D + "/Mine.tlv") << "x";
    ScriptedBoxes boxes;
    MCOpen &f = form();
    sOpenFileName.clear();
    f.setFormStyle(1);
    MCOpenScrollView &jigs = *f.o_JigsScrollView, &games = *f.o_GamesScrollView;
    // Twelve shipped jigsaws and Mine.tlv.
    ASSERT_EQ(jigs.list.count(), 13u);

    // One saved game.
    boxes.answers = {1};
    // The action passed to menuDelete names no entry, so the menu is brought up for the entry
    // first, as a right click would do.
    f.showPopupMenu(games, games.thumbAt(0));
    EXPECT_TRUE(f.o_MenuGamesDel->isEnabled());
    f.menuDelete(f.o_MenuGamesDel);
    EXPECT_FALSE(fs::exists(D + "/a.svm"));
    ASSERT_EQ(games.list.count(), 2u);
    EXPECT_EQ(games.selThumb(), games.thumbAt(0));  // b stands where a stood
    EXPECT_EQ(f.o_FileName->text(), QStringLiteral("b.svm"));
    // Without an entry only "delete all" is offered.
    f.showPopupMenu(games, nullptr);
    EXPECT_FALSE(f.o_MenuGamesDel->isEnabled());
    EXPECT_TRUE(f.o_MenuGamesDelAll->isEnabled());

    // All saved games: the loop stops at a file that cannot be deleted.
    fs::remove(D + "/c.svm");
    fs::create_directories(D + "/c.svm/inside");
    boxes.said.clear();
    boxes.answers = {1};
    f.showPopupMenu(games, nullptr);
    f.menuDelete(f.o_MenuGamesDelAll);
    EXPECT_FALSE(fs::exists(D + "/b.svm"));
    ASSERT_EQ(games.list.count(), 1u);
    // The first box is the question, the second reports the failure. b is gone by then and only c
    // is left in the list.
    ASSERT_EQ(boxes.said.size(), 2u);
    EXPECT_EQ(boxes.said[1].rfind("MS_CantDeleteFile", 0), 0u);

    // All jigsaws: the shipped ones come back, the player's own is gone, the
    // first is selected; a shipped file that could not be deleted stays as it is.
    std::ofstream(D + "/Aqua.tlv") << "changed";
    boxes.answers = {1};
    f.showPopupMenu(jigs, jigs.thumbAt(0));
    f.menuDelete(f.o_MenuJigsDelAll);
    EXPECT_FALSE(fs::exists(D + "/Mine.tlv"));
    EXPECT_EQ(jigs.list.count(), 12u);
    EXPECT_EQ(jigs.selThumb(), jigs.thumbAt(0));
    // Restoring copies only files that are missing, so the shipped size shows that the changed
    // Aqua.tlv was really deleted first.
    EXPECT_EQ(fileSize(D + "/Aqua.tlv"), fileSize(names->sDistJigsPath + "Aqua.tlv"));
    // Cancel deletes nothing.
    boxes.answers = {2};
    f.showPopupMenu(jigs, jigs.thumbAt(0));
    f.menuDelete(f.o_MenuJigsDel);
    EXPECT_EQ(jigs.list.count(), 12u);
}

TEST_F(OpenForm, AFileGoneBehindTheDialogsBackCountsAsDeleted)
{
    makeSavedGame("a");
    makeSavedGame("b");
    makeSavedGame("c");
    makeSavedGame("d");
    ScriptedBoxes boxes;
    MCOpen &f = form();
    sOpenFileName.clear();
    f.setFormStyle(1);
    MCOpenScrollView &jigs = *f.o_JigsScrollView, &games = *f.o_GamesScrollView;
    ASSERT_EQ(games.list.count(), 4u);

    // Deleting one that is already gone: no complaint, it leaves the list.
    fs::remove(D + "/a.svm");
    boxes.answers = {1};
    f.showPopupMenu(games, games.thumbAt(0));
    f.menuDelete(f.o_MenuGamesDel);
    EXPECT_EQ(boxes.said.size(), 1u);  // the question only
    EXPECT_EQ(games.list.count(), 3u);
    EXPECT_EQ(games.thumbAt(0)->sDisplayName, "b");

    // Deleting all goes on past one that is gone.
    fs::remove(D + "/c.svm");
    boxes.said.clear();
    boxes.answers = {1};
    f.showPopupMenu(games, nullptr);
    f.menuDelete(f.o_MenuGamesDelAll);
    EXPECT_EQ(boxes.said.size(), 1u);
    EXPECT_EQ(games.list.count(), 0u);
    EXPECT_FALSE(fs::exists(D + "/b.svm") || fs::exists(D + "/d.svm"));

    // A double-click on a jigsaw that is gone stays on the jigsaw page, which
    // no longer lists it, with nothing selected and OK disabled: its second
    // press does not act on the jigsaw that moved into the cell meanwhile.
    sOpenFileName.clear();
    f.setFileName("");
    f.setFormStyle(1);
    f.selectPage(f.p_PageJigs);
    const size_t count = jigs.list.count();
    const std::string gone = jigs.thumbAt(2)->sAbsPath;
    fs::remove(gone);
    withModal([&] { f.runModal(); },
              [&](QWidget *) {
                  const OThumbEntry &e = *jigs.list.arListThumbs[2];
                  systemDoubleClick(jigs.viewport(), QPoint(e.mrCell.L + 20, e.mrCell.T + 20));
                  EXPECT_EQ(f.selectedPage(), f.p_PageJigs);
                  f.butCancelPressed();
              });
    EXPECT_EQ(jigs.list.count(), count - 1);
    for (size_t i = 0; i < jigs.list.count(); ++i)
        EXPECT_NE(jigs.thumbAt(i)->sAbsPath, gone);
    EXPECT_EQ(jigs.selThumb(), nullptr);
    EXPECT_FALSE(f.o_ButOk->isEnabled());
    EXPECT_EQ(f.o_FileName->text(), QString());

    // Asked for a file that is not in the grid, the dialog selects nothing.
    jigs.list.pSelThumb = jigs.thumbAt(0);
    sOpenFileName = D + "/Elsewhere.tlv";
    f.setFileName("Elsewhere.tlv");
    f.setFormStyle(1);
    EXPECT_EQ(jigs.selThumb(), nullptr);
    EXPECT_FALSE(f.o_ButOk->isEnabled());
}

TEST_F(OpenForm, LevelPageOptionsCountsAndSeed)
{
    makeSavedGame("Game");
    MCOpen &f = form();
    sOpenFileName = D + "/Ladybird.tlv";
    f.setFileName("Ladybird.tlv");
    f.setFormStyle(1);
    // The value is 1 while a jigsaw is previewed and 2 for a saved game, as checked further down.
    ASSERT_EQ(f.p_bFilePreview, 1);
    ASSERT_TRUE(f.o_ButOk->isEnabled());

    // The border takes the frame off the count; mix and rotate leave the count alone.
    if (rOpenJigOpt.FitToScreen)
        f.fitPressed();
    // fitPressed() is a switch, so it was pressed only if the option was on. The count is then
    // checked with fitting off.
    ASSERT_EQ(rOpenJigOpt.FitToScreen, 0);
    f.borderPressed(1);
    const int32_t W = rOpenJigOpt.ImageW, H = rOpenJigOpt.ImageH, S = rOpenJigOpt.TileS;
    // The border takes 40 off each dimension, and each quotient is cut to whole tiles before
    // multiplying. A 640 by 480 picture with tiles of 64 would give 9 * 6 = 54.
    EXPECT_EQ(rOpenJigOpt.TotalTileNum, ((W - 40) / S) * ((H - 40) / S));
    // The choice also goes into the defaults, not just into the options of the jigsaw on show.
    EXPECT_EQ(rDefJigOpt.BorderStyle, 1);
    const TJigOpt before = rOpenJigOpt;
    f.mixPressed(1);
    f.rotatePressed();
    EXPECT_EQ(rOpenJigOpt.TotalTileNum, before.TotalTileNum);
    EXPECT_EQ(rOpenJigOpt.SpreadOut, 1);
    EXPECT_EQ(rOpenJigOpt.Rotate, 1);
    EXPECT_EQ(rDefJigOpt.Rotate, 1);
    // Every level of every shape gives a count the game accepts.
    for (int s = 0; s < 7; ++s) {
        f.shapePressed(s);
        for (int level = 0; level < kLevelRows; ++level) {
            f.o_SizeSlider->setValue(level);
            // The handler is called by hand after setValue(), so the check does not depend on
            // which signal the slider sends.
            f.sliderMoved();
            EXPECT_TRUE(f.o_ButOk->isEnabled()) << s << " " << level;
            EXPECT_GE(rOpenJigOpt.TotalTileNum, 1);
            EXPECT_LE(rOpenJigOpt.TotalTileNum, 4000);
        }
    }

    // A saved game: its options are shown read-only and no handler changes a field.
    f.o_GamesScrollView->list.pSelThumb = f.o_GamesScrollView->thumbAt(0);
    // Plays a click on the grid by hand: the selection is set first, then the dialog is told of
    // it.
    f.openGridActed(*f.o_GamesScrollView, *f.o_GamesScrollView->thumbAt(0));
    ASSERT_EQ(f.p_bFilePreview, 2);
    EXPECT_FALSE(f.o_SizeSlider->isEnabled());
    EXPECT_EQ(f.o_SizeSlider->knobColor(), QColor(192, 192, 192));
    const TJigOpt shown = rOpenJigOpt, defaults = rDefJigOpt;
    f.shapePressed(2);
    f.borderPressed(0);
    f.mixPressed(0);
    f.rotatePressed();
    f.fitPressed();
    f.sliderMoved();
    // The bytes are compared, so every field is covered, including any added later.
    EXPECT_EQ(std::memcmp(&shown, &rOpenJigOpt, sizeof shown), 0);
    EXPECT_EQ(std::memcmp(&defaults, &rDefJigOpt, sizeof defaults), 0);

    // The seed: none while the switch is transparent or the field blank.
    int32_t seed = 9;
    EXPECT_FALSE(f.getSeed(seed));
    // The start value 9 shows that the seed is set to 0 even when there is none.
    EXPECT_EQ(seed, 0);
    EXPECT_TRUE(f.o_SeedText->isHidden());
    QTest::mouseClick(f.o_SeedButton, Qt::LeftButton);  // it takes clicks while transparent
    EXPECT_FALSE(f.o_SeedText->isHidden());
    // The field is visible now but blank, which still means no seed.
    EXPECT_FALSE(f.getSeed(seed));
    f.o_SeedText->setText(QStringLiteral(" 42 \n"));
    EXPECT_TRUE(f.getSeed(seed));
    EXPECT_EQ(seed, 42);
    // Reading the seed also writes the trimmed text back into the field.
    EXPECT_EQ(f.o_SeedText->text(), QStringLiteral("42"));
}

TEST_F(OpenForm, PiecePreviewFillsTheMaskAtItsScale)
{
    MCOpen &f = form();
    // Drawing needs both shared images, so a failed load is reported here rather than as odd pixel
    // counts.
    ASSERT_FALSE(f.p_nsiShapeMasks.isNull());
    ASSERT_FALSE(f.p_nsiShapeBkg.isNull());
    for (int shape = 0; shape < 7; ++shape)
        for (int t : {64, 128}) {
            SCOPED_TRACE(std::to_string(shape) + " " + std::to_string(t));
            OMyImagePtr img = newImageAlpha(164, 168, true);
            f.drawPieceSize(*img, t, shape);
            // The piece takes t / 128 of the full size and is centred. For 64 that is 82 by 84,
            // covering x 41 to 122 and y 42 to 125; for 128 it is the whole image, so nothing can
            // fall outside.
            const int sw = 164 * t / 128, sh = 168 * t / 128;
            int opaque = 0, outside = 0, soft = 0;
            for (int y = 0; y < 168; ++y)
                for (int x = 0; x < 164; ++x) {
                    const uint8_t a = getPixelAlpha(*img, x, y);
                    opaque += a == 255;
                    soft += a != 0 && a != 255;
                    const bool inD = x >= (164 - sw) / 2 && x < (164 - sw) / 2 + sw && y >= (168 - sh) / 2 &&
                                     y < (168 - sh) / 2 + sh;
                    outside += a != 0 && !inD;
                }
            // Shapes differ in area, so only a lower bound is set: at tile size 64 more than 82 *
            // 84 / 4 = 1722 opaque pixels.
            EXPECT_GT(opaque, sw * sh / 4);
            EXPECT_EQ(outside, 0);
            // The mask gives hard edges: each pixel is either fully opaque or fully transparent.
            EXPECT_EQ(soft, 0);
        }
    // No tile size, no drawing.
    OMyImagePtr img = newImageAlpha(164, 168, true);
    // A marked pixel would change if the call cleared or painted the image.
    setPixelRGB(*img, 0, 0, 0x123456);
    f.drawPieceSize(*img, 0, 0);
    EXPECT_EQ(getPixelRGB(*img, 0, 0), 0x123456);
}

} // namespace
