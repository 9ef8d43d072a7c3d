// Window drawing (as recorded quads) and the skin images: the shipped skins
// hold every piece the windows draw, and an unusable skin file becomes the
// neutral skin.
#include <cstdio>
#include <fstream>

#include "foundations/image_codecs.h"
#include "foundations/log.h"
#include "win_test_support.h"

namespace {

// Resources are read from the source tree through a path set at build time, so the tests do not
// depend on the working directory.
std::string resource(const char *name) { return std::string(TOLVA_SOURCE_RESOURCES) + "/" + name; }

// Draws windows into a recorder in place of the screen and collects the log lines, so a test can
// check both which part of a skin went where and whether a skin was reported as unusable.
class WinDraw : public PlayWinsTest {
protected:
    RecordingPainter rec;
    std::vector<std::string> log;

    void SetUp() override
    {
        PlayWinsTest::SetUp();
        setWinPainter(&rec);
        setLogSink([this](const std::string &line) { log.push_back(line); });
    }
    void TearDown() override
    {
        // The sink holds a pointer to this fixture, so it must be gone before the fixture is. The
        // painter is taken out by the base TearDown.
        setLogSink({});
        PlayWinsTest::TearDown();
    }
    // Gives pocket 2 a fixed place and size, so that expected rectangles can be written as
    // numbers. Passing false leaves no window active at all.
    OMyWin &pocket(bool active)
    {
        OMyWin &p = win(2);
        p.setVisible(true);
        p.setMrWin(myRect(100, 100, 200, 150)); // R 299, B 249
        // The client and caption areas follow from the window rectangle and have to be worked out
        // again after it changes.
        p.resizeNoClient();
        setActiveWin(active ? &p : nullptr);
        return p;
    }
    // Draws every kind of window in every state the skin has images for.
    void drawAllKinds()
    {
        for (bool active : {false, true})
            for (int state = 0; state < 3; ++state) {
                // The glass joins the list only if the test has made one; the other tests draw
                // just a side, a pocket and window 6.
                std::vector<OMyWin *> all = {&sideWithTable(600, 400, 1600, 1200), &pocket(active), &win(6)};
                if (pGlassWin)
                    all.push_back(pGlassWin.get());
                // The content is made larger than the 200 x 150 pocket so that it has something to
                // scroll. This is done in each round, after pocket() has set the window up, and
                // needs a new layout to take effect.
                win(2).iMaxScrollW = win(2).iMaxScrollH = 1000;
                win(2).resizeNoClient();
                for (OMyWin *w : all) {
                    // Set directly on each window, because pocket() makes only the pocket active
                    // and the others must show both states as well.
                    w->bActive = active;
                    for (OMyButton &b : w->arButtons) {
                        b.bActive = active;
                        // State 0 is a button at rest, 1 a highlighted one and 2 a pressed one.
                        b.bHigh = state == 1;
                        b.bDown = state == 2;
                    }
                    w->draw();
                }
            }
    }
};

TEST_F(WinDraw, PocketFrameFromThePanelOfItsState)
{
    miWinSkin = neutralSkinImage(TSkinKind::Frame);
    for (bool active : {false, true}) {
        SCOPED_TRACE(active);
        OMyWin &p = pocket(active);
        rec.quads.clear();
        p.draw();
        // The skin holds one frame panel for each state, the inactive one starting at x 1 and the
        // active one at x 103; offsets inside the panel are the same for both.
        const int32_t x0 = active ? 103 : 1;
        // Listed in drawing order, each as target and source. The middle of the caption band
        // stretches 6 source pixels over 200 - 6 - 6 = 188, and the side borders fill the 124 rows
        // from 122 up to the bottom border at 246. The 5-row top pieces come after the borders
        // because they cover their upper ends.
        const std::vector<std::pair<TMyRect, TMyRect>> pieces = {
            {myRect(100, 100, 6, 22), myRect(x0, 1, 6, 22)},       // caption band, left end
            {myRect(294, 100, 6, 22), myRect(x0 + 94, 1, 6, 22)},  // right end
            {myRect(106, 100, 188, 22), myRect(x0 + 6, 1, 6, 22)}, // stretched middle
            {myRect(110, 246, 180, 4), myRect(x0 + 10, 97, 50, 4)}, // bottom border
            {myRect(100, 246, 10, 4), myRect(x0, 97, 10, 4)},
            {myRect(290, 246, 10, 4), myRect(x0 + 90, 97, 10, 4)},
            {myRect(100, 122, 4, 124), myRect(x0, 31, 4, 50)}, // left border and its top piece
            {myRect(100, 122, 4, 5), myRect(x0, 23, 4, 5)},
            {myRect(296, 122, 4, 124), myRect(x0 + 96, 31, 4, 50)},
            {myRect(296, 122, 4, 5), myRect(x0 + 96, 23, 4, 5)},
            {myRect(100, 100, 20, 20), myRect(active ? 48 : 2, 133, 20, 20)}, // close button
        };
        const auto fromSkin = rec.from(miWinSkin.get());
        // Must stop the test on a mismatch, as the loop below indexes both lists by the same k.
        ASSERT_EQ(fromSkin.size(), pieces.size());
        for (size_t k = 0; k < pieces.size(); ++k) {
            EXPECT_EQ(str(fromSkin[k].dest), str(pieces[k].first)) << k;
            EXPECT_EQ(str(fromSkin[k].src), str(pieces[k].second)) << k;
        }
        // The client's background: one fill of the window's colour.
        const auto fills = rec.from(nullptr);
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(str(fills[0].dest), str(p.mrClient));
        EXPECT_EQ(fills[0].color.red, 0x98);
    }
}

TEST_F(WinDraw, SideDrawsOnlyBarsCornerBackgroundAndButtons)
{
    miWinSkin = neutralSkinImage(TSkinKind::Frame);
    // The scroll bars are 17 thick, so a view of 1217 x 700 leaves a client of 1200 x 683, and the
    // corner piece sits exactly at (1200, 683).
    OMyWin &s = sideWithTable(1217, 700, 1600, 2000);
    s.draw();
    const auto q = rec.from(miWinSkin.get());
    ASSERT_GE(q.size(), 3u);
    EXPECT_EQ(str(q[0].dest), str(s.mrVerScroll));
    // The bar's source is only 3 pixels long in the scrolling direction and is stretched over the
    // full length; the horizontal bar uses the same idea turned on its side.
    EXPECT_EQ(str(q[0].src), str(myRect(276, 22, 17, 3)));
    EXPECT_EQ(str(q[1].dest), str(s.mrHorScroll));
    EXPECT_EQ(str(q[1].src), str(myRect(297, 1, 3, 17)));
    EXPECT_EQ(str(q[2].dest), str(myRect(1200, 683, 17, 17)));
    EXPECT_EQ(str(q[2].src), str(myRect(276, 1, 17, 17)));
    // Then the buttons: four arrows and two thumbs of three quads each.
    EXPECT_EQ(q.size(), 3u + 4u + 6u);
    for (const TQuad &x : q)
        EXPECT_GE(x.src.L, 211) << "a frame piece on a side: " << str(x.src);
    EXPECT_EQ(rec.from(nullptr).size(), 1u);
}

TEST_F(WinDraw, CaptionIsCentredAndCutToItsArea)
{
    miWinSkin = neutralSkinImage(TSkinKind::Frame);
    OMyWin &p = pocket(false);
    // Caption area: 100 + 4 + 20 + 8 = 132 to 299 - 4 - 7 = 288 (157 wide), rows 100..121.
    EXPECT_RECT(p.mrCaptionDest, 132, 100, 157, 22);
    struct Case {
        int32_t w, h;
        TMyRect dest;
    };
    // For the first, 100 + (200 - 60) / 2 = 170 and 100 + (22 - 14) / 2 = 104. The second would be
    // centred at 125, left of the area, so it is moved to 132, where it still fits whole.
    const Case cases[] = {
        {60, 14, myRect(170, 104, 60, 14)},   // centred on the whole window
        {150, 14, myRect(132, 104, 150, 14)}, // centring would start left of the area
        {500, 30, myRect(132, 100, 157, 22)}, // wider and higher than the area: cut
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.w);
        p.miCaption = newImageAlpha(c.w, c.h, true);
        rec.quads.clear();
        p.draw();
        const auto q = rec.from(p.miCaption.get());
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(str(q[0].dest), str(c.dest));
        // Source and target have the same size, so a caption that is too large is cut and never
        // shrunk.
        EXPECT_EQ(str(q[0].src), str(myRect(0, 0, c.dest.W, c.dest.H)));
    }
    // The caption maker hook makes the image from the text.
    rWinHooks.makeCaptionImage = [](const std::string &s) {
        return newImageAlpha(static_cast<int32_t>(s.size()) * 7, 14, true);
    };
    // The text has 8 characters, so the hook above makes an image 8 * 7 = 56 wide. Freeing the
    // caption must drop both the text and the image.
    p.setCaption("Pocket 1");
    EXPECT_EQ(p.asCaption, "Pocket 1");
    ASSERT_TRUE(p.miCaption);
    EXPECT_EQ(p.miCaption->W, 56);
    p.freeCaption();
    EXPECT_TRUE(p.asCaption.empty());
    EXPECT_FALSE(p.miCaption);
}

TEST_F(WinDraw, BackgroundPictureScrollsWithTheContent)
{
    miWinSkin = neutralSkinImage(TSkinKind::Frame);
    OMyImagePtr picture = newImageAlpha(1600, 2000, true);
    // The hook refers to the variable itself, so replacing the picture in the loop further down is
    // seen by the next draw.
    rWinHooks.bkgPicture = [&] { return picture.get(); };
    OMyWin &s = sideWithTable(1217, 700, 1600, 2000);
    s.iScrollL = 120;
    s.iScrollT = 300;
    s.lBkgColor = 13;
    s.draw();
    auto q = rec.from(picture.get());
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(str(q[0].dest), str(s.mrClient));
    // The source starts at the scroll position and has the size of the client, 1200 x 683, so the
    // picture moves with the content and is not scaled.
    EXPECT_EQ(str(q[0].src), str(myRect(120, 300, 1200, 683)));
    EXPECT_TRUE(rec.from(nullptr).empty());
    // A picture code without a loaded picture, or a colour: the fill.
    for (OMyImagePtr pic : {newImage(0, 0), picture}) {
        // The loop's list copied both pictures before this line first ran, so the second pass gets
        // the original back after the first one has put an empty picture here.
        picture = pic;
        s.lBkgColor = picture->W ? 0x123456 : 15;
        rec.quads.clear();
        s.draw();
        EXPECT_EQ(rec.from(nullptr).size(), 1u);
    }
}

TEST_F(WinDraw, GlassDrawsHandsAndButtonsFromItsSkin)
{
    miWinSkin = neutralSkinImage(TSkinKind::Frame);
    miGlassSkin = neutralSkinImage(TSkinKind::Glass);
    OMyWin glass(myRect(10, 20, 240, 240), WT_GLASS);
    // With one button hidden, the glass draws its four corner pieces and two buttons, which makes
    // the six quads expected below.
    glass.mbZoom3.bVisible = false;
    glass.draw();
    const auto q = rec.from(miGlassSkin.get());
    ASSERT_EQ(q.size(), 4u + 2u);
    EXPECT_EQ(str(q[0].dest), str(myRect(10, 20, 93, 93)));
    // The last corner piece ends at the window's last pixel: the right edge is 10 + 240 - 1 = 249,
    // and 249 - 92 = 157 is where 93 pixels have to start.
    EXPECT_EQ(str(q[3].dest), str(myRect(249 - 92, 259 - 92, 93, 93)));
    EXPECT_EQ(str(q[3].src), str(myRect(96, 96, 93, 93)));
    EXPECT_EQ(str(q[4].src), str(myRect(196, 2, 14, 14)));
    EXPECT_EQ(str(q[5].src), str(myRect(196, 25, 27, 27)));
    EXPECT_TRUE(rec.from(miWinSkin.get()).empty());
    EXPECT_TRUE(rec.from(nullptr).empty()); // the glass draws no background
}

TEST_F(WinDraw, ShippedSkinsHoldEveryPieceDrawn)
{
    miWinSkin = loadSkinImage(resource("win-skin.tif"), TSkinKind::Frame);
    miGlassSkin = loadSkinImage(resource("glass-skin.tif"), TSkinKind::Glass);
    // The message is only built when the check fails, so front() is not called on an empty log.
    EXPECT_TRUE(log.empty()) << log.front();
    // Without this window drawAllKinds would draw nothing from the glass skin.
    pGlassWin = std::make_shared<OMyWin>(myRect(300, 200, 240, 240), WT_GLASS);
    pGlassWin->bVisible = true;
    win(6).setVisible(true);
    win(6).miCaption = newImageAlpha(40, 13, true);
    drawAllKinds();
    struct Skin {
        const OMyImage *img;
        int32_t minW, minH;
    };
    const Skin skins[] = {{miWinSkin.get(), kFrameSkinMinW, kFrameSkinMinH},
                          {miGlassSkin.get(), kGlassSkinMinW, kGlassSkinMinH}};
    for (const Skin &s : skins) {
        const auto q = rec.from(s.img);
        // An empty list would let the loop below pass without checking a single piece.
        ASSERT_FALSE(q.empty());
        EXPECT_GE(s.img->W, s.minW);
        EXPECT_GE(s.img->H, s.minH);
        for (const TQuad &x : q) {
            // Inside the smallest skin the loader accepts, so inside every skin it keeps.
            EXPECT_TRUE(x.src.L >= 0 && x.src.T >= 0 && x.src.W >= 1 && x.src.H >= 1 &&
                        x.src.L + x.src.W <= s.minW && x.src.T + x.src.H <= s.minH)
                << str(x.src);
        }
    }
}

TEST_F(WinDraw, UnusableSkinFilesBecomeTheNeutralSkin)
{
    const std::string dir = ::testing::TempDir();
    const std::string garbage = dir + "/skin-garbage.tif", small = dir + "/skin-small.png";
    std::ofstream(garbage, std::ios::binary) << "II*\0 this is not a picture";
    {
        // This is a valid picture that can be decoded, yet at 120 x 40 it is too small for a frame
        // skin. It tests the size check, while the garbage file tests the decoding and the first
        // path a file that does not exist.
        OMyImagePtr tiny = newImageAlpha(120, 40, true);
        std::vector<uint8_t> png;
        ASSERT_TRUE(encodePicture(*tiny, TImageFileType::PNG, png));
        std::ofstream(small, std::ios::binary).write(reinterpret_cast<const char *>(png.data()),
                                                     static_cast<std::streamsize>(png.size()));
    }
    for (const std::string &path : {dir + "/no-such-skin.tif", garbage, small}) {
        SCOPED_TRACE(path);
        log.clear();
        miWinSkin = loadSkinImage(path, TSkinKind::Frame);
        // One line for each bad file, naming its path. The count has to hold before log[0] is
        // read.
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find(path), std::string::npos);
        ASSERT_EQ(miWinSkin->W, kFrameSkinMinW);
        ASSERT_EQ(miWinSkin->H, kFrameSkinMinH);
        // Every piece of a window comes from solid pixels of the neutral skin.
        rec.quads.clear();
        drawAllKinds();
        // Goes over each source pixel in use, since a piece that reached past the solid parts of
        // the neutral skin would leave holes in a window.
        for (const TQuad &x : rec.from(miWinSkin.get()))
            for (int32_t y = x.src.T; y < x.src.T + x.src.H; ++y)
                for (int32_t i = x.src.L; i < x.src.L + x.src.W; ++i)
                    ASSERT_EQ(getPixelAlpha(*miWinSkin, i, y), 255) << str(x.src);
    }
    std::remove(garbage.c_str());
    std::remove(small.c_str());
    // A skin that was never loaded is drawn neutral too, and said so.
    log.clear();
    // With no skin at all, the first draw makes the neutral one itself. The log must hold one line
    // although the pocket draws many pieces, so the skin is made once and then kept.
    miWinSkin.reset();
    pocket(true).draw();
    EXPECT_EQ(log.size(), 1u);
    ASSERT_TRUE(miWinSkin);
    EXPECT_EQ(miWinSkin->W, kFrameSkinMinW);
}

TEST(WinSkin, PremultipliesColourByAlpha)
{
    OMyImagePtr img = newImageAlpha(2, 1, true);
    // Two pixels of four bytes, alpha last. In the first, 200 * 128 / 255 is about 100.4 and
    // becomes 100, and 100 and 50 become 50 and 25; alpha itself stays 128. The second is opaque
    // and must not change.
    const uint8_t px[8] = {200, 100, 50, 128, 255, 10, 0, 255};
    std::copy(px, px + 8, img->pMem);
    premultiplyAlpha(*img);
    const uint8_t want[8] = {100, 50, 25, 128, 255, 10, 0, 255};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(img->pMem[i], want[i]) << i;
}

} // namespace
