/*
 * Checks the shared helper routines: inclusive integer rectangles, size fitting and colour
 * packing, dictionary getters and setters, string and path helpers, and file reading and
 * replacing. The pure helpers are mostly driven by tables of inputs and expected results, with a
 * label or the input printed on failure. The file tests share a fixture that gives each test its
 * own temporary folder, and they judge a replacement by three things: the bytes at the target, the
 * permission bits, and the number of entries left in the folder. Several of them need POSIX
 * features such as named pipes, symbolic links, fork and /proc.
 */
#include "foundations/utils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Compares all six fields with non-fatal checks, so one call reports each field that differs. A
// failure is located inside this helper, not at the caller, so the label is what identifies the
// case.
void expectRect(const TMyRect &r, int32_t L, int32_t T, int32_t R, int32_t B, int32_t W, int32_t H,
                const std::string &what) {
    EXPECT_EQ(r.L, L) << what;
    EXPECT_EQ(r.T, T) << what;
    EXPECT_EQ(r.R, R) << what;
    EXPECT_EQ(r.B, B) << what;
    EXPECT_EQ(r.W, W) << what;
    EXPECT_EQ(r.H, H) << what;
}

}  // namespace

// Edges are inclusive, so R = L + W - 1 and B = T + H - 1: the base rectangle at 10, 20 sized 100
// x 50 ends at 109, 69. Each edit must keep both descriptions in agreement.
TEST(Rects, ConstructorsAndEditsKeepEdgesAndSizeInStep) {
    const TMyRect base = myRect(10, 20, 100, 50);
    struct Case {
        const char *what;
        TMyRect r;
        int32_t L, T, R, B, W, H;
    };
    // The edits work in place, so each gets its own copy of the base; ltrb needs no start value
    // because all its edges are set below.
    TMyRect moved = base, resized = base, rb = base, grown = base, shifted = base, ltrb, cleared = base;
    moveMyRect(moved, -5, 7);
    resizeMyRect(resized, 3, 4);
    // Left and top stay put and the size follows from the new corner: 19 - 10 + 1 = 10 wide and 29
    // - 20 + 1 = 10 high.
    setMyRectRB(rb, 19, 29);
    // The last two arguments are added to the size, not to the edges: L = 10 - 1 = 9 and W = 100 +
    // 2 = 102, which puts R at 9 + 102 - 1 = 110.
    growMyRect(grown, -1, -2, 2, 4);
    // Here all four arguments move edges and the size is derived: L = 11 and R = 109 + 3 = 112
    // give W = 102, while T = 22 and B = 73 give H = 52.
    shiftMyRectEdges(shifted, 1, 2, 3, 4);
    setMyRectLTRB(ltrb, 0, 0, 0, 0);
    // The cleared state is the one exception to the edge formula: all edges hold -10000 while
    // width and height are 0, so it must be recognised by its size.
    clearMyRect(cleared);
    const Case cases[] = {
        {"myRect", base, 10, 20, 109, 69, 100, 50},
        {"myRectLTRB", myRectLTRB(10, 20, 109, 69), 10, 20, 109, 69, 100, 50},
        {"setMyRectLTRB one pixel", ltrb, 0, 0, 0, 0, 1, 1},
        {"moveMyRect", moved, -5, 7, 94, 56, 100, 50},
        {"movedMyRect", movedMyRect(base, -5, 7), -5, 7, 94, 56, 100, 50},
        {"resizeMyRect", resized, 10, 20, 12, 23, 3, 4},
        {"setMyRectRB", rb, 10, 20, 19, 29, 10, 10},
        {"growMyRect", grown, 9, 18, 110, 71, 102, 54},
        {"grownMyRect", grownMyRect(base, -1, -2, 2, 4), 9, 18, 110, 71, 102, 54},
        {"shiftMyRectEdges", shifted, 11, 22, 112, 73, 102, 52},
        {"clearMyRect", cleared, -10000, -10000, -10000, -10000, 0, 0},
        {"emptyMyRect", emptyMyRect(), -10000, -10000, -10000, -10000, 0, 0},
    };
    for (const Case &c : cases) expectRect(c.r, c.L, c.T, c.R, c.B, c.W, c.H, c.what);
    // The copy variants leave their argument alone.
    expectRect(base, 10, 20, 109, 69, 100, 50, "base after copies");
}

// The -10000 edges of the empty rectangle must not take part in the minimum, or the first extend
// would stretch from there. After it the edges widen separately: left min(5, 0) = 0, top min(6,
// 10) = 6, right max(7, 6) = 7, bottom max(8, 9) = 9.
TEST(Rects, ExtendStartsFromTheEmptyRectangleAndWidens) {
    TMyRect r = emptyMyRect();
    extendMyRect(r, 5, 6, 7, 8);
    expectRect(r, 5, 6, 7, 8, 3, 3, "first extend");
    extendMyRect(r, 0, 10, 6, 9);
    expectRect(r, 0, 6, 7, 9, 8, 4, "second extend");
}

// A 10 pixel square at 0 covers 0 to 9, so a neighbour starting at 9 shares exactly one pixel and
// one starting at 10 shares none.
TEST(Rects, IntersectionIsInclusiveAndLeavesOutputOnMiss) {
    struct Case {
        TMyRect a, b;
        bool hit;
        TMyRect common;
    };
    const Case cases[] = {
        {myRect(0, 0, 10, 10), myRect(9, 9, 5, 5), true, myRectLTRB(9, 9, 9, 9)},
        {myRect(0, 0, 10, 10), myRect(10, 0, 5, 5), false, {}},
        {myRect(0, 0, 10, 10), myRect(0, 10, 5, 5), false, {}},
        {myRect(5, 5, 10, 10), myRect(0, 0, 5, 5), false, {}},
        {myRect(0, 0, 10, 10), myRect(-3, 2, 20, 3), true, myRectLTRB(0, 2, 9, 4)},
        {myRect(2, 2, 3, 3), myRect(0, 0, 10, 10), true, myRect(2, 2, 3, 3)},
    };
    for (const Case &c : cases) {
        // A recognisable start value shows whether a miss wrote to the output.
        TMyRect out = myRect(77, 77, 1, 1);
        EXPECT_EQ(intersectMyRects(&out, c.a, c.b), c.hit);
        // The output is optional: with a null pointer only the yes or no answer is wanted, and it
        // must be the same.
        EXPECT_EQ(intersectMyRects(nullptr, c.a, c.b), c.hit);
        // The conditional produces a temporary, whose life the const reference extends to the end
        // of the loop body.
        const TMyRect &want = c.hit ? c.common : myRect(77, 77, 1, 1);
        expectRect(out, want.L, want.T, want.R, want.B, want.W, want.H, "intersection");
    }
}

// The right and bottom edges belong to the rectangle, so the point at R, B is inside and R + 1 is
// the first column outside.
TEST(Rects, PointTestsAndEmptiness) {
    const TMyRect r = myRect(10, 20, 100, 50);
    EXPECT_TRUE(isPtInMyRect(r.L, r.T, r));
    EXPECT_TRUE(isPtInMyRect(r.R, r.B, r));
    EXPECT_TRUE(isPtInMyRect(r.L, r.B, r));
    EXPECT_FALSE(isPtInMyRect(r.R + 1, r.T, r));
    EXPECT_FALSE(isPtInMyRect(r.L, r.T - 1, r));

    EXPECT_TRUE(isMyRectEmpty(emptyMyRect()));
    // One zero dimension is enough to be empty, but a negative one does not count as empty, so
    // callers cannot use this test to reject negative sizes.
    EXPECT_TRUE(isMyRectEmpty(myRect(0, 0, 0, 5)));
    EXPECT_FALSE(isMyRectEmpty(myRect(0, 0, -3, 5)));
    EXPECT_FALSE(isMyRectEmpty(r));
}

TEST(Rects, PlatformRectangleConversions) {
    TNSRect n = myRectToNSRect(myRect(10, 20, 100, 50));
    EXPECT_EQ(n.x, 10);
    EXPECT_EQ(n.y, 20);
    EXPECT_EQ(n.w, 100);
    EXPECT_EQ(n.h, 50);
    // Flipping measures y from the bottom of an area 600 high to the rectangle's lower side: 600 -
    // 20 - 50 = 530.
    n = myRectToFlippedNSRect(600, myRect(10, 20, 100, 50));
    EXPECT_EQ(n.x, 10);
    EXPECT_EQ(n.y, 530);
    EXPECT_EQ(n.w, 100);
    EXPECT_EQ(n.h, 50);
    // Position and size are each cut toward zero, so -0.5 becomes 0 where rounding down would give
    // -1. The edges then follow from the cut values: 10 + 99 - 1 = 108 and 0 + 20 - 1 = 19.
    expectRect(nsRectToMyRect(TNSRect{10.7, -0.5, 99.9, 20.2}), 10, 0, 108, 19, 99, 20, "truncated");
}

// The tighter side decides the scale and the other side is rounded down: 300 x 900 into 400 x 400
// is bound by height, giving 300 * 400 / 900 = 133. A size that already fits is never enlarged.
TEST(Numbers, FitSizeShrinksKeepingAspectAndNeverFails) {
    struct Case {
        int32_t w, h, maxW, maxH, wantW, wantH;
    };
    const Case cases[] = {
        {800, 600, 400, 400, 400, 300},
        {300, 900, 400, 400, 133, 400},
        {400, 400, 400, 400, 400, 400},
        {100, 50, 400, 400, 100, 50},
        {1000, 700, 1280, 720, 1000, 700},
        {2000, 1000, 1000, 1000, 1000, 500},
        // Products beyond 32 bits: 50000 * 50000 and 60000 * 40000.
        {60000, 50000, 50000, 50000, 50000, 41666},
        {40000, 60000, 50000, 50000, 33333, 50000},
        // Nothing to fit, or no box known yet: unchanged, no division by zero.
        {0, 500, 400, 400, 0, 500},
        {500, 0, 400, 400, 500, 0},
        {-5, 900, 400, 400, -5, 900},
        {800, 600, 0, 0, 800, 600},
        {800, 600, -1, 400, 800, 600},
    };
    for (const Case &c : cases) {
        // fitSize changes its first two arguments in place, so it works on copies and the table
        // row stays intact for the message.
        int32_t w = c.w, h = c.h;
        fitSize(w, h, c.maxW, c.maxH);
        EXPECT_EQ(w, c.wantW) << c.w << "x" << c.h << " into " << c.maxW << "x" << c.maxH;
        EXPECT_EQ(h, c.wantH) << c.w << "x" << c.h << " into " << c.maxW << "x" << c.maxH;
    }
}

TEST(Numbers, ClampsAndColours) {
    EXPECT_EQ(clampByte(-1), 0);
    EXPECT_EQ(clampByte(256), 255);
    EXPECT_EQ(clampByte(128), 128);
    // Red sits in the lowest byte and blue in the third, so 0x11, 0x22, 0x33 pack to 0x332211, the
    // reverse of the usual web notation.
    EXPECT_EQ(makeRGB(0x11, 0x22, 0x33), 0x332211u);
    EXPECT_EQ(makeRGB2(255, 0, 5), 0x0500FFu);
    int32_t r, g, b;
    // The top byte is set on purpose: it must not leak into any of the three components.
    splitRGB(0xFF332211u, r, g, b);
    EXPECT_EQ(r, 0x11);
    EXPECT_EQ(g, 0x22);
    EXPECT_EQ(b, 0x33);
    // The components keep their 0 to 255 range; they are not widened to 16 bits.
    RGBColor c = rgbToRGB16(0x0500FFu);
    EXPECT_EQ(c.red, 255);
    EXPECT_EQ(c.green, 0);
    EXPECT_EQ(c.blue, 5);
}

// The fallback is for a missing key or a null dictionary only. A key whose text has no leading
// number gives 0, not the fallback, and numbers beyond 32 bits stop at the nearest limit.
TEST(Dicts, GettersFallBackAndParseLeadingIntegers) {
    TDict d{{"n", "12"},       {"junk", "12abc"}, {"word", "abc"},  {"neg", "  -7"},
            {"huge", "99999999999"}, {"low", "-99999999999"}, {"zero", "0"}, {"two", "2"}};
    struct Case {
        const char *key;
        int32_t want;
    };
    const Case ints[] = {{"n", 12},          {"junk", 12},        {"word", 0},  {"neg", -7},
                         {"huge", INT32_MAX}, {"low", INT32_MIN}, {"missing", 42}};
    for (const Case &c : ints) EXPECT_EQ(dictInt(d, c.key, 42), c.want) << c.key;
    EXPECT_EQ(dictInt(nullptr, "n", 42), 42);

    // Any nonzero number is true, and text without a number reads as 0 and so as false. For the
    // keys that exist, the fallback is the opposite of the expected answer, so returning it by
    // mistake would fail.
    EXPECT_FALSE(dictBool(d, "zero", true));
    EXPECT_TRUE(dictBool(d, "two", false));
    EXPECT_FALSE(dictBool(d, "word", true));
    EXPECT_TRUE(dictBool(d, "missing", true));
    EXPECT_TRUE(dictBool(nullptr, "zero", true));

    EXPECT_EQ(dictString(d, "word", "x"), "abc");
    EXPECT_EQ(dictString(d, "missing", "x"), "x");
    EXPECT_EQ(dictString(nullptr, "word", "x"), "x");
}

TEST(Dicts, SettersStoreDecimalTexts) {
    TDict d;
    dictSetInt(d, "a", -15);
    dictSetBool(d, "t", true);
    dictSetBool(d, "f", false);
    dictSetObject(d, "s", "text");
    // Comparing the whole dictionary also proves that no extra keys were stored.
    EXPECT_EQ(d, (TDict{{"a", "-15"}, {"t", "1"}, {"f", "0"}, {"s", "text"}}));
}

TEST(Strings, PathParts) {
    struct Case {
        const char *path, *last, *title;
    };
    const Case cases[] = {
        {"/home/u/Jigsaws/Lake.tlv", "Lake.tlv", "Lake"},
        {"a/b.c.svm", "b.c.svm", "b.c"},
        {"folder/sub/", "sub", "sub"},
        {"plain", "plain", "plain"},
        {"/", "/", "/"},
        {"", "", ""},
        {"dir/.hidden", ".hidden", ".hidden"},
        {"dir.x/name", "name", "name"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(lastPathPart(c.path), c.last) << c.path;
        EXPECT_EQ(fileTitle(c.path), c.title) << c.path;
    }
}

TEST(Strings, AsciiLowerTouchesOnlyTheLettersAToZ) {
    EXPECT_EQ(asciiLower("Lake.TLV"), "lake.tlv");
    // A hex escape takes in as many hex digits as follow it, so the letter after \x84 must not be
    // one of 0-9 or A-F.
    EXPECT_EQ(asciiLower("\xC3\x84RGER_[@]Z"), "\xC3\x84rger_[@]z");  // UTF-8 bytes and neighbours of A..Z kept
    EXPECT_EQ(asciiLower(""), "");
}

// Absent and empty count alike for the emptiness tests, but sameString tells them apart. Blank
// covers spaces and tabs only; a line break is content.
TEST(Strings, AbsentEmptyAndBlank) {
    const std::optional<std::string> absent;
    EXPECT_TRUE(isEmptyString(absent));
    EXPECT_TRUE(isEmptyString(std::string()));
    EXPECT_FALSE(isEmptyString(std::string(" ")));
    EXPECT_TRUE(isBlankString(absent));
    EXPECT_TRUE(isBlankString(std::string("  \t")));
    EXPECT_FALSE(isBlankString(std::string("\n")));
    EXPECT_FALSE(isBlankString(std::string(" x ")));

    EXPECT_TRUE(sameString(absent, absent));
    EXPECT_FALSE(sameString(absent, std::string()));
    EXPECT_FALSE(sameString(std::string(), absent));
    EXPECT_TRUE(sameString(std::string("a"), std::string("a")));
    EXPECT_FALSE(sameString(std::string("a"), std::string("A")));
}

TEST(Strings, CompareNoCase) {
    const std::optional<std::string> absent;
    struct Case {
        std::optional<std::string> a, b;
        int sign;
    };
    // An absent side compares as equal to anything, so a 0 result does not prove that both texts
    // exist. The last pair is U+0139 and U+013A, where the capital has the odd code; folding by
    // setting the lowest bit would miss it.
    const Case cases[] = {
        {absent, std::string("x"), 0},
        {std::string("x"), absent, 0},
        {std::string("Lake"), std::string("lAKE"), 0},
        {std::string("apple"), std::string("Banana"), -1},
        {std::string("b"), std::string("A"), 1},
        {std::string("ab"), std::string("AB c"), -1},
        {std::string("\xC3\x89t\xC3\xA9"), std::string("\xC3\xA9T\xC3\x89"), 0},  // accented Latin
        {std::string("\xD0\x9C\xD0\x98\xD0\xA0"), std::string("\xD0\xBC\xD0\xB8\xD1\x80"), 0},  // Cyrillic
        {std::string("\xC4\xB9"), std::string("\xC4\xBA"), 0},  // L with acute, odd pair
    };
    for (const Case &c : cases) {
        int r = compareNoCase(c.a, c.b);
        // Only the sign of the result is promised, so it is reduced to -1, 0 or 1 before
        // comparing.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a.value_or("<absent>") << " vs " << c.b.value_or("<absent>");
    }
}

// Gives each test a fresh folder of its own, so counts of its entries are exact and no test sees
// another's files.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the XXXXXX in place, hence the writable buffer. dir is set only once
        // that succeeded; googletest runs TearDown even after a failed SetUp, and an empty dir
        // then leaves it nothing to remove.
        std::string tmpl = (fs::temp_directory_path() / "tolva-utils-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Pass relative names only: joining an absolute one would discard the temporary folder.
    std::string path(const std::string &name) const { return (fs::path(dir) / name).string(); }
    // The unnamed stream is destroyed at the end of the statement, so the bytes are written out
    // before the next line looks at the file.
    static void write(const std::string &p, const std::string &text) { std::ofstream(p, std::ios::binary) << text; }
    // A file that cannot be opened reads as empty, so comparing with empty text does not prove
    // that the file exists.
    static std::string read(const std::string &p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Hidden files are counted too, which is how a forgotten temporary file shows up; the contents
    // of subfolders are not.
    size_t entries() const { return size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator())); }

    std::string dir;
};

TEST_F(FilesTest, ReplaceKeepsTheTargetWhenTheSourceIsMissing) {
    write(path("game.svm"), "old game");
    EXPECT_FALSE(replaceMoveFile(path("game.svm"), path("missing")));
    EXPECT_FALSE(replaceCopyFile(path("game.svm"), path("missing")));
    EXPECT_EQ(read(path("game.svm")), "old game");
    EXPECT_EQ(entries(), 1u);  // no temporary file left behind
}

TEST_F(FilesTest, ReplaceMoveRenamesOverTheTarget) {
    write(path("game.svm"), "old game");
    write(path("tolva.svt"), "new game");
    EXPECT_TRUE(replaceMoveFile(path("game.svm"), path("tolva.svt")));
    EXPECT_EQ(read(path("game.svm")), "new game");
    EXPECT_FALSE(fileExists(path("tolva.svt")));
    // A target that does not exist yet is simply created.
    write(path("b"), "b");
    EXPECT_TRUE(replaceMoveFile(path("fresh"), path("b")));
    EXPECT_EQ(read(path("fresh")), "b");
}

TEST_F(FilesTest, ReplaceCopyKeepsTheSourceAndLeavesNoTemporaryFile) {
    write(path("dest"), "old");
    std::string big(200000, 'q');
    write(path("src"), big);
    // With the common umask 022 a new file would get 0644, so finding 0640 on the copy shows that
    // the bits came from the source.
    fs::permissions(path("src"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(replaceCopyFile(path("dest"), path("src")));
    EXPECT_EQ(read(path("dest")), big);
    EXPECT_EQ(read(path("src")), big);
    EXPECT_EQ(fs::status(path("dest")).permissions() & fs::perms::all, fs::status(path("src")).permissions() & fs::perms::all);
    EXPECT_EQ(entries(), 2u);
    // A destination folder that does not exist fails without touching anything.
    EXPECT_FALSE(replaceCopyFile(path("nofolder/dest"), path("src")));
    EXPECT_EQ(entries(), 2u);
    // A folder is not a file to copy.
    fs::create_directory(path("sub"));
    EXPECT_FALSE(replaceCopyFile(path("dest"), path("sub")));
    EXPECT_EQ(read(path("dest")), big);
}

TEST_F(FilesTest, WriteReplacingPutsAllTheBytesInPlaceOrNone) {
    const std::string big(300000, 'z');
    EXPECT_TRUE(writeFileReplacing(path("fresh"), big.data(), big.size()));
    EXPECT_EQ(read(path("fresh")), big);
    // Another file's permission bits are kept, a new one's follow the umask.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    // The umask can be read only by setting it, so the two calls above change it and put it back.
    // A mask of 022, for example, gives 0644 here.
    EXPECT_EQ(fs::status(path("fresh")).permissions() & fs::perms::all, fs::perms(0666 & ~mask));
    fs::permissions(path("fresh"), fs::perms::owner_read | fs::perms::owner_write);
    // Zero bytes are valid content: the file must end up empty, not be refused or removed, and
    // keep the 0600 set just before.
    EXPECT_TRUE(writeFileReplacing(path("fresh"), std::vector<uint8_t>{}));
    EXPECT_EQ(read(path("fresh")), "");
    EXPECT_EQ(fs::status(path("fresh")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(entries(), 1u);
    // A folder that does not exist, or a folder in the file's place, fails
    // and leaves everything as it was.
    EXPECT_FALSE(writeFileReplacing(path("nofolder/x"), big.data(), big.size()));
    fs::create_directory(path("sub"));
    write(path("sub/inner"), "kept");
    EXPECT_FALSE(writeFileReplacing(path("sub"), big.data(), big.size()));
    EXPECT_EQ(read(path("sub/inner")), "kept");
    EXPECT_EQ(entries(), 2u);
}

// The result tells whether a file was really removed, so a second delete of the same path reports
// false.
TEST_F(FilesTest, DeleteRemovesFilesButNeverFolders) {
    write(path("f"), "x");
    fs::create_directory(path("folder"));
    write(path("folder/inside"), "y");
    EXPECT_TRUE(deleteFile(path("f")));
    EXPECT_FALSE(fileExists(path("f")));
    EXPECT_FALSE(deleteFile(path("f")));
    EXPECT_FALSE(deleteFile(path("folder")));
    EXPECT_TRUE(fileExists(path("folder/inside")));
    EXPECT_FALSE(deleteFile(""));
}

// forceFolder succeeds if the folder is there afterwards, whether new or old, and fails if a file
// holds the name. fileExists, by contrast, accepts folders as well.
TEST_F(FilesTest, ForceFolderExistsSizeAndReads) {
    EXPECT_TRUE(forceFolder(dir));
    EXPECT_TRUE(forceFolder(path("new")));
    EXPECT_TRUE(fs::is_directory(path("new")));
    EXPECT_FALSE(forceFolder(path("a/b")));  // no intermediate folders
    write(path("file"), "12345");
    EXPECT_FALSE(forceFolder(path("file")));

    EXPECT_FALSE(fileExists(std::nullopt));
    EXPECT_FALSE(fileExists(std::string()));
    EXPECT_TRUE(fileExists(path("file")));
    EXPECT_TRUE(fileExists(dir));
    EXPECT_FALSE(fileExists(path("none")));

    EXPECT_EQ(fileSize(path("file")), 5);
    // A missing file has size 0 just like an empty one; use fileExists to tell them apart.
    EXPECT_EQ(fileSize(path("none")), 0);

    // A short read reports its count and leaves the rest of the buffer alone.
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    std::FILE *f = std::fopen(path("file").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(readBytes(f, buf, 2), 2u);
    // Two of the five bytes are already consumed, so three remain: they replace the start of the
    // buffer and the fill stays behind them. The next read, at the end, gives 0.
    EXPECT_EQ(readBytes(f, buf, sizeof buf), 3u);
    EXPECT_EQ(std::string(buf, 8), "345xxxxx");
    EXPECT_EQ(readBytes(f, buf, sizeof buf), 0u);
    std::fclose(f);

    std::memset(buf, 'x', sizeof buf);
    std::ifstream in(path("file"), std::ios::binary);
    EXPECT_EQ(readBytes(in, buf, sizeof buf), 5u);
    EXPECT_EQ(std::string(buf, 8), "12345xxx");
}

TEST_F(FilesTest, RegularFileReadsRefuseWhatIsNoFileBeforeOpeningIt) {
    write(path("game.svm"), "a saved game");
    fs::create_directory(path("folder"));
    // Opening a pipe for reading waits until someone opens it for writing, so a reader that opened
    // first and checked later would hang this test.
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0644), 0);
    // A relative link target is resolved from the link's own folder, so this one reaches the saved
    // game. Links are judged by what they lead to.
    fs::create_symlink("game.svm", path("link"));
    fs::create_symlink("gone", path("dangling"));
    // This device never reaches an end, so a reader would collect zeros up to its limit instead of
    // failing.
    fs::create_symlink("/dev/zero", path("device"));
    struct Case {
        const char *name, *problem;
    } cases[] = {
        {"game.svm", ""},
        {"link", ""},
        {"folder", "is a folder"},
        {"pipe", "is a named pipe"},
        {"device", "is a device"},
        {"dangling", "is a link to nothing"},
        {"missing", "no such file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(regularFileProblem(path(c.name)), c.problem);
        std::string why;
        std::vector<uint8_t> bytes;
        const bool ok = readRegularFile(path(c.name), bytes, 1000, &why);
        EXPECT_EQ(ok, !*c.problem);
        EXPECT_EQ(why, *c.problem ? c.problem : "");
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), ok ? "a saved game" : "");
        std::FILE *f = openRegularFileStream(path(c.name), &why);
        EXPECT_EQ(f != nullptr, ok);
        if (f) std::fclose(f);
    }
    std::string why;
    std::vector<uint8_t> bytes;
    // The saved game holds 12 bytes and the limit is 5: the file is refused with a reason, not cut
    // short.
    EXPECT_FALSE(readRegularFile(path("game.svm"), bytes, 5, &why));
    EXPECT_NE(why.find("too large"), std::string::npos);
    // System files that report no size are still read to their end.
    EXPECT_TRUE(readRegularFile("/proc/self/status", bytes, 1 << 20, &why)) << why;
    // Files under /proc announce a size of 0, so a reader that trusted the size would succeed with
    // nothing.
    EXPECT_FALSE(bytes.empty());
}

TEST_F(FilesTest, ReplacingATailKeepsTheHeadAndNeverLeavesAHalfFile) {
    write(path("game.svm"), "HEADER|old tail");
    fs::permissions(path("game.svm"), fs::perms(0640));
    // The descriptor is read-only, so the new bytes cannot be going through it.
    const int fd = ::open(path("game.svm").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The first 7 bytes, up to and including the bar, are kept and the 9 given bytes follow,
    // making 16 in place of the old 15.
    EXPECT_TRUE(replaceFileTail(path("game.svm"), fd, 7, "new tail!", 9));
    EXPECT_EQ(read(path("game.svm")), "HEADER|new tail!");
    EXPECT_EQ(fs::status(path("game.svm")).permissions(), fs::perms(0640));
    // More kept bytes than the file holds: refused, the file as it was.
    EXPECT_FALSE(replaceFileTail(path("game.svm"), fd, 100, "x", 1));
    ::close(fd);
    EXPECT_EQ(read(path("game.svm")), "HEADER|new tail!");
    EXPECT_EQ(entries(), 1u);
}

// A plain rename would silently replace a pipe, so the move needs its own check of the target. A
// refused move must also leave the source where it was.
TEST_F(FilesTest, ReplacingNeverPutsAFileWhereAFolderPipeOrDeviceIs) {
    write(path("src"), "bytes");
    fs::create_directory(path("folder"));
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0644), 0);
    for (const char *dest : {"folder", "pipe"}) {
        SCOPED_TRACE(dest);
        EXPECT_FALSE(writeFileReplacing(path(dest), std::vector<uint8_t>{1, 2}));
        EXPECT_FALSE(replaceCopyFile(path(dest), path("src")));
        EXPECT_FALSE(replaceMoveFile(path(dest), path("src")));
    }
    EXPECT_TRUE(fs::is_directory(path("folder")));
    EXPECT_TRUE(fs::is_fifo(path("pipe")));
    EXPECT_EQ(read(path("src")), "bytes");
    EXPECT_EQ(entries(), 3u);
}

TEST_F(FilesTest, SeveralFilesAreWrittenAllOrNone) {
    write(path("a"), "old a");
    fs::create_directory(path("folder"));
    // The entries passed below carry a pointer and a length, so these strings must live through
    // the calls.
    const std::string one = "new a", two = "new b";
    std::string failed;
    // The second path cannot take a file: the first keeps its old bytes.
    EXPECT_FALSE(writeFilesReplacing({{path("a"), one.data(), one.size()}, {path("folder"), two.data(), two.size()}},
                                     &failed));
    // The failing path is reported to the caller, so a message can name the right file out of
    // several.
    EXPECT_EQ(failed, path("folder"));
    EXPECT_EQ(replaceFailureText(failed, errno), "is a folder");
    EXPECT_EQ(read(path("a")), "old a");
    EXPECT_EQ(entries(), 2u);
    EXPECT_TRUE(writeFilesReplacing({{path("a"), one.data(), one.size()}, {path("b"), two.data(), two.size()}}));
    EXPECT_EQ(read(path("a")), one);
    EXPECT_EQ(read(path("b")), two);
    EXPECT_EQ(entries(), 3u);
}

TEST_F(FilesTest, AFailedReplaceSaysWhatStandsInTheWay) {
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0644), 0);
    fs::create_symlink("/dev/null", path("device"));
    const std::pair<const char *, const char *> cases[] = {{"pipe", "is a named pipe"}, {"device", "is a device"}};
    for (const auto &[name, text] : cases) {
        // Cleared so that a code left from the previous round cannot pass for this one's.
        errno = 0;
        EXPECT_FALSE(writeFileReplacing(path(name), std::vector<uint8_t>{1}));
        EXPECT_EQ(replaceFailureText(path(name), errno), text);
    }
    // Any other failure in the system's words.
    EXPECT_FALSE(writeFileReplacing(path("no-folder/x"), std::vector<uint8_t>{1}));
    // The expected text is asked from the system, since its wording may differ between platforms
    // and languages.
    EXPECT_EQ(replaceFailureText(path("no-folder/x"), errno), std::strerror(ENOENT));
}

TEST_F(FilesTest, StaleReplaceFilesOfStoppedProcessesAreRemovedAndNothingElse) {
    // A process number that no process holds: a child that has ended.
    const pid_t gone = ::fork();
    // _exit ends the child at once, without running the exit handlers or flushing the buffered
    // output it inherited from the test program.
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    // The wait above also reaps the child; until then its number would still count as in use. The
    // name has the form dot, target name, dot, process number, dash, counter, .tmp.
    const std::string stale = ".game.svm." + std::to_string(gone) + "-3.tmp";
    const std::string mine = ".game.svm." + std::to_string(::getpid()) + "-0.tmp";
    // Each name misses the pattern in one way: this process is still running, there is no number,
    // no leading dot, no counter after the dash, or no likeness at all.
    const std::vector<std::string> kept = {"game.svm", mine, ".game.svm.tmp", "game.svm.123-4.tmp",
                                           ".x." + std::to_string(gone) + "-.tmp", "tolva.svt"};
    for (const std::string &n : kept) write(path(n), "keep");
    write(path(stale), "stale");
    // The name fits in full and its process is gone, so only being a folder saves it.
    fs::create_directory(path(".dir." + std::to_string(gone) + "-1.tmp"));
    EXPECT_EQ(removeStaleReplaceFiles(dir), 1);
    EXPECT_FALSE(fs::exists(path(stale)));
    for (const std::string &n : kept) EXPECT_TRUE(fs::exists(path(n))) << n;
    EXPECT_TRUE(fs::is_directory(path(".dir." + std::to_string(gone) + "-1.tmp")));
}
