// The glass and the rubber band drawn with OpenGL into frame buffers and read back.
#include <QOpenGLFunctions_2_1>

#include "foundations/gui/gl_context.h"
#include "foundations/utils.h"
#include "table/glass.h"
#include "table/gui/tools_draw.h"
#include "table/gui/win_draw.h"
#include "table/piece_ops.h"
#include "table/play_globals.h"
#include "table/pockets.h"
#include "table/win_skin.h"
#include "table/windows.h"
#include "tests/foundations/gui/gl_test_view.h"

namespace {

constexpr int kViewW = 640, kViewH = 480;

// The colour of scene pixel (x, y): red and green tell the position.
Px sceneColour(int x, int y) { return {x & 255, y & 255, 64 + ((x >> 8) << 4) + ((y >> 8) << 6), 255}; }

// Gives each test a scene whose pixels tell their own position, and a screen to draw it on with
// the glass. A pixel read back from the screen therefore shows which scene point was sampled.
class ToolsDrawGL : public GLViewTest {
protected:
    RENDER_BUF scene{}, screen{};
    OMyImagePtr picture;
    std::unique_ptr<OGlassP> glass;

    void SetUp() override {
        GLViewTest::SetUp();
        initWinDrawing();
        // The neutral skin is made in memory, so no skin file is needed.
        miWinSkin = neutralSkinImage(TSkinKind::Frame);
        iViewW = kViewW;
        iViewH = kViewH;
        // The scene buffer is larger than the view, its content in the bottom-left corner.
        ASSERT_TRUE(createFrameBuf(scene, 800, 600));
        ASSERT_TRUE(createFrameBuf(screen, kViewW, kViewH));
        picture = newImageAlpha(kViewW, kViewH, true);
        for (int y = 0; y < kViewH; ++y)
            for (int x = 0; x < kViewW; ++x) {
                // Blue adds the position's higher bits, since red and green repeat every 256
                // pixels: (300, 260) gives 44, 4 and 64 + 16 + 64 = 144. Within the view blue
                // stays at or below 160, so it fits in a byte.
                const Px c = sceneColour(x, y);
                uint8_t *p = getPixelPtr(*picture, x, y);
                for (int i = 0; i < 4; ++i) p[i] = uint8_t(c[size_t(i)]);
            }
        createTextureRect(*picture, false);
        GLCurrent gl;
        beginDrawing(gl, scene.fbo, kViewW, kViewH);
        drawTexRect(*picture, 0, 0, kViewW, kViewH, 0, 0, kViewW, kViewH);
        // A clear skin: no hands over the client's corners.
        glass = std::make_unique<OGlassP>(newImageAlpha(kGlassSkinMinW, kGlassSkinMinH, true));
        // A plain pointer to the glass that the fixture owns; TearDown clears it along with the
        // owner.
        pGlass = glass.get();
    }
    void TearDown() override {
        glass.reset();
        pGlass = nullptr;
        freeGlassBuffer();
        freeFrameBuf(scene);
        freeFrameBuf(screen);
        picture.reset();
        miSelRect.reset();
        miWinSkin.reset();
        setWinPainter(nullptr);
        rWinHooks = TWinSetHooks{};
        pActiveWin = nullptr;
        iViewW = iViewH = 0;
    }
    // The screen as the main view draws it: the scene copied (flipped), then the glass.
    void drawScreen() {
        GLCurrent gl;
        beginDrawing(gl, screen.fbo, kViewW, kViewH);
        gl->glEnable(GL_BLEND);
        // Premultiplied blending: the source colour is added as it is, and only what lies below is
        // scaled by the source's alpha.
        gl->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // The negative height, starting from the bottom edge, turns the copy over. The glass is
        // then drawn on top and gets the scene buffer as its source, not the screen.
        drawFrameBufRect(scene, 0, 0, kViewW, kViewH, 0, kViewH, kViewW, -kViewH);
        drawGlass(scene);
        EXPECT_EQ(gl->glGetError(), 0u);
    }
    // Here x and y count from the top left, as in sceneColour, so positions can be compared
    // directly.
    Px at(int x, int y) {
        GLCurrent gl;
        return readPixel(gl, screen.fbo, screen.H, x, y);
    }
    // The order matters: the window's rectangle is set first, then its client is laid out, and the
    // axes are updated for that client.
    void showGlass(int L, int T, int W, int H, int zoom) {
        OMyWin &w = *glass->win;
        w.setVisible(true);
        w.setMrWin(myRect(L, T, W, H));
        w.resizeNoCheck();
        glass->updateAxes();
        glass->setIZoom(zoom);
    }
};

TEST_F(ToolsDrawGL, TheLensShowsTheSceneUnderItMagnified) {
    struct Case {
        int L, T, W, H, zoom;
    };
    // Besides the plain square there are an odd-sized client with an odd zoom, where rounding
    // shows, and a wide one whose two axes differ.
    const Case cases[] = {{200, 100, 240, 240, 2}, {150, 60, 301, 257, 3}, {40, 30, 480, 360, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H) + " zoom " + std::to_string(c.zoom));
        showGlass(c.L, c.T, c.W, c.H, c.zoom);
        drawScreen();
        const TMyRect &cl = glass->win->mrClient;
        // Inside the ellipse every pixel is the scene pixel the lens mapping names.
        int checked = 0;
        for (int v = 20; v < cl.H - 20; v += 7)
            for (int u = 20; u < cl.W - 20; u += 11) {
                int x = cl.L + u, y = cl.T + v;
                // The half-axes also serve as the lens's centre within the client. The limit 0.9
                // stops at about 95 percent of the way to the edge, which keeps the rim out of the
                // comparison.
                const double dx = u - glass->dAxisX, dy = v - glass->dAxisY;
                if (dx * dx / (glass->dAxisX * glass->dAxisX) + dy * dy / (glass->dAxisY * glass->dAxisY) > 0.9)
                    continue;
                // Read before the hit test, which replaces x and y with the scene point shown at
                // that place. Afterwards they no longer name the screen pixel.
                const Px got = at(x, y);
                ASSERT_TRUE(hitTestGlass(x, y, true));
                ASSERT_EQ(str(got), str(sceneColour(x, y))) << "lens pixel " << u << "," << v;
                ++checked;
            }
        // Guards against a pass with nothing compared, should the ellipse test skip nearly
        // everything.
        EXPECT_GT(checked, 100);
        // Two neighbouring lens pixels show one scene pixel: the picture is magnified.
        const int cx = cl.L + cl.W / 2, cy = cl.T + cl.H / 2;
        int same = 0;
        for (int k = 0; k < c.zoom * 4; ++k) same += str(at(cx + k, cy)) == str(at(cx + k + 1, cy)) ? 1 : 0;
        // The colour changes once every zoom pixels, so 4 of the zoom * 4 neighbouring pairs
        // differ wherever the run begins. Zoom 2 leaves 4 equal pairs of 8, and zoom 3 leaves 8 of
        // 12.
        EXPECT_EQ(same, c.zoom * 4 - 4);
        // Outside the ellipse, in the client's corner, the unmagnified scene shows.
        EXPECT_EQ(str(at(cl.L + 2, cl.B - 2)), str(sceneColour(cl.L + 2, cl.B - 2)));
    }
}

TEST_F(ToolsDrawGL, TheRimIsLightAtTheTopLeftAndDarkAtTheBottomRight) {
    {
        GLCurrent gl;
        beginDrawing(gl, scene.fbo, kViewW, kViewH);
        // Over a white scene magnification changes nothing, so any grey read back comes from the
        // rim.
        gl->glClearColor(1, 1, 1, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
    }
    // At the largest client the mask is drawn pixel for pixel.
    showGlass(80, 0, 480, 480, 2);
    drawScreen();
    const TMyRect &cl = glass->win->mrClient;
    const int cx = cl.L + 240, cy = cl.T + 240;
    struct Case {
        int x, y, grey;
    };
    // The rim is one pixel wide here: the client's top row reads 200 and the row below it is
    // already plain white.
    const Case cases[] = {
        {cx, cl.T, 200}, {cl.L, cy, 200}, {cx, cl.B, 100}, {cl.R, cy, 100}, {cx, cy, 255}, {cx, cl.T + 1, 255},
    };
    for (const Case &c : cases) {
        const Px p = at(c.x, c.y);
        EXPECT_NEAR(p[0], c.grey, 1) << c.x << "," << c.y << " " << str(p);
        EXPECT_EQ(p[3], 255);
    }
}

TEST_F(ToolsDrawGL, AHiddenGlassDrawsNothingAndTheLensIsCutAtTheViewsRightEdge) {
    drawScreen();
    // The lens buffer is made only when a glass is drawn, so a hidden one must leave it unmade.
    EXPECT_EQ(rGlassFB.fbo, 0u);
    EXPECT_EQ(str(at(100, 100)), str(sceneColour(100, 100)));
    // The window runs from x = 490 to 729, 90 pixels past the view's last column.
    showGlass(kViewW - 150, 100, 240, 240, 2);
    drawScreen();
    // The point (610, 220) lies 120 pixels in from the window's left and top, near the lens's
    // middle and still in view.
    int x = kViewW - 30, y = 220;
    const Px got = at(x, y);
    ASSERT_TRUE(hitTestGlass(x, y, true));
    EXPECT_EQ(str(got), str(sceneColour(x, y)));
}

TEST_F(ToolsDrawGL, TheRubberBandIsAHalfWhiteVeil) {
    createPlayWins();
    OMyWin &side = *getWinByIndex(MW_SIDE0);
    side.setMrWin(myRect(0, 0, kViewW, kViewH));
    side.resizeNoClient();
    setActiveWin(&side);
    initSelectRectImage();
    ASSERT_NE(miSelRect->Texture, 0u);
    // Covers x 100 to 139 and y 50 to 79, so of the two points read below (120, 60) is inside and
    // (150, 60) is 10 pixels beyond.
    mrSelRect = myRect(100, 50, 40, 30);
    bDragState = 2;
    GLCurrent gl;
    beginDrawing(gl, screen.fbo, kViewW, kViewH);
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    drawFrameBufRect(scene, 0, 0, kViewW, kViewH, 0, kViewH, kViewW, -kViewH);
    drawSelectRect();
    const Px in = at(120, 60), out = at(150, 60), scenePx = sceneColour(120, 60);
    // Half white over the scene: at (120, 60) the scene's 120, 60 and 64 become about 187, 157 and
    // 159.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(in[i], (255 + scenePx[i]) / 2, 2) << i;
    EXPECT_EQ(str(out), str(sceneColour(150, 60)));
    // TearDown does not reset the drag state, the rectangle or the play windows, so the test puts
    // them back itself.
    bDragState = 0;
    mrSelRect = TMyRect{};
    freePlayWins();
}

}  // namespace
