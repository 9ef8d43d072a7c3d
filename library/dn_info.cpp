/*
 * Checks and reads the server's information text, and defines the three globals that carry its
 * result from one download to the next. parseDnInfo works in stages: the bytes must pass the UTF-8
 * check, line ends are unified to "\n", and fieldValue then cuts the value out of each matching
 * line. It fills only the caller's TDnInfo; the globals are set by whoever downloads the file and
 * cleared by resetDnInfo.
 */
#include "library/dn_info.h"

#include <cstdint>

#include "foundations/utils.h"

bool bDnInfoFetched = false;
std::string sDnArchiveExt;
std::string sDnOther;

void resetDnInfo()
{
    bDnInfoFetched = false;
    sDnArchiveExt.clear();
    sDnOther.clear();
}

namespace {

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool wellFormedUtf8(const std::string &s)
{
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const auto b = static_cast<uint8_t>(s[i]);
        size_t len = b < 0x80 ? 1 : b >= 0xC2 && b < 0xE0 ? 2 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xF0 && b < 0xF5 ? 4 : 0;
        // The remaining length is checked before s[i + 1] is read, so a sequence cut off by the
        // end of the text is refused.
        if (len == 0 || n - i < len)
            return false;
        // The second byte's range depends on the lead byte; the rest are 80..BF.
        if (len > 1) {
            const auto b1 = static_cast<uint8_t>(s[i + 1]);
            uint8_t lo = 0x80, hi = 0xBF;
            if (b == 0xE0)
                lo = 0xA0;
            else if (b == 0xED)
                hi = 0x9F;
            else if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F;
            if (b1 < lo || b1 > hi)
                return false;
            for (size_t k = 2; k < len; ++k)
                if ((static_cast<uint8_t>(s[i + k]) & 0xC0) != 0x80)
                    return false;
        }
        i += len;
    }
    return true;
}

void replaceAll(std::string &s, const std::string &from, const std::string &to)
{
    // The search resumes behind the inserted text, so "\n\r\r" becomes "\n\r" and is not shortened
    // again. from must not be empty.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

// The text between the line's first and second ":" (or its end), without the
// spaces and tabs around it.
std::string fieldValue(const std::string &line)
{
    // The line must hold a ":", which both calls ensure by finding "ext:" or "other:" first. For
    // "ext: RAR :x", first is 3 and second is 9, so the five characters " RAR " are cut out and
    // trimmed to "RAR".
    const size_t first = line.find(':');
    const size_t second = line.find(':', first + 1);
    std::string v = line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    const size_t b = v.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    const size_t e = v.find_last_not_of(" \t");
    return v.substr(b, e - b + 1);
}

} // namespace

bool parseDnInfo(const std::string &text, TDnInfo &info)
{
    info = TDnInfo{};
    if (!wellFormedUtf8(text))
        return false;
    std::string s = text;
    if (s.compare(0, 3, "\xEF\xBB\xBF") == 0)
        s.erase(0, 3);
    replaceAll(s, "\n\r", "\n");
    replaceAll(s, "\r\n", "\n");
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find('\n', start);
        if (end == std::string::npos)
            end = s.size();
        const std::string line = s.substr(start, end - start);
        if (line.find("ext:") != std::string::npos)
            info.sExt = asciiLower(fieldValue(line));
        else if (line.find("other:") != std::string::npos)
            info.sOther = fieldValue(line);
        start = end + 1;
    }
    // A later "ext:" line without a value empties sExt again, and the result is then false.
    return !info.sExt.empty();
}
