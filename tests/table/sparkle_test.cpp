/*
 * Runs the sparkle shown at a join against a hand-moved clock and a painter that records its
 * quads. setAt starts it, update asks for a redraw once the current frame has had its time, and
 * draw paints that frame and steps on if it is due. After the last frame, or when clipping leaves
 * nothing to paint, the sparkle becomes idle.
 */
#include <gtest/gtest.h>

#include "table/sparkle.h"
#include "tests/table/tools_fixture.h"
#include "tests/table/win_test_support.h"

namespace {

// Seconds, moved forward by the tests and set back to 100 before each one.
double fakeNow = 100.0;
double fakeClock() { return fakeNow; }

class SparkleTest : public ToolsTest {
protected:
    RecordingPainter painter;
    OStarP star{plainStarFrames()};

    void SetUp() override {
        ToolsTest::SetUp();
        fakeNow = 100.0;
        OStarP::clock = fakeClock;
        setWinPainter(&painter);
        pStar = &star;
    }
    void TearDown() override {
        // The clock belongs to the class, not to one sparkle, so a fake left here would stop time
        // for later tests.
        OStarP::clock = nowTime;
        setWinPainter(nullptr);
        ToolsTest::TearDown();
    }
    // One screen refresh: the frame drawn (the source's x, or -1 for none).
    int32_t drawOnce() {
        painter.quads.clear();
        star.draw();
        return painter.quads.empty() ? -1 : painter.quads.back().src.L;
    }
};

TEST_F(SparkleTest, RunsItsFramesAtTheirPaceAndStops) {
    star.setAt(POINT{200, 300}, MW_SIDE0);
    std::vector<int32_t> shown;
    bRedrawLevel = 0;
    // The limit of 40 steps ends the loop even if the sparkle never becomes idle.
    for (int step = 0; step < 40 && !star.isIdle(); ++step) {
        star.update();
        if (bRedrawLevel == 3 || step == 0) {
            bRedrawLevel = 0;
            shown.push_back(drawOnce());
        }
        // At 20 ms a step, a frame that must last 50 ms is due on the third step, after 60 ms.
        fakeNow += 0.02;
    }
    // The first frame is drawn at once and again when the next one is due;
    // each refresh then shows the frame that was current and steps on; frame
    // 5 is the empty step, after which the sparkle is idle.
    EXPECT_EQ(shown, (std::vector<int32_t>{0, 0, 24, 48, 72, 96, -1}));
    EXPECT_TRUE(star.isIdle());
    star.draw();
    EXPECT_TRUE(painter.quads.empty());
}

TEST_F(SparkleTest, AFrameShowsAtLeastFiftyMillisecondsAndUpdateKeepsOtherRedraws) {
    star.setAt(POINT{200, 300}, MW_SIDE0);
    EXPECT_EQ(drawOnce(), 0);
    fakeNow += 0.04;
    EXPECT_EQ(drawOnce(), 0) << "not yet due";
    bRedrawLevel = 0;
    star.update();
    EXPECT_EQ(bRedrawLevel, 0);
    fakeNow += 0.02;
    bRedrawLevel = 1;
    star.update();
    EXPECT_EQ(bRedrawLevel, 1) << "a pending full redraw stays";
    bRedrawLevel = 0;
    star.update();
    EXPECT_EQ(bRedrawLevel, 3);
    EXPECT_EQ(drawOnce(), 0);  // drawn, then advanced
    // The clock has not moved since the last draw, so the new frame comes from that draw's own
    // step forward.
    EXPECT_EQ(drawOnce(), 24);
    const TQuad &q = painter.quads.back();
    EXPECT_RECT(q.dest, 200, 300, 23, 23);
    EXPECT_RECT(q.src, 24, 0, 23, 23);
}

TEST_F(SparkleTest, ClippedToItsWindowAndEndedWhenNothingIsLeft) {
    OMyWin &p = win(2);  // client (1020, 120, 300, 300)
    star.setAt(POINT{1010, 110}, 2);
    // The sparkle starts 10 pixels left of and above the client, so the source skips 10 and 23 -
    // 10 = 13 remain each way.
    EXPECT_EQ(drawOnce(), 10);
    EXPECT_RECT(painter.quads.back().dest, 1020, 120, 13, 13);
    EXPECT_RECT(painter.quads.back().src, 10, 10, 13, 13);
    star.setAt(POINT{p.mrClient.R + 1, 200}, 2);
    EXPECT_EQ(drawOnce(), -1);
    EXPECT_TRUE(star.isIdle());
}

TEST_F(SparkleTest, AJoinRestartsItAtTheNewPlace) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 3, .rows = 1});
    place(0, 300, 200);
    place(1, 700, 200);
    place(2, 1100, 200);
    dropAt(1, joinedTo(1, 0).x, joinedTo(1, 0).y);
    ASSERT_FALSE(star.isIdle());
    // Each 60 ms wait makes a frame due, so the two draws bring iPhase to 2 and the reset to 0 can
    // be seen.
    fakeNow += 0.06;
    drawOnce();
    fakeNow += 0.06;
    drawOnce();
    EXPECT_EQ(star.iPhase, 2);
    dropAt(2, joinedTo(2, 1).x, joinedTo(2, 1).y);
    EXPECT_EQ(star.iPhase, 0);
    EXPECT_EQ(star.pDest.x, tools.stars.back().x);
    EXPECT_EQ(star.pDest.y, tools.stars.back().y);
}

TEST(SparkleFrames, PlainFramesFillTheStripLayout) {
    const OMyImagePtr f = plainStarFrames();
    ASSERT_EQ(f->W, 4 * kStarStride + kStarS);
    // Frames lie side by side, one stride apart, and the last needs no gap after it: 4 * 24 + 23 =
    // 119.
    ASSERT_EQ(f->H, kStarS);
    for (int32_t k = 0; k < kStarFrames; ++k) {
        EXPECT_EQ(getPixelAlpha(*f, k * kStarStride + kStarS / 2, kStarS / 2), 255) << k;
        EXPECT_EQ(getPixelAlpha(*f, k * kStarStride, 0), 0) << k;
    }
}

}  // namespace
