#include "table/jig_order.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

void expectSameOrder(const std::vector<TJigOrder> &a, const std::vector<TJigOrder> &b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); ++k) {
        ASSERT_EQ(a[k].group, b[k].group) << "entry " << k;
        ASSERT_EQ(a[k].index, b[k].index) << "entry " << k;
    }
}

// Group vectors of every shape the game makes: all single (a new game), a
// few large groups (late in a game), many small ones, values with gaps,
// negative and huge values (the sentinels some operations use).
struct TOrderCase {
    const char *name;
    int32_t n;
    int32_t distinct;  // groups drawn from 0..distinct-1, scaled by step and shifted
    int32_t step;
    int32_t shift;
};

class ExchangeOrder : public ::testing::TestWithParam<TOrderCase> {};

TEST_P(ExchangeOrder, EqualsTheLiteralSortInBothDirections) {
    const TOrderCase c = GetParam();
    std::mt19937 rng(1234 + c.n * 7 + c.distinct);
    for (int round = 0; round < 20; ++round) {
        std::vector<int32_t> g(size_t(c.n));
        for (int32_t &v : g) v = int32_t(rng() % uint32_t(c.distinct)) * c.step + c.shift;
        for (bool desc : {false, true}) {
            std::vector<TJigOrder> fast, ref;
            exchangeSortOrder(g.data(), c.n, desc, fast);
            exchangeSortOrderReference(g.data(), c.n, desc, ref);
            expectSameOrder(fast, ref);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ExchangeOrder,
                         ::testing::Values(TOrderCase{"empty", 0, 1, 1, 0}, TOrderCase{"one", 1, 1, 1, 0},
                                           TOrderCase{"allSame", 50, 1, 1, 0}, TOrderCase{"twoGroups", 60, 2, 1, 0},
                                           TOrderCase{"fewLarge", 300, 5, 1, 0},
                                           TOrderCase{"manySmall", 400, 150, 1, 0},
                                           TOrderCase{"mostlySingle", 500, 480, 1, 0},
                                           TOrderCase{"gaps", 200, 40, 9, 0},
                                           TOrderCase{"negative", 120, 30, 1, -15},
                                           TOrderCase{"huge", 150, 20, 100000000, 5}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ExchangeOrder, PermutationsAndReverseRuns) {
    // Index-ordered groups, reversed groups (the longest swap chains of the
    // sort) and a permutation: orders without ties are fully determined.
    const int32_t n = 257;
    std::vector<int32_t> up(n), down(n), perm(n);
    for (int32_t k = 0; k < n; ++k) up[size_t(k)] = k, down[size_t(k)] = n - 1 - k, perm[size_t(k)] = (k * 101) % n;
    for (const auto *g : {&up, &down, &perm})
        for (bool desc : {false, true}) {
            std::vector<TJigOrder> fast, ref;
            exchangeSortOrder(g->data(), n, desc, fast);
            exchangeSortOrderReference(g->data(), n, desc, ref);
            expectSameOrder(fast, ref);
        }
}

TEST(JigOrderCache, FollowsEveryChangeOfTheGroups) {
    allocJigs(40);
    std::mt19937 rng(99);
    for (int32_t k = 0; k < 40; ++k) arJigs[size_t(k)].group = k;
    std::vector<int32_t> g(40);
    std::vector<TJigOrder> ref;
    for (int round = 0; round < 200; ++round) {
        // Change a few groups (sometimes none), and sometimes scribble over
        // the order itself: the next sort must give the exchange sort's order.
        int changes = int(rng() % 3);
        for (int c = 0; c < changes; ++c) arJigs[rng() % 40].group = int32_t(rng() % 12);
        if (rng() % 5 == 0 && !arJigOrder.empty()) arJigOrder[rng() % arJigOrder.size()].index = 0;
        bool desc = rng() % 4 == 0;
        rJigOrderCache.sort(40, desc);
        for (int32_t k = 0; k < 40; ++k) g[size_t(k)] = arJigs[size_t(k)].group;
        exchangeSortOrderReference(g.data(), 40, desc, ref);
        expectSameOrder(arJigOrder, ref);
    }
    freeJigs();
    rJigOrderCache.invalidate();
}

}  // namespace
