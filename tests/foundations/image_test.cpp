#include "foundations/image.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using Pixels = std::set<std::pair<int, int>>;

// The pixels of img whose colour is c.
Pixels pixelsOf(const OMyImage &img, int32_t c) {
    Pixels out;
    for (int y = 0; y < img.H; ++y)
        for (int x = 0; x < img.W; ++x)
            if (getPixelRGB(img, x, y) == c) out.insert({x, y});
    return out;
}

TEST(ImagePixels, ReadsAndWritesInsideOnly) {
    auto img = newImage(3, 2);
    ASSERT_EQ(img->W, 3);
    EXPECT_EQ(img->iBPP, 4);
    EXPECT_EQ(img->iBPL, 12);
    EXPECT_EQ(getPixelRGB(*img, 0, 0), 0);
    uint8_t *p = getPixelPtr(*img, 1, 1);
    p[0] = 0x12, p[1] = 0x34, p[2] = 0x56, p[3] = 7;
    EXPECT_EQ(getPixelRGB(*img, 1, 1), 0x563412);
    EXPECT_EQ(getPixelAlpha(*img, 1, 1), 7);
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, 2}, {0, -1}}) {
        EXPECT_EQ(getPixelRGB(*img, x, y), -1);
        EXPECT_EQ(getPixelAlpha(*img, x, y), 255);
        setPixelRGB(*img, x, y, 0xFFFFFF); // must not write anywhere
    }
    EXPECT_EQ(pixelsOf(*img, 0xFFFFFF).size(), 0u);
}

TEST(ImagePixels, AlphaOfRgbImageIsOpaque) {
    auto img = newImageAlpha(2, 1, false);
    ASSERT_EQ(img->iBPP, 3);
    // Byte 3 of the last pixel would lie past the buffer; the next pixel's red elsewhere.
    setPixelRGB(*img, 1, 0, 0x000011);
    EXPECT_EQ(getPixelAlpha(*img, 0, 0), 255);
    EXPECT_EQ(getPixelAlpha(*img, 1, 0), 255);
}

TEST(ImageDraw, LinesFollowBresenhamAndClip) {
    struct Case {
        int x1, y1, x2, y2;
        Pixels expect;
    } cases[] = {
        {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {0, 0, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
        {3, 5, 3, 5, {{3, 5}}},
        {7, 1, 12, 1, {{7, 1}}},            // last column, running out to the right
        {2, 7, 2, 20, {{2, 7}}},            // last row, running out downwards
        {-3, 2, 1, 2, {{0, 2}, {1, 2}}},    // starts left of the image
        {-5, -5, -1, -9, {}},               // wholly outside
        {20, 0, 30, 5, {}},
        {-2, -2, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
    };
    for (const auto &c : cases) {
        auto img = newImage(8, 8);
        drawLine(*img, c.x1, c.y1, c.x2, c.y2, 0x0000FF);
        EXPECT_EQ(pixelsOf(*img, 0x0000FF), c.expect) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    }
}

} // namespace
