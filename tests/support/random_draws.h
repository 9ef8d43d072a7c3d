// Test helper: how many draws the game's random source made since it was
// seeded.
#pragma once

#include <cstdint>
#include <vector>

#include "foundations/random.h"

// The number of draws made since seedRandom(seed): the position in the
// seed's sequence of the next three draws (which this takes). -1 when they do
// not occur within the first `within` values.
inline int32_t drawsSince(uint32_t seed, int32_t within = 2000000) {
    const int32_t probe[3] = {randomInt(1 << 30), randomInt(1 << 30), randomInt(1 << 30)};
    TRandomSource ref(seed);
    std::vector<int32_t> seq;
    for (int32_t i = 0; i < within + 3; i++) {
        seq.push_back(scaleRandom(ref.next(), 1 << 30));
        const size_t n = seq.size();
        if (n >= 3 && seq[n - 3] == probe[0] && seq[n - 2] == probe[1] && seq[n - 1] == probe[2])
            return int32_t(n) - 3;
    }
    return -1;
}
