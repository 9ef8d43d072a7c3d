// Constants and small building blocks of the RAR 2.0 compressed format, shared by
// the reader's decoder and the archive writer used by the tools and the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace rar20 {

// Alphabet sizes: main (literals, repeats, short matches, table change, lengths),
// distances, lengths of old-distance matches, code lengths, and one audio channel.
inline constexpr int kMainSymbols = 298;
inline constexpr int kDistSymbols = 48;
inline constexpr int kRepSymbols = 28;
inline constexpr int kBitLenSymbols = 19;
inline constexpr int kAudioSymbols = 257;
inline constexpr int kLzTableSize = kMainSymbols + kDistSymbols + kRepSymbols;
inline constexpr int kMaxTableSize = kAudioSymbols * 4;
inline constexpr int kMaxCodeLength = 15;

// Main-alphabet codes.
inline constexpr int kRepeatLast = 256;     // the last match again
inline constexpr int kOldDistFirst = 257;   // 257..260: old distance 0..3
inline constexpr int kShortFirst = 261;     // 261..268: length-2 match, short distance
inline constexpr int kTableChange = 269;    // new tables follow
inline constexpr int kLengthFirst = 270;    // 270..297: length symbol, then a distance symbol
inline constexpr int kAudioTableChange = 256;

inline constexpr uint32_t kWindowSize = 0x100000;
inline constexpr uint32_t kWindowMask = kWindowSize - 1;

inline constexpr uint8_t kLengthBase[28] = {0,  1,  2,  3,  4,  5,  6,   7,   8,   10,  12,  14,  16,  20,
                                            24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
inline constexpr uint8_t kLengthBits[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                            2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
inline constexpr uint32_t kDistBase[48] = {
    0,      1,      2,      3,      4,      6,      8,      12,     16,     24,     32,     48,
    64,     96,     128,    192,    256,    384,    512,    768,    1024,   1536,   2048,   3072,
    4096,   6144,   8192,   12288,  16384,  24576,  32768,  49152,  65536,  98304,  131072, 196608,
    262144, 327680, 393216, 458752, 524288, 589824, 655360, 720896, 786432, 851968, 917504, 983040};
inline constexpr uint8_t kDistBits[48] = {0,  0,  0,  0,  1,  1,  2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                                          7,  7,  8,  8,  9,  9,  10, 10, 11, 11, 12, 12, 13, 13, 14, 14,
                                          15, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
inline constexpr uint8_t kShortBase[8] = {0, 4, 8, 16, 32, 64, 128, 192};
inline constexpr uint8_t kShortBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};

// Length added to a coded match length for far distances (codes 270..297).
inline constexpr uint32_t matchLengthBonus(uint32_t distance)
{
    return (distance >= 0x2000 ? 1u : 0u) + (distance >= 0x40000 ? 1u : 0u);
}

// The same for old-distance matches (codes 257..260), which also count distance 0x101.
inline constexpr uint32_t oldDistLengthBonus(uint32_t distance)
{
    return (distance >= 0x101 ? 1u : 0u) + matchLengthBonus(distance);
}

// One channel of the multimedia predictor. The decoder and the encoder run the
// same steps: predict() before each byte, then update() with the coded delta and
// the real byte, so both sides keep the same weights.
struct AudioChannel {
    int K1 = 0, K2 = 0, K3 = 0, K4 = 0, K5 = 0;
    int D1 = 0, D2 = 0, D3 = 0, D4 = 0;
    int lastDelta = 0;
    uint32_t byteCount = 0;
    int lastChar = 0;

    // The terms of this period's error sums, one column per byte: the coded
    // delta times 8, then D1..D4 and the channel delta it was predicted with.
    // The sums are taken once the period's 32 bytes are in, all lanes at once,
    // which costs a byte far less than keeping eleven sums up to date.
    static constexpr int kPeriod = 32;
    int16_t terms[6][kPeriod] = {};

    // Shifts the delta history and answers the predicted byte.
    uint8_t predict(int channelDelta)
    {
        ++byteCount;
        D4 = D3;
        D3 = D2;
        D2 = lastDelta - D1;
        D1 = lastDelta;
        int p = 8 * lastChar + K1 * D1 + K2 * D2 + K3 * D3 + K4 * D4 + K5 * channelDelta;
        return static_cast<uint8_t>((p >> 3) & 0xFF);
    }

    // Learns from one byte: `delta` is the coded value (prediction minus byte).
    void update(uint8_t delta, uint8_t byte, int &channelDelta)
    {
        // Every term fits 16 bits: d lies in -1024..1016, D1 and the channel
        // delta in -128..127, D2..D4 in -255..255.
        const int at = static_cast<int>((byteCount - 1) & (kPeriod - 1));
        terms[0][at] = static_cast<int16_t>(static_cast<int8_t>(delta) * 8);
        terms[1][at] = static_cast<int16_t>(D1);
        terms[2][at] = static_cast<int16_t>(D2);
        terms[3][at] = static_cast<int16_t>(D3);
        terms[4][at] = static_cast<int16_t>(D4);
        terms[5][at] = static_cast<int16_t>(channelDelta);
        lastDelta = static_cast<int8_t>(static_cast<uint8_t>(byte - lastChar));
        channelDelta = lastDelta;
        lastChar = byte;
        if ((byteCount & (kPeriod - 1)) == 0)
            adapt();
    }

private:
    using S8 = int16_t __attribute__((vector_size(16)));

    static S8 load(const int16_t *p)
    {
        S8 v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static S8 absLanes(S8 x)
    {
        const S8 m = x >> 15;
        return (x ^ m) - m;
    }
    static uint32_t laneSum(S8 v)
    {
        uint16_t u[8];
        std::memcpy(u, &v, sizeof u);
        uint32_t s = 0;
        for (uint16_t x : u)
            s += x;
        return s;
    }

    // The period's eleven error sums |d|, |d - D1|, |d + D1|, |d - D2|, ...
    // |d -+ channelDelta| (each at most 32 * 1279, so 16-bit lanes hold a
    // quarter of it); the weight of the smallest but the first steps toward it.
    __attribute__((always_inline)) void adapt()
    {
        uint32_t dif[11];
        S8 acc0 = {};
        for (int j = 0; j < kPeriod; j += 8)
            acc0 += absLanes(load(&terms[0][j]));
        dif[0] = laneSum(acc0);
        for (int r = 1; r < 6; ++r) {
            S8 minus = {}, plus = {};
            for (int j = 0; j < kPeriod; j += 8) {
                const S8 d = load(&terms[0][j]), x = load(&terms[r][j]);
                minus += absLanes(d - x);
                plus += absLanes(d + x);
            }
            dif[2 * r - 1] = laneSum(minus);
            dif[2 * r] = laneSum(plus);
        }
        uint32_t minDif = dif[0];
        int minAt = 0;
        for (int i = 1; i < 11; ++i) {
            if (dif[i] < minDif) {
                minDif = dif[i];
                minAt = i;
            }
        }
        if (minAt == 0)
            return;
        int *k[5] = {&K1, &K2, &K3, &K4, &K5};
        int &w = *k[(minAt - 1) / 2];
        if (minAt & 1) {
            if (w >= -16)
                --w;
        } else if (w < 16) {
            ++w;
        }
    }
};

} // namespace rar20
