// The information dialog's texts, with and without a game.
#include "app/info_text.h"

#include <gtest/gtest.h>

#include "foundations/file_names.h"
#include "foundations/lang.h"
#include "table/windows.h"
#include "tests/support/test_game.h"

namespace {

// Sets the globals pFileNames and pLang, and the play windows, around each test. The dictionary
// holds short invented texts, so an expected string shows which key it came from and where its
// number went. The globals point at objects the fixture owns, so TearDown clears them before those
// objects are destroyed.
class InfoText : public ::testing::Test {
protected:
    void SetUp() override
    {
        names = std::make_unique<OFileNames>(TOLVA_SOURCE_RESOURCES);
        pFileNames = names.get();
        lang = std::make_unique<OLangP>(*names);
        // The second percent sign in "%d% done" is plain text: -1 has to come out as "-1% done".
        lang->setDict(TLangDict{{"L_PieceNum", "%d pieces"},
                                {"L_UnsolvedNum", "left %d"},
                                {"L_SolvedPercent", "%d% done"},
                                {"RotateOn", "turned"},
                                {"Shapes4", "grid"},
                                {"Borders1", "framed"}});
        pLang = lang.get();
        createPlayWins();
    }
    void TearDown() override
    {
        freePlayWins();
        freeJigs();
        pLang = nullptr;
        pFileNames = nullptr;
    }
    std::unique_ptr<OFileNames> names;
    std::unique_ptr<OLangP> lang;
};

TEST_F(InfoText, NamesCountsAndCutOfTheGame)
{
    TTestGameSpec spec;
    spec.frame = true;
    spec.text = "<b>not bold</b>";
    makeTestGame(spec);
    TInfoText t = makeInfoText();
    EXPECT_EQ(t.sJig0, "Test game");
    EXPECT_EQ(t.sJig1, "");
    EXPECT_EQ(t.sPieceNum, "25 pieces");
    EXPECT_EQ(t.sUnsolvedNum, "left 23");  // group boundaries in the drawing order
    EXPECT_EQ(t.sRotate, "turned");
    EXPECT_EQ(t.sShapes, "grid");
    EXPECT_EQ(t.sBorder, "framed");
    // Markup in the description is neither stripped nor escaped.
    EXPECT_EQ(t.sDesc, "<b>not bold</b>");

    // Once a saved game is named, its file name takes the first title and the game's own name
    // moves to the second, in brackets.
    pFileNames->sSolve = "/data/My game.svm";
    t = makeInfoText();
    EXPECT_EQ(t.sJig0, "My game.svm");
    EXPECT_EQ(t.sJig1, "(Test game)");
}

TEST_F(InfoText, WithoutAGame)
{
    makeTestGame(TTestGameSpec{});
    // The game made above stays in memory; the cleared flag alone has to bring the empty texts and
    // fallback counts.
    pFileNames->bOpen = false;
    const TInfoText t = makeInfoText();
    EXPECT_EQ(t.sPieceNum, "0 pieces");
    EXPECT_EQ(t.sUnsolvedNum, "left -1");
    EXPECT_EQ(t.sSolvedPercent, "-1% done");
    EXPECT_EQ(t.sJig0, "");
    EXPECT_EQ(t.sDesc, "");
}

} // namespace
