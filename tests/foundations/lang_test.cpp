// Strings-file reader, text lookup and the language list.
#include "foundations/lang.h"

#include "foundations/file_names.h"
#include "tests/support/file_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum class Order { LE, BE };

// UTF-16 bytes of a text, with or without a byte-order mark.
std::vector<uint8_t> utf16(std::u16string_view text, Order order = Order::LE, bool bom = true)
{
    std::vector<uint8_t> out;
    // Splitting by mask and shift makes the result independent of the machine's own byte order.
    // 0xFEFF becomes FF FE in little-endian and FE FF in big-endian order.
    auto put = [&](char16_t u) {
        const uint8_t lo = u & 0xFF, hi = u >> 8;
        if (order == Order::LE) {
            out.push_back(lo);
            out.push_back(hi);
        } else {
            out.push_back(hi);
            out.push_back(lo);
        }
    };
    // The mark passes through the same lambda as the text, so it states the order in which the
    // text is written.
    if (bom)
        put(0xFEFF);
    for (char16_t u : text)
        put(u);
    return out;
}

std::optional<TLangDict> parse(const std::vector<uint8_t> &bytes, std::string *error = nullptr)
{
    // For the empty-file case the vector's pointer may be null, with a size of 0.
    return parseStringsFile(bytes.data(), bytes.size(), error);
}

fs::path makeTempDir()
{
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer. The
    // returned pointer refers to that buffer and is turned into a path before the string is
    // destroyed.
    std::string tmpl = (fs::temp_directory_path() / "tolva-lang-XXXXXX").string();
    return mkdtemp(tmpl.data());
}

// A temporary folder that is also the data home, so that the file-names
// object never touches the user's data folder.
class LangFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        tmp = makeTempDir();
        // The value is copied because the setenv call below may invalidate the pointer that getenv
        // returned.
        if (const char *old = std::getenv("XDG_DATA_HOME"))
            oldXdg = old;
        setenv("XDG_DATA_HOME", (tmp / "data").c_str(), 1);
    }
    void TearDown() override
    {
        // An unset variable is not the same as an empty one. The optional keeps the two apart, so
        // a variable that did not exist before the test is removed again.
        if (oldXdg)
            setenv("XDG_DATA_HOME", oldXdg->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        fs::remove_all(tmp);
    }
    fs::path tmp;
    std::optional<std::string> oldXdg;
};

void touch(const fs::path &p, const std::vector<uint8_t> &bytes = {})
{
    // Parent folders are made first, so a test can name a nested file directly. An existing folder
    // is no error.
    fs::create_directories(p.parent_path());
    writeFileBytes(p.string(), bytes);
}

} // namespace

TEST(StringsFile, ReadsWellFormedFiles)
{
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        TLangDict expected;
    };
    // In the escapes case the raw string hands the backslashes to the parser unchanged. Octal \101
    // is 64 + 1 = 65, the letter A, and the unknown escape \z loses its backslash. In the pair
    // case, D83D and DE00 combine to 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, while half a pair
    // becomes U+FFFD.
    const std::vector<Case> cases = {
        {"little-endian", utf16(u"\"a\" = \"b\";"), {{"a", "b"}}},
        {"big-endian", utf16(u"\"a\" = \"b\";", Order::BE), {{"a", "b"}}},
        {"no mark is big-endian", utf16(u"\"a\"=\"b\";", Order::BE, false), {{"a", "b"}}},
        {"empty file", {}, {}},
        {"mark only", utf16(u""), {}},
        {"comments",
         utf16(u"/* head\n \"x\" = \"y\"; */\n\"k\" = /* in */ \"v\"; // tail \"z\" = \"w\";\n// last"),
         {{"k", "v"}}},
        {"escapes",
         utf16(uR"("e" = "q\" b\\ n\n t\t r\r u\U00e9 o\101 x\z";)"),
         {{"e", "q\" b\\ n\n t\t r\r u\u00e9 oA xz"}}},
        {"escaped surrogate pair", utf16(uR"("s" = "\UD83D\UDE00";)"), {{"s", "\U0001F600"}}},
        {"lone escaped surrogate", utf16(uR"("s" = "a\UD83Db";)"), {{"s", "a\uFFFDb"}}},
        {"character beyond the basic plane", utf16(u"\"s\" = \"\U0001F600 \u00fc\";"), {{"s", "\U0001F600 \u00fc"}}},
        {"key alone stands for itself", utf16(u"\"same\";"), {{"same", "same"}}},
        {"last of two entries wins", utf16(u"\"a\"=\"1\";\"a\"=\"2\";"), {{"a", "2"}}},
        {"dollar and percent kept", utf16(u"\"m\" = \"%d of %@$D100%\";"), {{"m", "%d of %@$D100%"}}},
        {"spaces and line ends", utf16(u"\r\n\t \"a\"\r\n=\r\n\"b c\"\r\n;\r\n"), {{"a", "b c"}}},
    };
    for (const Case &c : cases) {
        std::string error;
        const auto d = parse(c.bytes, &error);
        // A fatal check, because the next line dereferences the optional. The first file that
        // fails to parse therefore ends the test.
        ASSERT_TRUE(d) << c.name << ": " << error;
        EXPECT_EQ(*d, c.expected) << c.name;
    }
    // Single quotes work like double ones, and a bare word may stand as key or value, even with
    // dots, slashes, colons, hyphens and dollar signs in it.
    const auto d = parse(utf16(u"Key_1 = 'it is'; a.b/c:d-e$ = x;"));
    ASSERT_TRUE(d);
    EXPECT_EQ(*d, (TLangDict{{"Key_1", "it is"}, {"a.b/c:d-e$", "x"}}));
}

TEST(StringsFile, RefusesBrokenFiles)
{
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        const char *message;
    };
    // The mark and ten characters take 22 bytes, so one more byte leaves half a UTF-16 unit.
    std::vector<uint8_t> odd = utf16(u"\"a\" = \"b\";");
    odd.push_back('x');
    // Two extra bytes keep the count even at 24. The file thus gets past the odd-size check and
    // fails on the surrogate instead.
    std::vector<uint8_t> truncatedPair = utf16(u"\"a\" = \"b\";");
    truncatedPair.push_back(0x3D);
    truncatedPair.push_back(0xD8);  // a high surrogate with nothing after it
    const std::vector<Case> cases = {
        {"odd byte count", odd, "odd number of bytes"},
        {"truncated surrogate pair", truncatedPair, "truncated surrogate"},
        {"unpaired high surrogate", utf16(u"\"a\" = \"\xD83D" u"b\";"), "unpaired surrogate"},
        {"unpaired low surrogate", utf16(u"\"a\" = \"\xDE00\";"), "unpaired surrogate"},
        {"missing closing quote", utf16(u"\"a\" = \"b;\n"), "line 1: unterminated quoted string"},
        {"backslash at the end", utf16(u"\"a\" = \"b\\"), "unterminated quoted string"},
        {"missing semicolon", utf16(u"\"a\" = \"b\"\n\"c\" = \"d\";"), "line 2: ';' expected"},
        {"missing equals sign", utf16(u"\"a\" \"b\";"), "'=' expected"},
        {"key at the end", utf16(u"\"a\" = \"b\";\n\n\"c\""), "line 3: '=' expected"},
        {"value missing", utf16(u"\"a\" = ;"), "a quoted string expected"},
        {"equals at the end", utf16(u"\"a\" ="), "unexpected end of file"},
        {"unterminated comment", utf16(u"\"a\" = \"b\";\n/* open"), "line 2: unterminated /* comment"},
        {"stray character", utf16(u"\"a\" = \"b\"; #"), "a quoted string expected"},
        {"a NUL outside strings", utf16(std::u16string_view(u"\"a\"=\"b\";\0", 9)), "a quoted string expected"},
        // UTF-8 text read as UTF-16 decodes to characters that are no tokens.
        {"UTF-8 text", std::vector<uint8_t>{'"', 'a', '"', '=', '"', 'b', '"', ';'}, "a quoted string expected"},
    };
    for (const Case &c : cases) {
        std::string error;
        // Nothing is dereferenced after a failure here, so the loop goes on and reports the
        // remaining cases too.
        EXPECT_FALSE(parse(c.bytes, &error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
}

TEST(StringsFile, ReadsFilesWithCheckedSizes)
{
    const fs::path tmp = makeTempDir();
    // One string serves all the calls. The phrases looked for differ from call to call, so text
    // left by an earlier failure cannot satisfy a later check.
    std::string error;
    EXPECT_FALSE(readStringsFile((tmp / "missing.lng").string(), &error));
    EXPECT_NE(error.find("no such file"), std::string::npos);
    EXPECT_FALSE(readStringsFile(tmp.string(), &error));
    EXPECT_NE(error.find("is a folder"), std::string::npos);

    touch(tmp / "good.lng", utf16(u"\"k\" = \"v\";"));
    const auto d = readStringsFile((tmp / "good.lng").string(), &error);
    ASSERT_TRUE(d) << error;
    EXPECT_EQ(d->at("k"), "v");

    // The closing semicolon is left out, so the failure comes from parsing, and the message must
    // still name the file.
    touch(tmp / "bad.lng", utf16(u"\"k\" = \"v\""));
    EXPECT_FALSE(readStringsFile((tmp / "bad.lng").string(), &error));
    EXPECT_NE(error.find("bad.lng"), std::string::npos);

    touch(tmp / "huge.lng");
    // Growing the file this way avoids writing its contents. The size ends two bytes, one UTF-16
    // unit, above the limit.
    fs::resize_file(tmp / "huge.lng", kMaxStringsFileSize + 2);
    EXPECT_FALSE(readStringsFile((tmp / "huge.lng").string(), &error));
    EXPECT_NE(error.find("too large"), std::string::npos);
    // This test does not use the LangFolder fixture, so it has to remove its folder itself.
    fs::remove_all(tmp);
}

TEST_F(LangFolder, LookupShowsTheKeyWithoutATextAndBreaksLines)
{
    OFileNames names((tmp / "res").string());
    OLangP lang(names);
    EXPECT_EQ(lang.sCurLang, "english");
    EXPECT_EQ(lang.getLangText("MM_FileOpen"), "MM_FileOpen");
    // The fallback key goes through the same line-break replacement as a found text.
    EXPECT_EQ(lang.getLangTextML("Q_None$D"), "Q_None\n");

    // An entry with an empty text counts as found and gives "". Falling back to the key is for
    // absent entries. The plain lookup leaves $D in place, while the multi-line one turns it into
    // a newline, at the end of a text too.
    lang.setDict({{"MM_FileOpen", "Open..."}, {"Q_Two", "First.$DSecond.$D"}, {"Empty", ""}});
    EXPECT_EQ(lang.getLangText("MM_FileOpen"), "Open...");
    EXPECT_EQ(lang.getLangText("MM_Missing"), "MM_Missing");
    EXPECT_EQ(lang.getLangText("Empty"), "");
    EXPECT_EQ(lang.getLangText("Q_Two"), "First.$DSecond.$D");
    EXPECT_EQ(lang.getLangTextML("Q_Two"), "First.\nSecond.\n");

    // The free functions go through pLang, and show the key while there is none.
    pLang = &lang;
    EXPECT_EQ(getLangText("MM_FileOpen"), "Open...");
    EXPECT_EQ(getLangTextML("Q_Two"), "First.\nSecond.\n");
    // pLang still points to the object here, so the key comes back because the dictionary is
    // empty. The null pointer further down takes the other path to the same result.
    lang.freeDict();
    EXPECT_EQ(getLangText("MM_FileOpen"), "MM_FileOpen");
    // The object is local, so the global pointer must be cleared before the test returns.
    pLang = nullptr;
    EXPECT_EQ(getLangText("B_Ok"), "B_Ok");
    EXPECT_EQ(getLangTextML("A$DB"), "A\nB");
}

TEST(LangLookup, FillsTextsWithoutPrintf)
{
    // Markers %@ and %d take the arguments in order, whichever of the two is used. Inserted text
    // is not scanned again, which is why the %s and %d in the file name survive. A marker without
    // an argument stays as written, %% becomes one percent sign, and other percent sequences are
    // kept.
    struct Case {
        const char *text;
        std::vector<std::string> args;
        const char *expected;
    } cases[] = {
        {"Cannot find \"%@\".", {"a%s%n%d.svm"}, "Cannot find \"a%s%n%d.svm\"."},
        {"From %@ to %@?", {"one", "two"}, "From one to two?"},
        {"%d pieces, %d left", {"12"}, "12 pieces, %d left"},
        {"Solved: %d%", {"50"}, "Solved: 50%"},
        {"100%% of %s %x %", {"x"}, "100% of %s %x %"},
        {"no markers", {"unused"}, "no markers"},
    };
    for (const Case &c : cases) {
        std::string out;
        // The length of a braced list is fixed in the source, so one and two arguments need
        // separate calls. A new case must hold one or two: an empty list would be indexed out of
        // range, and a third argument would be ignored.
        if (c.args.size() == 1)
            out = langFormat(c.text, {c.args[0]});
        else
            out = langFormat(c.text, {c.args[0], c.args[1]});
        EXPECT_EQ(out, c.expected) << c.text;
    }
    EXPECT_EQ(langFormat("Every %d minutes", 10), "Every 10 minutes");
    // The number replaces %d within the key, and a key without that marker is returned unchanged.
    EXPECT_EQ(langKey("MM_GameBkgPocket%d", 3), "MM_GameBkgPocket3");
    EXPECT_EQ(langKey("Pocket_Jigs_%d", 9), "Pocket_Jigs_9");
    EXPECT_EQ(langKey("TB_Open", 1), "TB_Open");
}

TEST_F(LangFolder, ListsUpToTenLanguagesInCaseInsensitiveOrder)
{
    const fs::path res = tmp / "res";
    const fs::path lng = res / "language";
    const std::vector<uint8_t> file = utf16(u"\"k\" = \"v\";");
    // Twelve files against a limit of ten: in sorted order kilo and zulu come last and drop out.
    // Mixed case matters, because a plain byte comparison would put Basque before alpha. The
    // upper-case extension of delta.LNG must be accepted too.
    for (const char *n : {"zulu.lng", "Basque.lng", "alpha.lng", "Czech.lng", "delta.LNG", "Echo.lng",
                          "foxtrot.lng", "golf.lng", "Hotel.lng", "india.lng", "juliet.lng", "kilo.lng"})
        touch(lng / n, file);
    // An image belongs to the language with the same base name, in whatever case. Basque gets
    // none, so its path must stay empty.
    touch(lng / "alpha.png", {1});
    touch(lng / "CZECH.PNG", {1});
    touch(lng / "readme.txt");
    // The last extension is .bak, so this is no language file although .lng occurs in the name.
    touch(lng / "notes.lng.bak");
    fs::create_directories(lng / "alpha");         // a help folder
    fs::create_directories(lng / "folder.lng");    // a folder is no language file
    touch(res / "Lang_Flag_Custom.BMP", {1});

    OFileNames names(res.string());
    // The files must exist before this line, as the list is read right after construction with no
    // loading call between.
    OLangP lang(names);
    std::vector<std::string> listed;
    for (const OLangDesc &d : lang.arLangDesc)
        listed.push_back(d.sName);
    EXPECT_EQ(listed, (std::vector<std::string>{"alpha", "Basque", "Czech", "delta", "Echo", "foxtrot", "golf",
                                                "Hotel", "india", "juliet"}));
    // A fatal check, since the lines below index the first three entries.
    ASSERT_EQ(lang.arLangDesc.size(), kMaxLangNum);
    EXPECT_EQ(lang.arLangDesc[0].sImagePath, (lng / "alpha.png").string());
    EXPECT_EQ(lang.arLangDesc[1].sImagePath, "");
    EXPECT_EQ(lang.arLangDesc[2].sImagePath, (lng / "CZECH.PNG").string());
    EXPECT_EQ(lang.sCustomFlagPath, (res / "Lang_Flag_Custom.BMP").string());

    // File names on disk are matched without regard to case.
    EXPECT_EQ(lang.getLangFilePath("CZECH"), (lng / "Czech.lng").string());
    EXPECT_EQ(lang.getLangFilePath("Delta"), (lng / "delta.LNG").string());
    // With no match on disk the result is still a path, with the name in lower case.
    EXPECT_EQ(lang.getLangFilePath("Missing"), (lng / "missing.lng").string());
    // The entry without an extension is found, not alpha.lng or alpha.png beside it.
    EXPECT_EQ(lang.langFolderEntry("ALPHA"), (lng / "alpha").string());

    // Only installed languages are taken from outside.
    EXPECT_EQ(lang.installedLangName("HOTEL"), "Hotel");
    EXPECT_EQ(lang.installedLangName("kilo"), "");  // on disk, but beyond the list
    EXPECT_EQ(lang.installedLangName("../../etc/passwd"), "");
    EXPECT_EQ(lang.installedLangName(""), "");
}

TEST_F(LangFolder, MissingFoldersGiveAnEmptyLanguageList)
{
    // This resource folder is never created, so construction has to cope with its absence.
    OFileNames names((tmp / "absent").string());
    OLangP lang(names);
    EXPECT_TRUE(lang.arLangDesc.empty());
    EXPECT_EQ(lang.sCustomFlagPath, "");
}

// --- the key scan of the sources ---------------------------------------------

namespace {

// The percent sign is included so that keys such as "Nope%d" pass. The same set also serves as the
// word-boundary test in collectKeys.
bool isKeyChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '%';
}

// The string literal that starts at text[p] (a '"'), or "" when there is none.
std::string literalAt(const std::string &text, size_t p)
{
    if (p >= text.size() || text[p] != '"')
        return {};
    // The search stops at the first quote, backslash or line break, and a literal counts only if
    // that is a quote. One with an escape in it therefore gives "", the same result as no literal.
    const size_t end = text.find_first_of("\"\\\n", p + 1);
    return end == std::string::npos || text[end] != '"' ? std::string() : text.substr(p + 1, end - p - 1);
}

size_t skipBlanks(const std::string &text, size_t p)
{
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t' || text[p] == '\n'))
        ++p;
    return p;
}

// A literal that has the form of a text key.
bool looksLikeKey(const std::string &s)
{
    if (s.empty() || !std::all_of(s.begin(), s.end(), isKeyChar) || s.rfind("TB_BUT_", 0) == 0)
        return false;  // TB_BUT_ names are toolbar item identifiers, not texts
    // Something must follow the prefix, so "B_" alone is not a key. The caption suffix below has
    // the same condition.
    for (const char *prefix : {"MM_", "TB_", "B_", "L_", "CB_", "RB_", "GB_", "TS_", "PMI_", "MS_", "Q_", "Prog_",
                               "Cap_"})
        if (s.rfind(prefix, 0) == 0 && s.size() > std::strlen(prefix))
            return true;
    const std::string caption = "_FormCaption";
    return s.size() > caption.size() && s.compare(s.size() - caption.size(), caption.size(), caption) == 0;
}

// The keys of one source text: the first literal argument of the lookups,
// the second of the retitling setters, and every literal of key form.
void collectKeys(const std::string &text, std::set<std::string> &keys)
{
    for (const char *fn : {"getLangText", "getLangTextML", "langText", "langTextML", "langKey", "setMenuItemTitle",
                           "setMainMenuTitle", "setToolbarItemTip"}) {
        // The setters are told apart by their names: those starting with "set" carry the key as
        // their second argument.
        const bool second = std::string(fn).rfind("set", 0) == 0;
        for (size_t p = text.find(fn); p != std::string::npos; p = text.find(fn, p + 1)) {
            // A name inside a longer identifier is skipped, such as getLangText in xgetLangText.
            // The opposite case, getLangText found in getLangTextML, fails below because an M
            // follows instead of a parenthesis.
            if (p > 0 && isKeyChar(text[p - 1]))
                continue;
            size_t q = skipBlanks(text, p + std::strlen(fn));
            if (q >= text.size() || text[q] != '(')
                continue;
            q = skipBlanks(text, q + 1);
            if (second) {
                // The first argument is passed over only if a comma comes before any parenthesis
                // or semicolon. "i + 1" qualifies, but f(1) stops the search at its opening
                // parenthesis and the call is skipped.
                const size_t comma = text.find_first_of(",;()", q);
                if (comma == std::string::npos || text[comma] != ',')
                    continue;
                q = skipBlanks(text, comma + 1);
            }
            // A literal in this position counts whatever its form, so keys without a known prefix
            // are found as well.
            const std::string key = literalAt(text, q);
            if (!key.empty() && key.rfind("TB_BUT_", 0) != 0)
                keys.insert(key);
        }
    }
    for (size_t p = text.find('"'); p != std::string::npos;) {
        const std::string lit = literalAt(text, p);
        if (looksLikeKey(lit))
            keys.insert(lit);
        // The 2 stands for both quotes: "Q_Ask" has five characters, so the search resumes at p +
        // 7, just after the closing quote. An empty literal moves it on by two.
        p = text.find('"', p + lit.size() + 2);
    }
}

// True when `dict` has the key, or, for a key holding "%d", the key with a number in its place.
bool hasText(const TLangDict &dict, const std::string &key)
{
    if (dict.count(key))
        return true;
    const size_t p = key.find("%d");
    if (p == std::string::npos)
        return false;
    const std::string head = key.substr(0, p), tail = key.substr(p + 2);
    for (const auto &[k, v] : dict) {
        // The length test comes first: it demands at least one character for the number and keeps
        // the subtraction below from wrapping around. For "Borders%d" the head has seven
        // characters, as does the entry "Borders", so that entry is rejected.
        if (k.size() <= head.size() + tail.size() || k.rfind(head, 0) != 0 ||
            k.compare(k.size() - tail.size(), tail.size(), tail) != 0)
            continue;
        // For "Pocket_Jigs_%d" the entry "Pocket_Jigs_3" leaves "3" and matches. For "Pocket_%d"
        // it leaves "Jigs_3", which is not a number.
        const std::string mid = k.substr(head.size(), k.size() - head.size() - tail.size());
        if (std::all_of(mid.begin(), mid.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return true;
    }
    return false;
}

} // namespace

TEST(EnglishFile, KeyScanFindsLookupsAndKeyLiterals)
{
    std::set<std::string> keys;
    // The sample separates the two scans. "Nope%d" and "Item_X" have no known prefix and are found
    // by their calls alone, while "Q_Ask" and "Opt_FormCaption" are found by form alone. "MS_Two
    // words" fails on its space.
    collectKeys(R"(getLangText("MM_A"); xgetLangText("Not1"); langKey ( "Nope%d", 2);
        setMenuItemTitle(i + 1, "Item_X"); setToolbarItemTip(f(1), "Skipped"); auto t = "TB_BUT_OPEN";
        const char *k[] = {"Q_Ask", "Opt_FormCaption", "plain", "B_", "MS_Two words"};)",
                keys);
    EXPECT_EQ(keys, (std::set<std::string>{"MM_A", "Nope%d", "Item_X", "Q_Ask", "Opt_FormCaption"}));
    // The texts are empty because hasText looks at keys and ignores what they map to.
    const TLangDict d{{"Pocket_Jigs_3", ""}, {"Shapes12", ""}, {"Borders", ""}};
    EXPECT_TRUE(hasText(d, "Pocket_Jigs_%d"));
    EXPECT_TRUE(hasText(d, "Shapes%d"));
    EXPECT_FALSE(hasText(d, "Borders%d"));
    EXPECT_FALSE(hasText(d, "Pocket_%d"));
}

// Every key that the program's sources look up has an English text.
TEST(EnglishFile, HoldsEveryKeyTheSourcesLookUp)
{
    const fs::path res(TOLVA_SOURCE_RESOURCES);
    const fs::path root = res.parent_path();
    std::string error;
    const auto english = readStringsFile((res / "language" / "english.lng").string(), &error);
    ASSERT_TRUE(english) << error;

    std::set<std::string> keys;
    for (const char *sub : {"foundations", "builder", "table", "app", "library"}) {
        std::error_code ec;
        // With an error code in place of exceptions, a folder that cannot be opened ends its loop
        // and adds no keys.
        for (fs::recursive_directory_iterator it(root / sub, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string ext = it->path().extension().string();
            if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h"))
                continue;
            std::ifstream in(it->path());
            std::stringstream ss;
            ss << in.rdbuf();
            collectKeys(ss.str(), keys);
        }
    }
    // Without this check a scan that found no sources would pass, as there would be no key to
    // miss.
    EXPECT_FALSE(keys.empty());
    // Missing keys are gathered into one string, so a single failure names them all.
    std::string missing;
    for (const std::string &key : keys)
        if (!hasText(*english, key))
            missing += " " + key;
    EXPECT_TRUE(missing.empty()) << "keys without an English text:" << missing;
}
