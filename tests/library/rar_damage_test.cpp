// Damaged archives (cut short, bits flipped, sizes that lie) end with a result or a
// clean failure: never a crash, a read out of bounds or a wrong result passed as
// good. Run under AddressSanitizer and UndefinedBehaviorSanitizer by the test script.

#include "tests/library/rar_test_support.h"

#include <gtest/gtest.h>

using namespace rartest;

namespace {

using Sample = ArchiveSample;

std::vector<Sample> samples()
{
    RarWriterOptions small;
    small.blockSize = 3000; // several table changes per entry
    RarWriterOptions solid = small;
    solid.solid = true;
    RarWriterOptions stored;
    stored.store = true;
    RarWriterOptions audio = small;
    audio.audio = RarAudioMode::Always;
    return {
        {"compressed", {{"a.txt", wordText(9000, 1)}, {"b.bin", randomBytes(700, 2)}}, small},
        {"solid", {{"a.txt", wordText(6000, 3)}, {"b.wav", audioSamples(5000, 2, 4)}, {"c.txt", wordText(6000, 3)}}, solid},
        {"audio", {{"a.wav", audioSamples(8000, 3, 5)}}, audio},
        {"stored", {{"a.txt", wordText(2000, 6)}, {"b.txt", wordText(100, 7)}}, stored},
    };
}

// Every entry of the archive either fails or comes out exactly as written.
void expectCleanResults(const std::vector<uint8_t> &archive, const Sample &s)
{
    list(archive);
    for (const RarWriterEntry &e : s.entries) {
        auto got = extract(archive, e.name);
        if (got) {
            EXPECT_EQ(*got, e.data) << e.name;
        }
    }
}

TEST(RarDamage, TruncatedArchives)
{
    LogCapture quiet;
    for (const Sample &s : samples()) {
        SCOPED_TRACE(s.name);
        const auto a = writeRar20Archive(s.entries, s.options);
        const size_t step = std::max<size_t>(1, a.size() / 250);
        for (size_t cut = 0; cut < a.size(); cut += cut < 80 ? 1 : step) {
            SCOPED_TRACE(cut);
            const std::vector<uint8_t> t(a.begin(), a.begin() + static_cast<long>(cut));
            expectCleanResults(t, s);
            // The last entry needs all its bytes (the very last ones may happen
            // to equal the zero bits read past the end).
            if (cut + 8 < a.size()) {
                EXPECT_FALSE(extract(t, s.entries.back().name));
            }
        }
    }
}

TEST(RarDamage, FlippedBits)
{
    LogCapture quiet;
    std::mt19937 rng(11);
    for (const Sample &s : samples()) {
        SCOPED_TRACE(s.name);
        const auto a = writeRar20Archive(s.entries, s.options);
        std::vector<size_t> bits;
        for (size_t b = 0; b < (kFirstBlock + 40) * 8; ++b) // every bit of the headers in front
            bits.push_back(b);
        for (int i = 0; i < 300; ++i)
            bits.push_back(rng() % (a.size() * 8));
        for (size_t bit : bits) {
            SCOPED_TRACE(bit);
            auto f = a;
            f[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
            expectCleanResults(f, s);
        }
    }
}

TEST(RarDamage, LyingHeaderFields)
{
    const Sample s = samples()[0];
    const auto a = writeRar20Archive(s.entries, s.options);
    const std::string name = s.entries[0].name;
    const size_t b = kFirstBlock;
    const uint32_t unp = static_cast<uint32_t>(s.entries[0].data.size());
    struct Case {
        const char *what;
        size_t at;
        int bytes;
        uint32_t value;
    } cases[] = {
        {"PackSize beyond the file", b + 7, 4, 0xFFFFFFFFu},
        {"PackSize 0", b + 7, 4, 0},
        {"PackSize cut", b + 7, 4, 100},
        {"UnpSize huge", b + 11, 4, 0xFFFFFFF0u},
        {"UnpSize short", b + 11, 4, unp / 2},
        {"UnpSize long", b + 11, 4, unp * 3},
        {"UnpSize 0", b + 11, 4, 0},
        {"HeadSize below 7", b + 5, 2, 5},
        {"HeadSize without the name", b + 5, 2, 33},
        {"HeadSize huge", b + 5, 2, 0xFFFF},
        {"NameSize huge", b + 26, 2, 0xFFFF},
        {"NameSize 0", b + 26, 2, 0},
        {"UnpVer 0", b + 24, 1, 0},
        {"Method odd", b + 25, 1, 0x99},
        {"flags without data", b + 3, 2, 0x0080},
        {"flags solid", b + 3, 2, 0x8090},
        {"main HeadSize huge", 7 + 5, 2, 0xFFFF},
        {"main HeadSize 0", 7 + 5, 2, 0},
    };
    for (const Case &c : cases) {
        for (bool reseal : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (reseal ? ", header CRC fixed" : ""));
            auto f = a;
            putLe(f, c.at, c.value, c.bytes);
            if (reseal && c.at >= b)
                resealHeader(f, b, 32 + name.size());
            LogCapture log;
            expectCleanResults(f, s);
        }
    }
}

} // namespace
