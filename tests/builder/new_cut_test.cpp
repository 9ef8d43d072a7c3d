#include "builder/new_cut.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <cstring>
#include <string>
#include <vector>

#include "builder/jig_options.h"
#include "builder/piece_images.h"
#include "builder/pieces.h"
#include "foundations/image.h"
#include "foundations/interaction.h"
#include "tests/support/message_recorder.h"

namespace {

// A picture in which neighbouring pixels differ, so a pixel put back at the
// wrong place shows.
OMyImagePtr testPicture(int32_t w, int32_t h) {
    OMyImagePtr img = newImage(w, h);
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) {
            uint8_t *p = getPixelPtr(*img, x, y);
            p[0] = uint8_t(x * 3 + y * 7);
            p[1] = uint8_t(x ^ (y * 5));
            p[2] = uint8_t(y * 3 + x / 2);
            p[3] = 255;
        }
    return img;
}

uint32_t pixelAt(const OMyImage &img, int32_t x, int32_t y) {
    uint32_t v;
    std::memcpy(&v, getPixelPtr(img, x, y), 4);
    return v;
}

uint64_t fnv1a(const std::vector<uint8_t> &bytes) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

class NewCut : public testing::Test {
protected:
    void TearDown() override {
        freeJigs();
        miPicture.reset();
        miPieceMap.reset();
        bEmbossStyle = 0;
        bMapMark = 0;
    }
};

}  // namespace

// The cut of a new game over all styles, frames, picture sizes and seeds:
// the unturned piece images put back at their masks give the picture, every
// pixel from exactly one piece; each turn of a rotated piece is the exact
// quarter turn of the one before; the frame keeps one unturned image.
TEST_F(NewCut, CutsReassembleThePicture) {
    struct Case {
        int32_t w, h, level;
        uint8_t style, border;
        int32_t seed;
    };
    const Case cases[] = {{320, 240, 3, 4, 0, 1},   {320, 240, 3, 5, 1, 2},   {301, 257, 6, 6, 0, 3},
                          {301, 257, 6, 6, 1, 4},   {500, 180, 2, 5, 0, 77},  {180, 500, 9, 4, 1, 123456},
                          {640, 480, 0, 6, 1, -9},  {320, 240, 3, 0, 0, 1},   {320, 240, 3, 1, 1, 2},
                          {301, 257, 6, 2, 0, 3},   {301, 257, 6, 3, 1, 4},   {500, 180, 2, 0, 1, 77},
                          {180, 500, 9, 1, 0, 123456}, {640, 480, 0, 2, 1, -9}, {640, 480, 1, 3, 0, 5}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.w << "x" << k.h << " style " << int(k.style) << " border "
                                        << int(k.border) << " seed " << k.seed);
        miPicture = testPicture(k.w, k.h);
        TNewCutChoice choice;
        choice.level = k.level;
        choice.shapeStyle = k.style;
        choice.borderStyle = k.border;
        choice.rotate = 1;
        choice.emboss = 0;
        choice.seed = k.seed;
        ASSERT_EQ(runNewCut(choice), TCutResult::Done);
        const int32_t n = rCurJigOpt.TotalTileNum;
        ASSERT_EQ(n, rCurJigOpt.TileNum + k.border);
        ASSERT_EQ(int32_t(arJigImages.size()), n);
        std::vector<uint8_t> owners(size_t(k.w) * k.h, 0);
        for (int32_t i = 0; i < n; i++) {
            const TJigBox m = arJigs[i].mask;
            const OMyImage &img = *arJigImages[i];
            const bool frame = k.border && i == n - 1;
            const int32_t s = std::max(m.w, m.h);
            EXPECT_EQ(arJigs[i].group, i);
            if (frame) {
                EXPECT_EQ(arJigs[i].rot, 0);
                ASSERT_EQ(img.W, m.w);
                ASSERT_EQ(img.H, m.h);
            } else {
                ASSERT_EQ(img.W, 4 * s);
                ASSERT_EQ(img.H, s);
                EXPECT_EQ(arJigs[i].texX, s * arJigs[i].rot);
                // Turn t + 1 at (x, y) is turn t at (y, height of turn t - 1 - x).
                for (int32_t t = 0; t < 3; t++) {
                    const int32_t tw = t % 2 ? m.h : m.w, th = t % 2 ? m.w : m.h;
                    for (int32_t y = 0; y < s; y++)
                        for (int32_t x = 0; x < s; x++) {
                            const uint32_t want = x < th && y < tw ? pixelAt(img, t * s + y, th - 1 - x) : 0u;
                            ASSERT_EQ(pixelAt(img, (t + 1) * s + x, y), want) << "piece " << i << " turn " << t + 1;
                        }
                }
            }
            for (int32_t y = 0; y < m.h; y++)
                for (int32_t x = 0; x < m.w; x++) {
                    const uint32_t v = pixelAt(img, x, y);
                    if ((v >> 24) == 0) continue;
                    ASSERT_EQ(v, pixelAt(*miPicture, m.x + x, m.y + y)) << "piece " << i;
                    owners[size_t(m.y + y) * k.w + m.x + x]++;
                }
        }
        size_t missing = 0, twice = 0;
        for (uint8_t o : owners) {
            missing += o == 0;
            twice += o > 1;
        }
        EXPECT_EQ(missing, 0u);
        EXPECT_EQ(twice, 0u);
    }
}

// The piece map of a cut is fixed by its seed: two seeds per style.
TEST_F(NewCut, MapsAreFixedBySeed) {
    struct Case {
        uint8_t style;
        int32_t seed;
        uint64_t hash;
    };
    // The cuts of styles 1, 2, 5 and 6 had pieces with pixels cut off from
    // the rest (a cut line's pixel touching its piece only at a corner);
    // their hashes are those of the maps with these pixels joined to a
    // neighbour.
    const Case cases[] = {{4, 1, 0xd1c8de3c93ec30bdull}, {4, 2, 0x39ac1e58858a24adull},
                          {5, 1, 0x508af0d2a54437aaull}, {5, 2, 0x55bdec5e1467b42full},
                          {6, 1, 0xb19fe7d07b875d3aull}, {6, 2, 0x3048d7804c1e52ddull},
                          {0, 1, 0xfc5bfa1a6d83acbfull}, {0, 2, 0x7d143930ecac0eacull},
                          {1, 1, 0x27f1b3db977e92c1ull}, {1, 2, 0xb8865fa1909e56b4ull},
                          {2, 1, 0xac7186fad83164f6ull}, {2, 2, 0x21b807802fdabab2ull},
                          {3, 1, 0x3d34094ae31a98a0ull}, {3, 2, 0x0fc2055f300ddf17ull}};
    for (const Case &k : cases) {
        // The map mark of a program that has cut no shaped puzzle yet (a
        // shaped cut sets it for good).
        bMapMark = 0;
        miPicture = testPicture(480, 360);
        TNewCutChoice choice;
        choice.level = 4;
        choice.shapeStyle = k.style;
        choice.borderStyle = 1;
        choice.rotate = 1;
        choice.emboss = 1;
        choice.seed = k.seed;
        ASSERT_EQ(runNewCut(choice), TCutResult::Done);
        const uint64_t hash = fnv1a(miPieceMap->Bitmap);
        EXPECT_EQ(hash, k.hash) << "style " << int(k.style) << " seed " << k.seed << std::hex << " hash 0x" << hash;
        ASSERT_EQ(runNewCut(choice), TCutResult::Done);
        EXPECT_EQ(fnv1a(miPieceMap->Bitmap), hash) << "a second cut with the same seed";
    }
}

// Every pass that runs on several processors gives the bytes one processor
// gives: the piece map, the piece records and the piece images of a cut on one
// processor and on eight (or all there are), for every style.
TEST_F(NewCut, OneAndEightProcessorsCutTheSameBytes) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    auto firstCpus = [&](int32_t count) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int c = 0, taken = 0; c < CPU_SETSIZE && taken < count; c++)
            if (CPU_ISSET(c, &all)) {
                CPU_SET(c, &set);
                taken++;
            }
        return set;
    };
    struct TCut {
        std::vector<uint8_t> map, records;
        std::vector<std::vector<uint8_t>> images;
    };
    auto cut = [&](uint8_t style, int32_t cpus) {
        const cpu_set_t set = firstCpus(cpus);
        EXPECT_EQ(sched_setaffinity(0, sizeof(set), &set), 0);
        bMapMark = 0;
        miPicture = testPicture(700, 520);
        TNewCutChoice choice;
        choice.level = 1;
        choice.shapeStyle = style;
        choice.borderStyle = style % 2;
        choice.rotate = 1;
        choice.emboss = 2;
        choice.seed = 40 + style;
        const TCutResult result = runNewCut(choice);
        sched_setaffinity(0, sizeof(all), &all);
        TCut c;
        EXPECT_EQ(result, TCutResult::Done);
        if (result != TCutResult::Done) return c;
        c.map = miPieceMap->Bitmap;
        c.records.resize(arJigs.size() * sizeof(TJig));
        std::memcpy(c.records.data(), arJigs.data(), c.records.size());
        for (const OMyImagePtr &img : arJigImages) c.images.push_back(img->Bitmap);
        return c;
    };
    for (uint8_t style = 0; style <= 6; style++) {
        SCOPED_TRACE(testing::Message() << "style " << int(style));
        const TCut one = cut(style, 1), eight = cut(style, 8);
        ASSERT_FALSE(one.map.empty());
        EXPECT_TRUE(one.map == eight.map) << "the piece maps differ";
        EXPECT_TRUE(one.records == eight.records) << "the piece records differ";
        ASSERT_EQ(one.images.size(), eight.images.size());
        for (size_t i = 0; i < one.images.size(); i++) EXPECT_TRUE(one.images[i] == eight.images[i]) << "image " << i;
    }
}

TEST_F(NewCut, RefusesWhatCannotBeCut) {
    MessageRecorder rec;
    TNewCutChoice choice;
    choice.shapeStyle = 4;
    miPicture = testPicture(30, 30);
    EXPECT_EQ(runNewCut(choice), TCutResult::TooSmall);
    miPicture.reset();
    EXPECT_EQ(runNewCut(choice), TCutResult::TooSmall);
    EXPECT_FALSE(pProgressForm->isShown());
}
