// Small stateless helpers shared by every subsystem: rectangles, points,
// numbers, colours, the clock, settings dictionaries, files and strings.
//
// Conventions of this header, followed by the whole program:
// - Strings are std::string holding UTF-8.
// - Where an absent string means something other than an empty one (the
//   string tests below, fileExists), the argument is a
//   std::optional<std::string>: std::nullopt is "absent". A plain std::string
//   converts to it implicitly, so callers that always have a string simply
//   pass it.
// - The settings dictionary holds every value as a string (TDict). Getters
//   take a pointer so that an absent dictionary (nullptr) falls back to the
//   default like an absent key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundations/types.h"

// ---------------------------------------------------------------------------
// Rectangles. A "rect" argument passed by reference is changed in place; the
// "copy" variants take the rectangle by value and return the changed copy.

void setMyRect(TMyRect &r, int32_t L, int32_t T, int32_t W, int32_t H);
TMyRect myRect(int32_t L, int32_t T, int32_t W, int32_t H);
void setMyRectLTRB(TMyRect &r, int32_t L, int32_t T, int32_t R, int32_t B);
TMyRect myRectLTRB(int32_t L, int32_t T, int32_t R, int32_t B);
void moveMyRect(TMyRect &r, int32_t L, int32_t T);
TMyRect movedMyRect(TMyRect r, int32_t L, int32_t T);
void resizeMyRect(TMyRect &r, int32_t W, int32_t H);
void setMyRectRB(TMyRect &r, int32_t R, int32_t B);
void growMyRect(TMyRect &r, int32_t dL, int32_t dT, int32_t dW, int32_t dH);
TMyRect grownMyRect(TMyRect r, int32_t dL, int32_t dT, int32_t dW, int32_t dH);
void shiftMyRectEdges(TMyRect &r, int32_t dL, int32_t dT, int32_t dR, int32_t dB);
// Widens r to take in the given edges; an edge at kUnsetEdge takes the given
// value, so the first call on the empty rectangle takes all four.
void extendMyRect(TMyRect &r, int32_t L, int32_t T, int32_t R, int32_t B);
void clearMyRect(TMyRect &r);
TMyRect emptyMyRect();

// True when W or H is 0; a negative size does not count as empty.
inline bool isMyRectEmpty(const TMyRect &r) { return r.W == 0 || r.H == 0; }

// All four edges are inclusive.
inline bool isPtInMyRect(int32_t x, int32_t y, const TMyRect &r) {
    return r.L <= x && x <= r.R && r.T <= y && y <= r.B;
}

// Whether a and b share at least one pixel; when they do and out is given, out
// receives the common part. On a miss out is not touched.
inline bool intersectMyRects(TMyRect *out, const TMyRect &a, const TMyRect &b) {
    if (a.R < b.L || a.L > b.R || a.B < b.T || a.T > b.B) return false;
    if (out) {
        out->L = a.L > b.L ? a.L : b.L;
        out->T = a.T > b.T ? a.T : b.T;
        out->R = a.R < b.R ? a.R : b.R;
        out->B = a.B < b.B ? a.B : b.B;
        out->W = out->R - out->L + 1;
        out->H = out->B - out->T + 1;
    }
    return true;
}

// A double-precision rectangle with an origin and a size, as the windowing
// layer measures things.
struct TNSRect {
    double x, y, w, h;
};

// Origin (L, T), size (W, H), no flip.
TNSRect myRectToNSRect(const TMyRect &r);
// A top-left layout placed into a bottom-left system of the given height:
// origin (L, areaHeight - (T + H)).
TNSRect myRectToFlippedNSRect(int32_t areaHeight, const TMyRect &r);
// L, T, W, H = x, y, w, h each truncated toward zero; no flip.
TMyRect nsRectToMyRect(const TNSRect &r);

// ---------------------------------------------------------------------------
// Points, sizes, edges.

inline POINT makePoint(int32_t x, int32_t y) { return POINT{x, y}; }
// The SIZE counterpart of makePoint.
inline SIZE makeSize(int32_t cx, int32_t cy) { return SIZE{cx, cy}; }
inline SIZE zeroSize() { return SIZE{0, 0}; }
inline TEdgeRect packRect(int32_t l, int32_t t, int32_t r, int32_t b) { return TEdgeRect{l, t, r, b}; }

// ---------------------------------------------------------------------------
// Numbers.

inline int32_t clampByte(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
inline int32_t minInt(int32_t a, int32_t b) { return a < b ? a : b; }
inline int32_t maxInt(int32_t a, int32_t b) { return a > b ? a : b; }
inline double minDouble(double a, double b) { return a <= b ? a : b; }

// Shrinks (w, h) into maxW x maxH keeping the aspect ratio; never enlarges.
// Integer results truncate toward zero. A size or a box with a side of 0 or
// less is left unchanged (nothing to fit, or no box known yet); the products
// are taken in 64 bits, so large sides do not overflow.
void fitSize(int32_t &w, int32_t &h, int32_t maxW, int32_t maxH);

// ---------------------------------------------------------------------------
// Colours. A colour integer is 0x00BBGGRR.

inline uint32_t makeRGB(uint32_t r, uint32_t g, uint32_t b) { return r + (g << 8) + (b << 16); }
inline uint32_t makeRGB2(uint32_t r, uint32_t g, uint32_t b) { return r + (g << 8) + (b << 16); }
inline void splitRGB(uint32_t c, int32_t &r, int32_t &g, int32_t &b) {
    r = int32_t(c & 255);
    g = int32_t((c >> 8) & 255);
    b = int32_t((c >> 16) & 255);
}
// Components keep their 8-bit values 0..255.
inline RGBColor rgbToRGB16(uint32_t c) {
    return RGBColor{uint16_t(c & 255), uint16_t((c >> 8) & 255), uint16_t((c >> 16) & 255)};
}

// ---------------------------------------------------------------------------
// Clock: seconds as a double from a monotonic clock. Only differences of two
// values have a meaning.
double nowTime();

// ---------------------------------------------------------------------------
// Arrays and dictionaries.

template <class T>
std::vector<T> newMutableArray() {
    return {};
}

using TDict = std::map<std::string, std::string>;

// The leading integer of a text: leading white space skipped, an optional
// sign, then digits up to the first other character; 0 when there are no
// digits; saturated at the int32 limits.
int32_t stringIntValue(const std::string &s);

int32_t dictInt(const TDict *d, const std::string &key, int32_t def);
void dictSetInt(TDict &d, const std::string &key, int32_t value);
bool dictBool(const TDict *d, const std::string &key, bool def);
void dictSetBool(TDict &d, const std::string &key, bool value);
std::string dictString(const TDict *d, const std::string &key, const std::string &def);
void dictSetObject(TDict &d, const std::string &key, const std::string &value);

inline int32_t dictInt(const TDict &d, const std::string &key, int32_t def) { return dictInt(&d, key, def); }
inline bool dictBool(const TDict &d, const std::string &key, bool def) { return dictBool(&d, key, def); }
inline std::string dictString(const TDict &d, const std::string &key, const std::string &def) {
    return dictString(&d, key, def);
}

// ---------------------------------------------------------------------------
// Files. Each result is a success flag unless said otherwise; no operation
// shows a message.

// False for an absent or empty path; else whether anything exists there.
bool fileExists(const std::optional<std::string> &path);
// The replacing operations below never put a file in the place of a folder,
// a pipe, a device or a socket: they fail instead.
//
// Moves source onto destination with one rename over it, so the destination is
// either the old file or the complete new one, never missing. The caller must
// have flushed and closed the source. Across file systems the source is copied
// beside the destination, renamed over it and then removed.
bool replaceMoveFile(const std::string &dest, const std::string &source);
// Copies source into a temporary file beside destination, flushes and closes
// it and renames it over destination. On any failure the destination is kept
// and the temporary file removed.
bool replaceCopyFile(const std::string &dest, const std::string &source);
// Writes n bytes into a temporary file beside path, flushes and closes it and
// renames it over path, so that path holds either what it held before or
// all of the new bytes. A file already at path keeps its permission bits; a
// new one gets the usual ones (0666 less the umask). On any failure path is
// kept, the temporary file removed and errno tells why.
bool writeFileReplacing(const std::string &path, const void *data, size_t n);
inline bool writeFileReplacing(const std::string &path, const std::vector<uint8_t> &bytes) {
    return writeFileReplacing(path, bytes.data(), bytes.size());
}
// Writes several files as one: each into a temporary file beside its path,
// flushed and closed, and only when all are written in full are they renamed
// into place, so that a full disk or a path that cannot be written leaves
// every path as it was. Should a rename fail (which a full disk cannot cause),
// the files renamed before it stay: their old contents are gone by then, and
// removing the new ones would leave nothing at those paths. On failure
// *failedPath (when given) is the path that failed and errno tells why;
// writeFileReplacing is the same for one file.
struct TFileToWrite {
    std::string path;
    const void *data;
    size_t size;
};
bool writeFilesReplacing(const std::vector<TFileToWrite> &files, std::string *failedPath = nullptr);
// Why one of the replacing writers failed for path, given the errno it left:
// what stands at path when that is why ("is a named pipe", "is a folder", "is
// a device", ...), else the system's text.
std::string replaceFailureText(const std::string &path, int err);
// Writes a new file beside path made of the first `keep` bytes of the open
// regular file srcFd followed by n bytes of data, and renames it over path,
// so that path holds either what it held before or the complete new file,
// whatever stops the program meanwhile. The new file keeps path's permission
// bits. On any failure path is kept, the temporary file removed and errno
// tells why. srcFd's position is not used and stays open.
bool replaceFileTail(const std::string &path, int srcFd, uint64_t keep, const void *data, size_t n);
// A new hidden file beside dest, named as the replacing operations above name
// their temporary files (".<name>.<process>-<counter>.tmp"), so that
// removeStaleReplaceFiles takes it when the program stops before the file is
// renamed or removed. Open for writing; -1 on failure (errno tells why).
int createFileBeside(const std::string &dest, std::string &tmp);
// Removes the temporary files that replaceCopyFile, writeFileReplacing and
// replaceFileTail leave in folder when the program is stopped in the middle
// (".<name>.<process>-<counter>.tmp"), those of processes that no longer run;
// nothing else. The number removed.
int removeStaleReplaceFiles(const std::string &folder);
// Removes a file (or a symbolic link); never removes a folder.
bool deleteFile(const std::string &path);
// True when the folder exists; else creates it (without intermediate folders).
bool forceFolder(const std::string &path);
// The size in bytes, clamped to the int32 range; 0 when it cannot be read.
int32_t fileSize(const std::string &path);
// Reading files from outside. Every reader of a file the player, a download
// or the resource folder hands in opens it through these: a path that is no
// regular file (a folder, a named pipe, a device, a socket, a link to
// nothing) is refused before anything is opened that could block, and why is
// told in a short English text for the log or a tool's message ("is a
// folder", "is a named pipe", "no such file", "cannot be read: Permission
// denied", ...).

// Why path is no readable regular file, or "" when it is one (a symbolic
// link to a regular file counts as one).
std::string regularFileProblem(const std::string &path);
// Opens a regular file read-only (flags may add O_RDWR in place of it); -1
// with *why set otherwise. Never blocks on a pipe or a device.
int openRegularFile(const std::string &path, std::string *why, int flags = 0);
// The same as a buffered stream ("rb", or "r+b" with bWrite); nullptr with
// *why set.
std::FILE *openRegularFileStream(const std::string &path, std::string *why, bool bWrite = false);
// Reads a whole regular file of at most maxBytes bytes into out. False with
// *why set when it is no regular file, larger, or cannot be read to its end.
bool readRegularFile(const std::string &path, std::vector<uint8_t> &out, uint64_t maxBytes, std::string *why);

// Reads up to n bytes at the current position into buf and returns how many
// were read: fewer than n at the end of the file or on an error. The rest of
// the buffer keeps its contents.
size_t readBytes(std::FILE *f, void *buf, size_t n);
size_t readBytes(std::istream &in, void *buf, size_t n);

// ---------------------------------------------------------------------------
// Strings and paths.

// The last component of a path; a trailing "/" is ignored ("a/b/" gives "b").
std::string lastPathPart(const std::string &path);
// The last component without its last extension ("a/b.c.tlv" gives "b.c").
std::string fileTitle(const std::string &path);
// The text with the letters A to Z lowered and every other byte kept
// (whatever the locale: file extensions and names on disk are compared so).
std::string asciiLower(std::string s);
// True for an absent string or one of length 0.
bool isEmptyString(const std::optional<std::string> &s);
// True for an absent string or one made only of spaces and tabs (a line break
// is not blank).
bool isBlankString(const std::optional<std::string> &s);
// Both absent: true; exactly one absent: false; else exact equality.
bool sameString(const std::optional<std::string> &a, const std::optional<std::string> &b);
// Case-insensitive ordering (negative, 0, positive); 0 when either is absent.
// Not a strict weak ordering because of that: never a sort's comparator.
int compareNoCase(const std::optional<std::string> &a, const std::optional<std::string> &b);
