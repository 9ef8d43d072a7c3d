// Archives of the project's RAR 2.0 writer read back exactly, through the game's
// reader and through an independent decoder (libunarr, which checks CRCs), and
// the tolva-rar tool lists, extracts and packs through them.

#include "tests/library/rar_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unarr.h>

using namespace rartest;

namespace {

using WriterCase = ArchiveSample;

RarWriterOptions opts(bool store, bool solid, size_t blockSize = 256 * 1024, RarAudioMode audio = RarAudioMode::Auto)
{
    RarWriterOptions o;
    o.store = store;
    o.solid = solid;
    o.blockSize = blockSize;
    o.audio = audio;
    return o;
}

// Over 1 MiB with matches reaching almost the whole window back, so that the
// decoder's window wraps and is flushed several times.
std::vector<uint8_t> farRepeats()
{
    // The second copy of the unit repeats the first from 716,800 bytes back, which is still inside
    // the 1 MiB window of RAR 2.0. Random bytes offer hardly any nearer match, so the writer has
    // to use these long distances to gain anything.
    auto unit = randomBytes(700 * 1024, 21);
    auto out = unit;
    out.insert(out.end(), unit.begin(), unit.end());
    auto text = wordText(400 * 1024, 22);
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

std::vector<WriterCase> writerCases()
{
    // In the solid case a.txt and b.txt call wordText with the same arguments, so the second entry
    // can be coded as matches into the first. The names within a case must differ, because the
    // test extracts by name.
    return {
        {"stored", {{"a.tlv", wordText(5000, 1)}, {"b.tlv", randomBytes(3000, 2)}}, opts(true, false)},
        {"compressed", {{"a.tlv", wordText(200000, 3)}, {"b.bin", randomBytes(20000, 4)}}, opts(false, false)},
        {"empty entries", {{"empty1", {}}, {"a.txt", wordText(1000, 5)}, {"empty2", {}}}, opts(false, true)},
        {"solid", {{"a.txt", wordText(50000, 6)}, {"b.txt", wordText(50000, 6)}, {"c.txt", wordText(70000, 7)}},
         opts(false, true)},
        {"many table changes", {{"a.txt", wordText(60000, 8)}, {"b.wav", audioSamples(20000, 2, 9)}},
         opts(false, true, 700)},
        {"window wrap", {{"big.bin", farRepeats()}}, opts(false, false)},
        {"audio 1 to 4 channels",
         {{"c1.wav", audioSamples(30000, 1, 10)},
          {"c2.wav", audioSamples(30000, 2, 11)},
          {"c3.wav", audioSamples(30000, 3, 12)},
          {"c4.wav", audioSamples(30000, 4, 13)}},
         opts(false, false, 256 * 1024, RarAudioMode::Always)},
        {"audio and LZ in one solid stream",
         {{"a.wav", audioSamples(40000, 2, 14)}, {"b.txt", wordText(40000, 15)}, {"c.wav", audioSamples(40000, 4, 16)}},
         opts(false, true, 9000)},
        // Blocks of an odd size: new tables arrive in the middle of a round of
        // the channels, and the next block starts at a channel other than the first.
        {"audio blocks ending inside a round of channels",
         {{"d3.wav", audioSamples(25000, 3, 17)}, {"d4.wav", audioSamples(25000, 4, 18)}},
         opts(false, true, 1001, RarAudioMode::Always)},
    };
}

// Every entry through libunarr, in archive order; answers the names and data.
std::vector<std::pair<std::string, std::vector<uint8_t>>> unarrExtractAll(const std::vector<uint8_t> &a, bool &ok)
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
    // Stays false on the early returns below, so an archive that cannot be opened is not taken for
    // one without entries.
    ok = false;
    ar_stream *stream = ar_open_memory(a.data(), a.size());
    if (!stream)
        return out;
    ar_archive *ar = ar_open_rar_archive(stream);
    if (!ar) {
        ar_close(stream);
        return out;
    }
    ok = true;
    while (ar_parse_entry(ar)) {
        // The entries are unpacked in order and none is skipped, as a solid archive needs: each
        // one continues from the data of those before it.
        std::vector<uint8_t> data(ar_entry_get_size(ar));
        // A failed entry clears ok but is still added to the result, so the indexes keep matching
        // the archive.
        if (!ar_entry_uncompress(ar, data.data(), data.size()))
            ok = false;
        out.emplace_back(ar_entry_get_name(ar), std::move(data));
    }
    // ar_parse_entry gives false both at the end of the archive and on a broken header. Only
    // ar_at_eof tells the two apart.
    ok = ok && ar_at_eof(ar);
    // The archive reads from the stream, so it is closed first.
    ar_close_archive(ar);
    ar_close(stream);
    return out;
}

class RarWriterRoundTrip : public ::testing::TestWithParam<WriterCase> {};

TEST_P(RarWriterRoundTrip, ReaderAndLibunarrGiveTheDataBack)
{
    const WriterCase &c = GetParam();
    const auto a = writeRar20Archive(c.entries, c.options);
    auto items = list(a);
    ASSERT_TRUE(items);
    // The loop below indexes items by the case's entries, so a different count has to end the test
    // here.
    ASSERT_EQ(items->size(), c.entries.size());
    for (size_t i = 0; i < c.entries.size(); ++i) {
        const RarWriterEntry &e = c.entries[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ((*items)[i].name, e.name);
        EXPECT_EQ((*items)[i].unpSize, e.data.size());
        EXPECT_EQ((*items)[i].unpVer, 20);
        // The condition groups as (store || empty) ? 0x30 : 0x33. An empty entry therefore counts
        // as stored even in a compressing archive: in "empty entries", empty1 expects 0x30 and
        // a.txt 0x33.
        EXPECT_EQ((*items)[i].method, c.options.store || e.data.empty() ? 0x30 : 0x33);
        EXPECT_EQ(extract(a, e.name), e.data);
    }
    bool ok = false;
    auto other = unarrExtractAll(a, ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(other.size(), c.entries.size());
    for (size_t i = 0; i < c.entries.size(); ++i) {
        EXPECT_EQ(other[i].first, c.entries[i].name);
        EXPECT_TRUE(other[i].second == c.entries[i].data) << c.entries[i].name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RarWriterRoundTrip, ::testing::ValuesIn(writerCases()),
                         [](const auto &info) {
                             // GoogleTest takes only letters, digits and underscores here and
                             // wants each name once. "window wrap" becomes window_wrap, so two
                             // case names must not differ in punctuation or spaces alone.
                             std::string n = info.param.name;
                             for (char &ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

TEST(RarWriter, CompressesAndPicksAudioBlocksWhereTheyAreSmaller)
{
    const auto text = wordText(100000, 30), wave = audioSamples(100000, 2, 31);
    auto packed = [](const std::vector<uint8_t> &d, RarAudioMode m) {
        return (*list(writeRar20Archive({{"e", d}}, opts(false, false, 256 * 1024, m))))[0].packSize;
    };
    EXPECT_LT(packed(text, RarAudioMode::Auto), text.size() / 3);
    // Equal sizes for text mean that Auto gained nothing from audio blocks there. For the wave,
    // the two checks below want Auto to beat Never and to match Always.
    EXPECT_EQ(packed(text, RarAudioMode::Auto), packed(text, RarAudioMode::Never));
    EXPECT_LT(packed(wave, RarAudioMode::Auto), packed(wave, RarAudioMode::Never));
    EXPECT_EQ(packed(wave, RarAudioMode::Auto), packed(wave, RarAudioMode::Always));
}

TEST(RarWriter, RefusesNamesTheReaderCannotKeep)
{
    // The entry has no data and plain options, which leaves the 260-character name as the reason
    // to throw.
    EXPECT_THROW(writeRar20Archive({{std::string(260, 'n'), {}}}, opts(false, false)), std::invalid_argument);
}

// ---------------------------------------------------------------------------
// The command-line tool.

class RarTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/tolva-rar-test-XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    int run(const std::string &args)
    {
        // The shell splits args at spaces, so paths passed in must contain none. Each run replaces
        // out.txt, which holds both output streams of the latest command only.
        const std::string cmd = std::string(TOLVA_BINARY_DIR) + "/tolva-rar " + args + " >" + dir + "/out.txt 2>&1";
        // std::system answers a wait status; WEXITSTATUS takes the exit code out of it.
        return WEXITSTATUS(std::system(cmd.c_str()));
    }
    void write(const std::string &name, const std::vector<uint8_t> &d) { writeFileBytes(dir + "/" + name, d); }
    std::string dir;
};

TEST_F(RarTool, PacksListsAndExtracts)
{
    const auto text = wordText(30000, 40), bin = randomBytes(2000, 41);
    write("sky.tlv", text);
    write("bin.dat", bin);
    for (const char *flags : {"", "--store", "--solid", "--store --solid"}) {
        SCOPED_TRACE(flags);
        ASSERT_EQ(run(std::string("pack ") + flags + " " + dir + "/a.rar " + dir + "/sky.tlv " + dir + "/bin.dat"), 0);
        auto items = listRarEntries(dir + "/a.rar");
        ASSERT_TRUE(items);
        ASSERT_EQ(items->size(), 2u);
        EXPECT_EQ((*items)[0].name, "sky.tlv"); // base names only
        ASSERT_EQ(run("list " + dir + "/a.rar"), 0);
        EXPECT_NE(readFileBytes(dir + "/out.txt").size(), 0u);
        // The entry was packed as sky.tlv, so this also checks that the lookup ignores case.
        ASSERT_EQ(run("extract " + dir + "/a.rar SKY.TLV " + dir + "/got"), 0);
        EXPECT_EQ(readFileBytes(dir + "/got"), text);
    }
    // A shell that cannot find the tool also gives a nonzero status; the zero results in the loop
    // show that it does start.
    EXPECT_NE(run("extract " + dir + "/a.rar missing.tlv " + dir + "/none"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir + "/none"));
    EXPECT_NE(run("list " + dir + "/sky.tlv"), 0);
    EXPECT_NE(run("pack " + dir + "/b.rar " + dir + "/no-such-file"), 0);
    EXPECT_NE(run("frobnicate"), 0);
}

TEST_F(RarTool, EntryNamesDoNotChooseWhereDataGoes)
{
    std::vector<uint8_t> a;
    appendRarMarkerAndMainHeader(a, 0);
    RarRawEntry e;
    e.name = "../../escaped.tlv";
    e.packed = bytesOf("data");
    e.unpSize = 4;
    // The entry is stored, so the packed bytes are the data itself, and size and CRC both cover
    // the same four bytes.
    e.fileCRC = rarCrc32(e.packed.data(), 4);
    e.method = 0x30;
    appendRarFileBlock(a, e);
    // Two levels deep, so that ../../ taken from the folder of the archive or of the output would
    // land in dir, where the checks below look.
    std::filesystem::create_directories(dir + "/x/y");
    write("x/y/evil.rar", a);
    ASSERT_EQ(run("extract " + dir + "/x/y/evil.rar ../../escaped.tlv " + dir + "/x/y/out"), 0);
    EXPECT_EQ(readFileBytes(dir + "/x/y/out"), bytesOf("data"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/escaped.tlv"));
    size_t files = 0;
    // Adds one for each regular file at any depth, leaving out the out.txt that run made.
    for (const auto &p : std::filesystem::recursive_directory_iterator(dir))
        files += p.is_regular_file() && p.path().filename() != "out.txt";
    EXPECT_EQ(files, 2u); // the archive and OUT
}

} // namespace
