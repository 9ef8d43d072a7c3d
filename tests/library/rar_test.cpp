// The RAR reader's behaviour on archives made for the case: markers, the block
// walk, name matching, solid chains, refused entries and the decoder's edges.

#include "library/rar20_format.h"
#include "tests/library/rar_test_support.h"

#include <gtest/gtest.h>

using namespace rartest;

namespace {

// Nothing follows the last entry's packed data, so cutting bytes off the end shortens that entry.
// A mainFlags value of 0x08 marks the archive as solid.
std::vector<uint8_t> archiveOf(const std::vector<RarRawEntry> &entries, uint16_t mainFlags = 0)
{
    std::vector<uint8_t> a;
    appendRarMarkerAndMainHeader(a, mainFlags);
    for (const RarRawEntry &e : entries)
        appendRarFileBlock(a, e);
    return a;
}

// The packed bytes are the data itself, so both sizes and the CRC agree. Tests that need a
// contradiction change single fields afterwards.
RarRawEntry storedEntry(const std::string &name, const std::vector<uint8_t> &data)
{
    RarRawEntry e;
    e.name = name;
    e.packed = data;
    e.unpSize = static_cast<uint32_t>(data.size());
    e.fileCRC = rarCrc32(data.data(), data.size());
    e.method = 0x30;
    return e;
}

// An entry compressed by the writer, taken out of a one-entry archive.
RarRawEntry compressedEntry(const std::string &name, const std::vector<uint8_t> &data)
{
    RarWriterOptions o;
    auto a = writeRar20Archive({{name, data}}, o);
    RarRawEntry e;
    e.name = name;
    e.unpSize = static_cast<uint32_t>(data.size());
    e.fileCRC = rarCrc32(data.data(), data.size());
    // The packed data starts after the 32 fixed header bytes and the name, at kFirstBlock + 33 for
    // the name "e", and runs to the end because the archive holds one entry. The method and
    // version stay at the defaults of RarRawEntry.
    e.packed.assign(a.begin() + static_cast<long>(kFirstBlock + 32 + name.size()), a.end());
    return e;
}

// A table read written plainly: the bit-length code gives all 19 symbols 5 bits,
// so that symbol s is sent as s in 5 bits.
struct PlainTables {
    // Shared with the caller, so that tables and the codes that use them land in one bit stream.
    RarBitWriter &w;
    void begin(bool audio = false, int channels = 1)
    {
        // The first bit selects an audio block, the second whether old code lengths are kept; 0
        // starts from zero lengths. The channel count is sent less one, so four channels go out as
        // 3 in two bits.
        w.put(audio ? 1 : 0, 1);
        w.put(0, 1);
        if (audio)
            w.put(static_cast<uint32_t>(channels - 1), 2);
        for (int s = 0; s < 19; ++s)
            w.put(5, 4);
    }
    // s must be 0 to 18; for example, 18 is sent as 10010. The repeat symbols 16 and 18 need extra
    // bits, which the caller writes right after.
    void sym(int s) { w.put(static_cast<uint32_t>(s), 5); }
    void lengths(const std::vector<uint8_t> &l)
    {
        for (uint8_t v : l)
            sym(v);
    }
};

// expected only supplies the CRC; unpSize is given apart from it, so that an entry can claim a
// size its stream does not produce.
RarRawEntry craftedEntry(const std::string &name, std::vector<uint8_t> packed, const std::vector<uint8_t> &expected,
                         uint32_t unpSize)
{
    RarRawEntry e;
    e.name = name;
    e.packed = std::move(packed);
    e.unpSize = unpSize;
    e.fileCRC = rarCrc32(expected.data(), expected.size());
    return e;
}

// ---------------------------------------------------------------------------

TEST(RarReader, RefusesWhatIsNotAPlainArchiveWithTheLogTexts)
{
    std::vector<uint8_t> good = archiveOf({storedEntry("a.tlv", bytesOf("jig"))});
    // The marker takes 7 bytes and the main header 13, so this stops one byte short of a full
    // header.
    std::vector<uint8_t> shortMain(good.begin(), good.begin() + 7 + 12);
    std::vector<uint8_t> smallMainHead = good;
    // Sets the size field, at offset 5 of the main header, to 12: one less than its 13 bytes,
    // though all of them are present.
    putLe(smallMainHead, 7 + 5, 12, 2);
    const std::string unknown = "unknown archive type (only plain RAR supported (normal and solid archives), SFX "
                                "and Volumes are NOT supported!";
    // Strings with zero bytes inside are built with an explicit length, as a plain literal would
    // end at the first zero.
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        std::vector<std::string> logs;
    } cases[] = {
        {"old format", bytesOf(std::string("RE~^\0\0\0\0\0\0\0\0", 12)),
         {"Attention: format as OLD detected! Can't handel archive!", "Not a RAR file"}},
        {"fewer than 7 bytes", bytesOf("Rar!\x1a\x07"), {"Not a RAR file"}},
        {"other marker", bytesOf("PK\x03\x04 not a rar archive"), {unknown, "Not a RAR file"}},
        {"RAR 5 marker", bytesOf(std::string("Rar!\x1a\x07\x01\x00", 8) + "0123456789abc"), {unknown, "Not a RAR file"}},
        {"short main header", shortMain, {"Not a RAR file"}},
        {"main header smaller than its fields", smallMainHead, {"Not a RAR file"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        {
            LogCapture log;
            EXPECT_FALSE(list(c.bytes));
            // Compares all lines in order, so an extra or missing message fails as well.
            EXPECT_EQ(log.lines, c.logs);
        }
        LogCapture log;
        EXPECT_FALSE(extractRarFileInMemory(c.bytes.data(), c.bytes.size(), "a.tlv", std::nullopt, "x.rar"));
        // Extraction wraps the same refusal texts between its opening line and its final failure
        // line.
        std::vector<std::string> expected = {"Extracting 'a.tlv' from 'x.rar'..."};
        expected.insert(expected.end(), c.logs.begin(), c.logs.end());
        expected.push_back("Error - couldn't extract 'a.tlv' and allocated 0 Bytes of unused memory!");
        EXPECT_EQ(log.lines, expected);
    }
}

TEST(RarReader, AcceptsTheAlternativeMarker)
{
    std::vector<uint8_t> a = archiveOf({storedEntry("a.tlv", bytesOf("jig"))});
    // The replacement is also 7 bytes long, so the blocks behind it keep their offsets.
    std::memcpy(a.data(), "UniquE!", 7);
    EXPECT_EQ(extract(a, "a.tlv"), bytesOf("jig"));
}

TEST(RarReader, MissingFileIsReported)
{
    const std::string path = std::string(TOLVA_BINARY_DIR) + "/no-such-archive.rar";
    {
        LogCapture log;
        EXPECT_FALSE(listRarEntries(path));
        // Listing names the path in its second line; for extraction below only the first text is
        // checked.
        EXPECT_EQ(log.lines, (std::vector<std::string>{"Error opening file.", path + ": no such file"}));
    }
    LogCapture log;
    EXPECT_FALSE(extractRarFile(path, "a"));
    EXPECT_TRUE(log.has("Error opening file."));
}

TEST(RarReader, ListsEntriesWithTheirHeaderFields)
{
    RarRawEntry e = storedEntry("Pics/Sky.tlv", bytesOf("sky data"));
    e.hostOS = 2;
    e.fileTime = 0x5A8B3C21;
    e.fileAttr = 0x20;
    RarRawEntry bad = storedEntry(std::string("caf\xe9.tlv"), bytesOf("x")); // Latin-1, not UTF-8
    auto items = list(archiveOf({e, bad}));
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2u);
    const ORarArchiveItem &it = (*items)[0];
    EXPECT_EQ(it.name, "Pics/Sky.tlv");
    EXPECT_EQ(it.nameSize, 12);
    EXPECT_EQ(it.packSize, 8u);
    EXPECT_EQ(it.unpSize, 8u);
    EXPECT_EQ(it.hostOS, 2);
    EXPECT_EQ(it.fileCRC, rarCrc32(e.packed.data(), e.packed.size()));
    EXPECT_EQ(it.fileTime, 0x5A8B3C21u);
    EXPECT_EQ(it.unpVer, 20);
    EXPECT_EQ(it.method, 0x30);
    EXPECT_EQ(it.fileAttr, 0x20u);
    // The lone byte E9 is not valid UTF-8, so the item has no name text, but its size still counts
    // all 8 bytes.
    EXPECT_FALSE((*items)[1].name);
    EXPECT_EQ((*items)[1].nameSize, 8);
    // Matching works on the raw bytes, so an entry listed without a name can still be extracted,
    // in other letter case too.
    EXPECT_EQ(extract(archiveOf({e, bad}), std::string("CAF\xe9.TLV")), bytesOf("x"));
}

TEST(RarReader, MatchesNamesWhateverTheLetterCaseAndSlash)
{
    const auto a = archiveOf({storedEntry("Pics\\Sub/Sky.TLV", bytesOf("sky"))});
    // An underscore also matches either slash, as the third name shows. A different last letter, a
    // trailing space or the bare file name does not match.
    struct {
        const char *wanted;
        bool found;
    } cases[] = {{"Pics\\Sub/Sky.TLV", true}, {"pics/sub\\sky.tlv", true}, {"PICS_SUB_SKY.TLV", true},
                 {"pics/sub/sky.tlx", false}, {"pics/sub/sky.tlv ", false}, {"sky.tlv", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.wanted);
        EXPECT_EQ(extract(a, c.wanted).has_value(), c.found);
    }
    // Only a to z are folded: other bytes must match exactly.
    const auto b = archiveOf({storedEntry("\xc3\x89t\xc3\xa9.tlv", bytesOf("x"))});
    EXPECT_TRUE(extract(b, "\xc3\x89T\xc3\xa9.TLV"));
    // The two letters differ in their second byte, 89 against A9, and neither is in the folded
    // range.
    EXPECT_FALSE(extract(b, "\xc3\xa9t\xc3\xa9.tlv"));
}

TEST(RarReader, AbsentEntryLogsOnlyTheOpeningAndTheFinalText)
{
    LogCapture log;
    const auto a = archiveOf({storedEntry("a.tlv", bytesOf("a")), storedEntry("b.tlv", bytesOf("b"))});
    // The two entries passed over on the way leave no lines in the log.
    EXPECT_FALSE(extractRarFileInMemory(a.data(), a.size(), "c.tlv", std::nullopt, "dl.rar"));
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "Extracting 'c.tlv' from 'dl.rar'...",
                             "Error - couldn't extract 'c.tlv' and allocated 0 Bytes of unused memory!"}));
}

TEST(RarReader, ExtractionLogsTheByteCount)
{
    LogCapture log;
    const auto a = archiveOf({storedEntry("a.tlv", bytesOf("12345"))});
    EXPECT_TRUE(extractRarFileInMemory(a.data(), a.size(), "a.tlv", std::nullopt, "dl.rar"));
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"Extracting 'a.tlv' from 'dl.rar'...", "Extracted 5 Bytes."}));
}

TEST(RarReader, EmptyEntriesExtractToEmptyData)
{
    RarRawEntry stored = storedEntry("s", {});
    RarRawEntry compressed = stored;
    compressed.name = "c";
    // Marked as compressed but with no packed bytes: there are no tables to read, so it must
    // succeed without starting the decoder.
    compressed.method = 0x33;
    const auto a = archiveOf({stored, compressed});
    EXPECT_EQ(extract(a, "s"), std::vector<uint8_t>{});
    EXPECT_EQ(extract(a, "c"), std::vector<uint8_t>{});
    // Inside a solid chain an empty compressed entry leaves the decoder state alone.
    const auto first = wordText(20000, 1), second = wordText(20000, 2);
    RarWriterOptions o;
    o.solid = true;
    auto chain = writeRar20Archive({{"first", first}, {"second", second}}, o);
    // Header of 32 bytes, five letters of "first" and the packed data: the place where the second
    // block begins.
    const size_t firstEnd = kFirstBlock + 32 + 5 + (*list(chain))[0].packSize;
    // 0x10 marks the entry as continuing the solid chain, so the empty entry takes part in it.
    compressed.flags |= 0x10;
    std::vector<uint8_t> empty;
    appendRarFileBlock(empty, compressed);
    chain.insert(chain.begin() + static_cast<long>(firstEnd), empty.begin(), empty.end());
    EXPECT_EQ(extract(chain, "c"), std::vector<uint8_t>{});
    // "second" was packed against "first", so it comes out right only if the empty entry between
    // them disturbed neither window nor tables.
    EXPECT_EQ(extract(chain, "second"), second);
}

TEST(RarReader, SolidEntryNeedsTheEntriesBeforeIt)
{
    const auto first = wordText(40000, 1);
    // 45000 bytes in total, nearly all of which can be copied from the window the first entry
    // leaves behind.
    auto third = first; // mostly matches into the first entry
    third.insert(third.end(), first.begin(), first.begin() + 5000);
    RarWriterEntry s{"stored.bin", randomBytes(3000, 2)};
    // A stored entry in the middle must not break the chain between the compressed ones on either
    // side.
    s.store = true;
    RarWriterOptions o;
    o.solid = true;
    auto a = writeRar20Archive({{"first.txt", first}, s, {"third.txt", third}}, o);
    EXPECT_EQ(extract(a, "third.txt"), third);
    EXPECT_EQ(extract(a, "stored.bin"), s.data);
    auto items = list(a);
    ASSERT_TRUE(items);
    // Shows that the third entry really leans on the first; if it carried its own data, the
    // failure expected below would not occur.
    EXPECT_LT((*items)[2].packSize, 2000u);
    // Without the solid flag the earlier entries are skipped and the third cannot
    // be decoded.
    a[7 + 3] = 0;
    // The CRC is made to fit the changed flags, so the failure comes from the lost history and not
    // from a broken main header.
    resealHeader(a, 7, 13);
    LogCapture log;
    EXPECT_FALSE(extract(a, "third.txt"));
    // Decoding runs on with the wrong window contents; the checksum is what exposes it.
    EXPECT_TRUE(log.has("CRC32 error - file couldn't be decompressed correctly!"));
}

TEST(RarReader, PackedDataStartsAfterTheWholeHeader)
{
    // A comment (or any field) after the name belongs to the header.
    RarRawEntry e = storedEntry("a.tlv", bytesOf("payload"));
    e.flags |= 0x08;
    e.extra = bytesOf("\x0a\x00 comment bytes");
    RarRawEntry c = compressedEntry("b.tlv", wordText(5000, 3));
    // No flag announces these bytes, so only the header size tells the reader where the data
    // starts.
    c.extra = bytesOf("xyz");
    const auto a = archiveOf({e, c});
    EXPECT_EQ(extract(a, "a.tlv"), bytesOf("payload"));
    EXPECT_EQ(extract(a, "b.tlv"), wordText(5000, 3));
    // A name longer than the 259 bytes kept is cut, and the data still found.
    const std::string longName(300, 'n');
    const auto b = archiveOf({storedEntry(longName, bytesOf("long"))});
    auto items = list(b);
    ASSERT_TRUE(items);
    // The name is cut from 300 to 259 bytes, yet the data must be found from the full header size,
    // not from the shortened name.
    EXPECT_EQ((*items)[0].nameSize, 259);
    EXPECT_EQ(extract(b, longName.substr(0, 259)), bytesOf("long"));
    // The wanted name is not cut, so 300 letters do not match the 259 kept.
    EXPECT_FALSE(extract(b, longName));
}

TEST(RarReader, RefusesMethodsItCannotDecode)
{
    const auto text = wordText(2000, 4);
    // The stored cases sit at the edges: 13 passes and 12 fails, while 21 lies just above the
    // accepted 20. Compressed data passes with 20 only.
    struct {
        uint8_t unpVer;
        bool stored;
        bool ok;
    } cases[] = {{20, false, true}, {15, false, false}, {13, false, false}, {29, false, false},
                 {15, true, true},  {13, true, true},   {12, true, false},  {21, true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.unpVer) + (c.stored ? " stored" : " compressed"));
        RarRawEntry e = c.stored ? storedEntry("e", text) : compressedEntry("e", text);
        e.unpVer = c.unpVer;
        LogCapture log;
        EXPECT_EQ(extract(archiveOf({e}), "e").has_value(), c.ok);
        // The text must appear for refused entries and be absent for accepted ones.
        EXPECT_EQ(log.has("unknown compression method"), !c.ok);
    }
    // In a solid archive every entry up to the wanted one must be decodable.
    RarRawEntry old = compressedEntry("old", text);
    old.unpVer = 15;
    LogCapture log;
    // The solid flag forces "old" to be decoded first, which fails although "s" itself is merely
    // stored. Without the flag below, "old" is skipped by its packed size.
    EXPECT_FALSE(extract(archiveOf({old, storedEntry("s", text)}, 0x08), "s"));
    EXPECT_TRUE(log.has("unknown compression method"));
    EXPECT_EQ(extract(archiveOf({old, storedEntry("s", text)}), "s"), text);
}

TEST(RarReader, BrokenHeaderCrcIsLoggedAndTheEntryKept)
{
    auto a = archiveOf({storedEntry("a.tlv", bytesOf("abc"))});
    // Changes the stored header CRC itself; every other field stays right, so the block can still
    // be followed.
    a[kFirstBlock] ^= 0x55;
    LogCapture log;
    auto items = list(a);
    ASSERT_TRUE(items);
    EXPECT_EQ(items->size(), 1u);
    EXPECT_EQ(extract(a, "a.tlv"), bytesOf("abc"));
    EXPECT_TRUE(log.has("file header broken"));
}

TEST(RarReader, SubHeaderEndsTheWalkAndOtherBlocksAreSkipped)
{
    std::vector<uint8_t> a;
    appendRarMarkerAndMainHeader(a, 0);
    // A comment block with data of its own, then two entries around a sub-header.
    const uint8_t comment[] = {0, 0, 0x75, 0x00, 0x80, 11, 0, 4, 0, 0, 0, 'n', 'o', 't', 'e'};
    // Type 0x75 with flags 0x8000: a header of 11 bytes and 4 bytes of data. The walk must step
    // over all 15 to reach the first entry.
    a.insert(a.end(), comment, comment + sizeof comment);
    appendRarFileBlock(a, storedEntry("a", bytesOf("first")));
    // A bare 7-byte header of type 0x77. The walk stops here, so the well-formed entry "b" behind
    // it is neither listed nor found.
    const uint8_t sub[] = {0, 0, 0x77, 0, 0, 7, 0};
    a.insert(a.end(), sub, sub + sizeof sub);
    appendRarFileBlock(a, storedEntry("b", bytesOf("second")));
    LogCapture log;
    auto items = list(a);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 1u);
    EXPECT_EQ((*items)[0].name, "a");
    EXPECT_TRUE(log.has("Sorry, sub-headers not supported."));
    EXPECT_EQ(extract(a, "a"), bytesOf("first"));
    EXPECT_FALSE(extract(a, "b"));
}

TEST(RarReader, RefusesEntriesLargerThanItHolds)
{
    RarRawEntry e = storedEntry("big", bytesOf("tiny"));
    // One byte above the limit while only 4 bytes are packed: the claimed size alone is enough for
    // the refusal.
    e.unpSize = kRarMaxEntrySize + 1;
    LogCapture log;
    EXPECT_FALSE(extract(archiveOf({e}), "big"));
    EXPECT_TRUE(log.has("can't allocate memory for the file decompression"));
}

TEST(RarReader, OutputBeyondTheEntrySizeIsAnOverrun)
{
    // A run of one letter packs into long matches, so the limit of 4000 is crossed inside a copy
    // and not at a single literal.
    std::vector<uint8_t> text(5000, 'a');
    RarRawEntry e = compressedEntry("e", text);
    e.unpSize = 4000; // the last match runs past it
    LogCapture log;
    EXPECT_FALSE(extract(archiveOf({e}), "e"));
    EXPECT_TRUE(log.has("Fatal! Buffer overrun during decompression!"));
}

TEST(RarReader, StoredEntryShorterThanItsSizeFails)
{
    RarRawEntry e = storedEntry("e", bytesOf("0123456789"));
    e.packed.resize(6);
    // The CRC fits the 6 bytes present, yet the size still says 10, so a matching checksum over
    // less data must not pass.
    e.fileCRC = rarCrc32(e.packed.data(), 6);
    LogCapture log;
    EXPECT_FALSE(extract(archiveOf({e}), "e"));
    EXPECT_TRUE(log.has("CRC32 error - file couldn't be decompressed correctly!"));
    std::vector<uint8_t> a = archiveOf({storedEntry("e", bytesOf("0123456789"))});
    // Here the header is consistent and promises 10 bytes, but the archive ends after 6, which
    // gives a read error instead of a CRC error.
    a.resize(a.size() - 4);
    LogCapture log2;
    EXPECT_FALSE(extract(a, "e"));
    EXPECT_TRUE(log2.has("Read error of stored file!"));
}

TEST(RarReader, EncryptedEntriesFailTheirCheck)
{
    // No decryption is done, with or without a password.
    RarRawEntry e = compressedEntry("e", wordText(3000, 5));
    // Scrambled bytes play the part of encrypted data; the flag 0x04 declares them encrypted.
    for (auto &b : e.packed)
        b ^= 0xA5;
    e.flags |= 0x04;
    const auto a = archiveOf({e});
    for (const std::optional<std::string> &pw : {std::optional<std::string>{}, std::optional<std::string>{"secret"}}) {
        LogCapture log;
        EXPECT_FALSE(extractRarFileInMemory(a.data(), a.size(), "e", pw));
        // Which of the two comes first depends on what the scrambled bits happen to decode to.
        EXPECT_TRUE(log.has("CRC32 error - file couldn't be decompressed correctly!") ||
                    log.has("Fatal! Buffer overrun during decompression!"));
    }
}

// ---------------------------------------------------------------------------
// The decoder on hand-written streams.

// Code lengths for literals 'a' and 'b', 256 and 269: 2 bits each, codes
// 00 'a', 01 'b', 10 repeat, 11 new tables.
void putAbTables(PlainTables &t)
{
    t.begin();
    // Symbol 18 is a run of zeros whose length is sent less 11 in 7 bits: 97 zeros go out as 86,
    // and the longest run is 11 + 127 = 138.
    t.sym(18), t.w.put(97 - 11, 7); // 0..96 zero
    t.sym(2), t.sym(2);             // 'a', 'b'
    t.sym(18), t.w.put(138 - 11, 7); // 99..236
    t.sym(18), t.w.put(19 - 11, 7);  // 237..255
    t.sym(2);                        // 256
    t.sym(18), t.w.put(12 - 11, 7);  // 257..268
    t.sym(2);                        // 269
    // This run starts at 270 and would end at 407, while the table ends at 373. The distance and
    // length codes all get length 0, so only literals can be used.
    t.sym(18), t.w.put(138 - 11, 7); // 270..373 and 34 beyond the table, which are dropped
}

TEST(RarDecoder, ZeroRunPastTheTableEndIsCut)
{
    RarBitWriter w;
    PlainTables t{w};
    putAbTables(t);
    // 00 is 'a' and 01 is 'b', so three rounds give six bytes. Had the cut run misplaced the
    // reader, these codes would decode wrongly.
    for (int i = 0; i < 3; ++i)
        w.put(0b0001, 4); // "ab"
    const auto expected = bytesOf("ababab");
    EXPECT_EQ(extract(archiveOf({craftedEntry("e", w.finish(), expected, 6)}), "e"), expected);
}

TEST(RarDecoder, TableChangeInTheMiddleOfAnEntry)
{
    RarBitWriter w;
    PlainTables t{w};
    putAbTables(t);
    w.put(0b00, 2);  // 'a'
    w.put(0b11, 2);  // new tables: the same again, kept against the old ones
    // Not an audio block; the next bit, set to 1, keeps the old lengths as the base for the new
    // ones.
    w.put(0, 1);
    w.put(1, 1);
    for (int s = 0; s < 19; ++s)
        w.put(5, 4);
    // Each symbol is added to the old length, so 2 + 0 stays 2 and 01 still means 'b' afterwards.
    for (int i = 0; i < rar20::kLzTableSize; ++i)
        t.sym(0); // no change to any length
    w.put(0b01, 2); // 'b'
    const auto expected = bytesOf("ab");
    EXPECT_EQ(extract(archiveOf({craftedEntry("e", w.finish(), expected, 2)}), "e"), expected);
}

TEST(RarDecoder, HostileStreamsEndCleanly)
{
    // Each stream is used twice: as the wanted entry, where it must fail, and as the one before it
    // in a solid archive, where its failure must do no harm.
    struct Case {
        const char *what;
        std::vector<uint8_t> packed;
        uint32_t unpSize;
    };
    std::vector<Case> cases;
    {
        RarBitWriter w;
        PlainTables t{w};
        t.begin();
        t.sym(16), w.put(3, 2); // repeat the length before the first one
        cases.push_back({"repeat code first", w.finish(), 100});
    }
    {
        // 269 is the all-zero code and the data ends: the zero bits past the end
        // must not become an endless row of table reads.
        RarBitWriter w;
        PlainTables t{w};
        t.begin();
        // Two codes of one bit fill the main table. The lower symbol takes the lower code, so 269
        // is 0 and 297 is 1.
        for (int i = 0; i < rar20::kLzTableSize; ++i)
            t.sym(i == 269 || i == 297 ? 1 : 0);
        cases.push_back({"table changes until the input runs out", w.finish(), 0xFFFFFFu});
    }
    {
        RarBitWriter w;
        PlainTables t{w};
        t.begin();
        for (int i = 0; i < rar20::kLzTableSize; ++i)
            t.sym(1); // far more codes than one bit can give
        // 400 bytes of one bits make the decoder look up codes from tables whose lengths
        // contradict each other.
        for (int i = 0; i < 200; ++i)
            w.put(0xFFFF, 16);
        cases.push_back({"over-subscribed tables", w.finish(), 5000});
    }
    {
        RarBitWriter w;
        PlainTables t{w};
        t.begin();
        for (int i = 0; i < rar20::kLzTableSize; ++i)
            t.sym(i == 'a' ? 1 : 0); // code "1" is unused
        // The only code, for 'a', is 0, so the one bits ask for the unused code from the start.
        for (int i = 0; i < 200; ++i)
            w.put(0xFFFF, 16);
        cases.push_back({"incomplete tables", w.finish(), 5000});
    }
    {
        RarBitWriter w;
        PlainTables t{w};
        t.begin(true, 4);
        // Each channel has its own table. Four codes of two bits fill it, so whatever bits follow
        // can be decoded.
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < rar20::kAudioSymbols; ++i)
                t.sym(i < 4 ? 2 : 0);
        // 8000 bits make 4000 symbols of two bits, far fewer than the 100000 bytes claimed, so the
        // input runs out in mid-block.
        for (int i = 0; i < 500; ++i)
            w.put(static_cast<uint32_t>(i * 7919u), 16);
        cases.push_back({"audio block of four channels", w.finish(), 100000});
    }
    {
        RarBitWriter w;
        PlainTables t{w};
        putAbTables(t);
        // 10 is symbol 256, which repeats the last match. No match has set a distance or length
        // yet, so the decoder must cope with its initial values.
        for (int i = 0; i < 100; ++i)
            w.put(0b10, 2); // repeat of a match that never was
        cases.push_back({"repeat before any match", w.finish(), 1000});
    }
    cases.push_back({"no data", {}, 10});
    cases.push_back({"random bits", randomBytes(3000, 9), 20000});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        // The CRC is that of "x", which none of these streams yields, so a stream that fills its
        // claimed size still fails the check.
        RarRawEntry e = craftedEntry("e", c.packed, bytesOf("x"), c.unpSize);
        EXPECT_FALSE(extract(archiveOf({e}), "e"));
        EXPECT_TRUE(log.has("CRC32 error - file couldn't be decompressed correctly!") ||
                    log.has("Fatal! Buffer overrun during decompression!"));
        // As the entry before a wanted one of a solid archive it is decoded for
        // its state only, whatever size it claims; the wanted entry still extracts.
        e.unpSize = 0xFFFFFFFFu;
        // The stored entry does not depend on decoder state, so what the damaged stream left
        // behind must not reach it.
        EXPECT_EQ(extract(archiveOf({e, storedEntry("s", bytesOf("after"))}, 0x08), "s"), bytesOf("after"));
    }
}

TEST(RarDecoder, FirstEntryMarkedSolidReadsItsTables)
{
    const auto text = wordText(20000, 6);
    RarRawEntry e = compressedEntry("e", text);
    // Claims to continue an earlier entry although there is none. The decoder must read the tables
    // at the start of the stream instead of counting on old ones, in a solid and in a plain
    // archive.
    e.flags |= 0x10;
    EXPECT_EQ(extract(archiveOf({e}, 0x08), "e"), text);
    EXPECT_EQ(extract(archiveOf({e}), "e"), text);
}

TEST(RarDecoder, MatchBeforeTheStartReadsTheClearedWindow)
{
    // Codes: main 'a' 0 and 270 (length 3) 1; distance symbols 2 (distance 3) 0
    // and 3 (distance 4) 1.
    RarBitWriter w;
    PlainTables t{w};
    t.begin();
    // Main and distance table each get two codes of one bit, and the lower symbol of each pair
    // takes 0.
    for (int i = 0; i < rar20::kLzTableSize; ++i)
        t.sym(i == 'a' || i == 270 || i == rar20::kMainSymbols + 2 || i == rar20::kMainSymbols + 3 ? 1 : 0);
    w.put(0, 1);    // 'a'
    // 1 is the match and 0 its distance of 3. With one byte written, the copy reads positions -2,
    // -1 and 0: two zeros from the cleared window, then the 'a' just written.
    w.put(0b10, 2); // 3 bytes from distance 3: before the entry's start
    w.put(0, 1);    // 'a'
    const std::vector<uint8_t> expected = {'a', 0, 0, 'a', 'a'};
    auto got = extract(archiveOf({craftedEntry("e", w.finish(), expected, 5)}), "e");
    // The window must be zeroed before the first entry; leftover memory would show up in the
    // second and third byte.
    EXPECT_EQ(got, (std::vector<uint8_t>{'a', 0, 0, 'a', 'a'}));
}

TEST(RarCrc, EveryLengthAndAlignmentGivesTheStandardChecksum)
{
    EXPECT_EQ(rarCrc32(reinterpret_cast<const uint8_t *>("123456789"), 9), 0xCBF43926u);
    // Against the bit-by-bit definition, on lengths around every step of the
    // wide paths (16, 64 bytes) and from every alignment, and run in pieces.
    const auto data = randomBytes(5000, 9);
    auto reference = [](const uint8_t *p, size_t n) {
        uint32_t c = 0xFFFFFFFFu;
        for (size_t i = 0; i < n; ++i) {
            c ^= p[i];
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        }
        return ~c;
    };
    for (size_t start = 0; start < 16; ++start)
        for (size_t n : {0, 1, 15, 16, 17, 63, 64, 65, 79, 127, 128, 129, 200, 1000, 4900}) {
            SCOPED_TRACE(std::to_string(start) + " + " + std::to_string(n));
            EXPECT_EQ(rarCrc32(data.data() + start, n), reference(data.data() + start, n));
            const uint32_t half = rarCrc32Update(0xFFFFFFFFu, data.data() + start, n / 3);
            EXPECT_EQ(~rarCrc32Update(half, data.data() + start + n / 3, n - n / 3), reference(data.data() + start, n));
        }
}

TEST(RarDecoder, EntryThatIsNotSolidReadsZerosBeforeItsStartWhateverCameBefore)
{
    // In a solid archive the first entry fills the whole window with text and
    // wraps; the second, not marked solid, starts afresh: its matches that
    // reach back before its first byte (distance 3, and 70000 through the
    // extra bits of distance symbol 32) give zeros, not the first entry's bytes.
    // Codes: main 'a' 0 and 270 (length 3) 1; distance symbols 2 (distance 3) 0
    // and 32 (distance 65537 + 15 extra bits) 1.
    RarBitWriter w;
    PlainTables t{w};
    t.begin();
    for (int i = 0; i < rar20::kLzTableSize; ++i)
        t.sym(i == 'a' || i == 270 || i == rar20::kMainSymbols + 2 || i == rar20::kMainSymbols + 32 ? 1 : 0);
    w.put(0, 1);           // 'a'
    w.put(0b10, 2);        // 3 bytes from distance 3
    w.put(0, 1);           // 'a'
    w.put(0b11, 2);        // 4 bytes (a far match is one longer) from distance 70000
    w.put(70000 - 65537, 15);
    w.put(0, 1);           // 'a'
    const std::vector<uint8_t> expected = {'a', 0, 0, 'a', 'a', 0, 0, 0, 0, 'a'};
    const auto text = wordText((1u << 20) + 50000, 5);
    const auto a = archiveOf({compressedEntry("text.txt", text), craftedEntry("e", w.finish(), expected, 10)}, 0x08);
    EXPECT_EQ(extract(a, "e"), expected);
    EXPECT_EQ(extract(a, "text.txt"), text);
}

} // namespace
