// The download protocol's pure parts: the information file, the addresses,
// the choice of jigsaws and taking a jigsaw out of its archive.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundations/utils.h"
#include "library/dn_info.h"
#include "library/dn_list.h"
#include "library/dn_protocol.h"
#include "tests/support/dn_fixtures.h"
#include "tests/support/file_bytes.h"
#include "tests/support/message_recorder.h"

namespace {

TEST(DnInfo, ParsesTheLinesOfTheInformationFile)
{
    // The value is the trimmed text between a line's first and second colon, so "other: ext: rar"
    // yields "ext". The key "ext:" is matched with its case but anywhere in the line, which is why
    // "context: tar" and a leading byte-order mark work. The extension is lowered, while the other
    // value keeps its capitals.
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
    // Without an extension the whole text is refused and both fields stay empty. Text that is not
    // UTF-8 is refused even if it has a good ext line.
    for (const Case &c : cases) {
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
    // A raw slash would start a new path segment, and # or ? would end the path. The percent sign
    // is encoded too, or the text after it could be read as an escape.
    EXPECT_EQ(percentEncodeName("a#b?c/d%e.rar"), "a%23b%3Fc%2Fd%25e.rar");
    // Encoding works byte by byte, so one accented letter of two UTF-8 bytes becomes two escapes.
    EXPECT_EQ(percentEncodeName("\xC3\xA9"), "%C3%A9");
    // Only the name is encoded; the colon before the port has to stay as it is.
    EXPECT_EQ(dnUrlText("http://", "127.0.0.1:99", "Summer 1 AM.rar"),
              "http://127.0.0.1:99/tolva/jigsaws_yem/Summer%201%20AM.rar");
}

TEST(DnProtocol, QueuesFollowTheMode)
{
    // The flags mark which jigsaws are new, and the queue holds positions in this list. The new
    // mode ignores the selection, and the selected mode ignores the flags, so position 3 is queued
    // although its flag is false. Position 4 is already past the end.
    const std::vector<bool> flags{true, false, true, false};
    struct Case {
        int32_t mode;
        std::vector<bool> flags;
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
        // The 99 is a leftover that must be gone afterwards, also when the check fails and the
        // queue has to be empty.
        std::vector<size_t> queue{99};
        EXPECT_EQ(buildDnQueue(c.mode, c.flags, c.sel, queue), c.check) << c.mode << " " << c.sel;
        EXPECT_EQ(queue, c.queue) << c.mode << " " << c.sel;
    }
}

TEST(DnProtocol, ExtractionWritesOnlyACheckedJigsawInPlace)
{
    const std::string dir = ::testing::TempDir() + "/dn_extract";
    // The test temporary folder can outlive a run, and leftovers would spoil the count of files
    // below.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string target = dir + "/Autumn.tlv";
    const std::string archive = dir + "/Autumn.rar";
    const auto good = dntest::jigsawBytes(64, 48, 1);
    // Built with other arguments than the good jigsaw, so that comparing bytes can tell a replaced
    // target from an untouched one.
    const auto old = dntest::jigsawBytes(40, 30, 2);
    const auto readme = std::vector<uint8_t>{'h', 'i'};

    // The entry is found without regard to case, as AUTUMN.TLV shows, but by its whole name:
    // sub/Autumn.tlv is not taken for Autumn.tlv.
    struct Case {
        const char *name;
        std::vector<uint8_t> archive; // empty: no archive file
        bool ok;
        std::string message;
    } cases[] = {
        {"solid, the entry last, other case", dntest::rarOf({{"readme.txt", readme}, {"AUTUMN.TLV", good}}, true),
         true, ""},
        {"no archive", {}, false, "'" + archive + "' does not exist!"},
        {"not an archive", {'<', 'h', 't', 'm', 'l', '>'}, false, "Autumn: failed to get files list!"},
        {"without the entry", dntest::rarOf({{"Other.tlv", good}}), false,
         "Autumn: failed to locate file 'Autumn.tlv'!"},
        {"the entry inside a folder", dntest::rarOf({{"sub/Autumn.tlv", good}}), false,
         "Autumn: failed to locate file 'Autumn.tlv'!"},
        {"the entry is no jigsaw", dntest::rarOf({{"Autumn.tlv", readme}}), false,
         "Autumn: file 'Autumn.tlv' is not a jigsaw!"},
    };
    // Cut short in the middle of the entry's packed data.
    auto cut = dntest::rarOf({{"Autumn.tlv", good}});
    // This archive is tested apart from the table because only the number of messages is fixed for
    // it, not the wording.
    cut.resize(cut.size() / 2);
    for (const Case &c : cases) {
        MessageRecorder boxes;
        // Each round starts from the old jigsaw and no archive, so a success in one case cannot
        // hide a failure in the next.
        writeFileBytes(target, old);
        std::filesystem::remove(archive);
        if (!c.archive.empty())
            writeFileBytes(archive, c.archive);
        EXPECT_EQ(extractDnJigsaw("Autumn.tlv", archive, target), c.ok) << c.name;
        // After a failure the target must still hold the old bytes in full, even where the archive
        // had an entry of the right name.
        EXPECT_EQ(readFileBytes(target), c.ok ? good : old) << c.name;
        if (c.ok)
            EXPECT_TRUE(boxes.messages.empty()) << c.name;
        else
            EXPECT_EQ(boxes.messages, std::vector<std::string>{c.message}) << c.name;
        // Apart from the archive only the target may be left, so a second name is a temporary file
        // that was not cleaned up.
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
        EXPECT_EQ(boxes.messages.size(), 1u);
    }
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
    // The flag must stay false after finding nothing; otherwise the next call would only refresh
    // an empty list and never read the names.
    EXPECT_FALSE(list.bList);
    for (const char *n : {"kite.JPG", "By the Water.jpg", "Autumn.jpg", "notes.txt", "Grey.jpeg"})
        writeFileBytes(dir + "/thumbs/" + n, {1});
    // A folder is passed over even if its name ends in .jpg. Of the files, kite.JPG counts despite
    // its capitals, while .jpeg and .txt do not.
    std::filesystem::create_directory(dir + "/thumbs/Folder.jpg");
    writeFileBytes(dir + "/data/By the Water.tlv", {1});
    updateDnListThumbs(list, dir + "/thumbs/", dir + "/data", "tlv");
    ASSERT_EQ(list.count(), 3u);
    std::vector<std::string> names;
    for (const auto &e : list.arListThumbs) {
        // The list hands out its entries as a base type, and the cast relies on updateDnListThumbs
        // having filled it with ODnListThumb objects.
        const auto &d = static_cast<const ODnListThumb &>(*e);
        names.push_back(d.sDisplayName);
        EXPECT_EQ(d.sThumbAbsPath, dir + "/thumbs/" + lastPathPart(d.sThumbAbsPath));
        EXPECT_EQ(d.sJigAbsPath, dir + "/data/" + d.sDisplayName + ".tlv");
        // An entry is new as long as its jigsaw file is missing from the data folder.
        EXPECT_EQ(d.bNewJig, d.sDisplayName != "By the Water");
    }
    // The names come out sorted, not in the order in which the files were written.
    EXPECT_EQ(names, (std::vector<std::string>{"Autumn", "By the Water", "kite"}));
    EXPECT_EQ(list.pSelThumb, list.arListThumbs[0]);

    // Later calls read no names, only whether each jigsaw is there.
    list.pSelThumb = list.arListThumbs[2];
    writeFileBytes(dir + "/thumbs/New.jpg", {1});
    writeFileBytes(dir + "/data/Autumn.tlv", {1});
    // True reports that something changed: Autumn now has its jigsaw and stops being new. New.jpg
    // is not picked up, so the count stays at 3.
    EXPECT_TRUE(updateDnListThumbs(list, dir + "/thumbs/", dir + "/data", "tlv"));
    EXPECT_EQ(list.count(), 3u);
    EXPECT_FALSE(static_cast<const ODnListThumb &>(*list.arListThumbs[0]).bNewJig);
    EXPECT_EQ(list.pSelThumb, list.arListThumbs[2]);
    // Nothing changed on disk since the previous call, so the result is false.
    EXPECT_FALSE(updateDnListThumbs(list, dir + "/thumbs/", dir + "/data", "tlv"));
}

} // namespace
