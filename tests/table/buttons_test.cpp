// Skinned buttons: state images, placement by indents, stretched drawing.
#include "win_test_support.h"

namespace {

// The images of a button stand side by side in the skin with a gap of 3. The 20-pixel close button
// has five, at 2, 25, 48, 71 and 94: plain, high, active, active high and pressed. The 17-pixel
// arrow has three, at 211, 231 and 251. When an active button is both high and pressed, the
// pressed image wins.
TEST(Buttons, StateImageFollowsActiveHighAndPressed)
{
    OMyButton close, arrow;
    close.initCoords(myRect(2, 133, 20, 20), BF_ACTIVE_STATE);
    arrow.initCoords(myRect(211, 1, 17, 17), 0);
    EXPECT_TRUE(close.bVisible);
    EXPECT_EQ(close.BW, 20);
    EXPECT_EQ(close.BH, 20);

    struct Case {
        bool active, high, down;
        int32_t closeX, arrowX;
    };
    // Inactive buttons never show the pressed image; an arrow's active
    // images are its plain and high ones.
    const Case cases[] = {
        {false, false, false, 2, 211}, {false, true, false, 25, 231}, {false, false, true, 2, 211},
        {false, true, true, 25, 231},  {true, false, false, 48, 211}, {true, true, false, 71, 231},
        {true, false, true, 94, 251},  {true, true, true, 94, 251},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.active) + std::to_string(c.high) + std::to_string(c.down));
        for (OMyButton *b : {&close, &arrow}) {
            b->bActive = c.active;
            b->bHigh = c.high;
            b->bDown = c.down;
        }
        EXPECT_EQ(close.stateImage().L, c.closeX);
        EXPECT_EQ(close.stateImage().T, 133);
        EXPECT_EQ(arrow.stateImage().L, c.arrowX);
        EXPECT_EQ(arrow.stateImage().W, 17);
    }
}

TEST(Buttons, PlacedByTheIndentsThatAreSet)
{
    const TMyRect w = myRect(100, 50, 200, 120); // R 299, B 169
    struct Case {
        const char *what;
        void (OMyButton::*set)(POINT);
        POINT indent;
        int32_t x, y;
    };
    // An indent is the number of free pixels between the button and the window's edge. For "right
    // top" x is 299 - 36 + 1 = 264, so the button ends at 290 and leaves 9 pixels up to 299. With
    // no indent set the button sits in the window's top left corner.
    const Case cases[] = {
        {"left top", &OMyButton::setIndentLT, {4, 22}, 104, 72},
        {"right top", &OMyButton::setIndentRT, {9, 8}, 299 - (9 + 27) + 1, 58},
        {"left bottom", &OMyButton::setIndentLB, {4, 4}, 104, 169 - (4 + 27) + 1},
        {"right bottom", &OMyButton::setIndentRB, {21, 4}, 299 - (21 + 27) + 1, 169 - (4 + 27) + 1},
        {"none", nullptr, {0, 0}, 100, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OMyButton b;
        b.initCoords(myRect(196, 25, 27, 27), 0);
        if (c.set)
            (b.*c.set)(c.indent);
        b.updateCoords(w);
        EXPECT_RECT(b.MR, c.x, c.y, 27, 27);
    }
    // Setting one pair leaves the other two distances as they were.
    OMyButton b;
    b.setIndentLT({3, 4});
    b.setIndentRB({5, 6});
    EXPECT_EQ(b.mrIndent.L, 3);
    EXPECT_EQ(b.mrIndent.T, 4);
    EXPECT_EQ(b.mrIndent.R, 5);
    EXPECT_EQ(b.mrIndent.B, 6);
}

TEST(Buttons, HitTestNeedsVisibilityAndIncludesEdges)
{
    OMyButton b;
    b.initCoords(myRect(211, 1, 17, 17), 0);
    b.MR = myRect(10, 20, 17, 17);
    EXPECT_TRUE(b.isCoordsIn({10, 20}));
    // The last pixel belongs to the button: 10 + 17 - 1 = 26 is a hit, 27 is not.
    EXPECT_TRUE(b.isCoordsIn({26, 36}));
    EXPECT_FALSE(b.isCoordsIn({27, 36}));
    EXPECT_FALSE(b.isCoordsIn({9, 20}));
    b.bVisible = false;
    EXPECT_FALSE(b.isCoordsIn({15, 25}));
    // A button that was never set up is not hit, not even at the origin.
    EXPECT_FALSE(OMyButton().isCoordsIn({0, 0}));
}

TEST(Buttons, StretchedThumbsKeepTheirEnds)
{
    RecordingPainter rec;
    setWinPainter(&rec);
    OMyImage skin;
    struct Case {
        int32_t len;
        int32_t middle; // width of the stretched middle, 0 for none
    };
    // A 12-pixel thumb has 7-pixel ends that overlap by 2 and no middle.
    const Case cases[] = {{12, 0}, {14, 0}, {15, 1}, {17, 3}, {100, 86}};
    // The middle is what the two 7-pixel ends leave: 17 - 14 = 3. At length 12 the right end
    // starts at 30 + 12 - 7 = 35 and covers the last 2 columns of the left end, 35 and 36.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.len);
        OMyButton h, v;
        h.initCoords(myRect(211, 41, 17, 17), BF_HOR_STRETCH);
        v.initCoords(myRect(211, 101, 17, 17), BF_VER_STRETCH);
        h.MR = myRect(30, 5, c.len, 17);
        v.MR = myRect(5, 30, 17, c.len);
        rec.quads.clear();
        h.draw(skin);
        ASSERT_EQ(rec.quads.size(), c.middle ? 3u : 2u);
        EXPECT_TRUE(rec.drew(myRect(30, 5, 7, 17), myRect(211, 41, 7, 17)));
        // The right end comes from the last 7 columns of the image, 211 + 17 - 7 = 221.
        EXPECT_TRUE(rec.drew(myRect(30 + c.len - 7, 5, 7, 17), myRect(221, 41, 7, 17)));
        if (c.middle) {
            // The middle is one single column, the one after the left end (211 + 7 = 218),
            // stretched to the width needed.
            EXPECT_TRUE(rec.drew(myRect(37, 5, c.middle, 17), myRect(218, 41, 1, 17)));
        }
        rec.quads.clear();
        v.draw(skin);
        ASSERT_EQ(rec.quads.size(), c.middle ? 3u : 2u);
        EXPECT_TRUE(rec.drew(myRect(5, 30, 17, 7), myRect(211, 101, 17, 7)));
        EXPECT_TRUE(rec.drew(myRect(5, 30 + c.len - 7, 17, 7), myRect(211, 111, 17, 7)));
        if (c.middle) {
            EXPECT_TRUE(rec.drew(myRect(5, 37, 17, c.middle), myRect(211, 108, 17, 1)));
        }
    }
    // Invisible buttons and buttons without images draw nothing.
    rec.quads.clear();
    OMyButton none;
    // Made visible by hand, so that only the missing images can keep it from drawing.
    none.bVisible = true;
    none.draw(skin);
    OMyButton hidden;
    hidden.initCoords(myRect(211, 1, 17, 17), 0);
    hidden.bVisible = false;
    hidden.draw(skin);
    EXPECT_TRUE(rec.quads.empty());
    // The painter is a local of this test and must not stay set after it.
    setWinPainter(nullptr);
}

// Copying takes over the place, size, indents, stretching and current state, while the source
// rectangles in the skin stay those of the target.
TEST(Buttons, CopyBoundsLeavesTheImages)
{
    OMyButton a, b;
    a.initCoords(myRect(211, 41, 17, 17), BF_HOR_STRETCH);
    a.MR = myRect(40, 50, 90, 17);
    a.setIndentLB({4, 4});
    a.bHigh = a.bDown = a.bActive = true;
    a.bOverAction = 20;
    b.initCoords(myRect(2, 133, 20, 20), BF_ACTIVE_STATE);
    b.copyBoundsFrom(a);
    EXPECT_RECT(b.MR, 40, 50, 90, 17);
    EXPECT_EQ(b.BW, 17);
    EXPECT_EQ(b.mrIndent.L, 4);
    EXPECT_TRUE(b.bHorStretch && b.bHigh && b.bDown && b.bActive);
    // Set by initCoords above and cleared by the copy, because the source button has no active
    // images.
    EXPECT_FALSE(b.bHasActiveState);
    EXPECT_EQ(b.bOverAction, 20);
    EXPECT_EQ(b.mrSrcNormal.L, 2); // images stay its own
    // The pressed image is the fifth of the target's own row: 2 + 4 * 23 = 94.
    EXPECT_EQ(b.mrSrcDown.L, 94);
}

} // namespace
