/*
 * Tests the image type and its pixel operations on images whose result can be worked out: access,
 * lines, rectangles, flood fill, block copy, scaling and BMP output. Colours are packed with red
 * in the low byte, and pixelsOf turns the pixels of one colour into a set, so drawing tests
 * compare shapes and not buffers. Flood fill is checked against a slow reference: makeMap builds a
 * map, referenceRegion finds the region, and checkFill runs the real fill and compares. The
 * reference has to run first, since the fill changes the map it reads.
 */
#include "foundations/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>
#include <deque>
#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace {

using Pixels = std::set<std::pair<int, int>>;

// The pixels of img whose colour is c.
Pixels pixelsOf(const OMyImage &img, int32_t c) {
    // New images are black, so a test must draw in a colour other than 0 for its pixels to stand
    // out. Alpha plays no part.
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
        // -1 cannot be a colour, as packed colours run from 0 to 0xFFFFFF, so it marks a point
        // outside.
        EXPECT_EQ(getPixelRGB(*img, x, y), -1);
        EXPECT_EQ(getPixelAlpha(*img, x, y), 255);
        setPixelRGB(*img, x, y, 0xFFFFFF); // must not write anywhere
    }
    // Searches the whole image, because an unchecked write at (3, 0) would land on (0, 1), where
    // the next row starts.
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
        // Ends are included, and ties depend on the direction of travel: from (0, 0) to (4, 2) the
        // halfway point at x = 1 goes to y = 1, while the way back gives y = 0 there. A line and
        // its reverse can thus be different pixel sets.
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

TEST(ImageCreate, BadSizesGiveEmptyImages) {
    // One bad side empties both. 70000 x 70000 RGBA is 19.6 billion bytes, more than 32 bits can
    // hold, so a wrapped product must not pass for a valid size.
    for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-1, 5}, {5, -3}, {70000, 70000}, {0x7FFFFFFF, 2}}) {
        auto img = newImageAlpha(w, h, true);
        EXPECT_EQ(img->W, 0) << w << "x" << h;
        EXPECT_EQ(img->H, 0);
        EXPECT_EQ(img->pMem, nullptr);
        // Every operation must take an empty image quietly.
        drawLine(*img, 0, 0, 3, 3, 1);
        fillRectRGB(*img, 0, 0, 2, 2, 1);
        TEdgeRect box;
        floodFill(*img, 0, 0, 1, true, &box);
        EXPECT_TRUE(encodeImageBMP(*img).empty());
    }
    auto rgb = newImageAlpha(5, 2, false);
    EXPECT_EQ(rgb->iBPL, 15);
    EXPECT_FALSE(rgb->bAlpha);
    EXPECT_TRUE(std::all_of(rgb->Bitmap.begin(), rgb->Bitmap.end(), [](uint8_t b) { return b == 0; }));
}

std::vector<uint32_t> gDeleted;

TEST(ImageCreate, ReleaseDeletesTextureThroughTheHook) {
    setImageTextureDeleter([](uint32_t name) { gDeleted.push_back(name); });
    {
        auto a = newImage(2, 2), b = newImage(2, 2);
        a->Texture = 7;
        auto shared = a; // a second holder keeps the texture alive
        a.reset();
        EXPECT_TRUE(gDeleted.empty());
    }
    // One entry although two images were released: b never got a texture, and a's was deleted
    // once, when shared went out of scope.
    EXPECT_EQ(gDeleted, std::vector<uint32_t>{7});
    // Takes the hook out again so that images released later do not add to gDeleted.
    setImageTextureDeleter(nullptr);

    auto img = newImage(3, 3);
    // Dropping the pixels keeps the size; a read must then answer as for a point outside rather
    // than follow a null pointer.
    img->dropBitmap();
    EXPECT_EQ(img->pMem, nullptr);
    EXPECT_EQ(img->W, 3);
    EXPECT_EQ(getPixelRGB(*img, 1, 1), -1);
    EXPECT_EQ(getPixelAlpha(*img, 1, 1), 255);
}

TEST(ImageDraw, FillRectIsCutToTheImage) {
    struct Case {
        int x, y, w, h;
        // Pixels expected in the 6 x 4 image: {-2, -2, 4, 4} covers columns and rows -2 to 1, of
        // which 2 x 2 are inside. In the last case x + w exceeds a 32-bit int, so the cut must not
        // depend on that sum wrapping.
        int expectCount;
    } cases[] = {
        {1, 1, 2, 2, 4}, {-2, -2, 4, 4, 4}, {4, 3, 10, 10, 2}, {-100, 0, 1000, 1, 6}, {0, 0, 0, 5, 0},
        {2, 2, -1, 3, 0}, {6, 0, 2, 2, 0},   {0, 4, 6, 1, 0},  {0x7FFFFFF0, 0, 0x7FFFFFFF, 1, 0},
    };
    for (const auto &c : cases) {
        auto img = newImage(6, 4);
        fillRectRGB(*img, c.x, c.y, c.w, c.h, 0x00FF00);
        EXPECT_EQ(static_cast<int>(pixelsOf(*img, 0x00FF00).size()), c.expectCount) << c.x << "," << c.y;
        EXPECT_EQ(getPixelAlpha(*img, 0, 0), 0); // alpha is left alone
    }
}

// ---------------------------------------------------------------------------
// Flood fill against a plain breadth-first reference.

struct Lcg {
    uint32_t s;
    // Steps first, then returns the upper 24 bits, as the low bits of such a generator repeat
    // quickly. The step relies on unsigned wrap-around, and a fixed seed gives the same noise at
    // every run.
    uint32_t next() { return s = s * 1103515245u + 12345u, s >> 8; }
};

// Fills a w x h RGBA map from a predicate: true = wall (black), else white.
// Alpha bytes are set to a pattern so that a fill touching them shows.
OMyImagePtr makeMap(int w, int h, const std::function<bool(int, int)> &wall) {
    auto img = newImage(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            setPixelRGB(*img, x, y, wall(x, y) ? 0x000000 : 0xFFFFFF);
            getPixelPtr(*img, x, y)[3] = static_cast<uint8_t>(x * 31 + y * 17);
        }
    return img;
}

Pixels referenceRegion(const OMyImage &img, int sx, int sy, TEdgeRect &box) {
    Pixels out;
    // For a seed outside, this box at the seed is the result, with an empty region.
    box = {sx, sy, sx, sy};
    const int32_t c = getPixelRGB(img, sx, sy);
    if (c < 0) return out;
    std::vector<char> seen(static_cast<size_t>(img.W) * img.H, 0);
    std::deque<std::pair<int, int>> q{{sx, sy}};
    // Marked when queued, not when taken out, so a pixel reached from two sides enters the queue
    // once.
    seen[static_cast<size_t>(sy) * img.W + sx] = 1;
    while (!q.empty()) {
        auto [x, y] = q.front();
        q.pop_front();
        out.insert({x, y});
        box = {std::min(box.l, x), std::min(box.t, y), std::max(box.r, x), std::max(box.b, y)};
        const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (auto &dd : d) {
            const int nx = x + dd[0], ny = y + dd[1];
            if (nx < 0 || ny < 0 || nx >= img.W || ny >= img.H) continue;
            char &s = seen[static_cast<size_t>(ny) * img.W + nx];
            if (!s && getPixelRGB(img, nx, ny) == c) {
                s = 1;
                q.push_back({nx, ny});
            }
        }
    }
    return out;
}

void checkFill(const OMyImagePtr &map, int sx, int sy, const char *what) {
    SCOPED_TRACE(testing::Message() << what << " seed " << sx << "," << sy);
    // Neither black nor white, so on maps from makeMap pixelsOf finds filled pixels and no
    // original ones.
    const int32_t fillColour = 0x3366CC;
    TEdgeRect expectBox;
    const Pixels expect = referenceRegion(*map, sx, sy, expectBox);
    const std::vector<uint8_t> before = map->Bitmap;
    TEdgeRect box{};
    floodFill(*map, sx, sy, fillColour, true, &box);
    EXPECT_EQ(pixelsOf(*map, fillColour), expect);
    EXPECT_EQ(box.l, expectBox.l);
    EXPECT_EQ(box.t, expectBox.t);
    EXPECT_EQ(box.r, expectBox.r);
    EXPECT_EQ(box.b, expectBox.b);
    // Outside the region nothing changes; inside only R, G, B do.
    for (int y = 0; y < map->H; ++y)
        for (int x = 0; x < map->W; ++x) {
            const size_t at = static_cast<size_t>(y) * map->iBPL + static_cast<size_t>(x) * 4;
            const bool in = expect.count({x, y}) > 0;
            // A length of 0 makes memcmp report equality, so inside the region just the alpha byte
            // is compared; the new colour was checked above.
            ASSERT_EQ(std::memcmp(&map->Bitmap[at], &before[at], in ? 0 : 4) == 0 && map->Bitmap[at + 3] == before[at + 3],
                      true)
                << x << "," << y;
        }
}

TEST(ImageFloodFill, MatchesReferenceOnAwkwardMaps) {
    struct Case {
        const char *name;
        int w, h;
        std::function<bool(int, int)> wall;
        std::vector<std::pair<int, int>> seeds;
    };
    const int n = 41;
    // A square spiral of one-pixel walls: the corridor winds to the middle.
    auto spiral = [n](int x, int y) {
        // ring is the distance to the nearest edge. Odd rings are wall, apart from gaps next to
        // their top left corner: ring 1 is open at (1, 2) and (2, 1). For ring 19, the innermost
        // wall, the second gap is left out and (19, 20) alone leads to the middle at (20, 20).
        const int ring = std::min(std::min(x, y), std::min(n - 1 - x, n - 1 - y));
        if (ring % 2 == 1) return !(x == ring + 0 && y == ring + 1) && !(ring + 1 < n / 2 && x == ring + 1 && y == ring);
        return false;
    };
    Lcg rnd{12345};
    std::vector<char> noise(64 * 48);
    for (auto &c : noise) c = (rnd.next() % 100) < 42;
    // Some seeds stand on walls, as (10, 3) in the closed wall: the fill then takes the wall's own
    // colour as its region.
    Case cases[] = {
        {"spiral", n, n, spiral, {{0, 0}, {n / 2, n / 2}, {n - 1, n - 1}}},
        {"gap", 20, 9, [](int x, int y) { return x == 10 && y != 4; }, {{0, 0}, {19, 8}, {10, 4}}},
        {"closed wall", 20, 9, [](int x, int) { return x == 10; }, {{0, 8}, {19, 0}, {10, 3}}},
        // Diagonal steps do not connect: a checkerboard fills one pixel.
        {"checkerboard", 9, 7, [](int x, int y) { return (x + y) % 2 == 1; }, {{4, 3}, {0, 0}, {8, 6}, {1, 0}}},
        // Combs force the fill to turn back into rows it came from.
        {"comb down", 31, 15, [](int x, int y) { return (x % 4 == 2 && y < 13) || (x % 4 == 0 && y > 1); }, {{1, 0}, {30, 14}}},
        {"serpentine", 50, 50, [](int x, int y) { return y % 2 == 1 && (y % 4 == 1 ? x != 49 : x != 0); }, {{0, 0}, {25, 48}}},
        {"ring with hole", 30, 30,
         [](int x, int y) {
             const int d = (x - 15) * (x - 15) + (y - 15) * (y - 15);
             return d > 50 && d < 120;
         },
         {{15, 15}, {0, 0}, {29, 29}}},
        {"noise", 64, 48, [&](int x, int y) { return noise[static_cast<size_t>(y) * 64 + x] != 0; },
         {{0, 0}, {63, 47}, {32, 24}, {5, 40}, {60, 3}}},
        {"open", 13, 11, [](int, int) { return false; }, {{6, 5}, {0, 10}}},
    };
    for (const auto &c : cases)
        for (auto [sx, sy] : c.seeds) checkFill(makeMap(c.w, c.h, c.wall), sx, sy, c.name);
}

TEST(ImageFloodFill, EdgeCases) {
    // The vertical line of the textbook case.
    auto img = makeMap(10, 10, [](int x, int) { return x == 5; });
    TEdgeRect box{};
    floodFill(*img, 0, 0, 0x0000FF, true, &box);
    // Columns 0 to 4 in 10 rows; the box edges are inclusive, so r is 4 and not 5.
    EXPECT_EQ(pixelsOf(*img, 0x0000FF).size(), 50u);
    EXPECT_EQ(std::vector<int>({box.l, box.t, box.r, box.b}), std::vector<int>({0, 0, 4, 9}));

    // A seed that already has the colour, or lies outside: nothing, box at the seed.
    for (auto [x, y, c] : {std::tuple{2, 2, 0x0000FF}, {-1, 3, 0x00FF00}, {10, 0, 0x00FF00}, {0, 10, 0x00FF00}}) {
        const auto before = img->Bitmap;
        box = {};
        floodFill(*img, x, y, c, true, &box);
        EXPECT_EQ(img->Bitmap, before);
        EXPECT_EQ(std::vector<int>({box.l, box.t, box.r, box.b}), std::vector<int>({x, y, x, y}));
    }
    // Only R, G, B are compared: a different alpha still belongs to the region.
    auto rgb = newImageAlpha(4, 1, false);
    // Also covers the call without a box, where the pointer is null, and 3-byte pixels filled
    // leftwards from the last column.
    floodFill(*rgb, 3, 0, 0x010203, false, nullptr);
    EXPECT_EQ(pixelsOf(*rgb, 0x010203).size(), 4u);
}

// Pictures wider or taller than 16-bit coordinates reach, and a region whose
// pending segments would overflow a recursive fill.
TEST(ImageFloodFill, LargeAndDeepRegions) {
    for (auto [w, h] : {std::pair{40000, 3}, {3, 40000}}) {
        // One wall pixel leaves w * h - 1 to fill, 119999 for both shapes, and does not narrow the
        // box. w is captured by an initialiser because it is a structured binding.
        auto img = makeMap(w, h, [w = w](int x, int y) { return x == w - 2 && y == 1; });
        TEdgeRect box{};
        floodFill(*img, 0, 0, 0x0000FF, true, &box);
        EXPECT_EQ(static_cast<int64_t>(pixelsOf(*img, 0x0000FF).size()), int64_t(w) * h - 1);
        EXPECT_EQ(std::vector<int>({box.l, box.t, box.r, box.b}), std::vector<int>({0, 0, w - 1, h - 1}));
    }
    // A fine comb of vertical teeth: every tooth is a segment of its own.
    const int w = 2001, h = 1500;
    // Row 0 joins the teeth, so from the foot of column 0 the fill climbs up, crosses and goes
    // down the other 1000 open columns. That makes 2001 + 1001 * 1499 = 1502500 pixels.
    auto comb = makeMap(w, h, [](int x, int y) { return x % 2 == 1 && y > 0; });
    floodFill(*comb, 0, h - 1, 0x0000FF, false, nullptr);
    EXPECT_EQ(static_cast<int>(pixelsOf(*comb, 0x0000FF).size()), w + (w / 2 + 1) * (h - 1));
}

// ---------------------------------------------------------------------------

TEST(ImageBlit, CopiesAndBlendsWithTargetAlphaOpaque) {
    auto src = newImage(3, 1), dst = newImage(3, 1);
    // Alpha 0, 128 and 255 keep the target colour, mix it, and replace it. Results are cut to
    // whole numbers: (255 * 128 + 100 * 127) / 255 = 177.8 gives 177. The target's own alpha of 9
    // ends as 255 in all three.
    const uint8_t s[3][4] = {{10, 20, 30, 0}, {255, 255, 255, 128}, {1, 2, 3, 255}};
    for (int x = 0; x < 3; ++x) {
        std::memcpy(getPixelPtr(*src, x, 0), s[x], 4);
        std::memcpy(getPixelPtr(*dst, x, 0), std::array<uint8_t, 4>{0, 100, 200, 9}.data(), 4);
    }
    blitImage(*dst, 0, 0, 3, 1, *src, 0, 0, true);
    const uint8_t expectBlend[3][4] = {{0, 100, 200, 255}, {128, 177, 227, 255}, {1, 2, 3, 255}};
    for (int x = 0; x < 3; ++x) EXPECT_EQ(std::memcmp(getPixelPtr(*dst, x, 0), expectBlend[x], 4), 0) << x;
    blitImage(*dst, 0, 0, 3, 1, *src, 0, 0, false);
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(getPixelRGB(*dst, x, 0), s[x][0] | s[x][1] << 8 | s[x][2] << 16);
        EXPECT_EQ(getPixelAlpha(*dst, x, 0), 255);
    }
    // An RGB source blends as opaque, and an RGB target keeps its neighbours.
    auto rgbSrc = newImageAlpha(2, 1, false), rgbDst = newImageAlpha(2, 1, false);
    setPixelRGB(*rgbSrc, 0, 0, 0x445566);
    setPixelRGB(*rgbDst, 1, 0, 0x112233);
    blitImage(*rgbDst, 0, 0, 1, 1, *rgbSrc, 0, 0, true);
    EXPECT_EQ(getPixelRGB(*rgbDst, 0, 0), 0x445566);
    EXPECT_EQ(getPixelRGB(*rgbDst, 1, 0), 0x112233);
}

TEST(ImageBlit, BlocksAreCutToBothImages) {
    struct Case {
        int dx, dy, w, h, sx, sy;
    } cases[] = {
        {0, 0, 4, 3, 0, 0},   {-2, -1, 4, 3, 0, 0},  {3, 2, 10, 10, 0, 0}, {0, 0, 4, 3, -3, -2},
        {1, 1, 50, 50, 2, 1}, {-10, 0, 4, 3, 0, 0},  {0, 0, 4, 3, 4, 0},   {2, 0, 0x7FFFFFFF, 0x7FFFFFFF, 1, 1},
        {0x7FFFFFFE, 0, 5, 5, 0, 0},                 {0, 0, -4, 3, 0, 0},
    };
    for (const auto &c : cases) {
        auto src = newImage(4, 3), dst = newImage(5, 4);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) setPixelRGB(*src, x, y, 0x010000 * (y + 1) + x + 1);
        blitImage(*dst, c.dx, c.dy, c.w, c.h, *src, c.sx, c.sy, false);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                // The naive rule: a target pixel is written when it and its source lie in the block and the images.
                const int64_t i = int64_t(x) - c.dx, j = int64_t(y) - c.dy;
                // 64-bit sums keep the huge offsets and sizes from overflowing. For {0, 0, 4, 3,
                // -3, -2} target (3, 2) alone is hit, from source (0, 0).
                const int64_t fx = c.sx + i, fy = c.sy + j;
                const bool hit = i >= 0 && j >= 0 && i < c.w && j < c.h && fx >= 0 && fy >= 0 && fx < 4 && fy < 3;
                const int32_t expect = hit ? getPixelRGB(*src, int(fx), int(fy)) : 0;
                ASSERT_EQ(getPixelRGB(*dst, x, y), expect) << c.dx << "," << c.dy << " at " << x << "," << y;
                ASSERT_EQ(getPixelAlpha(*dst, x, y), hit ? 255 : 0);
            }
    }
}

TEST(ImageScale, BilinearSamplesAndDegenerateSizes) {
    auto one = newImage(1, 1), big = newImage(3, 2);
    setPixelRGB(*one, 0, 0, 0x123456);
    ASSERT_TRUE(scaleImage(*big, *one));
    EXPECT_EQ(pixelsOf(*big, 0x123456).size(), 6u);
    EXPECT_EQ(getPixelAlpha(*big, 2, 1), 255);

    auto two = newImageAlpha(2, 1, false), four = newImage(4, 1);
    // Target pixel x samples at x * (2 - 1) / 4, so white's share is 0, 1/4, 1/2 and 3/4, and 255
    // * 3 / 4 = 191.25 is cut to 191. Full white is not reached.
    setPixelRGB(*two, 1, 0, 0xFFFFFF);
    ASSERT_TRUE(scaleImage(*four, *two));
    // Steps of 8192: a quarter of the way further at every target pixel.
    for (auto [x, v] : {std::pair{0, 0}, {1, 63}, {2, 127}, {3, 191}})
        EXPECT_EQ(getPixelRGB(*four, x, 0), v * 0x010101) << x;

    // Shrinking picks weighted neighbours inside the source.
    auto grad = newImage(5, 5), small = newImage(2, 2);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) setPixelRGB(*grad, x, y, x * 50 | (y * 50) << 8);
    ASSERT_TRUE(scaleImage(*small, *grad));
    EXPECT_EQ(getPixelRGB(*small, 0, 0), 0);
    // The step is (5 - 1) / 2 = 2, so target (1, 1) lands on source (2, 2) with 2 * 50 in red and
    // green.
    EXPECT_EQ(getPixelRGB(*small, 1, 1), 100 | 100 << 8);

    OMyImage empty;
    EXPECT_FALSE(scaleImage(empty, *one));
    EXPECT_FALSE(scaleImage(*one, empty));
}

TEST(ImageBmp, EncoderWritesTopDown32BitFile) {
    auto img = newImage(2, 1);
    setPixelRGB(*img, 0, 0, 0x030201);
    setPixelRGB(*img, 1, 0, 0x060504);
    const auto bmp = encodeImageBMP(*img);
    ASSERT_EQ(bmp.size(), 62u);
    auto le = [&](size_t at, int n) {
        int64_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = v << 8 | bmp[at + i];
        return v;
    };
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(le(2, 4), 62);
    EXPECT_EQ(le(6, 4), 0);
    EXPECT_EQ(le(10, 4), 54);
    EXPECT_EQ(le(14, 4), 40);
    EXPECT_EQ(le(18, 4), 2);
    // A height of -1 marks one row stored from the top; le returns the unsigned value 4294967295,
    // which the cast turns negative.
    EXPECT_EQ(static_cast<int32_t>(le(22, 4)), -1);
    EXPECT_EQ(le(26, 2), 1);
    EXPECT_EQ(le(28, 2), 32);
    for (size_t i = 30; i < 54; ++i) EXPECT_EQ(bmp[i], 0) << i;
    const std::vector<uint8_t> pixels(bmp.begin() + 54, bmp.end());
    // File order is blue, green, red, then 255, although the image's own alpha is 0.
    EXPECT_EQ(pixels, (std::vector<uint8_t>{3, 2, 1, 255, 6, 5, 4, 255}));
}

} // namespace
