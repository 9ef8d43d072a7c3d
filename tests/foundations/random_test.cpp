#include "foundations/random.h"

#include <gtest/gtest.h>

// Values recorded once from the GNU C library's srand/rand.
TEST(RandomSource, ReproducesTheStandardLibrarySequence) {
    struct Case {
        uint32_t seed;
        int32_t first[8];
    };
    const Case cases[] = {
        {0u, {1804289383, 846930886, 1681692777, 1714636915, 1957747793, 424238335, 719885386, 1649760492}},
        {1u, {1804289383, 846930886, 1681692777, 1714636915, 1957747793, 424238335, 719885386, 1649760492}},
        {42u, {71876166, 708592740, 1483128881, 907283241, 442951012, 537146758, 1366999021, 1854614940}},
        {123456789u, {1965102536, 1639725855, 706684578, 1926601937, 71238646, 1147998030, 1038816544, 940714160}},
        {2147483647u, {1065668062, 2142264300, 1066566375, 1064012770, 2141034222, 1065509725, 2135810236, 2139491828}},
        {2147483648u, {1336741213, 1210407648, 1447044896, 337392383, 82502902, 538660432, 1313908778, 370221063}},
        {4294967295u, {254925627, 1205188300, 366127624, 1401405153, 76053476, 1604170158, 1302235366, 362229243}},
    };
    for (const Case &c : cases) {
        TRandomSource src(c.seed);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(src.next(), c.first[i]) << "seed " << c.seed << " draw " << i;
    }

    // Far into the sequence, after many turns of the 31-word state.
    TRandomSource src(7);
    int32_t v = 0;
    for (int i = 1; i <= 100000; ++i) {
        v = src.next();
        if (i == 1000) {
            EXPECT_EQ(v, 1850767143);
        }
    }
    EXPECT_EQ(v, 1673123431);

    // A fresh source acts as if seeded with 1; reseeding restarts the sequence.
    TRandomSource fresh;
    EXPECT_EQ(fresh.next(), 1804289383);
    fresh.setSeed(42);
    EXPECT_EQ(fresh.next(), 71876166);
}

TEST(RandomSource, ScalingStaysInRange) {
    struct Case {
        int32_t r, n, want;
    };
    const Case cases[] = {
        {0, 4, 0},
        {kRandMax, 4, 3},       // the largest draw still gives n - 1
        {kRandMax / 2, 4, 1},
        {kRandMax - 1, 4, 3},
        {kRandMax, 1, 0},
        {12345, 1, 0},
        {kRandMax, 0, 0},       // no valid range: 0, never n - 1 = -1
        {kRandMax, -5, 0},
        {1073741824, 3, 1},
        {kRandMax, 2147483647, 2147483646},
    };
    for (const Case &c : cases) EXPECT_EQ(scaleRandom(c.r, c.n), c.want) << c.r << " of " << c.n;
}

TEST(RandomSource, EveryRandomIntDrawsExactlyOnce) {
    // Mixed calls, including ones without a valid range, keep in step with
    // the raw sequence of the same seed.
    seedRandom(2024);
    TRandomSource mirror(2024);
    const int32_t ns[] = {10, 1, 0, -3, 1000, 2, 7, 1, 5000};
    for (int round = 0; round < 50; ++round)
        for (int32_t n : ns) {
            int32_t want = scaleRandom(mirror.next(), n);
            int32_t got = randomInt(n);
            ASSERT_EQ(got, want);
            EXPECT_GE(got, 0);
            EXPECT_LT(got, n < 1 ? 1 : n);
        }
}
