/*
 * Checks how a window's background value becomes a fill colour or a picture, how the colour field
 * maps positions to colours and back, and that the shipped sprites load. The background tests
 * write small pictures to a temporary folder, set values through the table code and read the
 * result from recorded quads, log lines and an upload counter. One loaded picture is shared by the
 * windows through miBkgPicture and iBkgPicLoaded. Painter, log sink and pFileNames refer to
 * objects of the running test and must be unset before those go.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "foundations/image_codecs.h"
#include "foundations/log.h"
#include "table/backgrounds.h"
#include "table/sparkle.h"
#include "table/weight.h"
#include "tests/table/tools_fixture.h"
#include "tests/table/win_test_support.h"

namespace {

// A resource folder whose background pictures are small (160 x 120, PNG
// bytes under the pictures' names): large pictures would be decoded on the
// platform's worker threads, which the leak checker cannot follow.
constexpr int32_t kSmallW = 160, kSmallH = 120;

// Red, in the low byte, grows with x, green grows with y, and blue is ten times the picture's
// code. Code 15 at x 0, y 60 gives red 0, green 60 * 255 / 120 = 127 and blue 150, so a pixel
// tells which picture it came from and where it lay.
int32_t smallPictureColour(int32_t code, int32_t x, int32_t y) { return (x * 255 / kSmallW) | ((y * 255 / kSmallH) << 8) | (code * 10 << 16); }

std::string smallPictureFolder()
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tolva-small-backgrounds";
    std::filesystem::create_directories(dir);
    // Name k belongs to code kBkgPicFirst + k, the code that is also painted into the blue byte.
    for (int32_t k = 0; k < kBkgPicCount; ++k) {
        OMyImagePtr img = newImageAlpha(kSmallW, kSmallH, false);
        for (int32_t y = 0; y < kSmallH; ++y)
            for (int32_t x = 0; x < kSmallW; ++x) setPixelRGB(*img, x, y, smallPictureColour(kBkgPicFirst + k, x, y));
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(encodePicture(*img, TImageFileType::PNG, bytes));
        std::FILE *f = std::fopen((dir / (std::string(arBkgPicNames[size_t(k)]) + "-1600.jpg")).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return dir.string();
}

// Puts a recording painter, a log kept in memory and an upload counter around the tools fixture,
// so a test can see what was drawn, reported and uploaded without a real screen.
class BackgroundsTest : public ToolsTest {
protected:
    RecordingPainter painter;
    std::vector<std::string> log;
    int uploads = 0;

    void SetUp() override {
        ToolsTest::SetUp();
        // Static, so the pictures are written at the first SetUp of the process and the later
        // tests reuse the folder.
        static const std::string folder = smallPictureFolder();
        names.sResourcePath = folder;
        setWinPainter(&painter);
        miWinSkin = neutralSkinImage(TSkinKind::Frame);
        setLogSink([this](const std::string &line) { log.push_back(line); });
        rToolsUiHooks.uploadDroppingBitmap = [this](OMyImage &) { ++uploads; };
        // The sides are 0 and 1; a background window shows its client.
        for (int32_t i = 0; i < kBkgWinCount; ++i) win(i).bDrawBkgColor = true;
    }
    void TearDown() override {
        // The sink captures this fixture and the painter is its member, so both are taken out
        // while the fixture still exists.
        setLogSink({});
        setWinPainter(nullptr);
        miWinSkin.reset();
        ToolsTest::TearDown();
    }
    // What window i draws as its background: the picture's quad or the fill.
    TQuad background(int32_t i) {
        // Quads of earlier draws are dropped, so a match can only come from the draw below.
        painter.quads.clear();
        win(i).draw();
        const TMyRect &c = win(i).mrClient;
        for (const TQuad &q : painter.quads)
            if (RecordingPainter::same(q.dest, c)) return q;
        // This marks the test as failed but does not stop it; the caller goes on with an empty
        // quad.
        ADD_FAILURE() << "no background drawn";
        return {};
    }
};

TEST_F(BackgroundsTest, ByColourAndByPicture) {
    // With the table as large as the picture, no scaling is involved and the source rectangle can
    // be compared in picture pixels.
    iTableW = kSmallW;
    iTableH = kSmallH;
    setWinBkgColor(0, 0x336699);
    EXPECT_EQ(win(0).lBkgColor, 0x336699);
    EXPECT_EQ(bkgWinValue(0), 0x336699);
    TQuad q = background(0);
    EXPECT_EQ(q.image, nullptr);
    // Red is the low byte of the value: 0x336699 has red 0x99, green 0x66 and blue 0x33.
    EXPECT_EQ(q.color.red, 0x99);
    EXPECT_EQ(q.color.green, 0x66);
    EXPECT_EQ(q.color.blue, 0x33);

    // Cleared so that the check after the call shows that choosing a picture raises it.
    bRedrawLevel = 0;
    win(1).iScrollL = 70;
    win(1).iScrollT = 30;
    setWinBkgColor(1, 12);
    EXPECT_EQ(bRedrawLevel, 1);
    EXPECT_EQ(iBkgPicLoaded, 12);
    ASSERT_TRUE(miBkgPicture);
    EXPECT_EQ(miBkgPicture->W, kSmallW);
    EXPECT_EQ(miBkgPicture->H, kSmallH);
    EXPECT_EQ(uploads, 1);
    q = background(1);
    EXPECT_EQ(q.image, miBkgPicture.get());
    // The source starts at the window's scroll position and has the size of the client, so the
    // picture scrolls with the table and is not stretched.
    EXPECT_RECT(q.src, 70, 30, win(1).mrClient.W, win(1).mrClient.H);
    // The same picture at the same size is not read again.
    const OMyImage *first = miBkgPicture.get();
    EXPECT_TRUE(loadBkgPicture(12));
    EXPECT_EQ(miBkgPicture.get(), first);
    EXPECT_EQ(uploads, 1);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // log.
    EXPECT_TRUE(log.empty()) << log.front();
}

TEST_F(BackgroundsTest, AnotherTableSizeGetsThePictureScaledToIt) {
    iTableW = 800;
    iTableH = 600;
    ASSERT_TRUE(loadBkgPicture(15));
    ASSERT_EQ(miBkgPicture->W, 800);
    ASSERT_EQ(miBkgPicture->H, 600);
    // Scaled to fill: the corners and the middle of the picture land there.
    EXPECT_EQ(getPixelRGB(*miBkgPicture, 0, 0), smallPictureColour(15, 0, 0));
    // The last column has red 159 * 255 / 160 = 253; interpolation may shift it a little, hence
    // the margin of 2.
    EXPECT_NEAR(getPixelRGB(*miBkgPicture, 799, 599) & 255, smallPictureColour(15, kSmallW - 1, 0) & 255, 2);
    EXPECT_NEAR((getPixelRGB(*miBkgPicture, 400, 300) >> 8) & 255, (smallPictureColour(15, 0, kSmallH / 2) >> 8) & 255, 3);
    // Blue is the same all over the picture (15 * 10), so scaling must keep it exact.
    EXPECT_EQ(getPixelRGB(*miBkgPicture, 400, 300) >> 16, 150);
    EXPECT_EQ(getPixelAlpha(*miBkgPicture, 400, 300), 255);
    // Texture and pixels gone with a lost context: the picture comes back when drawn.
    miBkgPicture->dropBitmap();
    // With neither pixels nor a texture left, currentBkgPicture has to read the file again.
    miBkgPicture->Texture = 0;
    OMyImage *again = currentBkgPicture();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->pMem, nullptr);
    EXPECT_EQ(iBkgPicLoaded, 15);
    // A code that is no picture loads nothing.
    for (int32_t code : {0, 9, 18, 0x989898}) EXPECT_FALSE(loadBkgPicture(code)) << code;
    EXPECT_EQ(iBkgPicLoaded, 15);
}

TEST_F(BackgroundsTest, AMissingPictureIsLoggedAndShownGrey) {
    const std::filesystem::path empty = std::filesystem::temp_directory_path() / "tolva-no-pictures";
    std::filesystem::create_directories(empty);
    names.sResourcePath = empty.string();
    iTableW = kSmallW;
    iTableH = kSmallH;
    // The file cannot be found: one line is logged and no picture counts as loaded, but the window
    // keeps code 13 and is drawn in grey.
    setWinBkgColor(2, 13);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(iBkgPicLoaded, 0);
    EXPECT_EQ(currentBkgPicture(), nullptr);
    EXPECT_EQ(win(2).lBkgColor, 13) << "the stored code stays for the saved game";
    const TQuad q = background(2);
    EXPECT_EQ(q.image, nullptr);
    EXPECT_EQ(q.color.red, 0x98);
    EXPECT_EQ(q.color.green, 0x98);
    EXPECT_EQ(q.color.blue, 0x98);
    // A table too large for one image: logged, grey.
    names.sResourcePath = smallPictureFolder();
    // The folder is good again, so only the size can make this fail: 900 million pixels, or 3.6
    // billion bytes at four bytes each.
    iTableW = 30000;
    iTableH = 30000;
    EXPECT_FALSE(loadBkgPicture(13));
    // One line for each failed load: asking for the current picture and drawing in between added
    // none.
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(BackgroundsTest, WindowIndexesOutsideTheSixAreRefused) {
    // -1 and 6 lie just outside the valid indexes 0 to 5. A refused write must reach neither
    // another window nor one of the six stored values.
    for (int32_t i : {-1, 6, 7, 1000}) {
        setWinBkgColor(i, 0x123456);
        EXPECT_EQ(bkgWinValue(i), kBkgPicGrey);
    }
    EXPECT_EQ(win(MW_THUMB).lBkgColor, 0) << "the thumbnail has no background value";
    for (int32_t i = 0; i < kBkgWinCount; ++i) EXPECT_EQ(bkgWinValue(i), kBkgPicGrey);
}

TEST_F(BackgroundsTest, AllBackgroundsKeepOnePicture) {
    iTableW = kSmallW;
    iTableH = kSmallH;
    constexpr int32_t g = kBkgPicGrey;
    struct Case {
        std::array<int32_t, 6> given, kept;
        int32_t loaded;
    };
    // The first picture code in window order wins. In the first row that is 10, so 11 and 12 turn
    // grey while the second 10 stays; plain colours are left alone.
    const Case cases[] = {
        {{10, 11, 0x112233, 10, 12, 0}, {10, g, 0x112233, 10, g, 0}, 10},
        {{0x010203, 14, 14, 0xFFFFFF, 17, 14}, {0x010203, 14, 14, 0xFFFFFF, g, 14}, 14},
        {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, 14},  // colours only: the last picture stays loaded
    };
    // The cases share the loaded picture, so their order matters: the last row expects the 14
    // loaded by the row before it.
    for (const Case &c : cases) {
        // The values are only stored here; applyAllBkgColors then settles on one picture and hands
        // the results to the windows.
        for (int32_t i = 0; i < 6; ++i) setBkgWinValue(i, c.given[size_t(i)]);
        applyAllBkgColors();
        for (int32_t i = 0; i < 6; ++i) {
            EXPECT_EQ(bkgWinValue(i), c.kept[size_t(i)]) << i;
            EXPECT_EQ(win(i).lBkgColor, c.kept[size_t(i)]) << i;
        }
        EXPECT_EQ(iBkgPicLoaded, c.loaded);
    }
}

// ---------------------------------------------------------------------------
// The colour field.

TEST(GammaField, ColourRule) {
    struct Case {
        int32_t x, y, r, g, b;
    };
    // Along x the hue changes in sections of 50, pure at y 150, fading to white at y 0 and to
    // black at y 300. At x 25, halfway from red to magenta, blue is 255 * 25 / 50 = 127. Positions
    // outside are clamped: x -40 answers like x 0.
    const Case cases[] = {
        {0, 150, 255, 0, 0},     {25, 150, 255, 0, 127}, {50, 150, 255, 0, 255}, {100, 150, 0, 0, 255},
        {150, 150, 0, 255, 255}, {200, 150, 0, 255, 0},  {250, 150, 255, 255, 0}, {300, 150, 255, 0, 0},
        {0, 0, 255, 255, 255},   {0, 300, 0, 0, 0},      {100, 75, 127, 127, 255}, {100, 225, 0, 0, 128},
        {-40, 150, 255, 0, 0},   {999, 999, 0, 0, 0},
    };
    for (const Case &c : cases) {
        int32_t r = -1, g = -1, b = -1;
        EXPECT_TRUE(gammaColorAt(c.x, c.y, r, g, b));
        EXPECT_EQ(r, c.r) << c.x << "," << c.y;
        EXPECT_EQ(g, c.g) << c.x << "," << c.y;
        EXPECT_EQ(b, c.b) << c.x << "," << c.y;
    }
}

TEST(GammaField, SearchFindsTheClosestFirstMatch) {
    // Three pixels: a tie between the first and the last, a nearer one between.
    miGammaBitmap = newImageAlpha(3, 1, false);
    setPixelRGB(*miGammaBitmap, 0, 0, 0x0A0A0A);
    setPixelRGB(*miGammaBitmap, 1, 0, 0x0A0A0C);
    setPixelRGB(*miGammaBitmap, 2, 0, 0x0A0A0A);
    struct Case {
        int32_t colour;
        bool found;
        int32_t x;
    };
    // A channel that is 5 off still matches (green 15 against 10), but 6 off does not (red 18
    // against 12, green 16 against 10). Among matches the closest wins, and on a tie the earlier
    // pixel.
    const Case cases[] = {
        {0x0A0A0A, true, 0},  // exact, first of two
        {0x0A0A0D, true, 1},  // red 13: 1 off the middle, 3 off the others
        {0x0A0A10, true, 1},  // red 16: 4 off the middle, 6 off the others
        {0x0A0A12, false, -1},
        {0x0A0F0A, true, 0},  // green 5 off
        {0x0A100A, false, -1},
    };
    for (const Case &c : cases) {
        int32_t x = -1, y = -1;
        EXPECT_EQ(findGammaPos(c.colour, x, y), c.found) << std::hex << c.colour;
        if (c.found) {
            EXPECT_EQ(x, c.x) << std::hex << c.colour;
            EXPECT_EQ(y, 0);
        }
    }
    // An image without pixels and a freed one must both answer "not found".
    miGammaBitmap = newImageAlpha(0, 0, false);
    int32_t x = 0, y = 0;
    EXPECT_FALSE(findGammaPos(0x0A0A0A, x, y));
    freeGammaBitmap();
    EXPECT_FALSE(findGammaPos(0x0A0A0A, x, y));
}

TEST(GammaField, TheShippedFieldIsTheColourRuleAndEveryColourOfItIsFound) {
    OFileNames names{TOLVA_SOURCE_RESOURCES};
    pFileNames = &names;
    std::vector<std::string> log;
    setLogSink([&](const std::string &l) { log.push_back(l); });
    loadGammaBitmap();
    ASSERT_TRUE(miGammaBitmap);
    // The field painted from the rule is the reference for the shipped file, pixel by pixel.
    const OMyImagePtr rule = makeGammaImage();
    ASSERT_EQ(miGammaBitmap->W, kGammaW);
    ASSERT_EQ(miGammaBitmap->H, kGammaH);
    for (int32_t y = 0; y < kGammaH; ++y)
        for (int32_t x = 0; x < kGammaW; ++x)
            ASSERT_EQ(getPixelRGB(*miGammaBitmap, x, y), getPixelRGB(*rule, x, y)) << x << "," << y;
    for (int32_t y = 0; y < kGammaH; y += 37)
        for (int32_t x = 0; x < kGammaW; x += 23) {
            int32_t r, g, b, fx = -1, fy = -1;
            gammaColorAt(x, y, r, g, b);
            ASSERT_TRUE(findGammaPos(int32_t(makeRGB(r, g, b)), fx, fy));
            EXPECT_EQ(getPixelRGB(*miGammaBitmap, fx, fy), int32_t(makeRGB(r, g, b)));
            // Several positions can share a colour (the rule gives red at both x 0 and x 300), so
            // the search may stop before x, y but not after it.
            EXPECT_TRUE(fy < y || (fy == y && fx <= x)) << "the first match in row order";
        }
    EXPECT_TRUE(log.empty());
    // Without the file the field is painted from the rule.
    names.sResourcePath = "/nonexistent";
    loadGammaBitmap();
    // The fallback is reported with one line.
    EXPECT_EQ(log.size(), 1u);
    ASSERT_EQ(miGammaBitmap->W, kGammaW);
    EXPECT_EQ(getPixelRGB(*miGammaBitmap, 123, 45), getPixelRGB(*rule, 123, 45));
    freeGammaBitmap();
    setLogSink({});
    pFileNames = nullptr;
}

// ---------------------------------------------------------------------------
// The shipped pictures and sprites are usable as the game reads them.

// (The shipped background pictures are checked by the GUI tests: they are
// large enough to be decoded on worker threads.)
TEST(PlayArt, ShippedSpritesLoad) {
    const std::string r = TOLVA_SOURCE_RESOURCES;
    OFileNames names{r};
    pFileNames = &names;
    std::vector<std::string> log;
    setLogSink([&](const std::string &l) { log.push_back(l); });
    // Both objects read their pictures while they are constructed, so pFileNames and the sink must
    // be set before this and can go right after.
    OStarP star;
    OWeightP weight;
    setLogSink({});
    pFileNames = nullptr;
    EXPECT_TRUE(log.empty()) << log.front();
    // The frames stand side by side, kStarStride apart; the fifth starts at 4 * kStarStride and
    // needs kStarS more columns.
    EXPECT_GE(star.miStar->W, 4 * kStarStride + kStarS);
    EXPECT_GE(star.miStar->H, kStarS);
    // Premultiplied: no colour byte above its alpha; each frame has a bright centre.
    for (int32_t k = 0; k < kStarFrames; ++k)
        EXPECT_GT(getPixelAlpha(*star.miStar, k * kStarStride + kStarS / 2, kStarS / 2), 100) << k;
    for (const OMyImage *img : {star.miStar.get(), weight.miWeight.get()})
        for (int32_t y = 0; y < img->H; ++y)
            for (int32_t x = 0; x < img->W; ++x) {
                const uint8_t *p = getPixelPtr(*img, x, y);
                // With premultiplied alpha a pixel of alpha 100 can hold no colour byte above 100.
                ASSERT_LE(std::max({p[0], p[1], p[2]}), p[3]) << x << "," << y;
            }
    EXPECT_EQ(weight.W, weight.miWeight->W);
    EXPECT_GT(weight.H, kWeightHang);
    EXPECT_EQ(getPixelAlpha(*weight.miWeight, weight.W / 2, weight.H - 2), 255) << "a solid foot";
}

}  // namespace
