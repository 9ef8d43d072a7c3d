/*
 * Keeps the player's preferences between runs by moving them between the program's globals, a flat
 * dictionary of strings and an XML property list on disk. Reading sets the defaults first and then
 * lays the file's values over them, so a key that is absent or unusable leaves the default
 * standing. Writing goes the other way: globals to dictionary, dictionary to text, text to file.
 * The property list reader takes the whole file or nothing, so a damaged file never leaves half
 * its values applied. Languages and web pages are reached through two replaceable hooks.
 */
#include "app/settings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "builder/jig_options.h"
#include "builder/piece_images.h"
#include "foundations/file_names.h"
#include "foundations/interaction.h"
#include "foundations/lang.h"
#include "foundations/log.h"
#include "foundations/utils.h"
#include "app/last_files.h"
#include "table/autosave_state.h"
#include "table/game_state.h"
#include "table/play_globals.h"

// The index matters: defaultDnSrc returns entry 1, while getDnSrcIndex answers 0 for a host it
// does not find.
const std::array<std::string, kDnSrcCount> arDnSources = {
    "127.0.0.1:" + std::to_string(kDnSrcPort),
    "localhost:" + std::to_string(kDnSrcPort),
};
const std::array<std::string, 2> arSiteBases = {
    "http://127.0.0.1:" + std::to_string(kDnSrcPort),
    "http://localhost:" + std::to_string(kDnSrcPort),
};

// Copied from the array above at start-up, so it must stay below it: globals in one source file
// are initialised in the order they are written.
std::string sDnSrc = arDnSources[1];
// 1 means that the one-time reset of the download source is still to be done; applySettingsDict
// does it and sets 0.
uint8_t bFirstSetDefaultDnSrc = 1;
// setDefaultSettings puts these same values back.
std::array<MOUSE_SCHEMA, 2> arPresetMA = {
    MOUSE_SCHEMA{{1, 8}, {0, 8}, {1, 0}, 0, 0, 1},
    MOUSE_SCHEMA{{1, 0}, {1, 8}, {0, 8}, 1, 1, 1},
};

namespace {

// Empty until setUrlOpener is called; openURL then only writes a log line.
TUrlOpener gUrlOpener;
// Empty until setLanguageLoader is called; loadLanguage then reads the dictionary itself.
TLanguageLoader gLanguageLoader;

// The ranges of the stored values.
constexpr int32_t kLevelMax = 13;
constexpr int32_t kShapeStyleMax = 6;
constexpr int32_t kEmbossStyleMax = 3;
// In minutes. A stored 0 is raised to 1 and a stored 500 lowered to 60.
constexpr int32_t kAutosaveMinMin = 1, kAutosaveMinMax = 60;
constexpr int32_t kStuckKoefMin = 10, kStuckKoefMax = 30;
constexpr int32_t kStuckKoefDefault = 12;

// The default passes through the clamp too, so the result lies within lo..hi whatever the file or
// the global held. lo must not exceed hi.
int32_t clampInt(const TDict &d, const char *key, int32_t def, int32_t lo, int32_t hi)
{
    return std::clamp(dictInt(d, key, def), lo, hi);
}

// Gives exactly 0 or 1, even from a default that holds another non-zero value.
uint8_t boolByte(const TDict &d, const char *key, uint8_t def)
{
    return dictBool(d, key, def != 0) ? 1 : 0;
}

// A mouse button code (0 or 1) or modifier code (0, 1, 2, 4, 8) from the
// file; a value the mouse code does not know keeps the current one.
uint8_t mouseButton(const TDict &d, const char *key, uint8_t def)
{
    // Not clamped like the numeric settings: the nearest code would be a different action, so an
    // unknown one leaves the current button in place.
    const int32_t v = dictInt(d, key, def);
    return v == 0 || v == 1 ? uint8_t(v) : def;
}

// Accepts no modifier or a single one. A 3 is refused although it lies between valid codes,
// because it is not a code of its own.
uint8_t mouseShift(const TDict &d, const char *key, uint8_t def)
{
    const int32_t v = dictInt(d, key, def);
    return v == 0 || v == 1 || v == 2 || v == 4 || v == 8 ? uint8_t(v) : def;
}

// Used by both the reader and the writer, so the keys agree; they count from 0: "LastFiles_0" is
// the most recent file.
std::string lastFilesKey(int32_t i)
{
    return "LastFiles_" + std::to_string(i);
}

} // namespace

// --- download sources and web links -------------------------------------------

const std::string &defaultDnSrc()
{
    return arDnSources[1];
}

// Compares without regard to letter case. An unknown host also gives 0, so the result alone does
// not tell a match with the first entry from no match.
int32_t getDnSrcIndex(const std::string &host)
{
    for (int32_t i = 0; i < kDnSrcCount; ++i)
        if (compareNoCase(arDnSources[i], host) == 0)
            return i;
    return 0;
}

std::string getHttpPrefix()
{
    return "http://";
}

std::string getHomePageName()
{
    return std::string("tolva-") + kEditionCode + ".htm";
}

bool isDnSrcValid(const std::string &host)
{
    size_t i = 0;
    // The cast is needed because std::isalnum is undefined for negative values, which a plain char
    // can hold for non-ASCII bytes.
    while (i < host.size() && (std::isalnum(static_cast<unsigned char>(host[i])) || host[i] == '.' ||
                               host[i] == '-'))
        ++i;
    if (i == 0 || i > 253)
        return false;
    if (i == host.size())
        return true;
    if (host[i] != ':')
        return false;
    const size_t digits = host.size() - i - 1;
    if (digits < 1 || digits > 5)
        return false;
    for (size_t k = i + 1; k < host.size(); ++k)
        if (host[k] < '0' || host[k] > '9')
            return false;
    return true;
}

void setUrlOpener(TUrlOpener opener)
{
    gUrlOpener = std::move(opener);
}

bool hasUrlOpener()
{
    return bool(gUrlOpener);
}

void openURL(const std::string &url)
{
    if (gUrlOpener)
        gUrlOpener(url);
    else
        logLine("no browser to open " + url);
}

void openSitePage(const std::string &page)
{
    for (const std::string &base : arSiteBases)
        openURL(base + "/" + page);
}

// --- language -----------------------------------------------------------------

void setLanguageLoader(TLanguageLoader loader)
{
    gLanguageLoader = std::move(loader);
}

bool loadLanguage(const std::string &path)
{
    // An installed loader takes over completely; its result is the result here.
    return gLanguageLoader ? gLanguageLoader(path) : loadLanguageDict(path);
}

bool loadLanguageDict(const std::string &path)
{
    if (!pLang)
        return false;
    if (!fileExists(path)) {
        // This text is fixed and not looked up, so it can be shown even when no language has been
        // loaded yet.
        showMessage(langFormat("Could not find language file '%@' !", {path}));
        return false;
    }
    std::string error;
    // Parsed into a local dictionary first, so a failure has not yet touched the texts in use.
    std::optional<TLangDict> d = readStringsFile(path, &error);
    if (!d) {
        // The texts of the language that loaded last stay, for menus and
        // dialogs alike, and the player is told in that language.
        logLine("language file " + path + ": " + error);
        showMessage(langFormat(getLangTextML("MS_CantReadLangFile"), {path}));
        return false;
    }
    // The old texts are given up only now that the new ones are complete.
    pLang->freeDict();
    pLang->setDict(std::move(*d));
    return true;
}

bool switchLanguage(const std::string &name)
{
    if (!pLang)
        return false;
    // The name is the current one while the interface is retitled (the help
    // viewer shows the new language's pages), and goes back when the file
    // does not load, so the settings never store a language that failed.
    const std::string previous = pLang->sCurLang;
    pLang->sCurLang = name;
    if (loadLanguage(pLang->getLangFilePath(name)))
        return true;
    pLang->sCurLang = previous;
    return false;
}

// --- the settings table ---------------------------------------------------------

void setDefaultSettings()
{
    // These values double as the fallbacks of applySettingsDict, which passes the current global
    // as the default for each key. The recent-files list is not touched here.
    rDefJigOpt.Level = 5;
    rDefJigOpt.Rotate = 0;
    rDefJigOpt.BorderStyle = 0;
    rDefJigOpt.ShapeStyle = 0;
    rDefJigOpt.SpreadOut = 0;
    rDefJigOpt.FitToScreen = 1;
    rBkgColors.All = 0x989898;
    for (uint32_t &c : rBkgColors.Win)
        c = 0x989898;
    if (pAutosave) {
        pAutosave->bEnabled = true;
        pAutosave->iIntervalMin = 10;
        // Seconds, matching the 10 minutes above; the two must be changed together.
        pAutosave->dtInterval = 600;
    }
    bPlaySound = 1;
    bEmbossStyle = 1;
    bShowJoin = 1;
    arPresetMA = {
        MOUSE_SCHEMA{{1, 8}, {0, 8}, {1, 0}, 0, 0, 1},
        MOUSE_SCHEMA{{1, 0}, {1, 8}, {0, 8}, 1, 1, 1},
    };
    // A copy, so later changes to the current scheme leave the preset alone.
    rCurMA = arPresetMA[0];
    iStuckKoef = kStuckKoefDefault;
    sDnSrc = defaultDnSrc();
    // Set again so that the next applySettingsDict resets the source unless the file says that
    // this was done.
    bFirstSetDefaultDnSrc = 1;
    if (pLang) {
        // Set directly and not through switchLanguage, so "english" stays the current name even if
        // its file does not load.
        pLang->sCurLang = "english";
        loadLanguage(pLang->getLangFilePath(pLang->sCurLang));
    }
}

void applySettingsDict(const TDict &d)
{
    // Lays the dictionary over the globals as they stand. Calling it without setDefaultSettings
    // first would keep earlier values, not the defaults, for keys that are absent.
    rDefJigOpt.Rotate = boolByte(d, "DefJig_Rotate", rDefJigOpt.Rotate);
    rDefJigOpt.BorderStyle = uint8_t(clampInt(d, "DefJig_BorderStyle", rDefJigOpt.BorderStyle, 0, 1));
    rDefJigOpt.ShapeStyle = uint8_t(clampInt(d, "DefJig_ShapeStyle", rDefJigOpt.ShapeStyle, 0, kShapeStyleMax));
    rDefJigOpt.Level = clampInt(d, "DefJig_Level", rDefJigOpt.Level, 0, kLevelMax);
    rDefJigOpt.SpreadOut = uint8_t(clampInt(d, "DefJig_SpreadOut", rDefJigOpt.SpreadOut, 0, 1));
    rDefJigOpt.FitToScreen = boolByte(d, "DefJig_FitToScreen", rDefJigOpt.FitToScreen);

    if (pAutosave) {
        pAutosave->iIntervalMin =
            clampInt(d, "Autosave_IntervalMin", pAutosave->iIntervalMin, kAutosaveMinMin, kAutosaveMinMax);
        // Derived and not stored under a key of its own: 15 minutes give 900 seconds.
        pAutosave->dtInterval = pAutosave->iIntervalMin * 60.0;
        pAutosave->bEnabled = dictBool(d, "Autosave_Enabled", pAutosave->bEnabled);
    }

    // Button and modifier are checked separately, so a bad modifier keeps the current one while a
    // good button from the same action is still taken.
    rCurMA.RotCW.bButton = mouseButton(d, "CurMA_RotCW_Button", rCurMA.RotCW.bButton);
    rCurMA.RotCW.bShift = mouseShift(d, "CurMA_RotCW_Shift", rCurMA.RotCW.bShift);
    rCurMA.RotCCW.bButton = mouseButton(d, "CurMA_RotCCW_Button", rCurMA.RotCCW.bButton);
    rCurMA.RotCCW.bShift = mouseShift(d, "CurMA_RotCCW_Shift", rCurMA.RotCCW.bShift);
    rCurMA.MoveOW.bButton = mouseButton(d, "CurMA_MoveOW_Button", rCurMA.MoveOW.bButton);
    rCurMA.MoveOW.bShift = mouseShift(d, "CurMA_MoveOW_Shift", rCurMA.MoveOW.bShift);
    rCurMA.bSingleWin = boolByte(d, "CurMA_SingleWin", rCurMA.bSingleWin);
    rCurMA.bClickToDrag = boolByte(d, "CurMA_ClickToDrag", rCurMA.bClickToDrag);
    rCurMA.bRotWheel = boolByte(d, "CurMA_RotWheel", rCurMA.bRotWheel);

    iStuckKoef = clampInt(d, "StuckKoef", iStuckKoef, kStuckKoefMin, kStuckKoefMax);
    bEmbossStyle = uint8_t(clampInt(d, "Visual_EmbossStyle", bEmbossStyle, 0, kEmbossStyleMax));
    bShowJoin = boolByte(d, "Visual_ShowJoin", bShowJoin);
    bPlaySound = boolByte(d, "Sound_Play", bPlaySound);

    // Only an installed language; the name as the language list spells it.
    if (pLang) {
        if (auto it = d.find("Lang_Name"); it != d.end()) {
            const std::string name = pLang->installedLangName(it->second);
            if (!name.empty()) {
                // Checked beforehand because loadLanguageDict would show a message for a missing
                // file; at start-up the current language is simply kept.
                if (fileExists(pLang->getLangFilePath(name)))
                    switchLanguage(name);
            }
        }
    }

    // The writer stores at most four; a larger count is only looked at that far.
    if (pLastFiles) {
        const int32_t n = std::clamp(dictInt(d, "LastFiles_Num", 0), 0, kLastFilesMax);
        // A gap in the numbered keys is skipped and the entries after it are still read, in their
        // stored order.
        for (int32_t i = 0; i < n; ++i)
            if (auto it = d.find(lastFilesKey(i)); it != d.end())
                pLastFiles->append(it->second);
        // append retitles nothing, so the blank path brings the menu items up to date once, after
        // the whole list is in.
        pLastFiles->update("");
    }

    // An empty value is passed over silently, while a malformed one is logged; the current source
    // stays in both cases.
    if (auto it = d.find("DnSrc"); it != d.end() && !it->second.empty()) {
        if (isDnSrcValid(it->second))
            sDnSrc = it->second;
        else
            logLine("settings: download source refused (not host[:port]): " + it->second);
    }

    // Must follow the reading of DnSrc, because the reset overrides it. On a first start the key
    // is absent, the flag is still 1, the source becomes the default and the flag 0. Once that has
    // been written, later starts read false and keep the stored source.
    bFirstSetDefaultDnSrc = boolByte(d, "FirstSetDefaultDnSrc", bFirstSetDefaultDnSrc);
    if (bFirstSetDefaultDnSrc) {
        sDnSrc = defaultDnSrc();
        bFirstSetDefaultDnSrc = 0;
    }
}

TDict settingsDict()
{
    // The counterpart of applySettingsDict: a key spelled differently in the two would be written
    // but never read back.
    TDict d;
    dictSetBool(d, "DefJig_Rotate", rDefJigOpt.Rotate != 0);
    dictSetInt(d, "DefJig_BorderStyle", rDefJigOpt.BorderStyle);
    dictSetInt(d, "DefJig_ShapeStyle", rDefJigOpt.ShapeStyle);
    dictSetInt(d, "DefJig_Level", rDefJigOpt.Level);
    dictSetInt(d, "DefJig_SpreadOut", rDefJigOpt.SpreadOut);
    dictSetBool(d, "DefJig_FitToScreen", rDefJigOpt.FitToScreen != 0);
    // Without the autosave object its keys are left out, and the next reading keeps the defaults
    // for them.
    if (pAutosave) {
        dictSetInt(d, "Autosave_IntervalMin", pAutosave->iIntervalMin);
        dictSetBool(d, "Autosave_Enabled", pAutosave->bEnabled);
    }
    dictSetInt(d, "CurMA_RotCW_Button", rCurMA.RotCW.bButton);
    dictSetInt(d, "CurMA_RotCW_Shift", rCurMA.RotCW.bShift);
    dictSetInt(d, "CurMA_RotCCW_Button", rCurMA.RotCCW.bButton);
    dictSetInt(d, "CurMA_RotCCW_Shift", rCurMA.RotCCW.bShift);
    dictSetInt(d, "CurMA_MoveOW_Button", rCurMA.MoveOW.bButton);
    dictSetInt(d, "CurMA_MoveOW_Shift", rCurMA.MoveOW.bShift);
    dictSetBool(d, "CurMA_SingleWin", rCurMA.bSingleWin != 0);
    dictSetBool(d, "CurMA_ClickToDrag", rCurMA.bClickToDrag != 0);
    dictSetBool(d, "CurMA_RotWheel", rCurMA.bRotWheel != 0);
    dictSetInt(d, "StuckKoef", iStuckKoef);
    dictSetInt(d, "Visual_EmbossStyle", bEmbossStyle);
    dictSetBool(d, "Visual_ShowJoin", bShowJoin != 0);
    dictSetBool(d, "Sound_Play", bPlaySound != 0);
    dictSetObject(d, "Lang_Name", pLang ? pLang->sCurLang : std::string("english"));
    // The count and the numbered keys belong together: two files give LastFiles_Num 2 with
    // LastFiles_0 and LastFiles_1.
    const int32_t n = pLastFiles ? pLastFiles->filesCount() : 0;
    dictSetInt(d, "LastFiles_Num", n);
    for (int32_t i = 0; i < n; ++i)
        dictSetObject(d, lastFilesKey(i), pLastFiles->arFileNames[i]);
    if (!sDnSrc.empty())
        dictSetObject(d, "DnSrc", sDnSrc);
    dictSetBool(d, "FirstSetDefaultDnSrc", bFirstSetDefaultDnSrc != 0);
    return d;
}

void readSettings()
{
    // Must come first, since the step below falls back on whatever the globals hold.
    setDefaultSettings();
    // What the file holds; without a readable file nothing, so that the
    // one-time reset of the download source is done (and stored) all the same.
    applySettingsDict(readSettingsFile().value_or(TDict{}));
}

std::optional<TDict> readSettingsFile()
{
    // No file at all is a first start and says nothing; anything else that
    // is no readable file (a folder, a pipe, a link to nothing) is logged.
    if (!pFileNames || regularFileProblem(pFileNames->sSettings) == "no such file")
        return std::nullopt;
    std::vector<uint8_t> bytes;
    std::string why;
    // The size limit applies while reading, so an oversized file is rejected before any parsing.
    if (!readRegularFile(pFileNames->sSettings, bytes, kMaxSettingsFileSize, &why)) {
        logLine("settings file " + why + ", defaults kept: " + pFileNames->sSettings);
        return std::nullopt;
    }
    // A parse failure is passed on as an empty result, which readSettings treats like a missing
    // file.
    std::optional<TDict> d = parseSettingsPlist(bytes.data(), bytes.size());
    if (!d)
        logLine("settings file is not a dictionary of strings, defaults kept: " + pFileNames->sSettings);
    return d;
}

bool writeSettings()
{
    logLine("aaa Settings_Write");
    if (!pFileNames)
        return false;
    // The whole text is built in memory before the file is touched.
    const std::string text = writeSettingsPlist(settingsDict());
    if (!writeFileReplacing(pFileNames->sSettings, text.data(), text.size())) {
        logLine("settings: cannot write " + pFileNames->sSettings + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

// --- the property list ------------------------------------------------------------

namespace {

// The order the writer puts the keys in: the table's.
constexpr const char *kKeyOrder[] = {
    "DefJig_Rotate",      "DefJig_BorderStyle", "DefJig_ShapeStyle",   "DefJig_Level",
    "DefJig_SpreadOut",   "DefJig_FitToScreen", "Autosave_IntervalMin", "Autosave_Enabled",
    "CurMA_RotCW_Button", "CurMA_RotCW_Shift",  "CurMA_RotCCW_Button", "CurMA_RotCCW_Shift",
    "CurMA_MoveOW_Button", "CurMA_MoveOW_Shift", "CurMA_SingleWin",    "CurMA_ClickToDrag",
    "CurMA_RotWheel",     "StuckKoef",          "Visual_EmbossStyle",  "Visual_ShowJoin",
    "Sound_Play",         "Lang_Name",          "LastFiles_Num",
};

// Quotes need no escaping, because the text stands only between tags and never in an attribute.
void appendEscaped(std::string &out, const std::string &s)
{
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default:
            // Tab and newline stay as they are; other control characters become numeric
            // references, a carriage return "&#13;", which the reader decodes again. The unsigned
            // value matters: as negative chars, UTF-8 bytes from 0x80 up would count as control
            // characters and be broken apart.
            if (u < 0x20 && c != '\t' && c != '\n')
                out += "&#" + std::to_string(u) + ";";
            else
                out += c;
        }
    }
}

void appendEntry(std::string &out, const std::string &key, const std::string &value)
{
    out += "\t<key>";
    appendEscaped(out, key);
    out += "</key>\n\t<string>";
    appendEscaped(out, value);
    out += "</string>\n";
}

// A small reader of exactly the markup the writer makes, lenient about the
// prologue, comments and white space.
class PlistReader {
public:
    // Keeps pointers into the caller's bytes and copies nothing, so the buffer must outlive the
    // reader.
    PlistReader(const uint8_t *data, size_t size) : p_(reinterpret_cast<const char *>(data)), end_(p_ + size)
    {
        // Steps over a UTF-8 byte order mark, which would otherwise stand where the first tag is
        // expected.
        if (size >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0)
            p_ += 3;
    }

    // Expects an optional plist element around one dict of alternating key and string elements.
    // Any departure gives an empty result and discards the entries read so far.
    std::optional<TDict> read()
    {
        skipMisc();
        std::string tag;
        if (!openTag(tag))
            return std::nullopt;
        bool inPlist = false;
        // The wrapper is optional, but once opened it must be closed at the end.
        if (tag == "plist") {
            inPlist = true;
            skipMisc();
            if (!openTag(tag))
                return std::nullopt;
        }
        // openTag reports "<dict/>" under this name; it is a valid empty dictionary and has no
        // closing tag to look for.
        if (tag == "dict/") {
            tag = "dict";
            selfClosed_ = true;
        }
        if (tag != "dict")
            return std::nullopt;
        TDict d;
        if (!selfClosed_) {
            for (;;) {
                skipMisc();
                // Tried before each key, as the only regular way out of the loop. In a truncated
                // file neither this nor the next element matches, so the reading fails and does
                // not go on forever.
                if (closeTag("dict"))
                    break;
                std::string key, value;
                if (!element("key", key))
                    return std::nullopt;
                skipMisc();
                if (!element("string", value))
                    return std::nullopt;
                // If a key occurs twice, the later value wins.
                d[key] = value;
            }
        }
        skipMisc();
        if (inPlist && !closeTag("plist"))
            return std::nullopt;
        skipMisc();
        // Anything left after the closing tags, other than white space, comments and the like,
        // makes the whole file invalid.
        if (p_ != end_)
            return std::nullopt;
        return d;
    }

private:
    bool startsWith(const char *s) const
    {
        const size_t n = std::strlen(s);
        // The length is checked first, so the comparison does not run past the end of the data.
        return size_t(end_ - p_) >= n && std::memcmp(p_, s, n) == 0;
    }

    bool skipPast(const char *s)
    {
        const size_t n = std::strlen(s);
        for (const char *q = p_; size_t(end_ - q) >= n; ++q)
            if (std::memcmp(q, s, n) == 0) {
                p_ = q + n;
                return true;
            }
        // Without the end mark the rest of the input is used up; an unclosed comment thus leaves
        // nothing to read, and read() fails at its next step.
        p_ = end_;
        return false;
    }

    // White space, the XML declaration, comments and a document type.
    void skipMisc()
    {
        // Repeats until none of the forms matches, as they may follow one another in any number.
        // The comment test must precede the one for "<!", which also matches a comment and would
        // end it at the first ">" inside.
        for (;;) {
            while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r'))
                ++p_;
            if (startsWith("<?"))
                skipPast("?>");
            else if (startsWith("<!--"))
                skipPast("-->");
            else if (startsWith("<!"))
                skipPast(">");
            else
                return;
        }
    }

    // "<name attributes>" or "<name/>" (given back as "name/").
    bool openTag(std::string &name)
    {
        if (p_ >= end_ || *p_ != '<')
            return false;
        ++p_;
        name.clear();
        while (p_ < end_ && std::isalpha(static_cast<unsigned char>(*p_)))
            name += *p_++;
        if (name.empty())
            return false;
        // Attributes are skipped without being looked at. Another "<" before the ">" means a
        // broken tag and is refused below.
        while (p_ < end_ && *p_ != '>' && *p_ != '<')
            ++p_;
        if (p_ >= end_ || *p_ != '>')
            return false;
        // The "<" and at least one letter have been read by now, so there is a character to look
        // back at. "<dict />" is recognised as well as "<dict/>".
        if (p_[-1] == '/')
            name += '/';
        ++p_;
        return true;
    }

    // The position moves only on success, so read() can try a closing tag and, if it is not there,
    // go on with a key at the same place.
    bool closeTag(const char *name)
    {
        const std::string t = std::string("</") + name;
        if (!startsWith(t.c_str()))
            return false;
        const char *q = p_ + t.size();
        while (q < end_ && (*q == ' ' || *q == '\t' || *q == '\n' || *q == '\r'))
            ++q;
        if (q >= end_ || *q != '>')
            return false;
        p_ = q + 1;
        return true;
    }

    // <name>text</name> or <name/>; the text with its references decoded.
    bool element(const char *name, std::string &text)
    {
        const char *start = p_;
        std::string tag;
        if (!openTag(tag)) {
            p_ = start;
            return false;
        }
        text.clear();
        // A self-closed element counts as present with empty text, so "<string/>" is an empty
        // value and no error.
        if (tag == std::string(name) + "/")
            return true;
        if (tag != name)
            return false;
        // The text is taken as it stands, spaces and line breaks included, up to the next "<".
        // That must begin the closing tag, so nested elements or comments inside a value are
        // refused.
        while (p_ < end_ && *p_ != '<') {
            if (*p_ == '&') {
                if (!reference(text))
                    return false;
            } else {
                text += *p_++;
            }
        }
        return closeTag(name);
    }

    // One "&...;" reference appended as UTF-8.
    bool reference(std::string &out)
    {
        // The search for the semicolon is bounded, so a stray "&" does not scan the rest of the
        // file. The longest form needed, "&#1114111;", has its semicolon at offset 9 and fits.
        const char *semi = p_;
        while (semi < end_ && *semi != ';' && semi - p_ < 12)
            ++semi;
        if (semi >= end_ || *semi != ';')
            return false;
        const std::string ref(p_ + 1, semi);
        p_ = semi + 1;
        if (ref == "amp") out += '&';
        else if (ref == "lt") out += '<';
        else if (ref == "gt") out += '>';
        else if (ref == "quot") out += '"';
        else if (ref == "apos") out += '\'';
        else if (ref.size() >= 2 && ref[0] == '#') {
            const bool hex = ref[1] == 'x' || ref[1] == 'X';
            const std::string digits = ref.substr(hex ? 2 : 1);
            if (digits.empty())
                return false;
            uint32_t cp = 0;
            for (const char c : digits) {
                int v;
                if (c >= '0' && c <= '9') v = c - '0';
                else if (hex && c >= 'a' && c <= 'f') v = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F') v = c - 'A' + 10;
                else return false;
                // The limit is checked after each digit, so the next multiplication cannot
                // overflow 32 bits. "&#x41;" gives 4, then 4 * 16 + 1 = 65, the letter A.
                cp = cp * (hex ? 16 : 10) + uint32_t(v);
                if (cp > 0x10FFFF)
                    return false;
            }
            // Surrogate halves have no valid UTF-8 form; a zero character is refused along with
            // them.
            if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF))
                return false;
            appendUtf8(out, cp);
        } else {
            return false;
        }
        return true;
    }

    // Spreads the code over one to four bytes, six bits in each byte after the first: 0xE9 becomes
    // 0xC3 0xA9, and 0x20AC becomes 0xE2 0x82 0xAC. The caller has already limited the code to
    // 0x10FFFF, so four bytes are enough.
    static void appendUtf8(std::string &out, uint32_t cp)
    {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    // The next unread character; it moves forward up to end_, which lies one past the last byte
    // and is not read.
    const char *p_;
    const char *end_;
    bool selfClosed_ = false;
};

} // namespace

std::string writeSettingsPlist(const TDict &d)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    // A working copy from which each written key is removed, so no entry appears twice and the
    // last loop finds just what is left.
    TDict rest = d;
    for (const char *key : kKeyOrder)
        if (auto it = rest.find(key); it != rest.end()) {
            appendEntry(out, it->first, it->second);
            // Removed only after it is written, as the entry's strings belong to the dictionary.
            rest.erase(it);
        }
    // The recent files in their order, then whatever else the dictionary holds.
    for (int32_t i = 0; i < kLastFilesMax; ++i)
        if (auto it = rest.find(lastFilesKey(i)); it != rest.end()) {
            appendEntry(out, it->first, it->second);
            rest.erase(it);
        }
    // DnSrc and FirstSetDefaultDnSrc are not in the key list and are written here. A new setting
    // missing from that list would still be saved, only placed after the others.
    for (const auto &[k, v] : rest)
        appendEntry(out, k, v);
    out += "</dict>\n</plist>\n";
    return out;
}

std::optional<TDict> parseSettingsPlist(const uint8_t *data, size_t size)
{
    // Repeats the limit of readSettingsFile for callers that hand over bytes from elsewhere.
    if (size > kMaxSettingsFileSize)
        return std::nullopt;
    return PlistReader(data, size).read();
}
