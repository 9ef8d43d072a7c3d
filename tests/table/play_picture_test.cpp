/*
 * Checks how the play picture is sized and built, and how edits are reported to the play host. The
 * picture tests set global options and a source image, call fitJigPicture, then read the results
 * back from those same globals. Its argument selects the path: false fits the sizes in
 * rOpenJigOpt, true works from rCurJigOpt and miSrcPicture and fills miPicture. The last test
 * drives real table moves and counts the host's notifications.
 */
#include "table/play_picture.h"

#include <gtest/gtest.h>

#include "builder/jig_options.h"
#include "table/autosave_state.h"
#include "tests/table/table_fixture.h"

namespace {

// Green and red stripes; RGBA with an alpha of 0x40 when alpha is set.
OMyImagePtr stripes(int32_t w, int32_t h, bool alpha = false) {
    OMyImagePtr img = newImageAlpha(w, h, alpha);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Colours carry red in the low byte, so 0x0000FF is red; x = 5 gives 5 / 10 = 0,
            // green, and x = 15 gives 1, red.
            setPixelRGB(*img, x, y, (x / 10) % 2 ? 0x0000FF : 0x00FF00);
            if (alpha) getPixelPtr(*img, x, y)[3] = 0x40;
        }
    return img;
}

class PlayPicture : public ::testing::Test {
protected:
    // These globals outlive a test, so they are cleared here to keep one test's picture, options
    // or view limits from reaching the next.
    void TearDown() override {
        miSrcPicture.reset();
        miPicture.reset();
        rCurJigOpt = rOpenJigOpt = TJigOpt{};
        iMaxMainViewW = iMaxMainViewH = 0;
    }
};

TEST_F(PlayPicture, ThePendingSizeIsFittedIntoTheLargestView) {
    iMaxMainViewW = 1600;
    iMaxMainViewH = 1000;
    rOpenJigOpt.ImageW = 4000;
    rOpenJigOpt.ImageH = 3000;
    ASSERT_TRUE(fitJigPicture(false));
    // Height is the tighter limit: 1000 / 3000 is below 1600 / 4000, so the width becomes 4000 / 3
    // = 1333.
    EXPECT_EQ(rOpenJigOpt.FitW, 1333);
    EXPECT_EQ(rOpenJigOpt.FitH, 1000);
}

TEST_F(PlayPicture, ThePlayPictureIsTheSourceScaledOrCopiedAsRGBA) {
    struct Case {
        uint8_t fit;
        int32_t fitW, fitH;
        int32_t wantW, wantH;
    };
    for (const bool alpha : {false, true})
    for (const Case c : {Case{1, 100, 50, 100, 50}, Case{0, 100, 50, 200, 100}, Case{1, 200, 100, 200, 100}}) {
        SCOPED_TRACE(testing::Message() << "alpha " << alpha << " fit " << int(c.fit) << " " << c.fitW);
        miSrcPicture = stripes(200, 100, alpha);
        // A successful call overwrites ImageW and ImageH with the resulting size, so each case
        // starts from fresh options.
        rCurJigOpt = TJigOpt{};
        rCurJigOpt.ImageW = 200;
        rCurJigOpt.ImageH = 100;
        rCurJigOpt.FitToScreen = c.fit;
        rCurJigOpt.FitW = c.fitW;
        rCurJigOpt.FitH = c.fitH;
        ASSERT_TRUE(fitJigPicture(true));
        ASSERT_TRUE(miPicture);
        EXPECT_EQ(miPicture->W, c.wantW);
        EXPECT_EQ(miPicture->H, c.wantH);
        EXPECT_EQ(miPicture->iBPP, 4);
        EXPECT_EQ(rCurJigOpt.ImageW, c.wantW);
        EXPECT_EQ(rCurJigOpt.ImageH, c.wantH);
        // Even a source alpha of 0x40 must come out fully opaque.
        for (int32_t y = 0; y < c.wantH; ++y)
            for (int32_t x = 0; x < c.wantW; ++x) ASSERT_EQ(getPixelAlpha(*miPicture, x, y), 255) << x << "," << y;
        // Exact colours are compared only at the unscaled size, where pixels keep their source
        // positions.
        if (c.wantW == 200) {
            EXPECT_EQ(getPixelRGB(*miPicture, 5, 7), 0x00FF00);
            EXPECT_EQ(getPixelRGB(*miPicture, 15, 99), 0x0000FF);
        }
    }
    miSrcPicture.reset();
    miPicture.reset();
    EXPECT_FALSE(fitJigPicture(true));
    EXPECT_FALSE(miPicture);
}

TEST_F(TableTest, EveryChangeMarksTheGameModifiedAndTheWindowOnce) {
    struct Edits : TRecordingHost {
        int32_t marks = 0;
        void setDocumentEdited(bool) override { ++marks; }
    } edits;
    setPlayHost(&edits);
    makeSyntheticGrid(TSyntheticGrid{.cols = 2, .rows = 1});
    autosave.bNeedSave = autosave.bNeedAutoSave = false;
    iActiveJig = 0;
    moveJigsToOtherSide(false);
    EXPECT_TRUE(autosave.bNeedSave);
    EXPECT_TRUE(autosave.bNeedAutoSave);
    activate(MW_SIDE1);
    gatherLostJigs(&win(MW_SIDE1), true);
    EXPECT_EQ(edits.marks, 1) << "the mark goes to the window when the game becomes modified";
    autosave.bNeedSave = false;  // saved
    autosave.bNeedAutoSave = false;
    // Clearing the flags re-arms the notification, so this repeated call adds the second mark.
    gatherLostJigs(&win(MW_SIDE1), true);
    EXPECT_EQ(edits.marks, 2);
    EXPECT_TRUE(autosave.bNeedAutoSave);
    // edits is a local object, so the fixture's host is put back before it is destroyed.
    setPlayHost(&host);
}

}  // namespace
