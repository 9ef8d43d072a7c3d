// The game's one random source. Every random value of the builders and the
// play table is a randomInt draw, and a new game seeds the source with its
// seed, so a cut and its first layout follow from the seed alone. The source
// is private to the game: no library call can draw from it and disturb that.
#pragma once

#include <cstdint>

constexpr int32_t kRandMax = 2147483647;

// An additive feedback generator over 31 words (lags 31 and 3) whose state is
// filled from the seed by the Park-Miller step and then run 310 times; it
// yields the same values as the standard C library's srand/rand on GNU
// systems, seed 0 acting as 1. A fresh source acts as if seeded with 1.
class TRandomSource {
public:
    explicit TRandomSource(uint32_t seed = 1) { setSeed(seed); }
    void setSeed(uint32_t seed);
    // The next value, 0..kRandMax.
    int32_t next();

private:
    int32_t r_[31];
    int f_ = 3, b_ = 0;
};

// Seeds the game's source (the new-game flow passes the game seed).
void seedRandom(uint32_t seed);

// The value 0..n-1 that a draw r (0..kRandMax) gives: r * n / kRandMax in
// double precision, truncated, at most n - 1. 0 for n < 1.
int32_t scaleRandom(int32_t r, int32_t n);

// One draw of the game's source scaled to 0..n-1. Every call draws exactly
// once, also when n < 1 (the result is then 0), so the sequence of later
// draws never depends on such a call.
int32_t randomInt(int32_t n);
