// Every archive of the fixture manifest (public samples of RAR 1.4 to 5) lists as
// recorded and extracts to the recorded bytes, or fails for the recorded reason.

#include "tests/library/rar_test_support.h"
#include "tests/support/sha256.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

using namespace rartest;

namespace {

// Ends in a slash, so a file name from the manifest is appended as it stands.
const std::string kDir = std::string(TOLVA_TEST_DATA) + "/rar/";

// One manifest line, keyed by column title. at() throws for a title the header line lacks, so a
// misspelt column is an error and not an empty cell.
struct Row {
    std::map<std::string, std::string> f;
    const std::string &operator[](const std::string &k) const { return f.at(k); }
};

// The first line gives the column titles, each later one a Row. A manifest that can't be opened
// gives no rows, which ListAsRecorded reports as a failure.
std::vector<Row> manifest()
{
    std::ifstream in(kDir + "MANIFEST.tsv");
    std::vector<std::string> cols;
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream ss(line);
        std::string cell;
        // An empty cell at the end of a line is not produced: "x\ty\t" gives two cells. The row
        // loop below fills such gaps with "".
        while (std::getline(ss, cell, '\t'))
            cells.push_back(cell);
        if (cols.empty()) {
            cols = cells;
            continue;
        }
        Row r;
        for (size_t i = 0; i < cols.size(); ++i)
            r.f[cols[i]] = i < cells.size() ? cells[i] : "";
        rows.push_back(r);
    }
    return rows;
}

// The raw name bytes: the manifest escapes non-ASCII bytes as \xNN and may add
// the name as another tool decodes it in brackets.
std::string rawName(const std::string &cell)
{
    // Without the bracketed part find gives npos and substr keeps the whole cell.
    const std::string s = cell.substr(0, cell.find(" [as decoded"));
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // An escape takes four characters: "caf\xE9" has its backslash at 3 and its last digit at
        // 6, below the size of 7. A shorter or malformed one is copied as text.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' && std::isxdigit(s[i + 2]) &&
            std::isxdigit(s[i + 3])) {
            out += static_cast<char>(std::stoi(s.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool blockFormat(const Row &r) { return r["archive_format"] == "RAR 1.5-4.x block format"; }

// Packed data follows a header only when its flags say so (0x8000); after a
// header that has data without the flag, the walk meets no further entry.
std::vector<Row> reachableRows(const std::vector<Row> &rows)
{
    std::vector<Row> out;
    for (const Row &r : rows) {
        // The row is kept before its flags are tested, since the walk still meets that header;
        // only the rows after it are dropped.
        out.push_back(r);
        if (blockFormat(r) && !(std::stoul(r["file_flags"], nullptr, 16) & 0x8000) && r["packed"] != "0")
            break;
    }
    return out;
}

// Why the reader must refuse an entry, as the log text it gives; "" when the
// entry must extract.
std::string refusal(const Row &r)
{
    if (!blockFormat(r))
        return "Not a RAR file";
    const int ver = std::stoi(r["unpver"]);
    // Stored entries (0x30) pass for versions 13 to 20, compressed ones for 20 alone. Tested
    // before encryption, so an encrypted entry of version 29 is expected to fail for its method.
    if (ver < 13 || ver > 20 || (r["method"] != "0x30" && ver < 20))
        return "unknown compression method";
    if (r["encrypted"] == "y" || r["decoders_agree"].rfind("none", 0) == 0)
        return "CRC32 error - file couldn't be decompressed correctly!";
    return "";
}

TEST(RarFixtures, ListAsRecorded)
{
    std::map<std::string, std::vector<Row>> byFile;
    for (const Row &r : manifest())
        byFile[r["file"]].push_back(r);
    ASSERT_FALSE(byFile.empty());
    for (const auto &[file, rows] : byFile) {
        SCOPED_TRACE(file);
        LogCapture log;
        auto items = listRarEntries(kDir + file);
        if (!blockFormat(rows.front())) {
            EXPECT_FALSE(items);
            EXPECT_TRUE(log.has("Not a RAR file"));
            continue;
        }
        ASSERT_TRUE(items);
        const std::vector<Row> reachable = reachableRows(rows);
        ASSERT_EQ(items->size(), reachable.size());
        for (const Row &r : reachable) {
            const ORarArchiveItem &it = (*items)[std::stoul(r["entry"])];
            const std::string name = rawName(r["name"]);
            SCOPED_TRACE(name);
            // A name that is not valid UTF-8 is listed without text, so only its size can be
            // checked.
            if (it.name) {
                EXPECT_EQ(*it.name, name);
            }
            EXPECT_GE(it.nameSize, name.size());
            EXPECT_EQ(it.unpVer, std::stoi(r["unpver"]));
            EXPECT_EQ(it.method, std::stoi(r["method"], nullptr, 16));
            EXPECT_EQ(it.packSize, std::stoul(r["packed"]));
            EXPECT_EQ(it.unpSize, std::stoul(r["unpacked"]));
            EXPECT_EQ(it.fileCRC, std::stoul(r["crc"], nullptr, 16));
        }
    }
}

TEST(RarFixtures, ExtractAsRecorded)
{
    std::map<std::string, size_t> reachable;
    {
        // The count for each archive is needed first, as each row's entry index is compared with
        // it below.
        std::map<std::string, std::vector<Row>> byFile;
        for (const Row &r : manifest())
            byFile[r["file"]].push_back(r);
        for (const auto &[file, rows] : byFile)
            reachable[file] = reachableRows(rows).size();
    }
    for (const Row &r : manifest()) {
        // "-" stands where there is no entry index; std::stoul would throw on it.
        if (r["entry"] == "-")
            continue;
        const std::string name = rawName(r["name"]);
        SCOPED_TRACE(r["file"] + ": " + name);
        LogCapture log;
        auto data = extractRarFile(kDir + r["file"], name);
        const std::string why = refusal(r);
        // Comes before the refusal text: the walk ends ahead of this entry, so its own reason is
        // not logged.
        if (std::stoul(r["entry"]) >= reachable[r["file"]]) {
            EXPECT_FALSE(data);
            continue;
        }
        if (!why.empty()) {
            EXPECT_FALSE(data);
            // Encrypted data is decoded as it stands and may overrun the output before the CRC is
            // compared, so either text will do.
            EXPECT_TRUE(log.has(why) || (r["encrypted"] == "y" && log.has("Fatal! Buffer overrun during decompression!")))
                << "expected the log text: " << why;
            continue;
        }
        ASSERT_TRUE(data);
        if (r["is_dir"] == "y")
            EXPECT_TRUE(data->empty());
        else
            EXPECT_EQ(testsupport::sha256Hex(*data), r["sha256"]);
    }
}

} // namespace
