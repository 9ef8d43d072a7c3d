// The sound player: what it accepts, and that playing is harmless without audio.
#include <QCoreApplication>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundations/log.h"
#include "table/gui/sounds.h"

namespace {

const std::string kResources = TOLVA_SOURCE_RESOURCES;

// Appends the low n bytes of v, lowest first, the order WAV files use for numbers. n must be at
// most 4: a 32-bit value can't be shifted by 32 or more.
void le(std::vector<uint8_t> &b, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// Writes exactly four characters and no terminator, so a shorter name needs its spaces, as in "fmt
// ".
void tag(std::vector<uint8_t> &b, const char *t)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(t[i]));
}

// A WAV file: the RIFF header, then the chunks as given.
struct Chunk {
    const char *id;
    std::vector<uint8_t> body;
    // Zero means that the body's own size is written, so a zero length can only be declared with
    // an empty body.
    uint32_t declared = 0;  // the length written, when not the body's
};

std::vector<uint8_t> wav(const std::vector<Chunk> &chunks)
{
    std::vector<uint8_t> b;
    tag(b, "RIFF");
    // Holds the place of the total length, which is known only after the last chunk and is written
    // over these four bytes below.
    le(b, 0, 4);
    tag(b, "WAVE");
    for (const Chunk &c : chunks) {
        tag(b, c.id);
        le(b, c.declared ? c.declared : uint32_t(c.body.size()), 4);
        b.insert(b.end(), c.body.begin(), c.body.end());
        // Chunks start at even offsets. The pad byte is not counted in the chunk's length: a body
        // of 7 bytes declares 7 and takes up 8.
        if (c.body.size() & 1)
            b.push_back(0);
    }
    // The total leaves out the first eight bytes, the tag and this number. With a 16-byte format
    // and 400 bytes of data the file has 12 + 24 + 408 = 444 bytes and says 436.
    const uint32_t riff = uint32_t(b.size() - 8);
    for (int i = 0; i < 4; ++i)
        b[size_t(4 + i)] = uint8_t(riff >> (8 * i));
    return b;
}

// Builds the 16-byte format body; format 1 is PCM and 3 is floating point. The byte rate and frame
// size are derived, so they agree with the other fields: mono at 16 bits gives 44100 bytes a
// second and 2 bytes a frame.
Chunk fmt(uint32_t format, uint32_t channels, uint32_t bits)
{
    Chunk c{"fmt ", {}};
    le(c.body, format, 2);
    le(c.body, channels, 2);
    le(c.body, 22050, 4);
    le(c.body, 22050 * channels * bits / 8, 4);
    le(c.body, channels * bits / 8, 2);
    le(c.body, bits, 2);
    return c;
}

Chunk data(size_t n) { return Chunk{"data", std::vector<uint8_t>(n, 0x10)}; }

std::string writeTemp(const std::string &name, const std::vector<uint8_t> &bytes)
{
    const std::string path = (std::filesystem::temp_directory_path() / ("tolva-sound-" + name)).string();
    std::FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

TEST(Sounds, OnlyWholePcmWavFilesAreTaken)
{
    // The headers still promise 4000 bytes of data, but only 3900 are left after the cut.
    std::vector<uint8_t> cut = wav({fmt(1, 1, 16), data(4000)});
    cut.resize(cut.size() - 100);
    const Chunk list{"LIST", std::vector<uint8_t>(7, 'x')};  // odd length: padded
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        bool ok;
    };
    // The refused formats carry whole frames, such as 600 / 3 = 200 for 24 bits, so only the
    // format can be the reason. In the huge case a 32-bit sum of the data's offset 44 and the
    // declared length would wrap to 28 and seem to fit.
    const Case cases[] = {
        {"mono16", wav({fmt(1, 1, 16), data(400)}), true},
        {"stereo8", wav({fmt(1, 2, 8), data(400)}), true},
        {"padded-list-first", wav({fmt(1, 1, 16), list, data(400)}), true},
        {"junk", {'R', 'I', 'F', 'F', 'j', 'u', 'n', 'k'}, false},
        {"24bit", wav({fmt(1, 1, 24), data(600)}), false},
        {"float", wav({fmt(3, 1, 32), data(800)}), false},
        {"six-channels", wav({fmt(1, 6, 16), data(1200)}), false},
        {"cut", cut, false},
        {"data-before-format", wav({data(400), fmt(1, 1, 16)}), false},
        {"no-data", wav({fmt(1, 1, 16)}), false},
        {"empty-data", wav({fmt(1, 1, 16), data(0)}), false},
        {"huge-declared", wav({fmt(1, 1, 16), Chunk{"data", std::vector<uint8_t>(10, 0), 0xFFFFFFF0u}}), false},
        {"empty", {}, false},
    };
    for (const Case &c : cases) {
        // Fresh for each file: a reason must be given on refusal and none on acceptance.
        std::string why;
        EXPECT_EQ(isPlayableWav(writeTemp(c.name, c.bytes), &why), c.ok) << c.name << ": " << why;
        EXPECT_EQ(why.empty(), c.ok) << c.name;
    }
    EXPECT_FALSE(isPlayableWav("/nonexistent/set.wav"));
    for (const char *name : {"set.wav", "win.wav"})
        EXPECT_TRUE(isPlayableWav(kResources + "/" + name)) << name;
}

TEST(Sounds, PlayingIsHarmlessWithOrWithoutAudio)
{
    std::vector<std::string> log;
    setLogSink([&](const std::string &l) { log.push_back(l); });
    QSoundEffect *set = createSystemSound(kResources + "/set.wav");
    QSoundEffect *win = createSystemSound(kResources + "/win.wav");
    QSoundEffect *missing = createSystemSound("/nonexistent/set.wav");
    QSoundEffect *broken = createSystemSound(writeTemp("broken", {'R', 'I', 'F', 'F', 'j', 'u', 'n', 'k'}));
    // The sink holds a reference to the local log, so it is removed before the first assertion
    // that can leave the test.
    setLogSink({});
    ASSERT_NE(set, nullptr);
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(broken, nullptr);
    // One line each for the missing and the broken file; the two good ones log nothing.
    EXPECT_EQ(log.size(), 2u);
    // Joins in quick succession and the win: each call returns at once.
    for (int k = 0; k < 5; ++k)
        playSystemSound(set);
    playSystemSound(win);
    playSystemSound(nullptr);
    QTest::qWait(50);
    if (QMediaDevices::audioOutputs().isEmpty()) {
        // Without an output nothing was started that could never end.
        EXPECT_FALSE(set->isPlaying());
        EXPECT_FALSE(win->isPlaying());
    }
    // Disposing also clears the caller's pointer, and takes one that is already null.
    disposeSystemSound(set);
    disposeSystemSound(win);
    disposeSystemSound(missing);
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(win, nullptr);
    QCoreApplication::processEvents();
}

} // namespace
