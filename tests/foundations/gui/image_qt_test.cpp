/*
 * Checks the passage between OMyImage and QImage both ways: a view shares the image's bytes, a
 * copy has its own, and a picture taken from Qt ends up in red, green, blue order. Pixels are
 * written on one side and read on the other, so swapped channels or a wrong row length show as
 * wrong colours.
 */
#include "foundations/gui/image_qt.h"

#include <QPainter>
#include <gtest/gtest.h>

#include "foundations/image_codecs.h"

namespace {

TEST(ImageQt, ViewDrawsIntoTheImageBytes) {
    for (bool alpha : {true, false}) {
        // 5 wide: RGB rows of 15 bytes, RGB decoded rows padded to 16.
        auto made = newImageAlpha(5, 3, alpha);
        std::vector<uint8_t> file;
        ASSERT_TRUE(encodePicture(*made, TImageFileType::PNG, file));
        for (const auto &img : {made, newImageFromData(file, false)}) {
            SCOPED_TRACE(testing::Message() << "alpha " << alpha << " bpl " << img->iBPL);
            QImage view = imageBitmapView(*img);
            ASSERT_FALSE(view.isNull());
            {
                // The painter must end before the bytes are read.
                QPainter p(&view);
                p.fillRect(QRect(1, 1, 3, 2), QColor(0x12, 0x34, 0x56));
            }
            // A QImage that detached while being painted would point to other memory here.
            EXPECT_EQ(view.constBits(), img->pMem); // still the image's memory
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x) {
                    const bool in = x >= 1 && x <= 3 && y >= 1;
                    // Red is the lowest byte of the packed value, so 0x12, 0x34, 0x56 reads as
                    // 0x563412.
                    EXPECT_EQ(getPixelRGB(*img, x, y), in ? 0x563412 : 0) << x << "," << y;
                }
            if (img->bAlpha) {
                EXPECT_EQ(getPixelAlpha(*img, 2, 2), 255);
            }
        }
    }
}

TEST(ImageQt, CopyIsIndependentAndKeepsColours) {
    auto img = newImage(2, 2);
    setPixelRGB(*img, 1, 0, 0x0000FF);
    getPixelPtr(*img, 1, 0)[3] = 255;
    const QImage copy = copyNSImage(*img);
    // Turning the original green must leave the copy red.
    setPixelRGB(*img, 1, 0, 0x00FF00);
    EXPECT_EQ(copy.pixelColor(1, 0), QColor(255, 0, 0));
    EXPECT_EQ(copy.pixelColor(0, 0).alpha(), 0);

    OMyImage empty;
    EXPECT_TRUE(copyNSImage(empty).isNull());
    EXPECT_TRUE(imageBitmapView(empty).isNull());
}

TEST(ImageQt, PlatformPicturesBecomeRgbBytes) {
    // Qt's own 32-bit layout is B, G, R, A in memory; the image must not swap.
    QImage argb(3, 1, QImage::Format_ARGB32);
    argb.fill(QColor(0x12, 0x34, 0x56, 0x80));
    QImage grey(3, 1, QImage::Format_Grayscale8);
    grey.fill(QColor(7, 7, 7));
    struct Case {
        const QImage *picture;
        bool convert;
        bool alpha;
        int32_t rgb;
        int alphaByte;
    } cases[] = {
        {&argb, false, true, 0x563412, 0x80},
        {&grey, false, false, 0x070707, 255},
        {&grey, true, true, 0x070707, 255},
    };
    for (const auto &c : cases) {
        OMyImage img;
        // Colours stay unmultiplied: at alpha 0x80, premultiplying would turn red 0x12 into 0x09.
        // Without an alpha channel, getPixelAlpha reports 255.
        ASSERT_TRUE(createFromImage(img, *c.picture, c.convert));
        EXPECT_EQ(img.bAlpha, c.alpha);
        EXPECT_EQ(getPixelRGB(img, 2, 0), c.rgb);
        EXPECT_EQ(getPixelAlpha(img, 2, 0), c.alphaByte);
    }
    OMyImage img;
    EXPECT_FALSE(createFromImage(img, QImage(), false));
    EXPECT_EQ(img.W, 0);
}

} // namespace
