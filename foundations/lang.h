// The interface language: the list of installed languages, the dictionary of
// the current one, text lookup by key, and the strings-file reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class OFileNames;

// Key -> text; heterogeneous lookup, so a string_view key needs no copy.
struct TLangKeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using TLangDict = std::unordered_map<std::string, std::string, TLangKeyHash, std::equal_to<>>;

// One installed language.
struct OLangDesc {
    std::string sName;       // file name without extension, letter case as on disk
    std::string sImagePath;  // its flag picture "<name>.png" beside it (any case); "" when there is none
};

// The most languages the list holds.
inline constexpr size_t kMaxLangNum = 10;

// One instance, pLang, made after pFileNames.
class OLangP {
public:
    // Builds the language list from the language folder of `names`.
    explicit OLangP(const OFileNames &names);
    // The same with pFileNames.
    OLangP();

    void freeDict() { Dict.reset(); }
    void setDict(TLangDict d) { Dict = std::move(d); }

    // The text of `key`; the key itself when no dictionary is loaded or it has no entry.
    std::string getLangText(std::string_view key) const;
    // getLangText, then every "$D" replaced by a line feed (messages, questions).
    std::string getLangTextML(std::string_view key) const;

    // The language file of `name`: the entry of the language folder named
    // "<name>.lng" without regard to case, or sLangPath + lower(name) + ".lng"
    // (ASCII letters lowered) when there is none.
    std::string getLangFilePath(const std::string &name) const;
    // The entry of the language folder whose name equals `name` without regard
    // to case (an exact match first); sLangPath + name when there is none.
    // Serves language files, flags and the help folders.
    std::string langFolderEntry(const std::string &name) const;
    // The listed language whose name equals `name` without regard to case
    // (its sName), or "" when `name` names no installed language.
    std::string installedLangName(const std::string &name) const;

    std::optional<TLangDict> Dict;          // translations of the loaded language
    std::string sCurLang = "english";       // current language, as stored in the settings
    std::vector<OLangDesc> arLangDesc;      // installed languages, at most kMaxLangNum
    std::string sCustomFlagPath;            // "lang_flag_custom.bmp" of the resource folder; "" when missing
    std::string sLangPath;                  // the language folder, ending with "/"

private:
    void buildLangList(const std::string &resourcePath);
};

extern OLangP *pLang;

// Lookups through pLang; the key itself while pLang is null.
std::string getLangText(std::string_view key);
std::string getLangTextML(std::string_view key);

// A key completed with a number: "MM_GameBkgPocket%d", 2 -> "MM_GameBkgPocket2".
std::string langKey(std::string_view keyFormat, int n);

// Fills a looked-up text without printf: each "%@" or "%d" takes the next
// argument literally, "%%" becomes "%", everything else stays as written
// (markers beyond the arguments too).
std::string langFormat(std::string_view text, std::initializer_list<std::string_view> args);
std::string langFormat(std::string_view text, int n);

// Reads a strings file: UTF-16 with a byte-order mark (either endianness;
// without one, big-endian), entries "key" = "text"; with backslash escapes,
// /* */ and // comments; an entry "key"; stands for "key" = "key";. A key
// given twice keeps its last text. A file that breaks the format gives
// nullopt and a message naming the line in `error`.
std::optional<TLangDict> parseStringsFile(const uint8_t *data, size_t size, std::string *error = nullptr);
std::optional<TLangDict> readStringsFile(const std::string &path, std::string *error = nullptr);

// The largest language file read (bytes); larger files are refused.
inline constexpr size_t kMaxStringsFileSize = 16u << 20;
