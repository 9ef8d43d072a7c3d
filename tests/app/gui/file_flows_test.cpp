// The save-changes question with its saves, and opening a file over a game in
// play: what the player is asked, what is written, what the flow answers.
#include "app/gui/file_flows.h"

#include <QLineEdit>
#include <QTest>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "app/game_files.h"
#include "app/last_files.h"
#include "builder/pieces.h"
#include "foundations/file_names.h"
#include "foundations/interaction.h"
#include "foundations/lang.h"
#include "library/gui/open_form.h"
#include "modal_helper.h"
#include "table/autosave_state.h"
#include "table/windows.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/test_game.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own file names, autosave state, recent-files list, play windows, open form
// and test game. The flows reach these through global pointers, so the fixture sets the pointers
// before a test and clears them after it.
class FileFlows : public ::testing::Test {
protected:
    void SetUp() override
    {
        names = std::make_unique<OFileNames>(TOLVA_SOURCE_RESOURCES);
        pFileNames = names.get();
        D = names->sJigsPath;
        // The tests judge a flow by which files exist, so a game left in this folder by an earlier
        // test would give false results.
        for (const auto &e : fs::directory_iterator(D))
            fs::remove_all(e.path());
        pAutosave = new OAutosaveP;
        pLastFiles = new OLastFiles;
        createPlayWins();
        createOpenForm();
        makeTestGame(TTestGameSpec{});
    }
    // The form, the game and the windows go first, while the globals are still set. The file names
    // object itself lives on in the fixture until after this method; here just the global pointer
    // to it is cleared.
    void TearDown() override
    {
        freeOpenForm();
        freeJigs();
        freePlayWins();
        delete pLastFiles;
        pLastFiles = nullptr;
        delete pAutosave;
        pAutosave = nullptr;
        pFileNames = nullptr;
    }
    std::unique_ptr<OFileNames> names;
    std::string D;
};

// Each row sets the modified flag, the answer to the question, the game's present file and what
// the player does in the name dialog. The row then states the flow's answer and the file that must
// exist.
TEST_F(FileFlows, SaveChangesDecisions)
{
    // The values index the array of paths in the loop, so both must keep the same order.
    enum File { Own, Autosaved, NoFile, Unwritable };
    enum Dialog { NoDialog, NameOk, DialogCancel };
    struct Case {
        const char *what;
        bool modified;
        int answer;  // Yes 1, No 2, Cancel 3
        File file;
        Dialog dialog;
        // 1 lets the caller go on and 0 stops it. Answering No gives 1 without a save, while a
        // cancelled name or a failed save gives 0 although the player said Yes.
        int result;
        const char *written;  // the saved game afterwards, "" none
    } cases[] = {
        {"unmodified", false, 1, Own, NoDialog, 1, ""},
        {"cancel", true, 3, Own, NoDialog, 0, ""},
        {"no", true, 2, Own, NoDialog, 1, ""},
        {"yes, own file", true, 1, Own, NoDialog, 1, "/own.svm"},
        {"yes, autosave file", true, 1, Autosaved, NameOk, 1, "/named.svm"},
        {"yes, no file, name cancelled", true, 1, NoFile, DialogCancel, 0, ""},
        {"yes, the save fails", true, 1, Unwritable, NoDialog, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedBoxes boxes;
        // The second answer is for the failure message, which follows the question in the last
        // row.
        boxes.answers = {c.answer, 1};
        // The rows share one folder. Without this, the own.svm saved by the fourth row would still
        // be there in the fifth, which expects named.svm alone.
        fs::remove(D + "/own.svm");
        fs::remove(D + "/named.svm");
        pLastFiles->arFileNames.clear();
        // An autosave file or an empty name leads to the name dialog. The folder "missing" is
        // never made, so a save to the last path must fail.
        const std::string own[] = {D + "/own.svm", names->sAutoSaved, "", D + "/missing/own.svm"};
        names->sSolve = own[c.file];
        pAutosave->bNeedSave = c.modified;
        bool dialogShown = false;
        // The flow answers 0 or 1, so -1 left here shows that it did not run to its end.
        int r = -1;
        withModal([&] { r = askSaveChanges(); },
                  [&](QWidget *) {
                      dialogShown = true;
                      EXPECT_EQ(iOpenFormStyle, 2);
                      if (c.dialog == NameOk) {
                          pOpenForm->o_FileName->setText(QStringLiteral("named"));
                          // The name is typed without an extension; the file expected below is
                          // named.svm.
                          QTest::keyClick(pOpenForm->o_FileName, Qt::Key_Return);
                      } else {
                          pOpenForm->butCancelPressed();
                      }
                  });
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(dialogShown, c.dialog != NoDialog);
        // No language is set in this test, so the question appears as its key.
        EXPECT_EQ(boxes.said.empty() ? "" : boxes.said[0], c.modified ? "Q_SaveChanges" : "");
        // Both files are checked in each row, so a save that lands in the wrong one is noticed
        // too.
        EXPECT_EQ(fs::exists(D + "/own.svm"), std::string(c.written) == "/own.svm");
        EXPECT_EQ(fs::exists(D + "/named.svm"), std::string(c.written) == "/named.svm");
        // A save moves the game to the written file, clears the modified flag and puts the file at
        // the head of the recent list. Without a save the list stays empty and the flag keeps its
        // value, even when the player answers No.
        if (*c.written) {
            EXPECT_EQ(names->sSolve, D + c.written);
            EXPECT_FALSE(pAutosave->bNeedSave);
            EXPECT_EQ(pLastFiles->fileAt(0), D + c.written);
        } else {
            EXPECT_EQ(pLastFiles->filesCount(), 0);
            EXPECT_EQ(pAutosave->bNeedSave, c.modified);
        }
        if (c.file == Unwritable) {
            EXPECT_EQ(boxes.said.size(), 2u);  // the question, then the failure
            EXPECT_EQ(names->sSolve, own[c.file]);
        }
    }
}

TEST_F(FileFlows, SaveAsWritesTheNameTypedAndAFailureLeavesTheGameOnItsFile)
{
    ScriptedBoxes boxes;
    // Types the name into the dialog, accepts it with Return and hands back the flow's answer, or
    // -1 if it gave none.
    auto saveAs = [&](const char *typed) {
        int r = -1;
        withModal([&] { r = saveSolveFileAs(); },
                  [&](QWidget *) {
                      pOpenForm->o_FileName->setText(QString::fromUtf8(typed));
                      QTest::keyClick(pOpenForm->o_FileName, Qt::Key_Return);
                  });
        return r;
    };
    // The dots belong to the name. Taking ".01" for an extension would lose part of it, and
    // cutting at the first dot would give Trip.svm.
    ASSERT_EQ(saveAs("Trip.2027.01"), 1);
    EXPECT_TRUE(fs::is_regular_file(D + "/Trip.2027.01.svm"));
    EXPECT_FALSE(fs::exists(D + "/Trip.svm"));
    EXPECT_EQ(names->sSolve, D + "/Trip.2027.01.svm");
    EXPECT_EQ(gameFilesHost().sTitle, "Trip.2027.01.svm");

    // The temporary file cannot be made: the save under the new name fails.
    pAutosave->bNeedSave = true;
    // A folder standing at the temporary file's path keeps a file from being opened there for
    // writing.
    fs::create_directory(names->sTempSolve);
    EXPECT_EQ(saveAs("Elsewhere"), 0);
    fs::remove(names->sTempSolve);
    EXPECT_FALSE(fs::exists(D + "/Elsewhere.svm"));
    EXPECT_EQ(names->sSolve, D + "/Trip.2027.01.svm");
    EXPECT_EQ(gameFilesHost().sTitle, "Trip.2027.01.svm");
    // The changes are still unsaved, so the player must be asked about them again later.
    EXPECT_TRUE(pAutosave->bNeedSave);
}

TEST_F(FileFlows, AFileThatDoesNotOpenSaysSoAndLeavesTheGameAsItWas)
{
    OLangP lang(*names);
    // The messages are compared as English sentences with the file name in them, so the real texts
    // are needed here.
    if (auto d = readStringsFile(lang.getLangFilePath("english")))
        lang.setDict(std::move(*d));
    pLang = &lang;
    ScriptedBoxes boxes;
    // Pockets 1 and 3 of the test game are shown; so are the thumbnail window.
    OMyWin *thumb = getWinByIndex(MW_THUMB);
    thumb->setVisible(true);
    pAutosave->bNeedSave = true;
    const int32_t pieces = rCurJigOpt.TotalTileNum;
    std::ofstream(D + "/Broken.tlv") << "TOLVA1.0";
    std::ofstream(D + "/Broken.svm") << "TOLVASLV1.0 and nothing more";
    // A jigsaw whose header and thumbnail read but whose picture is no picture:
    // the first bytes of the picture block's payload are overwritten.
    {
        std::fstream f(names->sDistJigsPath + "Aqua.tlv", std::ios::in | std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
        // Copies the four bytes out, because a length such as the one at offset 27 is not aligned
        // for a direct read.
        auto u32At = [&](size_t at) {
            uint32_t v = 0;
            std::memcpy(&v, bytes.data() + at, 4);
            return size_t(v);
        };
        // Four bytes at 27 give the length of the part that starts at 31. After it come the next
        // block's length, that block, and the picture's length. With lengths 100 and 2000, body is
        // 131 and picture is 131 + 4 + 2000 + 4 = 2139.
        const size_t body = 31 + u32At(27);
        const size_t picture = body + 4 + u32At(body) + 4;
        // Keeps the overwrite inside the buffer if the offsets come out wrong.
        ASSERT_LT(picture + 64, bytes.size());
        std::fill_n(bytes.begin() + long(picture), 64, '\0');
        std::ofstream(D + "/Damaged.tlv", std::ios::binary).write(bytes.data(), long(bytes.size()));
    }
    // A saved game whose header reads and whose state part is refused: its
    // first piece lies in window 9, which no game has.
    ASSERT_TRUE(saveSolveFile(D + "/Refused.svm", false));
    // Set again after the save, so that the loop can tell whether a failed opening clears it.
    pAutosave->bNeedSave = true;
    {
        std::fstream f(D + "/Refused.svm", std::ios::in | std::ios::out | std::ios::binary);
        uint32_t tail = 0;
        f.seekg(15);
        f.read(reinterpret_cast<char *>(&tail), 4);
        // The number read at offset 15 says where the tail begins, and the first piece's record
        // starts 45 bytes after that. For a tail at 1000 the record is at 1045, and the single
        // byte of its window field is replaced.
        f.seekp(long(tail) + 45 + long(offsetof(TJig, win)));
        f.put(9);
    }
    const std::string files[] = {"Broken.tlv", "Broken.svm", "Gone.svm", "Damaged.tlv", "Refused.svm"};
    for (const std::string &file : files) {
        SCOPED_TRACE(file);
        boxes.said.clear();
        // The header must read here, which proves that the refusal below comes from a later step,
        // when more of the game in play could already have been replaced.
        if (file == "Damaged.tlv")
            ASSERT_TRUE(readJigHeader(D + "/" + file, false));
        if (file == "Refused.svm")
            ASSERT_TRUE(readSolveHeader(D + "/" + file, false));
        EXPECT_FALSE(openGameFile(D + "/" + file));
        EXPECT_EQ(boxes.said, std::vector<std::string>{"The file \"" + file + "\" cannot be opened."});
        EXPECT_TRUE(names->bOpen);
        EXPECT_EQ(rCurJigOpt.TotalTileNum, pieces);
        EXPECT_TRUE(thumb->bVisible);
        // The odd pockets are shown and the even ones hidden, so showing all or hiding all would
        // both be caught.
        for (int k = 0; k < kPocketCount; ++k)
            EXPECT_EQ(getWinByIndex(MW_POCKET + k)->bVisible, k % 2 == 1) << k;
        EXPECT_TRUE(pAutosave->bNeedSave);
    }
    // With no game in play the damaged jigsaw says so too, and the table stays empty.
    freeJigs();
    names->bOpen = false;
    boxes.said.clear();
    ASSERT_TRUE(readJigHeader(D + "/Damaged.tlv", false));
    EXPECT_FALSE(openGameFile(D + "/Damaged.tlv"));
    EXPECT_EQ(boxes.said.size(), 1u);
    EXPECT_FALSE(names->bOpen);
    // The language object is local to this test, so the global must not outlive it.
    pLang = nullptr;
}

// The side shown after opening follows from where the pieces lie: side 1 when all are there,
// otherwise side 0 in these rows, also when all lie in a pocket.
TEST_F(FileFlows, ASavedGameOpensOnTheSideItsPiecesLieOn)
{
    struct Case {
        int32_t win;   // every piece's window, -1 spread as the test game has them
        int32_t side;
    } cases[] = {{MW_SIDE1, 1}, {MW_SIDE0, 0}, {MW_POCKET + 1, 0}, {-1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.win);
        // A fresh game undoes the window changes of the row before; the last row needs the pieces
        // as first spread.
        makeTestGame(TTestGameSpec{});
        if (c.win >= 0)
            for (TJig &j : arJigs)
                j.win = uint8_t(c.win);
        const std::string path = D + "/sides.svm";
        ASSERT_TRUE(saveSolveFile(path, false));
        // Starts from the opposite side, so the expected side can come from the opening alone.
        switchSide(c.side == 1 ? 0 : 1);
        ASSERT_TRUE(openGameFile(path));
        EXPECT_EQ(iCurSide, c.side);
        EXPECT_EQ(names->sSolve, path);
        EXPECT_FALSE(pAutosave->bNeedSave);
        EXPECT_EQ(pLastFiles->fileAt(0), path);
    }
}

} // namespace
