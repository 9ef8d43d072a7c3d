// The interface language: language list, dictionary lookup, strings files.
#include "foundations/lang.h"

#include "foundations/file_names.h"
#include "foundations/utils.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// The free lookup functions test this on each call, so texts can be asked for before the object
// exists.
OLangP *pLang = nullptr;

namespace {

// --- UTF-8 and case folding ----------------------------------------------

void appendUtf8(std::string &out, char32_t c)
{
    // The ranges pick one to four bytes: U+20AC falls in the third and becomes E2 82 AC. Surrogate
    // values are not filtered here; put in readString replaces them before they arrive.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool equalNoCase(const std::string &a, const std::string &b)
{
    return compareNoCase(a, b) == 0;
}

// The entry of `folder` (ending with "/") named `name` without regard to
// case: the exact name when it exists, else the first match in name order;
// "" when there is none.
std::string findEntryNoCase(const std::string &folder, const std::string &name)
{
    std::error_code ec;
    if (name.empty())
        return {};
    // symlink_status looks at the entry itself, so a link whose target is gone still counts as
    // present; isFile is what follows the link.
    if (fs::exists(fs::symlink_status(folder + name, ec)))
        return folder + name;
    std::vector<std::string> matches;
    // The error_code forms do not throw for a missing or unreadable folder; ec ends the loop and
    // the search goes on with the names gathered so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (equalNoCase(entry, name))
            matches.push_back(entry);
    }
    if (matches.empty())
        return {};
    // Directory order is unspecified, so sorting makes the choice repeatable when several entries
    // differ only in case.
    std::sort(matches.begin(), matches.end());
    return folder + matches.front();
}

bool isFile(const std::string &path)
{
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// --- strings-file parser ---------------------------------------------------

class StringsParser {
public:
    explicit StringsParser(std::u32string text) : s_(std::move(text)) {}

    // Reads entries until the text ends between two of them, so text without entries gives an
    // empty dictionary, not a failure. An error anywhere drops what was read so far. skipSpace and
    // readString record their own errors through mark, so their failures go straight to fail; a
    // wrong separator goes through setFail, which marks it first.
    std::optional<TLangDict> parse(std::string *error)
    {
        TLangDict dict;
        while (true) {
            if (!skipSpace())
                return fail(error);
            if (pos_ >= s_.size())
                return dict;
            std::string key;
            if (!readString(key))
                return fail(error);
            if (!skipSpace())
                return fail(error);
            std::string value;
            if (pos_ < s_.size() && s_[pos_] == ';') {
                // "key"; stands for "key" = "key";
                value = key;
            } else {
                if (pos_ >= s_.size() || s_[pos_] != '=')
                    return setFail("'=' expected after a key", error);
                ++pos_;
                if (!skipSpace())
                    return fail(error);
                if (!readString(value))
                    return fail(error);
                if (!skipSpace())
                    return fail(error);
                if (pos_ >= s_.size() || s_[pos_] != ';')
                    return setFail("';' expected after a text", error);
            }
            // Both forms arrive here with pos_ on the semicolon, which this steps over.
            ++pos_;
            dict.insert_or_assign(std::move(key), std::move(value));
        }
    }

private:
    std::optional<TLangDict> fail(std::string *error)
    {
        if (error)
            *error = "line " + std::to_string(lineAt(errPos_)) + ": " + message_;
        return std::nullopt;
    }
    std::optional<TLangDict> setFail(const char *message, std::string *error)
    {
        mark(message);
        return fail(error);
    }
    bool mark(const char *message)
    {
        // Stores the position as it is now, so a caller that wants the error shown at the start of
        // a token must move pos_ back first. Returning false lets callers fail in one statement.
        message_ = message;
        errPos_ = pos_;
        return false;
    }
    size_t lineAt(size_t p) const
    {
        // Lines count from 1 by the line feeds before p, so a CR LF pair counts once.
        return 1 + static_cast<size_t>(std::count(s_.begin(), s_.begin() + std::min(p, s_.size()), U'\n'));
    }

    static bool isSpace(char32_t c)
    {
        // U+FEFF counts as space, so a byte-order mark left inside the text does no harm between
        // tokens.
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == 0x2028 ||
               c == 0x2029 || c == 0xFEFF;
    }
    static bool isUnquotedChar(char32_t c)
    {
        // The slash is allowed, yet a word cannot begin with a comment opener because skipSpace
        // runs first. Inside a word no comments are looked for, so a//b stays one word.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '$' || c == '/' || c == ':' || c == '.' || c == '-';
    }
    static int hexValue(char32_t c)
    {
        if (c >= '0' && c <= '9')
            return static_cast<int>(c - '0');
        if (c >= 'a' && c <= 'f')
            return static_cast<int>(c - 'a' + 10);
        if (c >= 'A' && c <= 'F')
            return static_cast<int>(c - 'A' + 10);
        return -1;
    }

    // Skips white space and comments; false on an unterminated comment.
    bool skipSpace()
    {
        while (pos_ < s_.size()) {
            const char32_t c = s_[pos_];
            if (isSpace(c)) {
                ++pos_;
            } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '*') {
                const size_t start = pos_;
                const size_t end = s_.find(U"*/", pos_ + 2);
                if (end == std::u32string::npos) {
                    // The error is marked at the opener, so the message names the line where the
                    // comment begins and not the end of the file.
                    pos_ = start;
                    return mark("unterminated /* comment");
                }
                pos_ = end + 2;
            } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
                // Stops on the line end without consuming it; the next round takes it as white
                // space.
                while (pos_ < s_.size() && s_[pos_] != '\n' && s_[pos_] != '\r' && s_[pos_] != 0x2028 &&
                       s_[pos_] != 0x2029)
                    ++pos_;
            } else {
                return true;
            }
        }
        return true;
    }

    // A quoted string (double or single quotes) or an unquoted word.
    bool readString(std::string &out)
    {
        if (pos_ >= s_.size())
            return mark("unexpected end of file");
        const char32_t q = s_[pos_];
        if (q != '"' && q != '\'') {
            if (!isUnquotedChar(q))
                return mark("a quoted string expected");
            // The first character has been checked, so an unquoted word has at least one
            // character; only quotes can give an empty string.
            while (pos_ < s_.size() && isUnquotedChar(s_[pos_]))
                appendUtf8(out, s_[pos_++]);
            return true;
        }
        // Keeps the place of the opening quote, which is where an unterminated string is reported.
        const size_t start = pos_++;
        char32_t pendingHigh = 0;  // a high surrogate from a \U escape, waiting for its low half
        auto put = [&](char32_t c) {
            if (pendingHigh) {
                if (c >= 0xDC00 && c <= 0xDFFF) {
                    appendUtf8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (c - 0xDC00));
                    pendingHigh = 0;
                    return;
                }
                // The waiting half found no partner and becomes U+FFFD. The current character is
                // then handled in its own right and may itself start a new pair.
                appendUtf8(out, 0xFFFD);
                pendingHigh = 0;
            }
            if (c >= 0xD800 && c <= 0xDBFF)
                pendingHigh = c;
            else if (c >= 0xDC00 && c <= 0xDFFF)
                appendUtf8(out, 0xFFFD);
            else
                appendUtf8(out, c);
        };
        while (true) {
            if (pos_ >= s_.size()) {
                pos_ = start;
                return mark("unterminated quoted string");
            }
            const char32_t c = s_[pos_++];
            // Only the kind of quote that opened the string closes it; the other kind is ordinary
            // text. Escaped quotes are consumed below and do not reach this test.
            if (c == q)
                break;
            if (c != '\\') {
                put(c);
                continue;
            }
            if (pos_ >= s_.size()) {
                pos_ = start;
                return mark("unterminated quoted string");
            }
            const char32_t e = s_[pos_++];
            switch (e) {
            case 'a': put(7); break;
            case 'b': put(8); break;
            case 'f': put(12); break;
            case 'n': put('\n'); break;
            case 'r': put('\r'); break;
            case 't': put('\t'); break;
            case 'v': put(11); break;
            case 'U':
            case 'u': {
                char32_t v = 0;
                int n = 0;
                for (; n < 4 && pos_ < s_.size() && hexValue(s_[pos_]) >= 0; ++n)
                    v = v * 16 + static_cast<char32_t>(hexValue(s_[pos_++]));
                put(n ? v : e);
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    char32_t v = e - '0';
                    // Up to three octal digits in all, the first already in v: \101 goes 1, 8, 65
                    // and gives A. The result is a code point, not a byte, so \777 is U+01FF.
                    for (int n = 1; n < 3 && pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '7'; ++n)
                        v = v * 8 + (s_[pos_++] - '0');
                    put(v);
                } else {
                    put(e);  // \" \' \\ and any other character stand for themselves
                }
            }
        }
        // A high surrogate just before the closing quote can no longer be completed.
        if (pendingHigh)
            appendUtf8(out, 0xFFFD);
        return true;
    }

    std::u32string s_;
    // Index of the next unread character, counted in code points because the text is already
    // decoded.
    size_t pos_ = 0;
    size_t errPos_ = 0;
    std::string message_;
};

// Turns UTF-16 bytes into code points, joining surrogate pairs. Unlike the escapes in readString,
// an unpaired half here fails the whole text. On failure out may hold a partial result and must
// not be used; empty input succeeds with empty text.
bool decodeUtf16(const uint8_t *data, size_t size, std::u32string &out, std::string *error)
{
    auto failWith = [&](const std::string &m) {
        if (error)
            *error = m;
        return false;
    };
    if (size % 2)
        return failWith("not UTF-16 text: odd number of bytes");
    size_t i = 0;
    bool little = false;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        little = true;
        i = 2;
    } else if (size >= 2 && data[0] == 0xFE && data[1] == 0xFF) {
        i = 2;
    }
    out.clear();
    // An upper bound of one code point per two bytes; pairs need less.
    out.reserve((size - i) / 2);
    auto unit = [&](size_t k) -> char32_t {
        return little ? static_cast<char32_t>(data[k] | (data[k + 1] << 8))
                      : static_cast<char32_t>((data[k] << 8) | data[k + 1]);
    };
    for (; i < size; i += 2) {
        const char32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF) {
            // The low half occupies bytes i + 2 and i + 3, so both must lie inside the data before
            // unit reads them.
            if (i + 3 >= size)
                return failWith("not UTF-16 text: truncated surrogate pair at the end");
            const char32_t lo = unit(i + 2);
            if (lo < 0xDC00 || lo > 0xDFFF)
                return failWith("not UTF-16 text: unpaired surrogate at byte " + std::to_string(i));
            out += 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
            // Together with the loop's own step this passes all four bytes of the pair.
            i += 2;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return failWith("not UTF-16 text: unpaired surrogate at byte " + std::to_string(i));
        } else {
            out += u;
        }
    }
    return true;
}

void replaceAll(std::string &s, std::string_view from, std::string_view to)
{
    // The search resumes behind the inserted text, so a replacement that contains the pattern is
    // not replaced again. The pattern must not be empty, because an empty one matches at every
    // position and the loop would not end.
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
        s.replace(p, from.size(), to);
}

} // namespace

// --- OLangP ------------------------------------------------------------------

OLangP::OLangP(const OFileNames &names)
{
    // Must be set before buildLangList, which reads the folder from it.
    sLangPath = names.sLangPath;
    buildLangList(names.sResourcePath);
}

OLangP::OLangP()
{
    // Without pFileNames the object is still usable: the list and the paths stay empty, and
    // lookups return their keys.
    if (pFileNames) {
        sLangPath = pFileNames->sLangPath;
        buildLangList(pFileNames->sResourcePath);
    }
}

void OLangP::buildLangList(const std::string &resourcePath)
{
    const std::string custom = findEntryNoCase(resourcePath + "/", "lang_flag_custom.bmp");
    sCustomFlagPath = isFile(custom) ? custom : std::string();
    arLangDesc.clear();

    std::vector<std::string> names;
    std::error_code ec;
    // The names are gathered and sorted before they are filtered, so the limit on the list keeps
    // the first languages in name order and not whichever the folder happens to yield first.
    for (fs::directory_iterator it(sLangPath, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
        const int c = compareNoCase(a, b);
        // Names equal but for case are ordered by their bytes, which keeps the order definite.
        return c != 0 ? c < 0 : a < b;
    });
    for (const std::string &name : names) {
        // The last dot splits the name, so a.b.lng is listed as a.b. A file called just .lng has
        // no name part and is skipped.
        const size_t dot = name.rfind('.');
        if (dot == std::string::npos || dot == 0 || asciiLower(name.substr(dot + 1)) != "lng")
            continue;
        // Leaves out folders that happen to carry the extension.
        if (!isFile(sLangPath + name))
            continue;
        OLangDesc d;
        d.sName = name.substr(0, dot);
        const std::string flag = findEntryNoCase(sLangPath, d.sName + ".png");
        d.sImagePath = isFile(flag) ? flag : std::string();
        arLangDesc.push_back(std::move(d));
        if (arLangDesc.size() >= kMaxLangNum)
            break;
    }
}

std::string OLangP::getLangText(std::string_view key) const
{
    // An entry whose text is empty is returned as empty; only a missing entry falls back to the
    // key.
    if (Dict) {
        if (auto it = Dict->find(key); it != Dict->end())
            return it->second;
    }
    return std::string(key);
}

std::string OLangP::getLangTextML(std::string_view key) const
{
    std::string t = getLangText(key);
    // Runs after the lookup, so the markers are also replaced when the key itself serves as the
    // text.
    replaceAll(t, "$D", "\n");
    return t;
}

std::string OLangP::langFolderEntry(const std::string &name) const
{
    const std::string found = findEntryNoCase(sLangPath, name);
    // The fallback path names an entry that was not found, so callers must still expect opening it
    // to fail.
    return found.empty() ? sLangPath + name : found;
}

std::string OLangP::getLangFilePath(const std::string &name) const
{
    // The name is lowered before the search, and the exact match is tried first: for English, a
    // file english.lng is preferred over English.lng when the folder holds both.
    return langFolderEntry(asciiLower(name) + ".lng");
}

std::string OLangP::installedLangName(const std::string &name) const
{
    for (const OLangDesc &d : arLangDesc)
        if (equalNoCase(d.sName, name))
            return d.sName;
    return {};
}

// --- free functions -----------------------------------------------------------

std::string getLangText(std::string_view key)
{
    return pLang ? pLang->getLangText(key) : std::string(key);
}

std::string getLangTextML(std::string_view key)
{
    if (pLang)
        return pLang->getLangTextML(key);
    // Makes the same replacement as the member function, so line breaks come out alike with or
    // without pLang.
    std::string t(key);
    replaceAll(t, "$D", "\n");
    return t;
}

std::string langKey(std::string_view keyFormat, int n)
{
    std::string k(keyFormat);
    // Only the first marker is filled; a format without one comes back unchanged.
    if (const size_t p = k.find("%d"); p != std::string::npos)
        k.replace(p, 2, std::to_string(n));
    return k;
}

std::string langFormat(std::string_view text, std::initializer_list<std::string_view> args)
{
    std::string out;
    out.reserve(text.size());
    auto next = args.begin();
    for (size_t i = 0; i < text.size(); ++i) {
        // A percent sign at the very end has no partner and is copied as it is by the last line of
        // the loop.
        if (text[i] == '%' && i + 1 < text.size()) {
            const char c = text[i + 1];
            if (c == '%') {
                out += '%';
                ++i;
                continue;
            }
            if ((c == '@' || c == 'd') && next != args.end()) {
                // The argument goes straight to the output and is not scanned, so percent signs
                // inside it are harmless. With the arguments 3 and 8, "%d of %d, 100%%" becomes "3
                // of 8, 100%".
                out += *next++;
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string langFormat(std::string_view text, int n)
{
    const std::string s = std::to_string(n);
    // One argument fills one marker: "%d of %d" with 3 gives "3 of %d".
    return langFormat(text, {std::string_view(s)});
}

std::optional<TLangDict> parseStringsFile(const uint8_t *data, size_t size, std::string *error)
{
    // Checked before decoding because the text grows in memory: each two-byte unit can become a
    // four-byte code point, so a file at the limit may need 32 MiB.
    if (size > kMaxStringsFileSize) {
        if (error)
            *error = "file too large";
        return std::nullopt;
    }
    std::u32string text;
    if (!decodeUtf16(data, size, text, error))
        return std::nullopt;
    // The parser puts a line number in its messages; the size and UTF-16 errors above have none.
    return StringsParser(std::move(text)).parse(error);
}

std::optional<TLangDict> readStringsFile(const std::string &path, std::string *error)
{
    auto failWith = [&](const std::string &m) -> std::optional<TLangDict> {
        if (error)
            *error = m;
        return std::nullopt;
    };
    std::vector<uint8_t> bytes;
    std::string problem;
    // The limit is handed to the reader as well, and its reason is put behind the path in the
    // message.
    if (!readRegularFile(path, bytes, kMaxStringsFileSize, &problem))
        return failWith(path + ": " + problem);
    std::string why;
    auto dict = parseStringsFile(bytes.data(), bytes.size(), &why);
    // An empty dictionary still counts as success here; only nullopt is a failure.
    if (!dict)
        return failWith(path + ": " + why);
    return dict;
}
