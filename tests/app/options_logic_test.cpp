// The options dialog's logic: the play page over the nine mouse actions, the
// OK check, the emboss preview and applying a confirmed dialog to a game.
#include "app/options_logic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "builder/piece_images.h"
#include "builder/pieces.h"
#include "foundations/file_names.h"
#include "foundations/lang.h"
#include "table/autosave_state.h"
#include "table/piece_ops.h"
#include "table/play_globals.h"
#include "table/windows.h"
#include "tests/support/test_game.h"

namespace {

// The two presets of the settings.
constexpr MOUSE_SCHEMA kPreset0 = {{1, 8}, {0, 8}, {1, 0}, 0, 0, 1};
// Each pair holds bButton and bShift of one action, in the order RotCW, RotCCW, MoveOW, and three
// switches follow. This preset differs from kPreset0 in all three actions and has bSingleWin,
// bClickToDrag and bRotWheel on, so applying it over kPreset0 is what gathers the pieces on one
// side in the OptionsApply tests.
constexpr MOUSE_SCHEMA kPreset1 = {{1, 0}, {1, 8}, {0, 8}, 1, 1, 1};

// Compares the stored bytes, so a switch holding 5 differs from one holding 1 although both count
// as true.
bool same(const MOUSE_SCHEMA &a, const MOUSE_SCHEMA &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(OptionsPlayPage, SchemesShowAsTheirItemsAndBack)
{
    // cw, ccw and ow are the expected indexes into the nine actions, with -1 for a pair that is
    // not among them. item is 0 or 1 for a matching preset and 2 for a custom scheme.
    struct Case {
        const char *what;
        MOUSE_SCHEMA ma;
        int cw, ccw, ow, item;
    };
    // The same pair gives the same index whichever action it stands for: {1, 8} is 6 as RotCW in
    // preset 0 and 6 as RotCCW in preset 1. One changed switch is enough to turn preset 0 into
    // item 2, even with all three actions unchanged.
    const Case cases[] = {
        {"preset 0", kPreset0, 6, 1, 4, 0},
        {"preset 1", kPreset1, 4, 6, 1, 1},
        {"custom actions", {{0, 2}, {1, 1}, {0, 1}, 0, 0, 1}, 0, 8, 3, 2},
        {"preset 0 with a box ticked", {{1, 8}, {0, 8}, {1, 0}, 0, 1, 1}, 6, 1, 4, 2},
        {"left button alone", {{0, 0}, {0, 8}, {1, 0}, 0, 0, 1}, -1, 1, 4, 2},
        {"unknown codes", {{1, 3}, {7, 8}, {1, 16}, 0, 0, 1}, -1, -1, -1, 2},
    };
    for (const Case &c : cases) {
        const TPlayPage p = schemaToPage(c.ma);
        EXPECT_EQ(p.iRotCW, c.cw) << c.what;
        EXPECT_EQ(p.iRotCCW, c.ccw) << c.what;
        EXPECT_EQ(p.iMoveOW, c.ow) << c.what;
        EXPECT_EQ(schemaItem(c.ma, kPreset0, kPreset1), c.item) << c.what;
        // Reading the page back gives the scheme itself: an action the nine
        // do not hold is kept, never taken from outside the table.
        EXPECT_TRUE(same(pageToSchema(p, c.ma), c.ma)) << c.what;
    }
}

TEST(OptionsPlayPage, ChangesMakeACustomSchemeUntilAPresetMatchesAgain)
{
    // The page starts as 4, 6, 1 from preset 1. Setting iMoveOW to 2 gives item 2, and setting it
    // back to 1 gives item 1 again, because the item is worked out from the values and no "custom"
    // mark is remembered.
    TPlayPage p = schemaToPage(kPreset1);
    EXPECT_TRUE(p.bSingleWin && p.bClickToDrag && p.bRotWheel);
    p.iMoveOW = 2;
    MOUSE_SCHEMA s = pageToSchema(p, kPreset1);
    EXPECT_EQ(schemaItem(s, kPreset0, kPreset1), 2);
    p.iMoveOW = 1;
    // The second argument is now the custom scheme, not the preset. The result still equals preset
    // 1, since an index within the nine replaces whatever action the old scheme held.
    s = pageToSchema(p, s);
    EXPECT_EQ(schemaItem(s, kPreset0, kPreset1), 1);
    // Booleans other than 0 and 1 from a saved game compare as custom and
    // read back as 0 and 1.
    MOUSE_SCHEMA odd = kPreset0;
    odd.bRotWheel = 5;
    EXPECT_EQ(schemaItem(odd, kPreset0, kPreset1), 2);
    EXPECT_EQ(schemaItem(pageToSchema(schemaToPage(odd), odd), kPreset0, kPreset1), 0);
}

TEST(OptionsPlayPage, OkNeedsThreeDifferentActions)
{
    struct Case {
        int cw, ccw, ow;
        bool ok;
    };
    // Two actions outside the nine, both -1, count as equal and are refused, while a single -1
    // beside two different actions passes. The equal pair is tried in each position: first and
    // second, first and third, second and third.
    const Case cases[] = {
        {6, 1, 4, true}, {4, 6, 1, true}, {-1, 1, 4, true}, {6, 6, 4, false},
        {1, 4, 1, false}, {0, 8, 8, false}, {-1, -1, 4, false}, {3, 3, 3, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(playActionsDiffer(c.cw, c.ccw, c.ow), c.ok) << c.cw << " " << c.ccw << " " << c.ow;
}

TEST(OptionsEmbossPreview, CentresTheSampleOnGreyAndClipsALargeOne)
{
    // With style 0 the colours come through unchanged, so exact values can be checked. The 5 by 4
    // sample lands at dx = 51, dy = 62, which puts its pixel (1, 1) at (52, 63) of the preview.
    OMyImagePtr sample = newImageAlpha(5, 4, true);
    setPixelRGB(*sample, 1, 1, 0x123456);
    getPixelPtr(*sample, 1, 1)[3] = 255;
    setPixelRGB(*sample, 2, 1, 0x654321);  // transparent: the grey stays
    OMyImagePtr r = makeEmbossPreview(*sample, 0, 107, 128);
    ASSERT_EQ(r->W, 107);
    ASSERT_EQ(r->H, 128);
    const int dx = (107 - 5) / 2, dy = (128 - 4) / 2;
    EXPECT_EQ(getPixelRGB(*r, dx + 1, dy + 1), 0x123456);
    EXPECT_EQ(getPixelRGB(*r, dx + 2, dy + 1), 0x989898);
    EXPECT_EQ(getPixelRGB(*r, 0, 0), 0x989898);
    EXPECT_EQ(getPixelPtr(*r, dx + 1, dy + 1)[3], 255);

    // At 300 by 200 the sample exceeds the 107 by 128 preview both ways, so a centred copy has to
    // leave out its edges. The middle pixel must be opaque under each of the four styles.
    OMyImagePtr big = newImageAlpha(300, 200, true);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            setPixelRGB(*big, x, y, 0x0000FF);
            getPixelPtr(*big, x, y)[3] = 255;
        }
    for (int style = 0; style <= 3; ++style) {
        OMyImagePtr c = makeEmbossPreview(*big, style, 107, 128);
        ASSERT_EQ(c->W, 107);
        EXPECT_EQ(getPixelPtr(*c, 53, 64)[3], 255);
    }
}

// A game of 24 pieces on the table: the test game spreads them over both
// sides and the pockets by index.
class OptionsApply : public ::testing::Test {
protected:
    // Sets the state the tests measure against: a cut game, emboss style 1, a scheme with the
    // single window off and no save pending. The file names and the play windows come before the
    // game is made, and bNeedSave is cleared last so that nothing done here counts as a change.
    void SetUp() override
    {
        names = std::make_unique<OFileNames>(TOLVA_SOURCE_RESOURCES);
        pFileNames = names.get();
        pAutosave = &autosave;
        createPlayWins();
        makeTestGame(TTestGameSpec{});
        ASSERT_TRUE(buildPieceImages(true));
        // Installed after the first cut, so the count holds only the images sent by a later recut.
        setPieceImageUploader(&countUpload);
        uploads = 0;
        bEmbossStyle = 1;
        rCurMA = kPreset0;
        autosave.bNeedSave = false;
    }
    // The globals point at members of the fixture, so they are cleared before those members are
    // destroyed. pFileNames goes last, after the game has been taken apart.
    void TearDown() override
    {
        setPieceImageUploader(nullptr);
        freePlayWins();
        freeJigs();
        miPicture.reset();
        miPieceMap.reset();
        pAutosave = nullptr;
        pFileNames = nullptr;
    }
    // Being static it has no fixture to write to, hence the static counter, which outlives a test
    // and is reset in SetUp.
    static void countUpload(int32_t, OMyImage &) { ++uploads; }
    static TOptionsChoice choice(const MOUSE_SCHEMA &ma, int emboss)
    {
        TOptionsChoice c;
        c.ma = ma;
        c.iEmbossStyle = emboss;
        c.iAutoIntervalMin = 7;
        c.iStuckKoef = 25;
        return c;
    }
    static inline int uploads = 0;
    std::unique_ptr<OFileNames> names;
    OAutosaveP autosave;
};

TEST_F(OptionsApply, SingleWindowBringsOnlySecondSidePiecesOverAndMarksTheGame)
{
    const int n = jigCount();
    std::vector<TJig> before(arJigs.begin(), arJigs.begin() + n);
    int onSide1 = 0;
    for (const TJig &j : before)
        onSide1 += j.win == MW_SIDE1;
    ASSERT_GT(onSide1, 0);
    // The view starts on the second side, so that the later check of iCurSide shows applyOptions
    // bringing it back to the first.
    switchSide(1);

    const TOptionsApplied done = applyOptions(choice(kPreset1, 1));
    EXPECT_EQ(done.iMovedPieces, onSide1);
    EXPECT_TRUE(autosave.bNeedSave);
    EXPECT_EQ(iCurSide, 0);
    // Only win may change, and only for pieces on the second side; those in the pockets stay there
    // and every position is kept.
    for (int i = 0; i < n; ++i) {
        const TJig &j = arJigs[size_t(i)];
        EXPECT_EQ(j.win, before[size_t(i)].win == MW_SIDE1 ? MW_SIDE0 : before[size_t(i)].win) << i;
        EXPECT_EQ(j.x, before[size_t(i)].x) << i;
        EXPECT_EQ(j.y, before[size_t(i)].y) << i;
    }
    EXPECT_TRUE(same(rCurMA, kPreset1));
    EXPECT_EQ(iStuckKoef, 25);
    EXPECT_EQ(autosave.iIntervalMin, 7);
    // The interval is kept in seconds beside the minutes: 7 * 60 = 420.
    EXPECT_EQ(autosave.dtInterval, 420.0);
    EXPECT_FALSE(done.bRecut);
    EXPECT_EQ(uploads, 0);

    // Switching it off again moves nothing.
    autosave.bNeedSave = false;
    // Puts pieces on the second side again, so that the zero below means they were left alone and
    // not that there were none to move. The scheme itself changes here, which does not ask for a
    // save.
    for (int i = 0; i < n; ++i)
        if (i % 2)
            arJigs[size_t(i)].win = MW_SIDE1;
    EXPECT_EQ(applyOptions(choice(kPreset0, 1)).iMovedPieces, 0);
    EXPECT_FALSE(autosave.bNeedSave);
}

TEST_F(OptionsApply, AnEmbossChangeRecutsOnceAndNoChangeNothing)
{
    EXPECT_FALSE(applyOptions(choice(kPreset0, 1)).bRecut);
    EXPECT_EQ(uploads, 0);
    EXPECT_FALSE(applyOptions(choice(kPreset0, 7)).bRecut);  // outside 0..3: unchanged
    EXPECT_EQ(bEmbossStyle, 1);

    // The calls before left the count at zero, so a total of exactly jigCount() means one upload
    // for each piece and a single recut.
    EXPECT_TRUE(applyOptions(choice(kPreset0, 3)).bRecut);
    EXPECT_EQ(bEmbossStyle, 3);
    EXPECT_EQ(uploads, jigCount());
    EXPECT_EQ(arJigImages.size(), size_t(jigCount()));
}

// Preset 1 and a new emboss style would both go through the pieces of an open game. With bOpen
// false the choices are still stored in the globals, but no piece moves, no image is cut and no
// save is asked for.
TEST_F(OptionsApply, WithoutAGameNothingWalksThePieceTable)
{
    pFileNames->bOpen = false;
    // A stale count larger than the table, as a failed load can leave it.
    rCurJigOpt.TotalTileNum = 5000;
    const TOptionsApplied done = applyOptions(choice(kPreset1, 2));
    EXPECT_EQ(done.iMovedPieces, 0);
    EXPECT_FALSE(done.bRecut);
    EXPECT_EQ(uploads, 0);
    EXPECT_EQ(bEmbossStyle, 2);
    EXPECT_TRUE(same(rCurMA, kPreset1));
    EXPECT_FALSE(autosave.bNeedSave);
}

// The autosave caption says "minute" for one minute in the shipped
// languages; a language without a singular text keeps its plural.
TEST(OptionsAutosaveCaption, OneMinuteIsSingular)
{
    const OFileNames names(TOLVA_SOURCE_RESOURCES);
    OLangP lang(names);
    pLang = &lang;
    struct Case {
        const char *language;
        int minutes;
        const char *caption;
    };
    const Case cases[] = {
        {"english", 1, "Save every minute"},
        {"english", 2, "Save every 2 minutes"},
        {"english", 60, "Save every 60 minutes"},
        {"german", 1, "Jede Minute sichern"},
        {"german", 10, "Alle 10 Minuten sichern"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.minutes));
        auto dict = readStringsFile(lang.getLangFilePath(c.language));
        ASSERT_TRUE(dict);
        lang.setDict(std::move(*dict));
        EXPECT_EQ(autoIntervalCaption(c.minutes), c.caption);
    }
    lang.setDict(TLangDict{{"L_AutoInterval", "every %d min"}});
    // Without L_AutoInterval1 one minute takes the plural text with its number filled in. When the
    // singular text exists it serves only for 1, and a %d in it is filled in too.
    EXPECT_EQ(autoIntervalCaption(1), "every 1 min");
    lang.setDict(TLangDict{{"L_AutoInterval", "every %d min"}, {"L_AutoInterval1", "%d min only"}});
    EXPECT_EQ(autoIntervalCaption(1), "1 min only");
    EXPECT_EQ(autoIntervalCaption(5), "every 5 min");
    // lang is a local object, so the global must let go of it before the test returns.
    pLang = nullptr;
}

} // namespace
