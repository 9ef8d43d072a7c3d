// Helpers shared by the RAR reader's tests.
#pragma once

#include "library/rar.h"
#include "tests/support/file_bytes.h"
#include "tests/support/log_capture.h"
#include "tools/rar/rar_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace rartest {

inline std::vector<uint8_t> bytesOf(const std::string &s) { return {s.begin(), s.end()}; }

inline std::optional<std::vector<uint8_t>> extract(const std::vector<uint8_t> &archive, const std::string &name)
{
    return extractRarFileInMemory(archive.data(), archive.size(), name);
}

inline std::optional<std::vector<ORarArchiveItem>> list(const std::vector<uint8_t> &archive)
{
    return listRarEntriesInMemory(archive.data(), archive.size());
}

// Text made of a small vocabulary: compresses well, with matches at all distances.
inline std::vector<uint8_t> wordText(size_t size, uint32_t seed)
{
    static const char *words[] = {"jigsaw ", "piece ",  "table ", "corner ", "edge ",  "the ",    "a ",
                                  "blue ",   "sky\n",   "pocket ", "glass ", "weight ", "border ", "knob "};
    std::mt19937 rng(seed);
    std::vector<uint8_t> out;
    while (out.size() < size) {
        const char *w = words[rng() % 14];
        out.insert(out.end(), w, w + std::strlen(w));
    }
    out.resize(size);
    return out;
}

inline std::vector<uint8_t> randomBytes(size_t size, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> out(size);
    for (auto &b : out)
        b = static_cast<uint8_t>(rng());
    return out;
}

// 8-bit samples of `channels` interleaved tones with a little noise.
inline std::vector<uint8_t> audioSamples(size_t size, int channels, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> out(size);
    double phase[4] = {};
    for (size_t i = 0; i < size; ++i) {
        const int c = static_cast<int>(i % static_cast<size_t>(channels));
        phase[c] += 0.02 + 0.013 * c;
        const double v = 90 * std::sin(phase[c]) + 25 * std::sin(phase[c] * 3.1) + static_cast<int>(rng() % 7) - 3;
        out[i] = static_cast<uint8_t>(static_cast<int>(v) + 128);
    }
    return out;
}

// Entries to write and how: a case of the writer and damage tables.
struct ArchiveSample {
    const char *name;
    std::vector<RarWriterEntry> entries;
    RarWriterOptions options;
};
inline void PrintTo(const ArchiveSample &s, std::ostream *os) { *os << s.name; }

// Header field offsets of the first file block of an archive written with a
// plain 13-byte main header.
inline constexpr size_t kFirstBlock = 7 + 13;

inline void putLe(std::vector<uint8_t> &a, size_t at, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        a[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// Recomputes the header CRC of the block at `at` (header of `size` bytes).
inline void resealHeader(std::vector<uint8_t> &a, size_t at, size_t size)
{
    const uint32_t crc = rarCrc32(a.data() + at + 2, size - 2) & 0xFFFF;
    putLe(a, at, crc, 2);
}

} // namespace rartest
