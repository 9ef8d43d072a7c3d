/*
 * Tests encoding and decoding of pictures in memory and from files, against colours computed by
 * the fixture pattern functions. Images are built or loaded, passed through encodePicture,
 * decodePicture or the newImageFrom functions, and then checked first for layout and then pixel by
 * pixel. The convert flag asks for four bytes a pixel whatever the source holds; without it, an
 * opaque source gives three. The later tests cover refusal: over-large sizes, damaged data and an
 * empty image, where the result must stay empty.
 */
#include "foundations/image_codecs.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "foundations/image.h"
#include "tests/support/file_bytes.h"
#include "tools/make-image-fixtures/pattern.h"

namespace {

std::string dataPath(const std::string &name) { return std::string(TOLVA_TEST_DATA) + "/images/" + name; }


// An image of the fixture size with the fixture's colours (and alpha).
OMyImagePtr patternImage(bool withAlpha) {
    // Uses the same pattern functions that supply the expected values for the fixture files, so
    // built images and loaded ones can be held to one standard.
    auto img = newImageAlpha(fixture::kW, fixture::kH, withAlpha);
    for (int y = 0; y < img->H; ++y)
        for (int x = 0; x < img->W; ++x) {
            uint8_t *p = getPixelPtr(*img, x, y);
            p[0] = fixture::red(x, y), p[1] = fixture::green(x, y), p[2] = fixture::blue(x, y);
            if (withAlpha) p[3] = fixture::alpha(x, y);
        }
    return img;
}

// A failed ASSERT leaves only this helper, not the calling test, which goes on with its next
// statement. Sizes are compared first because the loops read both images with the bounds of a.
void expectSamePixels(const OMyImage &a, const OMyImage &b, bool compareAlpha) {
    ASSERT_EQ(a.W, b.W);
    ASSERT_EQ(a.H, b.H);
    for (int y = 0; y < a.H; ++y)
        for (int x = 0; x < a.W; ++x) {
            // The RGB value carries no alpha, so images of three and four bytes a pixel can be
            // compared here.
            ASSERT_EQ(getPixelRGB(a, x, y), getPixelRGB(b, x, y)) << x << "," << y;
            if (compareAlpha) {
                ASSERT_EQ(getPixelAlpha(a, x, y), getPixelAlpha(b, x, y)) << x << "," << y;
            }
        }
}

// Every decoded picture must come back in R, G, B[, A] byte order with the
// layout the header promises.
void expectNormalLayout(const OMyImage &img, bool alpha) {
    ASSERT_GT(img.W, 0);
    EXPECT_EQ(img.bAlpha, alpha);
    EXPECT_EQ(img.iBPP, alpha ? 4 : 3);
    EXPECT_GE(img.iBPL, img.W * img.iBPP);
    // Rows are padded to a multiple of 4 bytes, so the stride can exceed W * iBPP: 5 RGB pixels
    // take 15 bytes and a stride of 16. Code that walks the pixels has to step by iBPL.
    EXPECT_EQ(img.iBPL % 4, 0);
    EXPECT_EQ(img.size.cx, img.W);
    EXPECT_EQ(img.size.cy, img.H);
    EXPECT_GE(img.Bitmap.size(), static_cast<size_t>(img.iBPL) * img.H);
}

TEST(ImageCodecs, RoundTripsKeepEveryByteAndByteOrder) {
    struct Case {
        TImageFileType type;
        bool alpha;
        bool alphaSurvives;
    } cases[] = {
        {TImageFileType::PNG, false, false}, {TImageFileType::PNG, true, true},
        {TImageFileType::TIFF, false, false},
        {TImageFileType::BMP, false, false}, {TImageFileType::BMP, true, false}, // BMP drops alpha
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(c.type) << " alpha " << c.alpha);
        auto src = patternImage(c.alpha);
        std::vector<uint8_t> file;
        ASSERT_TRUE(encodePicture(*src, c.type, file));
        for (bool convert : {false, true}) {
            OMyImage back;
            ASSERT_TRUE(decodePicture(file.data(), file.size(), convert, back));
            // Alpha is expected if it was asked for or if the file kept it. BMP with alpha
            // therefore comes back with 3 bytes a pixel when convert is false and 4 when it is
            // true.
            expectNormalLayout(back, convert || c.alphaSurvives);
            expectSamePixels(*src, back, c.alphaSurvives);
            if (!c.alphaSurvives && convert) {
                // Where the file holds no alpha, the added byte must be opaque, not 0, or the
                // picture would vanish when blended.
                EXPECT_EQ(getPixelAlpha(back, 1, 1), 255);
            }
        }
    }
}

// The saved piece map: an opaque RGBA map whose blue byte holds a piece code
// and red byte a mark must come back byte for byte through TIFF.
TEST(ImageCodecs, OpaquePieceMapSurvivesTiff) {
    // A width above 256 makes x need two bytes, so the low byte in blue repeats and green tells
    // the halves apart: x = 299, y = 0 gives red 45 (2093 mod 256), green 1 and blue 43.
    auto map = newImage(300, 7);
    for (int y = 0; y < map->H; ++y)
        for (int x = 0; x < map->W; ++x) {
            uint8_t *p = getPixelPtr(*map, x, y);
            p[0] = static_cast<uint8_t>(x * 7 + y), p[1] = static_cast<uint8_t>(x >> 8), p[2] = static_cast<uint8_t>(x);
            p[3] = 255;
        }
    std::vector<uint8_t> tiff;
    ASSERT_TRUE(encodePicture(*map, TImageFileType::TIFF, tiff));
    auto back = newImageFromData(tiff, false);
    // Even though every alpha is 255, the picture must come back with four bytes a pixel; reducing
    // it to RGB would change the layout the buffer comparison relies on.
    expectNormalLayout(*back, true);
    ASSERT_EQ(back->Bitmap.size(), map->Bitmap.size());
    EXPECT_TRUE(back->Bitmap == map->Bitmap);
}

TEST(ImageCodecs, OddDepthsDecodeToUsablePictures) {
    using namespace fixture;
    // Splits a 0xAARRGGBB palette entry into R, G, B, A: 0x80123456 becomes 0x12, 0x34, 0x56,
    // 0x80. The cases for palettes without transparency first set the top byte to 255.
    auto rgbaOf = [](uint32_t argb) {
        return std::array<int, 4>{int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF), int(argb >> 24)};
    };
    // Names a fixture, whether it should decode with alpha, and a function giving the expected
    // 8-bit R, G, B, A at a pixel. The 16-bit files are held to 8-bit values too, so decoding has
    // to reduce them.
    struct Case {
        const char *file;
        bool alpha;
        std::function<std::array<int, 4>(int, int)> expect;
    } cases[] = {
        {"grey8.png", false, [](int x, int y) { return std::array<int, 4>{grey(x, y), grey(x, y), grey(x, y), 255}; }},
        {"grey16.png", false, [](int x, int y) { return std::array<int, 4>{grey(x, y), grey(x, y), grey(x, y), 255}; }},
        {"palette.png", false, [&](int x, int y) { return rgbaOf(kPalette[paletteIndex(x, y)] | 0xFF000000u); }},
        {"palette.bmp", false, [&](int x, int y) { return rgbaOf(kPalette[paletteIndex(x, y)] | 0xFF000000u); }},
        {"palette-alpha.png", true, [&](int x, int y) { return rgbaOf(kPalette[paletteIndex(x, y)]); }},
        {"rgb16.png", false, [](int x, int y) { return std::array<int, 4>{red(x, y), green(x, y), blue(x, y), 255}; }},
        {"rgb16.tif", false, [](int x, int y) { return std::array<int, 4>{red(x, y), green(x, y), blue(x, y), 255}; }},
        {"rgba16.png", true,
         [](int x, int y) { return std::array<int, 4>{red(x, y), green(x, y), blue(x, y), alpha(x, y)}; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        // Reading from a path and from bytes in memory are separate entry points and must give the
        // same picture.
        for (bool fromFile : {false, true}) {
            OMyImagePtr img = fromFile ? newImageFromFile(dataPath(c.file), false)
                                       : newImageFromData(readFileBytes(dataPath(c.file)), false);
            expectNormalLayout(*img, c.alpha);
            ASSERT_EQ(img->W, kW);
            ASSERT_EQ(img->H, kH);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const auto e = c.expect(x, y);
                    const uint8_t *p = getPixelPtr(*img, x, y);
                    // Fully transparent pixels carry no colour worth comparing.
                    if (e[3] != 0) {
                        ASSERT_EQ((std::array<int, 3>{p[0], p[1], p[2]}), (std::array<int, 3>{e[0], e[1], e[2]}))
                            << x << "," << y;
                    }
                    // Alpha is compared for transparent pixels as well, for which the colour check
                    // is skipped.
                    ASSERT_EQ(getPixelAlpha(*img, x, y), e[3]) << x << "," << y;
                }
        }
    }
}

TEST(ImageCodecs, GifWithTransparentIndexDecodes) {
    using namespace fixture;
    auto img = newImageFromFile(dataPath("palette-alpha.gif"), false);
    expectNormalLayout(*img, true);
    ASSERT_EQ(img->W, kW);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t c = kPalette[paletteIndex(x, y)];
            // Palette index 3 is the transparent one in this fixture; its colour is not checked,
            // since nothing of it is visible.
            if (paletteIndex(x, y) == 3) {
                EXPECT_EQ(getPixelAlpha(*img, x, y), 0);
            } else {
                // Turns the palette's 0xRRGGBB order into the image's order with red lowest:
                // 0x123456 gives 0x12 + 0x3400 + 0x560000 = 0x563412.
                EXPECT_EQ(getPixelRGB(*img, x, y), int32_t((c >> 16 & 0xFF) | (c & 0xFF00) | (c & 0xFF) << 16));
                EXPECT_EQ(getPixelAlpha(*img, x, y), 255);
            }
        }
}

TEST(ImageCodecs, LossyPicturesDecodeCloseToTheirSource) {
    // JPEG does not keep exact values, so a channel may be off by up to 12: a source grey of 90
    // passes from 78 to 102.
    auto near = [](int a, int b) { return std::abs(a - b) <= 12; };
    auto grey = newImageFromFile(dataPath("grey.jpg"), true);
    expectNormalLayout(*grey, true);
    const uint8_t *p = getPixelPtr(*grey, 8, 8);
    EXPECT_TRUE(near(p[0], 90) && near(p[1], 90) && near(p[2], 90) && p[3] == 255);

    // Stored 16 x 8 with orientation 6: shown 8 x 16, the red half on top.
    auto turned = newImageFromFile(dataPath("exif-orientation6.jpg"), false);
    expectNormalLayout(*turned, false);
    // Orientation 6 is a quarter turn, so the shown width is the stored height and the other way
    // round.
    ASSERT_EQ(turned->W, fixture::kExifH);
    ASSERT_EQ(turned->H, fixture::kExifW);
    // Rows 3 and 12 lie well inside the two halves, which meet at row 8, so colour bleeding at the
    // seam does not affect the samples.
    const uint8_t *top = getPixelPtr(*turned, 4, 3), *bottom = getPixelPtr(*turned, 4, 12);
    EXPECT_TRUE(near(top[0], 255) && near(top[2], 0)) << int(top[0]) << " " << int(top[2]);
    EXPECT_TRUE(near(bottom[0], 0) && near(bottom[2], 255)) << int(bottom[0]) << " " << int(bottom[2]);
}

// The game's own BMP layout is read by a direct path; it must give what the
// general reader gives (which reads files).
TEST(ImageCodecs, OwnBmpReadsAsTheGeneralReader) {
    auto src = patternImage(true);
    // The source has alpha but the BMP does not keep it, so convert decides between three and four
    // bytes a pixel in both readers.
    const auto bmp = encodeImageBMP(*src);
    const std::string path = std::string(TOLVA_BINARY_DIR) + "/own-layout.bmp";
    writeFileBytes(path, bmp);
    for (bool convert : {false, true}) {
        OMyImage direct, general;
        ASSERT_TRUE(decodePicture(bmp.data(), bmp.size(), convert, direct));
        ASSERT_TRUE(decodePictureFile(path, convert, general));
        EXPECT_EQ(direct.iBPP, general.iBPP);
        EXPECT_EQ(direct.iBPL, general.iBPL);
        EXPECT_EQ(direct.bAlpha, general.bAlpha);
        // Compares the full buffers, so the row padding has to match as well as the pixels.
        EXPECT_EQ(direct.Bitmap, general.Bitmap);
    }
    std::remove(path.c_str());
}

// A BMP header is enough to announce a picture's size; pictures beyond what
// the game can cut are refused before their pixels are decoded.
std::vector<uint8_t> bmpHeader(int32_t w, int32_t h) {
    // 54 bytes are the 14-byte file header and the 40-byte info header; 16 zero bytes follow as a
    // token amount of pixel data. Header fields not set below stay 0, which for the compression
    // field means uncompressed.
    std::vector<uint8_t> b(54 + 16, 0);
    // Writes the low n bytes of v, lowest first, as BMP stores its numbers: 8000 (0x1F40) in 4
    // bytes becomes 40 1F 00 00.
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put(2, static_cast<uint32_t>(b.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(w), 4);
    // The cast keeps the bit pattern of a negative height, which in BMP marks rows stored top to
    // bottom: -7000 is written as A8 E4 FF FF.
    put(22, static_cast<uint32_t>(h), 4);
    put(26, 1, 2);
    put(28, 32, 2);
    return b;
}

TEST(ImageCodecs, RefusesOverLargePictures) {
    // The first size has 56 million pixels; the next two have only 400,000 but one side that is
    // too long. The negative height must count by its magnitude, as a negative area would slip
    // under the limit.
    for (auto [w, h] : {std::pair{8000, 7000}, {40000, 10}, {10, 40000}, {8000, -7000}}) {
        const auto bytes = bmpHeader(w, h);
        OMyImage img;
        std::string error;
        EXPECT_FALSE(decodePicture(bytes.data(), bytes.size(), false, img, &error)) << w << "x" << h;
        EXPECT_NE(error.find("too large"), std::string::npos) << error;
        EXPECT_EQ(img.W, 0);
        EXPECT_EQ(img.pMem, nullptr);
    }
    EXPECT_TRUE(isPictureSizeAllowed(kMaxPictureSide, 1000));
    // The area limit is inclusive: 50,000,000 pixels pass and 10000 * 5001 = 50,010,000 do not.
    // The side limit is inclusive as well, and a side of 0 is refused.
    EXPECT_TRUE(isPictureSizeAllowed(10000, 5000));
    EXPECT_FALSE(isPictureSizeAllowed(10000, 5001));
    EXPECT_FALSE(isPictureSizeAllowed(kMaxPictureSide + 1, 1));
    EXPECT_FALSE(isPictureSizeAllowed(0, 10));
}

TEST(ImageCodecs, BrokenInputFailsCleanly) {
    const auto png = readFileBytes(dataPath("rgb16.png"));
    const auto bmp = encodeImageBMP(*patternImage(false));
    // The bare 4 x 4 header announces 64 bytes of 32-bit pixels but carries 16, so a reader has to
    // check the length before it copies rows.
    const std::vector<std::vector<uint8_t>> inputs = {
        {},
        {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'},
        std::vector<uint8_t>(png.begin(), png.begin() + 40), // cut inside the header chunk
        bmpHeader(4, 4),                                     // header without pixels
        std::vector<uint8_t>(bmp.begin(), bmp.end() - 1),    // last pixel byte missing
    };
    for (const auto &in : inputs) {
        // Failure is reported through an image without size or memory, not a null pointer, so
        // callers test W.
        auto img = newImageFromData(in, true);
        EXPECT_EQ(img->W, 0);
        EXPECT_EQ(img->H, 0);
        EXPECT_EQ(img->pMem, nullptr);
    }
    EXPECT_EQ(newImageFromFile(dataPath("no-such-file.png"), false)->W, 0);

    // The PNG reader allocates a chunk's declared length before reading it:
    // a chunk that claims more bytes than the file holds (2 GB of text, 2
    // bytes there) is refused before that, while bytes after the end chunk
    // change nothing.
    const size_t afterHeader = 8 + 12 + 13;  // signature, IHDR chunk
    // The 33 bytes kept are the 8-byte signature and the header chunk: 13 bytes of data plus 4
    // each for length, type and checksum. The false chunk goes exactly on the boundary where the
    // next one is expected.
    std::vector<uint8_t> claims(png.begin(), png.begin() + afterHeader);
    // PNG lengths are stored highest byte first, so these four bytes claim 0x7F000000 =
    // 2,130,706,432 bytes of text.
    const uint8_t text[] = {0x7F, 0x00, 0x00, 0x00, 't', 'E', 'X', 't', 'A', 'B'};
    claims.insert(claims.end(), std::begin(text), std::end(text));
    claims.insert(claims.end(), png.begin() + afterHeader, png.end());
    OMyImage img;
    std::string error;
    EXPECT_FALSE(decodePicture(claims.data(), claims.size(), false, img, &error));
    EXPECT_NE(error.find("runs past its end"), std::string::npos) << error;
    std::vector<uint8_t> trailed = png;
    // Read as a chunk, these bytes would claim a length of 0xFFFFFFFF, so the length check has to
    // stop at the end chunk for the picture to be accepted.
    trailed.insert(trailed.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1});
    EXPECT_TRUE(decodePicture(trailed.data(), trailed.size(), false, img, &error)) << error;

    OMyImage empty;
    // The buffer starts with content so that a failed encode can be seen to empty it, leaving no
    // old bytes to be taken for a file.
    std::vector<uint8_t> out{1, 2, 3};
    EXPECT_FALSE(encodePicture(empty, TImageFileType::PNG, out));
    EXPECT_TRUE(out.empty());
}

} // namespace
