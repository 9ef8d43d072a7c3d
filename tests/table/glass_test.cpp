/*
 * The tests build one glass on a neutral skin and check its window, its hit test and point
 * mapping, the geometry its picture is drawn with, and the mask that shapes the lens. The fixture
 * owns the glass and publishes it through pGlass, since hitTestGlass is given only a point and a
 * flag. A test that needs a certain client size calls showAt before the hit test, because the lens
 * axes are refreshed there.
 */
#include <gtest/gtest.h>

#include "foundations/utils.h"
#include "table/glass.h"
#include "table/win_skin.h"
#include "table/windows.h"

namespace {

class GlassTest : public ::testing::Test {
protected:
    std::unique_ptr<OGlassP> glass;

    void SetUp() override {
        glass = std::make_unique<OGlassP>(neutralSkinImage(TSkinKind::Glass));
        pGlass = glass.get();
    }
    void TearDown() override {
        glass.reset();
        pGlass = nullptr;
        // A live glass has isInGlassLens set in this global, so an empty set is put back to keep
        // hooks from reaching the next test.
        rWinHooks = TWinSetHooks{};
    }
    // Shows the glass with its client at (L, T), W x H.
    void showAt(int32_t L, int32_t T, int32_t W, int32_t H) {
        OMyWin &w = *glass->win;
        w.setVisible(true);
        w.setMrWin(myRect(L, T, W, H));
        w.resizeNoCheck();
        ASSERT_EQ(w.mrClient.W, W);
        ASSERT_EQ(w.mrClient.H, H);
        glass->updateAxes();
    }
};

TEST_F(GlassTest, MadeHiddenAtZoomTwoAndRegisteredWithTheWindows) {
    EXPECT_EQ(pGlassWin, glass->win);
    EXPECT_EQ(miGlassSkin, glass->miSkin);
    OMyWin &w = *glass->win;
    EXPECT_FALSE(w.bVisible);
    EXPECT_EQ(w.bType, WT_GLASS);
    EXPECT_EQ(w.mrClient.W, 240);
    EXPECT_EQ(w.asCaption, "Glass");
    EXPECT_DOUBLE_EQ(glass->dAxisX, 120);
    EXPECT_EQ(glass->iZoom, 2);
    EXPECT_TRUE(w.mbZoom2.bVisible);
    EXPECT_FALSE(w.mbZoom3.bVisible);
    glass->setIZoom(3);
    EXPECT_FALSE(w.mbZoom2.bVisible);
    EXPECT_TRUE(w.mbZoom3.bVisible);
    // The client stays within 240..480.
    SIZE s = w.calcPropSizeByClientSize(true, makeSize(1000, 100), true);
    EXPECT_EQ(s.cx, 480);
    EXPECT_EQ(s.cy, 240);
    ASSERT_TRUE(rWinHooks.isInGlassLens);
    w.setVisible(true);
    EXPECT_TRUE(rWinHooks.isInGlassLens(POINT{w.mrClient.L + 120, w.mrClient.T + 120}));
    // Destroying the glass must clear both the window pointer and the hook. TearDown resets the
    // same unique_ptr again, which does nothing once it is empty.
    glass.reset();
    EXPECT_FALSE(pGlassWin);
    EXPECT_FALSE(rWinHooks.isInGlassLens);
}

TEST_F(GlassTest, LensTestAndMapping) {
    struct Case {
        const char *what;
        int32_t W, H, zoom;
        POINT p;  // offset from the client's top-left
        bool in;
        POINT mapped;  // offset from the client's top-left
    };
    // A point maps to centre + (point - centre) / zoom in whole pixels: 475 in a client 480 wide
    // is 235 right of 240, half of that is 117, so it shows 357. Offset 0 lies exactly on the
    // ellipse and counts as in; offset 240 is just as far from 120 but already outside the client.
    const Case cases[] = {
        {"centre maps to itself", 240, 240, 2, {120, 120}, true, {120, 120}},
        {"20 right of the centre shows 10 right of it", 240, 240, 2, {140, 120}, true, {130, 120}},
        {"left edge of the lens", 240, 240, 2, {0, 120}, true, {60, 120}},
        {"corner outside the ellipse", 240, 240, 2, {5, 5}, false, {5, 5}},
        {"wide lens: semi-axes 240 and 120", 480, 240, 2, {475, 120}, true, {357, 120}},
        {"wide lens: outside above its end", 480, 240, 2, {470, 60}, false, {470, 60}},
        {"zoom 3, odd width", 241, 301, 3, {200, 150}, true, {146, 150}},
        {"outside the client", 240, 240, 2, {240, 120}, false, {240, 120}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        showAt(100, 50, c.W, c.H);
        glass->setIZoom(c.zoom);
        const TMyRect &cl = glass->win->mrClient;
        int32_t x = cl.L + c.p.x, y = cl.T + c.p.y;
        // With false the call only tests, so these copies must come back unchanged. With true it
        // rewrites x and y in place, except for a point outside the lens, which keeps its values.
        int32_t tx = x, ty = y;
        EXPECT_EQ(hitTestGlass(tx, ty, false), c.in);
        EXPECT_EQ(tx, x);
        EXPECT_EQ(ty, y);
        EXPECT_EQ(hitTestGlass(x, y, true), c.in);
        EXPECT_EQ(x - cl.L, c.mapped.x);
        EXPECT_EQ(y - cl.T, c.mapped.y);
    }
    glass->win->setVisible(false);
    int32_t x = glass->win->mrClient.L + 120, y = glass->win->mrClient.T + 120;
    EXPECT_FALSE(hitTestGlass(x, y, true));
}

// Every lens pixel shows the scene pixel that the lens mapping gives for it,
// at every client size and both zooms: the picture and the mouse agree.
TEST_F(GlassTest, LensPictureAndMappingAgree) {
    for (int32_t z : {2, 3})
        for (int32_t W = 240; W <= 480; ++W) {
            const TMyRect client = myRect(37, 11, W, 480 + 240 - W);
            const TGlassLens l = glassLens(client, z, 4000);
            // The drawn size is a whole number of source pixels times z, so it can pass the
            // client: a width of 241 at zoom 2 needs at least 121 source columns, drawn 242 wide.
            ASSERT_GE(l.dstW, W);
            ASSERT_GE(l.dstH, client.H);
            ASSERT_EQ(l.srcW * z, l.dstW);
            ASSERT_EQ(l.srcH * z, l.dstH);
            ASSERT_LE(l.dstW, kLensS + z);
            const int32_t hw = W / 2, hh = client.H / 2;
            // For W = 240 and z = 2, column 140 shows 120 - 60 + 70 = 130 from the client's left,
            // the value the mapping test expects for the mouse.
            for (int32_t u = 0; u < W; ++u)
                ASSERT_EQ(l.srcL + u / z, client.L + hw - hw / z + u / z) << "z " << z << " W " << W << " u " << u;
            for (int32_t v = 0; v < client.H; ++v)
                ASSERT_EQ(l.srcT + v / z, client.T + hh - hh / z + v / z);
        }
    // A client reaching past the view's right edge is shown up to the view's last column.
    EXPECT_EQ(glassLens(myRect(900, 0, 240, 240), 2, 1000).showW, 100);
    EXPECT_EQ(glassLens(myRect(1100, 0, 240, 240), 2, 1000).showW, 0);
    EXPECT_EQ(glassLens(myRect(10, 0, 240, 240), 2, 1000).showW, 240);
}

TEST_F(GlassTest, LensMaskHasAClearInsideABevelledRimAndNothingOutside) {
    const OMyImagePtr m = makeLensMask();
    ASSERT_EQ(m->W, kLensS);
    ASSERT_EQ(m->H, kLensS);
    struct Case {
        int32_t r, c;
        int32_t grey, alpha;
    };
    // Distances are taken from row 240, column 240. The last row and column are only 239 away, the
    // same as the clear row 1, yet they are expected on the rim, because no pixel on that side
    // reaches 240.
    const Case cases[] = {
        {240, 240, 255, 255},  // centre
        {1, 240, 255, 255},    // d^2 = 57121: inside
        {0, 240, 200, 255},    // d^2 = 57600: rim, upper-left half
        {240, 0, 200, 255},
        {479, 240, 100, 255},  // last row: rim, lower-right half
        {240, 479, 100, 255},  // last column
        {70, 70, 200, 255},    // d^2 = 57800: rim
        {410, 410, 100, 255},
        {69, 70, 0, 0},        // d^2 = 58141: outside
        {0, 0, 0, 0},
        {479, 479, 0, 0},
    };
    for (const Case &c : cases) {
        const uint8_t *p = getPixelPtr(*m, c.c, c.r);
        EXPECT_EQ(p[0], c.grey) << c.r << "," << c.c;
        EXPECT_EQ(p[1], p[0]);
        EXPECT_EQ(p[2], p[0]);
        EXPECT_EQ(p[3], c.alpha) << c.r << "," << c.c;
    }
}

}  // namespace
