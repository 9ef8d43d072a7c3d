// The download protocol's pure parts: the information file, the addresses,
// the choice of jigsaws and taking a jigsaw out of its archive.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "foundations/file_names.h"
#include "foundations/lang.h"
#include "foundations/utils.h"
#include "library/dn_info.h"
#include "library/dn_list.h"
#include "library/dn_protocol.h"
#include "tests/support/dn_fixtures.h"
#include "tests/support/file_bytes.h"
#include "tests/support/message_recorder.h"

namespace {

// The jigsaw file with another picture size in its header.
std::vector<uint8_t> withSize(std::vector<uint8_t> jig, uint32_t w, uint32_t h)
{
    // Both sizes are stored lowest byte first, the width in bytes 9 to 12 and the height in bytes
    // 13 to 16. A height of 49 becomes 49, 0, 0, 0. The indexing is unchecked, so the vector must
    // hold at least 17 bytes. It is passed by value, which leaves the caller's bytes as they were.
    for (int i = 0; i < 4; ++i) {
        jig[9 + i] = uint8_t(w >> (8 * i));
        jig[13 + i] = uint8_t(h >> (8 * i));
    }
    return jig;
}

TEST(DnInfo, ParsesTheLinesOfTheInformationFile)
{
    struct Case {
        const char *name;
        std::string text;
        bool ok;
        std::string ext, other;
    } cases[] = {
        {"plain", "ext: rar\n", true, "rar", ""},
        {"capitals and blanks, CRLF", "EXT: RAR \r\nOTHER: x\r\n", false, "", ""}, // "EXT:" is not "ext:"
        {"value in capitals, CRLF", "ext: \t RAR \t\r\nother: Hello World\r\n", true, "rar", "Hello World"},
        {"LFCR pairs", "other: a\n\rext: zip\n\r", true, "zip", "a"},
        {"later lines override", "ext: rar\next: ZIP\nother: 1\nother: 2", true, "zip", "2"},
        {"no ext line", "<html><body>Not Found</body></html>\n", false, "", ""},
        {"empty ext", "ext:   \n", false, "", ""},
        {"ext: is looked for before other:", "other: ext: rar\n", true, "ext", ""},
        {"text between the first two colons", "a: ext: rar\n", true, "ext", ""},
        {"context: matches ext:", "context: tar\n", true, "tar", ""},
        {"byte-order mark", "\xEF\xBB\xBF" "ext: rar\n", true, "rar", ""},
        {"lone CR stays in the value", "ext: rar\rother: x\n", true, "rar\rother", ""},
        {"not UTF-8", "ext: rar\n\xFF\xFE\n", false, "", ""},
        {"empty", "", false, "", ""},
    };
    for (const Case &c : cases) {
        // A fresh record for each case, because the two texts are compared after a refusal as
        // well. A refused file must leave both empty, as in the case whose "OTHER: x" line yields
        // nothing.
        TDnInfo info;
        EXPECT_EQ(parseDnInfo(c.text, info), c.ok) << c.name;
        EXPECT_EQ(info.sExt, c.ext) << c.name;
        EXPECT_EQ(info.sOther, c.other) << c.name;
    }
}

TEST(DnProtocol, NamesStayOnePathSegmentOfTheAddress)
{
    EXPECT_EQ(percentEncodeName("Autumn.rar"), "Autumn.rar");
    EXPECT_EQ(percentEncodeName("By the Water.rar"), "By%20the%20Water.rar");
    // The slash becomes %2F, so a name cannot add a path segment, and the percent sign becomes
    // %25, so decoding gives back the same name. Bytes above ASCII are encoded one by one, which
    // turns the two UTF-8 bytes of the next case into two escapes.
    EXPECT_EQ(percentEncodeName("a#b?c/d%e.rar"), "a%23b%3Fc%2Fd%25e.rar");
    EXPECT_EQ(percentEncodeName("\xC3\xA9"), "%C3%A9");
    EXPECT_EQ(dnUrlText("http://", "127.0.0.1:99", "Summer 1 AM.rar"),
              "http://127.0.0.1:99/tolva/jigsaws_yem/Summer%201%20AM.rar");
}

TEST(DnProtocol, QueuesFollowTheMode)
{
    // True marks a jigsaw that is new, so the mode for new ones queues indexes 0 and 2.
    const std::vector<bool> flags{true, false, true, false};
    struct Case {
        int32_t mode;
        std::vector<bool> flags;
        // An index into the flags, or -1 for no selection. With four flags, 3 is the last valid
        // index and 4 is the first one refused.
        int sel;
        TDnQueueCheck check;
        std::vector<size_t> queue;
    } cases[] = {
        {DN_MODE_ALL, flags, -1, TDnQueueCheck::Ok, {0, 1, 2, 3}},
        {DN_MODE_NEW, flags, 1, TDnQueueCheck::Ok, {0, 2}},
        {DN_MODE_NEW, {false, false}, 0, TDnQueueCheck::NoNewJigs, {}},
        {DN_MODE_SELECTED, flags, 3, TDnQueueCheck::Ok, {3}},
        {DN_MODE_SELECTED, flags, -1, TDnQueueCheck::SelJigsaw, {}},
        {DN_MODE_SELECTED, flags, 4, TDnQueueCheck::SelJigsaw, {}},
        {DN_MODE_ALL, {}, -1, TDnQueueCheck::ListEmpty, {}},
        {-1, flags, 0, TDnQueueCheck::ListEmpty, {}},
        {3, flags, 0, TDnQueueCheck::ListEmpty, {}},
    };
    for (const Case &c : cases) {
        // The queue starts with a stray value, so a call that refuses without emptying it fails
        // the comparison with an empty queue.
        std::vector<size_t> queue{99};
        EXPECT_EQ(buildDnQueue(c.mode, c.flags, c.sel, queue), c.check) << c.mode << " " << c.sel;
        EXPECT_EQ(queue, c.queue) << c.mode << " " << c.sel;
    }
}

// The texts of the extraction, short so that the cases show their arguments.
class ScopedLang {
public:
    explicit ScopedLang(TLangDict dict) : lang_(OFileNames(TOLVA_SOURCE_RESOURCES))
    {
        lang_.setDict(std::move(dict));
        // The global points into this object, so the object must outlive every call that looks up
        // a text. The destructor sets the global to null and does not restore an earlier value, so
        // two of these must not be nested.
        pLang = &lang_;
    }
    ~ScopedLang() { pLang = nullptr; }

private:
    OLangP lang_;
};

TEST(DnProtocol, ExtractionWritesOnlyACheckedJigsawInPlace)
{
    const ScopedLang lang({{"MS_DnNoArchive", "missing %@"},
                           {"MS_DnNoFileList", "%@: no archive"},
                           {"MS_DnNoEntry", "%@: no entry %@"},
                           {"MS_DnCantUnpack", "%@: cannot unpack %@"},
                           {"MS_DnNotJigsaw", "%@: %@ is no jigsaw"}});
    const std::string dir = ::testing::TempDir() + "/dn_extract";
    // The folder may still exist from an earlier run, and a leftover file would upset the count of
    // files at the end of each case.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string target = dir + "/Autumn.tlv";
    const std::string archive = dir + "/Autumn.rar";
    const auto good = dntest::jigsawBytes(64, 48, 1);
    // Size and last argument both differ from the good jigsaw, so the bytes of the target tell
    // whether it was replaced or left alone.
    const auto old = dntest::jigsawBytes(40, 30, 2);
    const auto readme = std::vector<uint8_t>{'h', 'i'};

    struct Case {
        const char *name;
        std::vector<uint8_t> archive; // empty: no archive file
        bool ok;
        std::string message;
    } cases[] = {
        {"solid, the entry last, other case", dntest::rarOf({{"readme.txt", readme}, {"AUTUMN.TLV", good}}, true),
         true, ""},
        {"no archive", {}, false, "missing " + archive},
        {"not an archive", {'<', 'h', 't', 'm', 'l', '>'}, false, "Autumn: no archive"},
        {"without the entry", dntest::rarOf({{"Other.tlv", good}}), false, "Autumn: no entry Autumn.tlv"},
        {"the entry inside a folder", dntest::rarOf({{"sub/Autumn.tlv", good}}), false,
         "Autumn: no entry Autumn.tlv"},
        {"the entry is no jigsaw", dntest::rarOf({{"Autumn.tlv", readme}}), false,
         "Autumn: Autumn.tlv is no jigsaw"},
        {"a sound header, a damaged picture", dntest::rarOf({{"Autumn.tlv", dntest::damagedPictureJigsawBytes()}}),
         false, "Autumn: Autumn.tlv is no jigsaw"},
        {"a picture of another size than the header's",
         dntest::rarOf({{"Autumn.tlv", withSize(dntest::jigsawBytes(64, 48, 1), 64, 49)}}), false,
         "Autumn: Autumn.tlv is no jigsaw"},
    };
    // Cut short in the middle of the entry's packed data.
    auto cut = dntest::rarOf({{"Autumn.tlv", good}});
    cut.resize(cut.size() / 2);
    for (const Case &c : cases) {
        MessageRecorder boxes;
        // The old jigsaw is put back before each case. A failure must leave it byte for byte, and
        // a success must replace a file that is already there.
        writeFileBytes(target, old);
        // Without this the case with no archive would find the one written by the case before it.
        std::filesystem::remove(archive);
        if (!c.archive.empty())
            writeFileBytes(archive, c.archive);
        EXPECT_EQ(extractDnJigsaw("Autumn.tlv", archive, target), c.ok) << c.name;
        EXPECT_EQ(readFileBytes(target), c.ok ? good : old) << c.name;
        if (c.ok)
            EXPECT_TRUE(boxes.messages.empty()) << c.name;
        else
            EXPECT_EQ(boxes.messages, std::vector<std::string>{c.message}) << c.name;
        // The comparison adds 1 for each name other than the archive's. The target exists in every
        // case, whether old or new, so the sum must be exactly 1.
        size_t files = 0;
        for (const auto &e : std::filesystem::directory_iterator(dir))
            files += e.path().filename() != "Autumn.rar";
        EXPECT_EQ(files, 1u) << c.name << ": a temporary file was left";
    }
    {
        MessageRecorder boxes;
        writeFileBytes(target, old);
        writeFileBytes(archive, cut);
        EXPECT_FALSE(extractDnJigsaw("Autumn.tlv", archive, target));
        EXPECT_EQ(readFileBytes(target), old);
        // For the cut archive just the number of messages is checked, not which text is shown.
        EXPECT_EQ(boxes.messages.size(), 1u);
    }
}

TEST(DnProtocol, ExtractionTextsAndSizesComeFromEachLanguageFile)
{
    const std::string dir = ::testing::TempDir() + "/dn_extract_lang";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string target = dir + "/Autumn.tlv";
    const std::string archive = dir + "/Autumn.rar";
    // Each entry provokes a different failure: no file, not an archive, no matching entry, and a
    // damaged picture. Their order fixes indexes 0 to 3 of the collected texts.
    const std::vector<std::vector<uint8_t>> archives = {
        {},
        {'<', 'h', 't', 'm', 'l', '>'},
        dntest::rarOf({{"Other.tlv", {1}}}),
        dntest::rarOf({{"Autumn.tlv", dntest::damagedPictureJigsawBytes()}}),
    };
    std::map<std::string, std::vector<std::string>> said;
    for (const char *language : {"english", "german"}) {
        SCOPED_TRACE(language);
        std::string error;
        auto dict = readStringsFile(std::string(TOLVA_SOURCE_RESOURCES) + "/language/" + language + ".lng", &error);
        ASSERT_TRUE(dict) << error;
        // Built inside the loop, so the global is cleared before the next language is loaded. The
        // dictionary is moved from and must not be used after this.
        const ScopedLang lang(std::move(*dict));
        MessageRecorder boxes;
        for (const auto &a : archives) {
            std::filesystem::remove(archive);
            if (!a.empty())
                writeFileBytes(archive, a);
            EXPECT_FALSE(extractDnJigsaw("Autumn.tlv", archive, target));
        }
        // The sizes join the four failure texts at indexes 4 to 7. 2^28 bytes are 256 MB and 65536
        // are 64 KB, 4095 rounds down to 3 KB, and 1000 stays in bytes because it is below 1024.
        for (uint64_t size : {uint64_t(1) << 28, uint64_t(65536), uint64_t(4095), uint64_t(1000)})
            boxes.messages.push_back(byteSizeText(size));
        for (const std::string &m : boxes.messages) {
            // A key left in the text means that the language file lacks it, and a leftover
            // placeholder means that an argument was not filled in.
            EXPECT_EQ(m.find("MS_"), std::string::npos) << m;
            EXPECT_EQ(m.find("%@"), std::string::npos) << m;
        }
        said[language] = boxes.messages;
    }
    // Four failures and four sizes. The checks are fatal because the lines below index into both
    // lists.
    ASSERT_EQ(said["english"].size(), 8u);
    ASSERT_EQ(said["german"].size(), 8u);
    // Every failure has a text of its own language.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NE(said["english"][i], said["german"][i]) << said["english"][i];
    EXPECT_EQ(std::vector<std::string>(said["english"].begin() + 4, said["english"].end()),
              (std::vector<std::string>{"256 MB", "64 KB", "3 KB", "1000 bytes"}));
    EXPECT_EQ(said["german"][7], "1000 Bytes");
}

} // namespace

namespace {

TEST(DnList, BuiltOnceFromTheThumbnailsThenOnlyRefreshed)
{
    const std::string dir = ::testing::TempDir() + "/dn_list";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/thumbs");
    std::filesystem::create_directories(dir + "/data");
    OThumbList list(kDnThumbMetrics);
    // No thumbnail yet: no list, and the next call is again a first one.
    EXPECT_FALSE(updateDnListThumbs(list, dir + "/thumbs/", dir + "/data", "tlv"));
    EXPECT_FALSE(list.bList);
    // Three of these count. The extension matches in either case, while .txt and .jpeg are passed
    // over, and so is the folder created next although its name ends in .jpg.
    for (const char *n : {"kite.JPG", "By the Water.jpg", "Autumn.jpg", "notes.txt", "Grey.jpeg"})
        writeFileBytes(dir + "/thumbs/" + n, {1});
    std::filesystem::create_directory(dir + "/thumbs/Folder.jpg");
    // One jigsaw is already in the data folder, so its entry must be the single one not marked
    // new.
    writeFileBytes(dir + "/data/By the Water.tlv", {1});
    updateDnListThumbs(list, dir + "/thumbs/", dir + "/data", "tlv");
    ASSERT_EQ(list.count(), 3u);
    std::vector<std::string> names;
    for (const auto &e : list.arListThumbs) {
        const auto &d = static_cast<const ODnListThumb &>(*e);
        names.push_back(d.sDisplayName);
        EXPECT_EQ(d.sThumbAbsPath, dir + "/thumbs/" + lastPathPart(d.sThumbAbsPath));
        EXPECT_EQ(d.sJigAbsPath, dir + "/data/" + d.sDisplayName + ".tlv");
        EXPECT_EQ(d.bNewJig, d.sDisplayName != "By the Water");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Autumn", "By the Water", "kite"}));
    // Building the list also selects its first entry.
    EXPECT_EQ(list.pSelThumb, list.arListThumbs[0]);

    // Later calls read no names, only whether each jigsaw is there.
    list.pSelThumb = list.arListThumbs[2];
    // The added thumbnail must not appear, so the count stays at 3. The added jigsaw clears the
    // new mark of entry 0, and that change is what the call reports with true. The selection set
    // above must survive.
    writeFileBytes(dir + "/thumbs/New.jpg", {1});
    writeFileBytes(dir + "/data/Autumn.tlv", {1});
    EXPECT_TRUE(updateDnListThumbs(list, dir + "/thumbs/", dir + "/data", "tlv"));
    EXPECT_EQ(list.count(), 3u);
    EXPECT_FALSE(static_cast<const ODnListThumb &>(*list.arListThumbs[0]).bNewJig);
    EXPECT_EQ(list.pSelThumb, list.arListThumbs[2]);
    // Nothing has changed since the last call, so the same call now returns false.
    EXPECT_FALSE(updateDnListThumbs(list, dir + "/thumbs/", dir + "/data", "tlv"));
}

} // namespace
