// The download server's information file "info.dat": UTF-8 text whose "ext:"
// line names the extension of the jigsaw archives and whose "other:" line is
// kept for the record.
#pragma once

#include <cstddef>
#include <string>

// The most bytes an information file may have; a longer body is refused
// before it is read.
inline constexpr size_t kDnInfoMaxBytes = 64 * 1024;

struct TDnInfo {
    std::string sExt;   // the archive extension, lower case; "" when none was given
    std::string sOther; // the value of the last "other:" line
};

// Reads the text of an information file. Lines end at "\n"; the pairs "\n\r"
// and "\r\n" count as one line end, a lone "\r" does not. A line containing
// "ext:" sets the extension to the text between its first and second ":"
// (or the line's end), trimmed of spaces and tabs and lower-cased; otherwise a
// line containing "other:" sets sOther the same way, not lower-cased. Later
// lines override earlier ones. Text that is not valid UTF-8 has no lines.
// Returns whether an extension was found.
bool parseDnInfo(const std::string &text, TDnInfo &info);

// What the server's information file said, kept from the first download of a
// showing of the download dialog to the next showing.
extern bool bDnInfoFetched;       // read, and named an archive extension
extern std::string sDnArchiveExt; // the archive extension
extern std::string sDnOther;      // the "other:" value; kept, not used
// bDnInfoFetched := false, both texts "".
void resetDnInfo();
