#include "foundations/gui/text_image.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gl_test_view.h"

namespace {

TAttrString caption(const QString &text, int pixelSize, const QColor &colour) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    return TAttrString{text, TTextAttrs{font, colour}};
}

TEST(TextImage, SizeIsTheDrawnSizeRoundedUp) {
    for (const auto &t : {caption("Pocket 1", 13, Qt::white), caption("Wg", 31, QColor()),
                          caption("two\nlines", 12, QColor(200, 10, 10))}) {
        const QSizeF drawn = attrStringSize(t);
        auto img = newImageWithText(t);
        EXPECT_EQ(img->W, static_cast<int>(std::ceil(drawn.width()))) << t.text.toStdString();
        EXPECT_EQ(img->H, static_cast<int>(std::ceil(drawn.height())));
        EXPECT_TRUE(img->bAlpha);
        EXPECT_EQ(img->iBPP, 4);
    }
    auto empty = newImageWithText(caption("", 13, Qt::white));
    EXPECT_EQ(empty->W, 0);
    EXPECT_EQ(empty->Texture, 0u);
}

TEST(TextImage, PixelsArePremultipliedTextColour) {
    auto img = newImageWithText(caption("MMM", 24, QColor(255, 128, 0)));
    ASSERT_GT(img->W, 0);
    int opaque = 0, partial = 0;
    for (int y = 0; y < img->H; ++y)
        for (int x = 0; x < img->W; ++x) {
            const uint8_t *p = getPixelPtr(*img, x, y);
            ASSERT_LE(p[0], p[3]);
            ASSERT_LE(p[1], p[3]);
            ASSERT_LE(p[2], p[3]);
            if (p[3] == 255) {
                ++opaque;
                EXPECT_EQ(getPixelRGB(*img, x, y), 0x0080FF); // R in byte 0: no swap
            } else if (p[3] > 0) {
                ++partial;
            }
        }
    EXPECT_GT(opaque, 0);
    EXPECT_GT(partial, 0); // antialiased edges
    // Without a colour of its own the text is black.
    auto black = newImageWithText(caption("MMM", 24, QColor()));
    bool anyInk = false;
    for (int y = 0; y < black->H; ++y)
        for (int x = 0; x < black->W; ++x)
            if (getPixelAlpha(*black, x, y) > 0) {
                anyInk = true;
                EXPECT_EQ(getPixelRGB(*black, x, y), 0);
            }
    EXPECT_TRUE(anyInk);
}

class TextImageGL : public GLViewTest {};

// With the main view's context the caption gets its texture, and the last
// release of the image deletes it through the image's texture deleter.
TEST_F(TextImageGL, TextureIsMadeAndFreedWithTheImage) {
    auto img = newImageWithText(caption("Side 1", 13, Qt::white));
    const uint32_t name = img->Texture;
    ASSERT_NE(name, 0u);
    EXPECT_NE(img->pMem, nullptr); // the pixels are kept for hit tests
    {
        GLCurrent gl;
        EXPECT_TRUE(gl->glIsTexture(name));
    }
    img.reset();
    GLCurrent gl;
    EXPECT_FALSE(gl->glIsTexture(name));
}

} // namespace
