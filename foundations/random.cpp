/*
 * Runs a ring of 31 words: setSeed fills it and warms it up, next advances it, and randomInt
 * scales one draw from the file's single instance.
 */
#include "foundations/random.h"

void TRandomSource::setSeed(uint32_t seed) {
    // A zero word would stay 0 through every multiplication below and leave the whole ring at 0.
    if (seed == 0) seed = 1;
    // The state words are signed 32-bit: a seed above 2^31 - 1 starts negative.
    int32_t word = static_cast<int32_t>(seed);
    r_[0] = word;
    for (int i = 1; i < 31; ++i) {
        // 16807 * word mod (2^31 - 1) without overflow (Schrage's method).
        int64_t hi = word / 127773;
        int64_t lo = word % 127773;
        int64_t w = 16807 * lo - 2836 * hi;
        if (w < 0) w += 2147483647;
        word = static_cast<int32_t>(w);
        r_[i] = word;
    }
    f_ = 3;
    b_ = 0;
    for (int i = 0; i < 310; ++i) next();
}

int32_t TRandomSource::next() {
    // Unsigned addition wraps modulo 2^32, where signed addition could overflow.
    uint32_t v = static_cast<uint32_t>(r_[f_]) + static_cast<uint32_t>(r_[b_]);
    r_[f_] = static_cast<int32_t>(v);
    if (++f_ == 31) f_ = 0;
    if (++b_ == 31) b_ = 0;
    return static_cast<int32_t>(v >> 1);
}

namespace {
TRandomSource gameSource;
}

void seedRandom(uint32_t seed) { gameSource.setSeed(seed); }

int32_t scaleRandom(int32_t r, int32_t n) {
    if (n < 1) return 0;
    int32_t v = static_cast<int32_t>(double(r) * double(n) / 2147483647.0);
    // r = 2147483647 with n = 6 gives exactly 6, which is cut to 5.
    return v > n - 1 ? n - 1 : v;
}

int32_t randomInt(int32_t n) { return scaleRandom(gameSource.next(), n); }
