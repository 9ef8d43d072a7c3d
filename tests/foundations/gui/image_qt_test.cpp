/*
 * Checks the bridge between OMyImage and QImage in both directions, and that JPEG decoding agrees
 * with Qt's own reader. One direction is a view that shares the image's memory or a copy that owns
 * its bytes; the other fills an OMyImage from a QImage. Throughout, a pixel read as a number has
 * red in its lowest byte, so the colour 0x12, 0x34, 0x56 reads as 0x563412. The JPEG test takes
 * its expected bytes from createFromImage, so it means little unless the tests before it pass.
 */
#include "foundations/gui/image_qt.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <gtest/gtest.h>

#include "foundations/image_codecs.h"

namespace {

TEST(ImageQt, ViewDrawsIntoTheImageBytes) {
    for (bool alpha : {true, false}) {
        // 5 wide: RGB rows of 15 bytes, RGB decoded rows padded to 16.
        auto made = newImageAlpha(5, 3, alpha);
        // The file is encoded, and decoded again in the loop's list, before anything is painted,
        // so both images start out blank and the expected 0 outside the rectangle holds for the
        // decoded one too.
        std::vector<uint8_t> file;
        ASSERT_TRUE(encodePicture(*made, TImageFileType::PNG, file));
        for (const auto &img : {made, newImageFromData(file, false)}) {
            SCOPED_TRACE(testing::Message() << "alpha " << alpha << " bpl " << img->iBPL);
            QImage view = imageBitmapView(*img);
            ASSERT_FALSE(view.isNull());
            {
                // The inner block ends the painter before the pixels are read back through the
                // image.
                QPainter p(&view);
                p.fillRect(QRect(1, 1, 3, 2), QColor(0x12, 0x34, 0x56));
            }
            // constBits() does not detach, so asking for the pointer cannot itself cause the copy
            // this line looks for.
            EXPECT_EQ(view.constBits(), img->pMem); // still the image's memory
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x) {
                    // The rectangle starts at (1, 1) and is 3 by 2, so it covers x 1 to 3 and y 1
                    // to 2; with a height of 3 no upper test on y is needed.
                    const bool in = x >= 1 && x <= 3 && y >= 1;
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
    // The colour setter is given no alpha, so the byte is set by hand; QColor(255, 0, 0) is opaque
    // and would not compare equal otherwise.
    getPixelPtr(*img, 1, 0)[3] = 255;
    const QImage copy = copyNSImage(*img);
    // Turning the source green after the copy shows whether the two share memory: the copy must
    // still be red.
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
    // Format_ARGB32 is not premultiplied, so the half-transparent fill keeps its colour bytes and
    // the expected value is not scaled by 0x80.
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
    // An image without alpha still reports 255 for a pixel's alpha, which is why the grey case
    // expects 255 with and without conversion.
    for (const auto &c : cases) {
        OMyImage img;
        ASSERT_TRUE(createFromImage(img, *c.picture, c.convert));
        EXPECT_EQ(img.bAlpha, c.alpha);
        EXPECT_EQ(getPixelRGB(img, 2, 0), c.rgb);
        EXPECT_EQ(getPixelAlpha(img, 2, 0), c.alphaByte);
    }
    OMyImage img;
    // A null picture must be refused and leave the target without a size.
    EXPECT_FALSE(createFromImage(img, QImage(), false));
    EXPECT_EQ(img.W, 0);
}

// Qt's 32-bit pictures (JPEG comes as RGB32) are taken without its own
// conversion: the bytes must be those the conversion gives, the top byte of
// RGB32 words not read as alpha, RGB rows padded as Qt pads them.
TEST(ImageQt, ThirtyTwoBitPicturesGiveTheConvertedBytes) {
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32})
        for (const bool convert : {false, true}) {
            SCOPED_TRACE(testing::Message() << "format " << format << " convert " << convert);
            QImage picture(5, 3, format);
            uint32_t r = 7;
            for (int y = 0; y < picture.height(); ++y) {
                QRgb *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
                // Unsigned arithmetic wraps, so the pixels are the same on every run. The first is
                // 7 * 1664525 + 1013904223 = 0x3D20BDBA: its top byte 0x3D has to come out as
                // alpha for ARGB32, but as 255 for RGB32 when converting.
                for (int x = 0; x < picture.width(); ++x) line[x] = r = r * 1664525u + 1013904223u;
            }
            const bool alpha = convert || format == QImage::Format_ARGB32;
            const QImage expected = picture.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
            OMyImage img;
            ASSERT_TRUE(createFromImage(img, picture, convert));
            ASSERT_EQ(img.iBPP, alpha ? 4 : 3);
            // Five RGB pixels take 15 bytes and are padded to 16; five RGBA pixels fill 20
            // exactly.
            EXPECT_EQ(img.iBPL, alpha ? 20 : 16);
            for (int y = 0; y < picture.height(); ++y) {
                const uint8_t *got = getPixelPtr(img, 0, y);
                // The comparison covers the 5 * iBPP pixel bytes and leaves out the padding, whose
                // content is not part of the picture.
                const std::vector<uint8_t> row(got, got + 5 * img.iBPP),
                    want(expected.constScanLine(y), expected.constScanLine(y) + 5 * img.iBPP);
                EXPECT_EQ(row, want) << "row " << y;
            }
        }
}

// JPEG pictures, read straight into the image where they can be: the same
// bytes as Qt's own reading and conversion, upright by their orientation,
// for colour, grey and turned pictures, as RGBA and as RGB.
TEST(ImageQt, JpegPicturesGiveTheBytesOfQtsOwnReading) {
    // Neither 37 nor 21 is a multiple of 8, so the JPEG has partly used blocks at its right and
    // bottom edges, and its RGB rows need padding (111 bytes to 112).
    QImage colour(37, 21, QImage::Format_RGB32);
    // qRgb keeps the low 8 bits of each part, so the blue value wraps: x = 35, y = 20 gives 55 * 5
    // = 275, stored as 19.
    for (int y = 0; y < colour.height(); ++y)
        for (int x = 0; x < colour.width(); ++x) colour.setPixel(x, y, qRgb(x * 7, y * 11, (x ^ y) * 5));
    QByteArray made;
    {
        QBuffer buffer(&made);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(colour.save(&buffer, "JPG", 80));
    }
    auto fileBytes = [](const char *name) {
        QFile f(QString::fromUtf8(TOLVA_TEST_DATA) + "/images/" + name);
        // A file that cannot be opened yields an empty array, which the loop's first assertion
        // reports.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    for (const QByteArray &bytes : {made, fileBytes("grey.jpg"), fileBytes("exif-orientation6.jpg")}) {
        ASSERT_FALSE(bytes.isEmpty());
        for (const bool convert : {true, false}) {
            SCOPED_TRACE(testing::Message() << bytes.size() << " bytes, convert " << convert);
            QBuffer buffer;
            buffer.setData(bytes);
            QImageReader reader(&buffer);
            // QImageReader ignores the stored orientation unless told otherwise; without this the
            // turned picture would be expected with its sides swapped.
            reader.setAutoTransform(true);
            const QImage read = reader.read();
            ASSERT_FALSE(read.isNull());
            OMyImage expected, img;
            ASSERT_TRUE(createFromImage(expected, read, convert));
            ASSERT_TRUE(decodePicture(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()),
                                      convert, img));
            ASSERT_EQ(img.W, expected.W);
            ASSERT_EQ(img.H, expected.H);
            ASSERT_EQ(img.iBPP, expected.iBPP);
            ASSERT_EQ(img.iBPL, expected.iBPL);
            // Compares the whole buffer, row padding included, which is meaningful only once the
            // sizes and strides above agree.
            EXPECT_TRUE(img.Bitmap == expected.Bitmap);
        }
    }
}

} // namespace
