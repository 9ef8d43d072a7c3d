/*
 * Checks how settings travel between the property list file and the program's globals, in both
 * directions. Most tests write a file, call readSettings and look at the globals; the round trip
 * goes the other way through writeSettings and compares dictionaries. The fixture supplies the
 * objects behind pFileNames, pAutosave, pLang and pLastFiles, which must be in place before
 * settings are read or reset. Plain tests cover the parser, the check of download sources and the
 * web links, which need none of these objects.
 */
#include "app/settings.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

#include "app/last_files.h"
#include "builder/jig_options.h"
#include "builder/piece_images.h"
#include "foundations/file_names.h"
#include "foundations/lang.h"
#include "table/autosave_state.h"
#include "table/game_state.h"
#include "table/play_globals.h"
#include "tests/support/message_recorder.h"

namespace {

namespace fs = std::filesystem;

// Owns the objects that the settings code reaches through global pointers. Plain globals such as
// rDefJigOpt and iStuckKoef are not restored between tests, so a test must set or read them itself
// before relying on their values.
class Settings : public ::testing::Test {
protected:
    // The file names come first, because the settings path and the language object are taken from
    // them. Removing the settings file makes each test start as if the program had not stored any.
    void SetUp() override
    {
        names = std::make_unique<OFileNames>(TOLVA_SOURCE_RESOURCES);
        pFileNames = names.get();
        fs::create_directories(pFileNames->sJigsPath);
        fs::remove(pFileNames->sSettings);
        autosave = std::make_unique<OAutosaveP>();
        pAutosave = autosave.get();
        lang = std::make_unique<OLangP>(*names);
        pLang = lang.get();
        lastFiles = std::make_unique<OLastFiles>();
        pLastFiles = lastFiles.get();
        setLanguageLoader(nullptr);
    }
    // Removes the file while its path can still be reached through pFileNames, then clears the
    // globals before the fixture destroys the objects they point at.
    void TearDown() override
    {
        fs::remove(pFileNames->sSettings);
        pLastFiles = nullptr;
        pLang = nullptr;
        pAutosave = nullptr;
        pFileNames = nullptr;
    }

    void writeFile(const std::string &text)
    {
        // The stream is a temporary that closes at the end of the statement, so the whole text is
        // in the file before readSettings opens it. Binary mode keeps the bytes as given.
        std::ofstream(pFileNames->sSettings, std::ios::binary) << text;
    }
    // A settings file of the given key/value pairs.
    void writeEntries(std::initializer_list<std::pair<std::string, std::string>> entries)
    {
        TDict d;
        for (const auto &[k, v] : entries)
            d[k] = v;
        // Going through the program's own writer gets special characters escaped. Keys that are
        // not listed are absent from the file, not blank.
        writeFile(writeSettingsPlist(d));
    }
    // Reads the file with the parser itself and not with readSettings, so the globals stay as they
    // are. A file that does not parse fails the test and gives an empty dictionary.
    TDict written()
    {
        std::ifstream in(pFileNames->sSettings, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto d = parseSettingsPlist(reinterpret_cast<const uint8_t *>(text.data()), text.size());
        EXPECT_TRUE(d.has_value());
        return d.value_or(TDict{});
    }

    // Members are destroyed in reverse order, so lang goes before the names it was built from.
    std::unique_ptr<OFileNames> names;
    std::unique_ptr<OAutosaveP> autosave;
    std::unique_ptr<OLangP> lang;
    std::unique_ptr<OLastFiles> lastFiles;
};

bool sameSchema(const MOUSE_SCHEMA &a, const MOUSE_SCHEMA &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The values expected when nothing usable was read. The interval is checked in both forms, 10
// minutes and 600 seconds.
void expectDefaults()
{
    EXPECT_EQ(rDefJigOpt.Level, 5);
    EXPECT_EQ(rDefJigOpt.FitToScreen, 1);
    EXPECT_EQ(rDefJigOpt.ShapeStyle, 0);
    EXPECT_TRUE(pAutosave->bEnabled);
    EXPECT_EQ(pAutosave->iIntervalMin, 10);
    EXPECT_EQ(pAutosave->dtInterval, 600);
    EXPECT_EQ(bEmbossStyle, 1);
    EXPECT_EQ(iStuckKoef, 12);
    EXPECT_TRUE(sameSchema(rCurMA, arPresetMA[0]));
    EXPECT_EQ(rBkgColors.All, 0x989898u);
    EXPECT_EQ(rBkgColors.Win[5], 0x989898u);
    EXPECT_EQ(pLang->sCurLang, "english");
    EXPECT_EQ(sDnSrc, arDnSources[1]);
    // The source was reset to the default once: the next start keeps what the player chooses.
    EXPECT_EQ(bFirstSetDefaultDnSrc, 0);
    EXPECT_EQ(pLastFiles->filesCount(), 0);
}

TEST_F(Settings, MissingBrokenOrNonDictionaryFilesGiveTheDefaults)
{
    // One fault discards the whole file. The text that is cut short holds a complete pair with
    // level 3, and an integer element stands where a string is required, yet the level must come
    // out as 5 in both cases.
    const std::string bad[] = {
        "",
        "not xml at all",
        "<plist><array><string>x</string></array></plist>",
        "<plist><dict><key>DefJig_Level</key><integer>3</integer></dict></plist>",
        "<plist><dict><key>DefJig_Level</key><string>3</string>",  // cut short
        "<plist><dict><key>DefJig_Level</key></dict></plist>",
        "<plist><dict><key>A</key><string>&bogus;</string></dict></plist>",
        "<plist><dict><key>A</key><string>x</string></dict></plist> trailing",
    };
    readSettings();  // no file at all
    expectDefaults();
    for (const std::string &text : bad) {
        SCOPED_TRACE(text);
        // A value that is neither the default 5 nor the 3 in the files, so a level left untouched
        // by readSettings would show.
        rDefJigOpt.Level = 9;
        writeFile(text);
        readSettings();
        expectDefaults();
    }
    // The default language is loaded: texts come from it.
    EXPECT_NE(getLangText("MM_FileOpen"), "MM_FileOpen");
}

TEST_F(Settings, FileValuesReachTheGlobalsWithinTheirRanges)
{
    // got is called after readSettings, so it fetches the global as it is then and not as it was
    // when the table was built.
    struct Case {
        const char *key, *value;
        std::function<int64_t()> got;
        int64_t want;
    };
    // Numbers beyond a range go to its nearest end: level 99 becomes 13 and -4 becomes 0. Text
    // that is no number reads as 0, not as the default 5. The mouse codes are choices and not
    // ranges, so an unknown one falls back to the default: shift 3 gives 8, not its neighbour 2 or
    // 4.
    const Case cases[] = {
        {"DefJig_Level", "7", [] { return rDefJigOpt.Level; }, 7},
        {"DefJig_Level", "99", [] { return rDefJigOpt.Level; }, 13},
        {"DefJig_Level", "-4", [] { return rDefJigOpt.Level; }, 0},
        {"DefJig_Level", "abc", [] { return rDefJigOpt.Level; }, 0},
        {"DefJig_ShapeStyle", "200", [] { return rDefJigOpt.ShapeStyle; }, 6},
        {"DefJig_BorderStyle", "5", [] { return rDefJigOpt.BorderStyle; }, 1},
        {"DefJig_SpreadOut", "1", [] { return rDefJigOpt.SpreadOut; }, 1},
        {"DefJig_Rotate", "2", [] { return rDefJigOpt.Rotate; }, 1},
        {"DefJig_FitToScreen", "0", [] { return rDefJigOpt.FitToScreen; }, 0},
        {"Autosave_IntervalMin", "5", [] { return int64_t(pAutosave->dtInterval); }, 300},
        {"Autosave_IntervalMin", "0", [] { return pAutosave->iIntervalMin; }, 1},
        {"Autosave_IntervalMin", "100000", [] { return pAutosave->iIntervalMin; }, 60},
        {"Autosave_Enabled", "0", [] { return pAutosave->bEnabled; }, 0},
        {"StuckKoef", "3", [] { return iStuckKoef; }, 10},
        {"StuckKoef", "31", [] { return iStuckKoef; }, 30},
        {"StuckKoef", "25", [] { return iStuckKoef; }, 25},
        {"Visual_EmbossStyle", "9", [] { return bEmbossStyle; }, 3},
        {"Visual_EmbossStyle", "0", [] { return bEmbossStyle; }, 0},
        {"Visual_ShowJoin", "0", [] { return bShowJoin; }, 0},
        {"Sound_Play", "0", [] { return bPlaySound; }, 0},
        {"CurMA_RotCW_Button", "0", [] { return rCurMA.RotCW.bButton; }, 0},
        {"CurMA_RotCW_Button", "7", [] { return rCurMA.RotCW.bButton; }, 1},  // unknown: the default
        {"CurMA_RotCCW_Shift", "4", [] { return rCurMA.RotCCW.bShift; }, 4},
        {"CurMA_RotCCW_Shift", "3", [] { return rCurMA.RotCCW.bShift; }, 8},
        {"CurMA_MoveOW_Shift", "2", [] { return rCurMA.MoveOW.bShift; }, 2},
        {"CurMA_SingleWin", "1", [] { return rCurMA.bSingleWin; }, 1},
        {"CurMA_ClickToDrag", "1", [] { return rCurMA.bClickToDrag; }, 1},
        {"CurMA_RotWheel", "0", [] { return rCurMA.bRotWheel; }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        writeEntries({{c.key, c.value}});
        readSettings();
        EXPECT_EQ(c.got(), c.want);
    }
}

TEST_F(Settings, LanguageAndDownloadSourceAreTakenOnlyWhenSound)
{
    // first is the stored FirstSetDefaultDnSrc, where a blank means that the key is left out of
    // the file.
    struct Case {
        std::string lang, dnSrc, first;
        std::string wantLang, wantDnSrc;
    };
    const std::string def = arDnSources[1];
    // Language and source are judged separately: the first row takes both, with the language name
    // matched regardless of letter case. The last two rows hold a source that the first row
    // accepts, so there only the flag causes the reset to the default.
    const Case cases[] = {
        {"ENGLISH", "127.0.0.1:9000", "0", "english", "127.0.0.1:9000"},
        {"../language/english", "evil.example/x?", "0", "english", def},
        {"klingon", "user@host", "0", "english", def},
        {"english", "host:123456", "0", "english", def},
        {"english", "", "0", "english", def},
        // The first start that lacks the flag, or holds it set, resets the source once.
        {"english", "127.0.0.1:9000", "", "english", def},
        {"english", "127.0.0.1:9000", "1", "english", def},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lang + " " + c.dnSrc + " " + c.first);
        TDict d{{"Lang_Name", c.lang}, {"DnSrc", c.dnSrc}};
        if (!c.first.empty())
            d["FirstSetDefaultDnSrc"] = c.first;
        writeFile(writeSettingsPlist(d));
        readSettings();
        EXPECT_EQ(pLang->sCurLang, c.wantLang);
        EXPECT_EQ(sDnSrc, c.wantDnSrc);
        EXPECT_EQ(bFirstSetDefaultDnSrc, 0);
    }
    // The lookup ignores letter case, and a source that is not in the list gives index 0, the same
    // as the first entry.
    EXPECT_EQ(getDnSrcIndex("LOCALHOST:" + std::to_string(kDnSrcPort)), 1);
    EXPECT_EQ(getDnSrcIndex(arDnSources[0]), 0);
    EXPECT_EQ(getDnSrcIndex("elsewhere"), 0);
}

TEST_F(Settings, RecentFilesAreReadUpToTheListsLimit)
{
    // Entry 1 is missing although the count says 3. The gap is skipped and the order of the others
    // is kept.
    writeEntries({{"LastFiles_Num", "3"}, {"LastFiles_0", "/a/one.svm"}, {"LastFiles_2", "/a/three.tlv"}});
    readSettings();
    EXPECT_EQ(pLastFiles->arFileNames, (std::vector<std::string>{"/a/one.svm", "/a/three.tlv"}));

    // A huge count looks at four entries at most; blanks and duplicates are skipped.
    pLastFiles->arFileNames.clear();
    // The limit applies to the entries looked at, not to those kept: indexes 0 to 3 yield only two
    // paths, yet LastFiles_4 is not fetched to fill the list. /A/X.SVM counts as a duplicate
    // because letter case is ignored.
    writeEntries({{"LastFiles_Num", "2147483647"},
                  {"LastFiles_0", "/a/x.svm"},
                  {"LastFiles_1", "  "},
                  {"LastFiles_2", "/A/X.SVM"},
                  {"LastFiles_3", "/a/y.svm"},
                  {"LastFiles_4", "/a/z.svm"}});
    readSettings();
    EXPECT_EQ(pLastFiles->arFileNames, (std::vector<std::string>{"/a/x.svm", "/a/y.svm"}));
}

TEST_F(Settings, WrittenFileReadsBackTheSameSettings)
{
    // Starts from the defaults and then moves many settings away from them, so that a reader
    // falling back to defaults could not pass.
    setDefaultSettings();
    rDefJigOpt.Level = 11;
    rDefJigOpt.ShapeStyle = 4;
    rDefJigOpt.Rotate = 1;
    pAutosave->iIntervalMin = 25;
    pAutosave->bEnabled = false;
    rCurMA = arPresetMA[1];
    iStuckKoef = 17;
    bEmbossStyle = 2;
    bPlaySound = 0;
    sDnSrc = "127.0.0.1:9001";
    // With this flag set, reading the file would replace the source chosen above by the default
    // one.
    bFirstSetDefaultDnSrc = 0;
    // Holds the characters that markup must escape, both kinds of quotes, a tab and letters
    // outside ASCII, all of which have to survive the round trip.
    const std::string odd = "/tmp/R&D <old>/\"q\" 'a'\tb/Ünïcode.svm";
    pLastFiles->update("/tmp/first.tlv");
    pLastFiles->update(odd);
    const TDict before = settingsDict();
    ASSERT_TRUE(writeSettings());
    EXPECT_EQ(written(), before);
    EXPECT_EQ(written().at("Autosave_IntervalMin"), "25");
    EXPECT_EQ(written().at("CurMA_SingleWin"), "1");

    // Emptied so that the two paths checked below must come from the file. update puts the newest
    // on top, which is why odd is expected at 0.
    pLastFiles->arFileNames.clear();
    readSettings();
    EXPECT_EQ(settingsDict(), before);
    EXPECT_EQ(pLastFiles->fileAt(0), odd);
    EXPECT_EQ(pLastFiles->fileAt(1), "/tmp/first.tlv");
    // Only iIntervalMin was set above, so the 1500 seconds must have been worked out by
    // readSettings.
    EXPECT_EQ(pAutosave->dtInterval, 25 * 60);

    // A write that cannot happen leaves the old file whole.
    const std::string keep = pFileNames->sSettings;
    pFileNames->sSettings = pFileNames->sJigsPath + "/no such folder/settings.dat";
    EXPECT_FALSE(writeSettings());
    // Put back because both written() and TearDown go by this path.
    pFileNames->sSettings = keep;
    EXPECT_EQ(written(), before);
}

TEST(SettingsPlist, ReadsTheUsualPropertyListForms)
{
    // Takes in a byte order mark, a document type, a comment, mixed line ends and both ways of
    // writing an empty string. The references &#65;, &#x42; and &#xE9; become A, B and the two
    // UTF-8 bytes C3 A9.
    const std::string text =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//x//DTD PLIST 1.0//EN\" \"x.dtd\">\n"
        "<!-- comment -->\n"
        "<plist version=\"1.0\">\r\n<dict>\n"
        "  <key>A</key>  <string>1 &amp; 2 &lt;3&gt; &#65;&#x42;&#xE9;</string>\n"
        "  <key>Empty</key><string/>\n"
        "  <key>E2</key><string></string>\n"
        "</dict>\n</plist>\n";
    auto d = parseSettingsPlist(reinterpret_cast<const uint8_t *>(text.data()), text.size());
    ASSERT_TRUE(d);
    EXPECT_EQ(*d, (TDict{{"A", "1 & 2 <3> AB\xC3\xA9"}, {"Empty", ""}, {"E2", ""}}));
    const std::string empty = "<plist><dict/></plist>";
    // An empty dictionary is a valid result and differs from a refusal, since an optional without
    // a value does not equal TDict{}.
    EXPECT_EQ(parseSettingsPlist(reinterpret_cast<const uint8_t *>(empty.data()), empty.size()), TDict{});
}

TEST(DnSrc, OnlyHostAndPortAreValid)
{
    for (const char *ok : {"localhost", "127.0.0.1:8470", "dl.example-host.org", "h:1"})
        EXPECT_TRUE(isDnSrcValid(ok)) << ok;
    // Anything beyond a host and an optional port is refused, be it a path, query, user name,
    // fragment or space. A port of six digits, a colon with nothing on one side and an IPv6
    // address in brackets are refused too.
    for (const char *bad : {"", ":80", "h:", "h:123456", "h/x", "h?x", "u@h", "h#x", "h:80/", "h :80", "[::1]"})
        EXPECT_FALSE(isDnSrcValid(bad)) << bad;
}

TEST(WebLinks, GoThroughTheOpenerToBothSites)
{
    std::vector<std::string> opened;
    // Collects the addresses so that no browser is started. The opener refers to a local vector,
    // so it has to be removed before the test ends.
    setUrlOpener([&](const std::string &url) { opened.push_back(url); });
    openSitePage(getHomePageName());
    openURL("http://127.0.0.1/x");
    setUrlOpener(nullptr);
    // One call of openSitePage opens the page on both sites, in the order of arSiteBases, while
    // openURL passes its address on unchanged.
    EXPECT_EQ(opened, (std::vector<std::string>{arSiteBases[0] + "/tolva-yem.htm",
                                                arSiteBases[1] + "/tolva-yem.htm", "http://127.0.0.1/x"}));
    EXPECT_EQ(getHttpPrefix(), "http://");
}

TEST_F(Settings, LanguageFileMissingOrUnreadableKeepsTheTextsThatLoaded)
{
    MessageRecorder messages;
    setDefaultSettings();
    const std::string open = getLangText("MM_FileOpen");
    // Without a loaded text that differs from its key, the later comparisons would prove nothing.
    ASSERT_NE(open, "MM_FileOpen");
    EXPECT_FALSE(loadLanguageDict(pFileNames->sJigsPath + "/none.lng"));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].find("Could not find language file"), std::string::npos);
    EXPECT_EQ(getLangText("MM_FileOpen"), open);

    // A file that cannot be decoded: the texts stay and the player is told,
    // in the language that stays.
    const std::string broken = pFileNames->sJigsPath + "/broken.lng";
    // The entry is well formed but stored as plain 8-bit text, which the reader refuses. The
    // recorder still holds the first message, so this one is expected at index 1.
    std::ofstream(broken, std::ios::binary) << "\"MM_FileOpen\" = \"plain 8-bit text\";";
    EXPECT_FALSE(loadLanguageDict(broken));
    EXPECT_EQ(getLangText("MM_FileOpen"), open);
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[1],
              "The language file \"" + broken + "\" cannot be read.\nThe game goes on in the language it shows now.");
}

// A language whose file does not load is neither the current language nor
// stored in the settings, whether it comes from the settings file or is
// chosen later.
TEST_F(Settings, ALanguageThatFailsToLoadIsNotTakenOn)
{
    MessageRecorder messages;
    const fs::path folder = fs::path(pFileNames->sJigsPath) / "languages";
    fs::create_directories(folder);
    // The fallback language must load from the new folder too, so a good English file goes beside
    // the broken German one. Overwriting lets the copy succeed when an earlier run has left its
    // file there.
    fs::copy_file(fs::path(pLang->sLangPath) / "english.lng", folder / "english.lng",
                  fs::copy_options::overwrite_existing);
    std::ofstream(folder / "german.lng", std::ios::binary) << "\"MM_FileOpen\" = \"8-bit text\";";
    pLang->sLangPath = folder.string() + "/";

    writeEntries({{"Lang_Name", "german"}});
    readSettings();
    EXPECT_EQ(pLang->sCurLang, "english");
    EXPECT_EQ(getLangText("MM_FileOpen"), "Open...");
    EXPECT_EQ(messages.messages.size(), 1u);
    // The file on disk still names german at this point, so finding english afterwards shows that
    // the language in use is what gets stored.
    writeSettings();
    EXPECT_EQ(written().at("Lang_Name"), "english");

    // The same rule for a choice made while the program runs: a failed switch leaves both the name
    // and the texts. Switching to the language already in use counts as success.
    EXPECT_FALSE(switchLanguage("german"));
    EXPECT_EQ(pLang->sCurLang, "english");
    EXPECT_EQ(getLangText("B_Next"), "Next");
    EXPECT_TRUE(switchLanguage("english"));
    EXPECT_EQ(pLang->sCurLang, "english");
}

} // namespace
