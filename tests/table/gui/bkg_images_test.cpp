// The background dialog's images, and background pictures as textures.
#include <gtest/gtest.h>

#include "foundations/file_names.h"
#include "foundations/log.h"
#include "table/backgrounds.h"
#include "table/gui/bkg_images.h"
#include "table/gui/tools_draw.h"
#include "table/tools_ui.h"
#include "table/windows.h"
#include "tests/foundations/gui/gl_test_view.h"

namespace {

class BkgImages : public GLViewTest {
protected:
    OFileNames names{TOLVA_SOURCE_RESOURCES};
    std::vector<std::string> log;

    void SetUp() override {
        GLViewTest::SetUp();
        pFileNames = &names;
        // The sink captures the fixture, so TearDown has to remove it before the fixture and its
        // log go away. An empty log means that no load reported a problem.
        setLogSink([this](const std::string &l) { log.push_back(l); });
    }
    void TearDown() override {
        setLogSink({});
        freeColorFormImages();
        freeBkgPicture();
        rToolsUiHooks = TToolsUiHooks{};
        pFileNames = nullptr;
        iTableW = iTableH = 0;
    }
};

TEST_F(BkgImages, SamplesAndTheColourFieldTheDialogShows) {
    loadColorFormImages();
    EXPECT_TRUE(log.empty());
    for (const QImage &s : arBkgPicSamples) {
        EXPECT_EQ(s.width(), 63);
        EXPECT_EQ(s.height(), 50);
    }
    ASSERT_EQ(pGammaImage.width(), kGammaW);
    ASSERT_EQ(pGammaImage.height(), kGammaH);
    for (const auto &[x, y] : {std::pair{0, 0}, {25, 150}, {299, 299}, {180, 40}}) {
        // getPixelRGB keeps red in the lowest byte while QRgb keeps it in the third, so the
        // channels are taken apart and packed again before comparing.
        const int32_t c = getPixelRGB(*miGammaBitmap, x, y);
        EXPECT_EQ(pGammaImage.pixel(x, y), qRgb(c & 255, (c >> 8) & 255, (c >> 16) & 255)) << x << "," << y;
    }
    freeColorFormImages();
    EXPECT_TRUE(pGammaImage.isNull());
    EXPECT_FALSE(miGammaBitmap);
    // Without the files: grey samples and the field painted from its rule, each logged.
    names.sResourcePath = "/nonexistent";
    loadColorFormImages();
    // The first load logged nothing, so these are one line for each sample and one for the colour
    // field.
    EXPECT_EQ(log.size(), size_t(kBkgPicCount + 1));
    EXPECT_EQ(arBkgPicSamples[3].pixel(10, 10) & 0xFFFFFF, 0x989898u);
    EXPECT_EQ(pGammaImage.width(), kGammaW);
}

TEST_F(BkgImages, APictureBecomesATextureAndComesBackAfterALostContext) {
    // The hooks must be in place before the load for the picture to become a texture. The test of
    // the shipped pictures leaves them out and can therefore read the pixels from memory.
    installToolsUi();
    iTableW = 1024;
    iTableH = 768;
    ASSERT_TRUE(loadBkgPicture(11));
    EXPECT_NE(miBkgPicture->Texture, 0u);
    EXPECT_EQ(miBkgPicture->pMem, nullptr) << "the pixels went into the texture";
    // This stands for the lost context. With pMem already null there are no pixels left to upload,
    // so currentBkgPicture has to produce the picture anew, again at the table's width.
    deleteTexture(*miBkgPicture);
    OMyImage *pic = currentBkgPicture();
    ASSERT_NE(pic, nullptr);
    EXPECT_NE(pic->Texture, 0u);
    EXPECT_EQ(pic->W, 1024);
    EXPECT_TRUE(log.empty());
}

TEST_F(BkgImages, ShippedPicturesFitATableOfTheirSizeAsTheyAre) {
    for (int32_t code = kBkgPicFirst; code < kBkgPicFirst + kBkgPicCount; ++code) {
        const std::string name = arBkgPicNames[size_t(code - kBkgPicFirst)];
        OMyImage file;
        ASSERT_TRUE(file.createFromFile(names.sResourcePath + "/" + name + "-1600.jpg", true)) << name;
        ASSERT_EQ(file.W, kBkgPicW) << name;
        ASSERT_EQ(file.H, kBkgPicH) << name;
        // The table size is set before loading because the picture is fitted to it. At the
        // picture's own size nothing may be scaled, so the sampled pixels, the last corner
        // included, must equal the decoded file exactly.
        iTableW = kBkgPicW;
        iTableH = kBkgPicH;
        ASSERT_TRUE(loadBkgPicture(code)) << name;
        ASSERT_EQ(miBkgPicture->W, kBkgPicW);
        for (const auto &[x, y] : {std::pair{0, 0}, {1599, 1199}, {800, 600}, {123, 987}})
            EXPECT_EQ(getPixelRGB(*miBkgPicture, x, y), getPixelRGB(file, x, y)) << name << " " << x << "," << y;
    }
    EXPECT_TRUE(log.empty());
}

} // namespace
