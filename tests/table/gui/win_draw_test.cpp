// Play windows drawn with OpenGL into a frame buffer and read back.
#include "foundations/gui/gl_error.h"
#include "foundations/log.h"
#include "foundations/utils.h"
#include "table/gui/win_draw.h"
#include "table/win_skin.h"
#include "table/windows.h"
#include "tests/foundations/gui/gl_test_view.h"

namespace {

constexpr int kFbW = 320, kFbH = 240;

class WinDrawGL : public GLViewTest {
protected:
    RENDER_BUF fb{};

    void SetUp() override
    {
        GLViewTest::SetUp();
        initWinDrawing();
        createPlayWins();
        ASSERT_TRUE(createFrameBuf(fb, kFbW, kFbH));
    }
    void TearDown() override
    {
        freeFrameBuf(fb);
        freePlayWins();
        pActiveWin = nullptr;
        miWinSkin.reset();
        setWinPainter(nullptr);
        rWinHooks = TWinSetHooks{};
    }
    // A pocket at (10, 20) of 200 x 150 (R 209, B 169), shown.
    OMyWin &pocket()
    {
        OMyWin &p = *getWinByIndex(MW_POCKET);
        p.setVisible(true);
        p.setMrWin(myRect(10, 20, 200, 150));
        p.resizeNoClient();
        return p;
    }
    // Draws the window as the scene does: premultiplied blending over a
    // cleared buffer.
    void drawInto(OMyWin &w)
    {
        GLCurrent gl;
        beginDrawing(gl, fb.fbo, fb.W, fb.H);
        gl->glClearColor(0, 0, 0, 0);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        gl->glEnable(GL_BLEND);
        gl->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        w.draw();
        EXPECT_EQ(gl->glGetError(), 0u);
    }
    Px at(int x, int y)
    {
        GLCurrent gl;
        return readPixel(gl, fb.fbo, fb.H, x, y);
    }
    static Px skinAt(int x, int y)
    {
        const uint8_t *p = getPixelPtr(*miWinSkin, x, y);
        return {p[0], p[1], p[2], p[3]};
    }
};

TEST_F(WinDrawGL, PocketShowsItsSkinPiecesButtonStateAndBackground)
{
    initWinSkin();
    ASSERT_EQ(miWinSkin->W, 304); // the shipped skin, not the neutral one
    OMyWin &p = pocket();
    struct Case {
        const char *what;
        bool active, high, down;
        int closeX; // skin x of the close button's image
    };
    const Case cases[] = {
        {"inactive", false, false, false, 2},
        {"inactive under the mouse", false, true, false, 25},
        {"active", true, false, false, 48},
        {"active under the mouse", true, true, false, 71},
        {"active pressed", true, true, true, 94},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setActiveWin(c.active ? &p : nullptr);
        p.mbClose.bHigh = c.high;
        p.mbClose.bDown = c.down;
        drawInto(p);
        const int x0 = c.active ? 103 : 1;
        const std::pair<Px, Px> checks[] = {
            {at(200, 33), skinAt(x0 + 8, 1 + 13)},   // caption band, stretched middle
            {at(207, 25), skinAt(x0 + 97, 1 + 5)},   // its right end
            {at(110, 168), skinAt(x0 + 30, 97 + 2)}, // bottom border
            {at(11, 100), skinAt(x0 + 1, 50)},       // left border
            {at(20, 30), skinAt(c.closeX + 10, 133 + 10)}, // close button's middle
            {at(110, 100), Px{0x98, 0x98, 0x98, 255}},     // client background
        };
        for (const auto &[got, want] : checks)
            EXPECT_TRUE(near(got, want, 2)) << str(got) << " wanted " << str(want);
        EXPECT_EQ(str(at(5, 100)), str(Px{0, 0, 0, 0})); // nothing outside the window
    }
    // The two panels and the close button's states differ, so the checks above tell them apart.
    EXPECT_FALSE(near(skinAt(1 + 8, 14), skinAt(103 + 8, 14), 10));
    EXPECT_FALSE(near(skinAt(12, 143), skinAt(58, 143), 10));
}

TEST_F(WinDrawGL, CaptionAndScrollBarsAreDrawn)
{
    initWinSkin();
    OMyWin &p = pocket();
    p.setCaption("Pocket 1");
    ASSERT_TRUE(p.miCaption);
    ASSERT_GT(p.miCaption->W, 10);
    p.iMaxScrollW = p.iMaxScrollH = 1000;
    p.resizeNoClient();
    ASSERT_TRUE(p.bHorScrollVisible && p.bVerScrollVisible);
    drawInto(p);
    // White text on the darker caption band: some pixel of the caption's
    // place is much brighter than the band.
    const Px band = skinAt(1 + 8, 14);
    int brighter = 0;
    const TMyRect &d = p.mrCaptionDest;
    for (int y = d.T; y <= d.B; ++y)
        for (int x = d.L; x <= d.R; ++x)
            brighter += at(x, y)[0] > band[0] + 60 ? 1 : 0;
    EXPECT_GT(brighter, 5);
    // The thumb's stretched middle, an arrow and the corner.
    const TMyRect &th = p.mbHorThumb.MR;
    EXPECT_TRUE(near(at(th.L + th.W / 2, th.T + 8), skinAt(211 + 7, 41 + 8), 2));
    EXPECT_TRUE(near(at(p.mbHorLeft.MR.L + 3, p.mbHorLeft.MR.T + 8), skinAt(211 + 3, 1 + 8), 2));
    EXPECT_TRUE(near(at(p.mrScrollsCorner.L + 8, p.mrScrollsCorner.T + 8), skinAt(276 + 8, 1 + 8), 2));
    const TMyRect &tv = p.mrVerScroll;
    const int belowThumb = p.mbVerThumb.MR.B + 5;
    ASSERT_LE(belowThumb, tv.B);
    EXPECT_TRUE(near(at(tv.L + 8, belowThumb), skinAt(276 + 8, 23), 2));
}

TEST_F(WinDrawGL, MissingSkinIsDrawnNeutral)
{
    std::vector<std::string> log;
    setLogSink([&](const std::string &line) { log.push_back(line); });
    miWinSkin = loadSkinImage("/nonexistent/win-skin.tif", TSkinKind::Frame);
    setLogSink({});
    EXPECT_EQ(log.size(), 1u);
    OMyWin &p = pocket();
    setActiveWin(&p);
    drawInto(p);
    // Plain grey panels, opaque, at every piece of the frame.
    for (const auto &[x, y] : {std::pair{200, 33}, {110, 168}, {11, 100}, {207, 25}})
        EXPECT_TRUE(near(at(x, y), Px{0x70, 0x76, 0x7C, 255}, 2)) << x << "," << y << " " << str(at(x, y));
    EXPECT_TRUE(near(at(110, 100), Px{0x98, 0x98, 0x98, 255}, 2));
}

TEST_F(WinDrawGL, SkinTextureComesBackAfterItWasDropped)
{
    initWinSkin();
    OMyWin &p = pocket();
    deleteTexture(*miWinSkin); // as a lost context leaves it
    ASSERT_EQ(miWinSkin->Texture, 0u);
    drawInto(p);
    EXPECT_NE(miWinSkin->Texture, 0u);
    EXPECT_TRUE(near(at(110, 168), skinAt(1 + 30, 99), 2));
}

} // namespace
