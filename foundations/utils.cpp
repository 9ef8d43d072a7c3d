/*
 * Supplies rectangle arithmetic, number parsing for dictionaries, file replacement and reading,
 * and string comparison. A file is replaced by writing a temporary one beside it through
 * createFileBeside, syncing it and renaming it over the target, so readers of the target see the
 * old or the new contents. removeStaleReplaceFiles later recognises leftovers by the name pattern
 * alone, so both sides must keep the same pattern. Reading goes through openRegularFile, which
 * refuses folders, pipes and devices. Cleanup after a failed replacement restores errno, from
 * which replaceFailureText can word the cause.
 */
#include "foundations/utils.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <istream>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

// ---------------------------------------------------------------------------
// Rectangles

void setMyRect(TMyRect &r, int32_t L, int32_t T, int32_t W, int32_t H) {
    r.L = L;
    r.T = T;
    r.W = W;
    r.H = H;
    // The edges are inclusive: L 10 with W 5 gives R 14, and a width of 0 puts R one left of L.
    r.R = L + W - 1;
    r.B = T + H - 1;
}

TMyRect myRect(int32_t L, int32_t T, int32_t W, int32_t H) {
    TMyRect r;
    setMyRect(r, L, T, W, H);
    return r;
}

void setMyRectLTRB(TMyRect &r, int32_t L, int32_t T, int32_t R, int32_t B) {
    r.L = L;
    r.T = T;
    r.R = R;
    r.B = B;
    // The inverse of setMyRect's formula: edges 10 and 14 give a width of 5.
    r.W = R - L + 1;
    r.H = B - T + 1;
}

TMyRect myRectLTRB(int32_t L, int32_t T, int32_t R, int32_t B) {
    TMyRect r;
    setMyRectLTRB(r, L, T, R, B);
    return r;
}

void moveMyRect(TMyRect &r, int32_t L, int32_t T) { setMyRect(r, L, T, r.W, r.H); }

TMyRect movedMyRect(TMyRect r, int32_t L, int32_t T) {
    moveMyRect(r, L, T);
    return r;
}

void resizeMyRect(TMyRect &r, int32_t W, int32_t H) { setMyRect(r, r.L, r.T, W, H); }

void setMyRectRB(TMyRect &r, int32_t R, int32_t B) { setMyRectLTRB(r, r.L, r.T, R, B); }

void growMyRect(TMyRect &r, int32_t dL, int32_t dT, int32_t dW, int32_t dH) {
    // The size deltas count from the moved corner, so one more pixel on every side takes -1, -1,
    // 2, 2.
    setMyRect(r, r.L + dL, r.T + dT, r.W + dW, r.H + dH);
}

TMyRect grownMyRect(TMyRect r, int32_t dL, int32_t dT, int32_t dW, int32_t dH) {
    growMyRect(r, dL, dT, dW, dH);
    return r;
}

void shiftMyRectEdges(TMyRect &r, int32_t dL, int32_t dT, int32_t dR, int32_t dB) {
    // Here each edge moves on its own, so one more pixel on every side takes -1, -1, 1, 1.
    setMyRectLTRB(r, r.L + dL, r.T + dT, r.R + dR, r.B + dB);
}

void extendMyRect(TMyRect &r, int32_t L, int32_t T, int32_t R, int32_t B) {
    // An unset left edge of -10000 is smaller than real coordinates, so the comparison alone would
    // keep it; hence the second test. Extending the empty rectangle by 5, 5, 5, 5 sets all four
    // edges to 5 and gives a size of 1 x 1.
    if (r.L > L || r.L == kUnsetEdge) r.L = L;
    if (r.T > T || r.T == kUnsetEdge) r.T = T;
    if (r.R < R || r.R == kUnsetEdge) r.R = R;
    if (r.B < B || r.B == kUnsetEdge) r.B = B;
    r.W = r.R - r.L + 1;
    r.H = r.B - r.T + 1;
}

void clearMyRect(TMyRect &r) { r = emptyMyRect(); }

TMyRect emptyMyRect() { return TMyRect{kUnsetEdge, kUnsetEdge, kUnsetEdge, kUnsetEdge, 0, 0}; }

TNSRect myRectToNSRect(const TMyRect &r) { return TNSRect{double(r.L), double(r.T), double(r.W), double(r.H)}; }

TNSRect myRectToFlippedNSRect(int32_t areaHeight, const TMyRect &r) {
    // Turns a top-down position into a bottom-up one: in an area 100 high, T 10 with H 20 gives y
    // = 70. The sum is done in double, so large coordinates do not overflow.
    return TNSRect{double(r.L), double(areaHeight) - (double(r.T) + double(r.H)), double(r.W), double(r.H)};
}

TMyRect nsRectToMyRect(const TNSRect &r) {
    // The casts cut toward zero, so 3.9 becomes 3 and -1.5 becomes -1.
    return myRect(int32_t(r.x), int32_t(r.y), int32_t(r.w), int32_t(r.h));
}

// ---------------------------------------------------------------------------
// Numbers

void fitSize(int32_t &w, int32_t &h, int32_t maxW, int32_t maxH) {
    // Only shrinks: a size that already fits is left as it is.
    if (w <= maxW && h <= maxH) return;
    if (w <= 0 || h <= 0 || maxW <= 0 || maxH <= 0) return;
    // The side that is relatively longer decides. 400 x 200 into 100 x 100 compares 2 with 1, so
    // the width becomes 100 and the height 200 * 100 / 400 = 50.
    if (double(w) / double(h) >= double(maxW) / double(maxH)) {
        // The height is computed first because it needs the old width; the 64-bit product cannot
        // overflow.
        h = int32_t(int64_t(h) * maxW / w);
        w = maxW;
    } else {
        w = int32_t(int64_t(w) * maxH / h);
        h = maxH;
    }
}

// ---------------------------------------------------------------------------
// Clock

double nowTime() {
    using namespace std::chrono;
    // Seconds on a clock that never runs backwards or follows changes of the system time. Its zero
    // point is arbitrary, so only differences between two calls mean something.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// ---------------------------------------------------------------------------
// Dictionaries

int32_t stringIntValue(const std::string &s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\v' ||
                            s[i] == '\f'))
        ++i;
    bool negative = false;
    // At most one sign is taken; a second one ends the number before it starts, so "--5" gives 0.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int64_t v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i] - '0');
        // The cap is one above INT32_MAX so that, negated, it is exactly INT32_MIN. It also keeps
        // v small enough that the next multiplication by 10 fits 64 bits, however many digits
        // follow.
        if (v > int64_t(INT32_MAX) + 1) v = int64_t(INT32_MAX) + 1;  // saturate, keep going
    }
    if (negative) v = -v;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return int32_t(v);
}

int32_t dictInt(const TDict *d, const std::string &key, int32_t def) {
    if (!d) return def;
    auto it = d->find(key);
    // The default covers only a missing key: a key whose text has no leading number gives 0, and
    // "12abc" gives 12.
    return it == d->end() ? def : stringIntValue(it->second);
}

void dictSetInt(TDict &d, const std::string &key, int32_t value) { d[key] = std::to_string(value); }

bool dictBool(const TDict *d, const std::string &key, bool def) {
    if (!d) return def;
    auto it = d->find(key);
    // Goes by the number, not by words: "1" and "-1" are true, while "0", "yes" and an empty text
    // are false.
    return it == d->end() ? def : stringIntValue(it->second) != 0;
}

void dictSetBool(TDict &d, const std::string &key, bool value) { d[key] = value ? "1" : "0"; }

std::string dictString(const TDict *d, const std::string &key, const std::string &def) {
    if (!d) return def;
    auto it = d->find(key);
    return it == d->end() ? def : it->second;
}

void dictSetObject(TDict &d, const std::string &key, const std::string &value) { d[key] = value; }

// ---------------------------------------------------------------------------
// Files

bool fileExists(const std::optional<std::string> &path) {
    if (!path || path->empty()) return false;
    struct stat st;
    // stat follows links, so a link to nothing counts as absent, while a folder counts as
    // existing.
    return ::stat(path->c_str(), &st) == 0;
}

namespace {

std::string fileKindProblem(mode_t mode);

// The folder part of a path, for a temporary file beside it.
std::string folderOf(const std::string &path) {
    // "save.dat" gives ".", "/save.dat" gives "/" and "a/save.dat" gives "a".
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool writeAll(int fd, const char *p, size_t n) {
    while (n > 0) {
        // write may take fewer bytes than offered, so the loop goes on from where it stopped. A
        // call interrupted by a signal before writing anything is repeated.
        ssize_t k = ::write(fd, p, n);
        if (k < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += k;
        n -= size_t(k);
    }
    return true;
}

// Puts the written file fd (named tmp) in dest's place: the permission bits
// when given, its data on the disk, closed, renamed over dest. Whatever fails
// (ok false on entry included), tmp is removed and errno kept.
bool renameOver(int fd, const std::string &tmp, const std::string &dest, bool ok, const mode_t *mode) {
    if (ok && mode && ::fchmod(fd, *mode) != 0) ok = false;
    // The data must reach the disk before the rename; otherwise a crash could leave dest's name on
    // a file whose contents were not yet stored.
    if (ok && ::fsync(fd) != 0) ok = false;
    // Runs whatever failed before, so the descriptor is released on every path and callers must
    // not close it again.
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(tmp.c_str(), dest.c_str()) != 0) ok = false;
    if (!ok) {
        // unlink may overwrite errno, which still holds the reason for the failure.
        const int e = errno;
        ::unlink(tmp.c_str());
        errno = e;
    }
    return ok;
}

// Whether something other than a regular file (or a link to one, or a link
// to nothing) stands at dest: a folder, a pipe, a device or a socket is
// never replaced by a file. errno tells which.
bool isUnreplaceable(const std::string &dest) {
    struct stat st;
    // A failing stat also gives false: either nothing stands there yet, or the later creation of
    // the temporary file meets the problem and reports it.
    if (::stat(dest.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return false;
    errno = S_ISDIR(st.st_mode) ? EISDIR : EEXIST;
    return true;
}

}  // namespace

// A hidden name made of dest's name, the process and a counter. Created like
// any new file, so its permission bits follow the umask.
int createFileBeside(const std::string &dest, std::string &tmp) {
    // Atomic, so that threads replacing files at the same time draw different numbers.
    static std::atomic<uint32_t> counter{0};
    // The temporary file lies in the same folder because rename works only within one file system.
    // For "a/save.dat" in process 4711 the first name is "a/.save.dat.4711-0.tmp";
    // isReplaceFileName takes this form apart again.
    const std::string base = folderOf(dest) + "/." + lastPathPart(dest) + "." + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp = base + std::to_string(counter++) + ".tmp";
        // O_EXCL makes the call fail when the name is taken, even by a link, so no existing file
        // is ever opened here.
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a taken name is worth another number; any other error goes straight back with its
        // errno.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool replaceCopyFile(const std::string &dest, const std::string &source) {
    if (dest.empty() || source.empty() || isUnreplaceable(dest)) return false;
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st;
    // Asks about the opened descriptor, not the path, so the answer and the permission bits belong
    // to the very file that is copied.
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return false;
    }
    std::string tmp;
    const int out = createFileBeside(dest, tmp);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    std::vector<char> buf(1 << 16);
    for (;;) {
        ssize_t k = ::read(in, buf.data(), buf.size());
        if (k < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (k == 0) break;
        // A failure only clears ok; renameOver then removes the temporary file and dest keeps its
        // old contents.
        if (!writeAll(out, buf.data(), size_t(k))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    // The copy gets the source's permission bits.
    const mode_t mode = st.st_mode & 07777;
    return renameOver(out, tmp, dest, ok, &mode);
}

bool writeFileReplacing(const std::string &path, const void *data, size_t n) {
    return writeFilesReplacing({{path, data, n}});
}

bool writeFilesReplacing(const std::vector<TFileToWrite> &files, std::string *failedPath) {
    // Every file is written in full beside its path before any is renamed.
    std::vector<std::string> tmps;
    // Removes the temporary files from index renamed on; those before it have already taken their
    // targets' places. While files are still being written the index is 0, so all of them go.
    auto fail = [&](const std::string &path, size_t renamed) {
        const int e = errno;
        for (size_t k = renamed; k < tmps.size(); ++k) ::unlink(tmps[k].c_str());
        if (failedPath) *failedPath = path;
        errno = e;
        return false;
    };
    for (const TFileToWrite &f : files) {
        // A null pointer is accepted with size 0, which makes an empty file.
        if (f.path.empty() || (f.size > 0 && !f.data)) {
            errno = EINVAL;
            return fail(f.path, 0);
        }
        if (isUnreplaceable(f.path)) return fail(f.path, 0);
        struct stat st;
        // A file that is replaced keeps its permission bits; a new one has those createFileBeside
        // gave it.
        const bool existing = ::stat(f.path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        std::string tmp;
        const int fd = createFileBeside(f.path, tmp);
        if (fd < 0) return fail(f.path, 0);
        // Noted before writing starts, so that a failed write is cleaned up too. The index matches
        // the one in files, which the rename loop relies on.
        tmps.push_back(tmp);
        bool ok = writeAll(fd, static_cast<const char *>(f.data), f.size);
        if (ok && existing && ::fchmod(fd, st.st_mode & 07777) != 0) ok = false;
        if (ok && ::fsync(fd) != 0) ok = false;
        if (::close(fd) != 0) ok = false;
        if (!ok) return fail(f.path, 0);
    }
    // A full disk has shown itself by now, before any target was touched. Each rename is atomic
    // but the group is not: when number k fails, the files before it already have their new
    // contents.
    for (size_t k = 0; k < files.size(); ++k)
        if (::rename(tmps[k].c_str(), files[k].path.c_str()) != 0) return fail(files[k].path, k);
    return true;
}

std::string replaceFailureText(const std::string &path, int err) {
    struct stat st;
    // These are the two codes isUnreplaceable sets. The path is looked at again, because EEXIST
    // can also come from createFileBeside running out of names.
    if ((err == EEXIST || err == EISDIR) && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return fileKindProblem(st.st_mode);
    return std::strerror(err);
}

bool replaceMoveFile(const std::string &dest, const std::string &source) {
    if (dest.empty() || source.empty() || isUnreplaceable(dest)) return false;
    if (::rename(source.c_str(), dest.c_str()) == 0) return true;
    // EXDEV means that the two paths lie on different file systems, where only a copy can help.
    // The source is removed after the copy stands complete at dest, so a failed copy loses
    // nothing.
    if (errno != EXDEV) return false;
    if (!replaceCopyFile(dest, source)) return false;
    ::unlink(source.c_str());
    return true;
}

// Builds a new file from the first keep bytes of srcFd followed by data, then renames it over
// path: keep 100 and n 20 give 120 bytes. As the source is only read, it may be the very file at
// path.
bool replaceFileTail(const std::string &path, int srcFd, uint64_t keep, const void *data, size_t n) {
    struct stat st;
    if (path.empty() || srcFd < 0 || (n > 0 && !data)) {
        errno = EINVAL;
        return false;
    }
    if (::fstat(srcFd, &st) != 0) return false;
    if (!S_ISREG(st.st_mode) || keep > uint64_t(st.st_size)) {
        errno = EINVAL;
        return false;
    }
    std::string tmp;
    const int out = createFileBeside(path, tmp);
    if (out < 0) return false;
    // The kept part is copied inside the kernel where it can, else through a
    // buffer; both read from the source's offset 0 without moving its position.
    bool ok = true;
    off_t inPos = 0;
    uint64_t left = keep;
    bool kernelCopy = true;
    std::vector<char> buf;
    while (ok && left > 0) {
        const size_t chunk = size_t(std::min<uint64_t>(left, 1u << 24));
        ssize_t k = -1;
        if (kernelCopy) {
            // The kernel advances inPos instead of the source's own position, while out uses its
            // own, so the later writeAll appends right behind the copied part.
            k = ::copy_file_range(srcFd, &inPos, out, nullptr, chunk, 0);
            // These errors say that this pair of files cannot be copied this way. The copy goes on
            // with the buffer from inPos, so parts already copied are not repeated.
            if (k < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                kernelCopy = false;
                continue;
            }
        } else {
            if (buf.empty()) buf.resize(1 << 16);
            k = ::pread(srcFd, buf.data(), std::min(chunk, buf.size()), inPos);
            // A failed write ends the loop at its next test, and renameOver then discards the
            // file.
            if (k > 0 && !writeAll(out, buf.data(), size_t(k))) ok = false;
            if (k > 0) inPos += k;
        }
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) {
            // The source ended early (it shrank meanwhile) or could not be read.
            if (k == 0) errno = EIO;
            ok = false;
            break;
        }
        left -= uint64_t(k);
    }
    if (ok) ok = writeAll(out, static_cast<const char *>(data), n);
    // The permission bits come from the source descriptor, not from the file now at path.
    const mode_t mode = st.st_mode & 07777;
    return renameOver(out, tmp, path, ok, &mode);
}

namespace {

// Whether a name is one that createFileBeside makes, and the process in it.
bool isReplaceFileName(const std::string &name, pid_t &pid) {
    static const std::string ext = ".tmp";
    if (name.size() < 1 + 1 + ext.size() || name[0] != '.' ||
        name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
        return false;
    // ".<name>.<pid>-<counter>.tmp": walk back over the counter, the dash and
    // the process number.
    size_t i = name.size() - ext.size();
    const size_t counterEnd = i;
    while (i > 1 && name[i - 1] >= '0' && name[i - 1] <= '9') --i;
    // At least one digit and the dash are required. In ".a.12-3.tmp" the walk stops at the 3 with
    // the dash before it.
    if (i == counterEnd || name[i - 1] != '-') return false;
    // Steps onto the dash, which is where the process number ends.
    const size_t pidEnd = --i;
    while (i > 1 && name[i - 1] >= '0' && name[i - 1] <= '9') --i;
    // Up to 9 digits fit a 32-bit pid_t, so the conversion cannot overflow. The last test demands
    // at least one character of file name between the two dots.
    if (i == pidEnd || pidEnd - i > 9 || name[i - 1] != '.' || i - 1 < 2) return false;
    pid = pid_t(std::stol(name.substr(i, pidEnd - i)));
    // Zero must not get through: kill with process number 0 addresses the caller's whole group.
    return pid > 0;
}

// Signal 0 delivers nothing and only tests for the process. EPERM means that it exists but belongs
// to someone else. A number reused by a new process counts as running, so its file is kept.
bool isProcessRunning(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

int removeStaleReplaceFiles(const std::string &folder) {
    if (folder.empty()) return 0;
    DIR *dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (const dirent *e = ::readdir(dir)) {
        pid_t pid = 0;
        // Files of this process are skipped as well, since a replacement may be under way on
        // another thread.
        if (!isReplaceFileName(e->d_name, pid) || isProcessRunning(pid)) continue;
        struct stat st;
        // Looks at the entry itself, so a link with a matching name is left alone.
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlinkat(::dirfd(dir), e->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

// ---------------------------------------------------------------------------
// Reading files from outside

namespace {

std::string fileKindProblem(mode_t mode) {
    // The wording continues a sentence that starts with the file's name.
    if (S_ISDIR(mode)) return "is a folder";
    if (S_ISFIFO(mode)) return "is a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
    if (S_ISSOCK(mode)) return "is a socket";
    return "is no regular file";
}

// Why stat failed on path, in the words of regularFileProblem.
std::string statProblem(const std::string &path, int e) {
    struct stat lst;
    // stat reports ENOENT for a missing file and for a link whose target is missing; lstat, which
    // does not follow the link, tells them apart.
    if (e == ENOENT && ::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) return "is a link to nothing";
    if (e == ENOENT) return "no such file";
    if (e == ELOOP) return "is a loop of links";
    return std::string("cannot be read: ") + std::strerror(e);
}

void setWhy(std::string *why, const std::string &text) {
    if (why) *why = text;
}

}  // namespace

// An empty result means no problem was found. The file is not opened, so the answer holds only for
// the moment of the call.
std::string regularFileProblem(const std::string &path) {
    if (path.empty()) return "no path given";
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return statProblem(path, errno);
    if (!S_ISREG(st.st_mode)) return fileKindProblem(st.st_mode);
    if (::access(path.c_str(), R_OK) != 0) return std::string("cannot be read: ") + std::strerror(errno);
    return "";
}

int openRegularFile(const std::string &path, std::string *why, int flags) {
    if (path.empty()) {
        setWhy(why, "no path given");
        errno = ENOENT;
        return -1;
    }
    struct stat st;
    // Looks before opening, because merely opening a device can already have an effect.
    if (::stat(path.c_str(), &st) != 0) {
        const int e = errno;
        setWhy(why, statProblem(path, e));
        // Finding the words may have changed errno, so the value from stat is put back for the
        // caller.
        errno = e;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        setWhy(why, fileKindProblem(st.st_mode));
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    // Non-blocking, so that a pipe or a device put in the file's place since
    // the check cannot hold the open up; fstat then tells what was opened.
    const int access = (flags & O_ACCMODE) == O_RDWR ? O_RDWR : O_RDONLY;
    // Only the access mode counts in flags, and anything but O_RDWR opens for reading; creating or
    // truncating cannot be asked for. O_NOCTTY keeps a terminal from becoming the process's
    // controlling one.
    const int fd = ::open(path.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        const int e = errno;
        setWhy(why, e == ENOENT || e == ELOOP ? statProblem(path, e) : std::string("cannot be read: ") + std::strerror(e));
        errno = e;
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        setWhy(why, fileKindProblem(st.st_mode));
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    const int fl = ::fcntl(fd, F_GETFL);
    // Callers get a descriptor in ordinary blocking mode.
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

std::FILE *openRegularFileStream(const std::string &path, std::string *why, bool bWrite) {
    const int fd = openRegularFile(path, why, bWrite ? O_RDWR : 0);
    if (fd < 0) return nullptr;
    // "r+b" allows writing without cutting the file to zero length. From here on fclose also
    // closes the descriptor.
    std::FILE *f = ::fdopen(fd, bWrite ? "r+b" : "rb");
    if (!f) {
        // A failed fdopen does not take over the descriptor, so it has to be closed here.
        const int e = errno;
        setWhy(why, std::string("cannot be read: ") + std::strerror(e));
        ::close(fd);
        errno = e;
    }
    return f;
}

bool readRegularFile(const std::string &path, std::vector<uint8_t> &out, uint64_t maxBytes, std::string *why) {
    out.clear();
    const int fd = openRegularFile(path, why);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    // Refuses by the reported size before any memory is reserved for it.
    if (ok && uint64_t(st.st_size) > maxBytes) {
        setWhy(why, "is too large (" + std::to_string(st.st_size) + " bytes, at most " + std::to_string(maxBytes) +
                        ")");
        ok = false;
    }
    if (ok) {
        // Read to the end, not just the size stat reported: files of the
        // system's own (under /proc) report 0 and still hold text.
        out.resize(size_t(st.st_size));
        size_t have = 0;
        for (;;) {
            if (have == out.size()) {
                if (out.size() >= maxBytes) {
                    // The buffer is full at the limit. Trying one more byte tells a file of
                    // exactly maxBytes, which is accepted, from a longer one.
                    char probe;
                    const ssize_t k = ::read(fd, &probe, 1);
                    if (k > 0) {
                        setWhy(why, "is too large (more than " + std::to_string(maxBytes) + " bytes)");
                        ok = false;
                    } else if (k < 0) {
                        if (errno == EINTR) continue;
                        setWhy(why, std::string("cannot be read: ") + std::strerror(errno));
                        ok = false;
                    }
                    break;
                }
                // Doubles the buffer, at least to 4096 and at most to maxBytes. A file that
                // reports 0 bytes gets 4096, then 8192; one of 100 bytes grows to 4096 once, and
                // the next read finds its end.
                out.resize(size_t(std::min<uint64_t>(maxBytes, std::max<uint64_t>(out.size() * 2, 4096))));
            }
            const ssize_t k = ::read(fd, out.data() + have, out.size() - have);
            if (k < 0) {
                if (errno == EINTR) continue;
                setWhy(why, std::string("cannot be read: ") + std::strerror(errno));
                ok = false;
                break;
            }
            if (k == 0) break;
            have += size_t(k);
        }
        // Cuts off the unused rest of the last growth.
        out.resize(have);
    }
    ::close(fd);
    if (!ok) out.clear();
    return ok;
}

bool deleteFile(const std::string &path) {
    if (path.empty()) return false;
    struct stat st;
    // lstat sees a link itself, so the link is deleted and its target stays, even when that is a
    // folder.
    if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlink(path.c_str()) == 0;
}

bool forceFolder(const std::string &path) {
    if (path.empty()) return false;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    // Makes the last level only; a missing parent folder gives false.
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    // EEXIST here means that something appeared between the two calls; a folder made by another
    // program is as good as our own.
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int32_t fileSize(const std::string &path) {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    // Sizes from 2 GB up are reported as 2147483647. As 0 also stands for a missing file, it does
    // not prove that an empty one exists.
    return st.st_size > INT32_MAX ? INT32_MAX : int32_t(st.st_size);
}

size_t readBytes(std::FILE *f, void *buf, size_t n) {
    if (!f || !buf || n == 0) return 0;
    return std::fread(buf, 1, n, f);
}

size_t readBytes(std::istream &in, void *buf, size_t n) {
    if (!buf || n == 0) return 0;
    in.read(static_cast<char *>(buf), std::streamsize(n));
    // A read that meets the end marks the stream as failed, but gcount still tells how many bytes
    // arrived.
    return size_t(in.gcount());
}

// ---------------------------------------------------------------------------
// Strings and paths

std::string lastPathPart(const std::string &path) {
    if (path.empty()) return path;
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;
    // Trailing slashes are dropped except the very first character, so "/" and "///" both give
    // "/".
    if (end == 1 && path[0] == '/') return "/";
    // Searching from the last kept character skips the dropped slashes: "a/b//" gives "b".
    size_t slash = path.rfind('/', end - 1);
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(start, end - start);
}

std::string fileTitle(const std::string &path) {
    std::string name = lastPathPart(path);
    size_t dot = name.find_last_of('.');
    // A leading dot belongs to the name, so ".profile" stays whole; "a.tar.gz" loses only its last
    // part and gives "a.tar".
    if (dot == std::string::npos || dot == 0) return name;
    return name.substr(0, dot);
}

std::string asciiLower(std::string s) {
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = char(c + ('a' - 'A'));
    return s;
}

bool isEmptyString(const std::optional<std::string> &s) { return !s || s->empty(); }

bool isBlankString(const std::optional<std::string> &s) {
    if (!s) return true;
    // Only spaces and tabs are blank; a line feed counts as content.
    for (char c : *s)
        if (c != ' ' && c != '\t') return false;
    return true;
}

bool sameString(const std::optional<std::string> &a, const std::optional<std::string> &b) {
    // Two missing strings are the same, but a missing and an empty one are not.
    if (!a || !b) return !a && !b;
    return *a == *b;
}

namespace {

// Next code point of UTF-8 text; a byte that does not start a valid sequence
// stands for itself, so any byte string still orders consistently.
char32_t nextCodePoint(const std::string &s, size_t &i) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    // The first byte tells how many bytes follow. Continuation bytes and 0xC0 or 0xC1 cannot start
    // a sequence and get 0.
    int more = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 0;
    if (c >= 0xF8) more = 0;
    // A sequence cut off by the end of the text yields its first byte alone, so nothing is read
    // past the end.
    if (more == 0 || i + size_t(more) > s.size()) return c;
    // The mask keeps the first byte's payload: 0x1F, 0x0F or 0x07 for 1, 2 or 3 following bytes.
    // C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
    char32_t cp = c & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + size_t(k)]);
        // Leaves i just behind the first byte, so the bytes after it are read afresh.
        if ((d & 0xC0) != 0x80) return c;
        cp = (cp << 6) | (d & 0x3F);
    }
    i += size_t(more);
    return cp;
}

// Lower case of the letters of the Latin, Greek and Cyrillic alphabets.
char32_t foldCase(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c < 0xC0) return c;
    // In these blocks the small letter lies 32 above the capital. 0xD7 is the multiplication sign
    // and 0x3A2 is unassigned, so both are left out.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F))
        return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    if (c == 0x178) return 0xFF;
    // Both small forms of sigma thus compare equal.
    if (c == 0x3C2) return 0x3C3;  // final sigma
    // In these ranges capitals and small letters alternate. Counting from lo handles ranges whose
    // capitals are odd: 0x139 is a capital and becomes 0x13A.
    auto evenUpper = [c](char32_t lo, char32_t hi) { return c >= lo && c <= hi && (c - lo) % 2 == 0; };
    if (evenUpper(0x100, 0x12F) || evenUpper(0x132, 0x137) || evenUpper(0x139, 0x148) ||
        evenUpper(0x14A, 0x177) || evenUpper(0x179, 0x17E) || evenUpper(0x460, 0x481) ||
        evenUpper(0x48A, 0x4BF) || evenUpper(0x4C1, 0x4CE) || evenUpper(0x4D0, 0x4FF))
        return c + 1;
    return c;
}

}  // namespace

int compareNoCase(const std::optional<std::string> &a, const std::optional<std::string> &b) {
    // A missing string compares equal to everything, so lists with missing entries have no
    // consistent order by this function.
    if (!a || !b) return 0;
    size_t i = 0, j = 0;
    while (i < a->size() && j < b->size()) {
        // The two positions move separately, because letters that match may take different numbers
        // of bytes.
        char32_t x = foldCase(nextCodePoint(*a, i));
        char32_t y = foldCase(nextCodePoint(*b, j));
        if (x != y) return x < y ? -1 : 1;
    }
    // When one text is the beginning of the other, the shorter comes first: "Ab" against "abc"
    // gives -1.
    if (i < a->size()) return 1;
    if (j < b->size()) return -1;
    return 0;
}
