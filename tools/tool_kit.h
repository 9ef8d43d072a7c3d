// What every command-line tool of the project does alike: --help, a reason
// printed with every refusal, a non-zero exit status on failure, no uncaught
// exception, inputs that must be regular files, and work folders of their own
// that never fall back to the player's data folder.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "foundations/utils.h"

namespace toolkit {

// Whether the arguments ask for help ("--help" or "-h" anywhere).
inline bool asksForHelp(int argc, char **argv) {
    for (int k = 1; k < argc; ++k)
        if (std::strcmp(argv[k], "--help") == 0 || std::strcmp(argv[k], "-h") == 0) return true;
    return false;
}

// Runs a tool's body: --help prints the usage to standard output and ends
// with 0 before anything else happens; an exception that escapes the body is
// printed with the tool's name and ends with 1.
template <class Body>
int runTool(const char *tool, const char *usage, int argc, char **argv, Body &&body) {
    if (asksForHelp(argc, argv)) {
        std::fputs(usage, stdout);
        return 0;
    }
    try {
        return body();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", tool, e.what());
    } catch (...) {
        std::fprintf(stderr, "%s: stopped by an unexpected error\n", tool);
    }
    return 1;
}

// A whole number from lo to hi, the whole text and nothing else.
inline bool parseInt(const char *text, long lo, long hi, int32_t &out) {
    errno = 0;
    char *end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (errno || end == text || *end || v < lo || v > hi) return false;
    out = int32_t(v);
    return true;
}

// A whole-number option of a command line: its name, where its value goes and
// the values it takes.
struct TIntOption {
    const char *name;
    int32_t *value;
    long lo, hi;
};

// Reads the option argv[a] names and its value argv[a + 1], leaving a on the
// value; "" when done, else why not (an unknown option, or a value missing or
// out of its range).
inline std::string readIntOption(int argc, char **argv, int &a, std::initializer_list<TIntOption> options) {
    const std::string arg = argv[a];
    for (const TIntOption &o : options) {
        if (arg != o.name) continue;
        if (a + 1 >= argc || !parseInt(argv[a + 1], o.lo, o.hi, *o.value))
            return arg + " needs a whole number from " + std::to_string(o.lo) + " to " + std::to_string(o.hi);
        ++a;
        return "";
    }
    return "unknown option " + arg;
}

// The median of a benchmark's timings (the upper one of an even count); 0
// for none.
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// A refusal of the command line: the reason, then the usage; status 2.
inline int usageError(const char *tool, const char *usage, const std::string &why) {
    if (!why.empty()) std::fprintf(stderr, "%s: %s\n", tool, why.c_str());
    std::fputs(usage, stderr);
    return 2;
}

// Reads an input file whole; a path that is no readable regular file, or a
// larger one, is refused with the reason.
inline bool readInput(const char *tool, const std::string &path, std::vector<uint8_t> &out,
                      uint64_t maxBytes = uint64_t(1) << 30) {
    std::string why;
    if (readRegularFile(path, out, maxBytes, &why)) return true;
    std::fprintf(stderr, "%s: %s: %s\n", tool, path.c_str(), why.c_str());
    return false;
}

// Checks that an input path is a readable regular file, with the reason when not.
inline bool checkInput(const char *tool, const std::string &path) {
    const std::string why = regularFileProblem(path);
    if (why.empty()) return true;
    std::fprintf(stderr, "%s: %s: %s\n", tool, path.c_str(), why.c_str());
    return false;
}

// Writes output files, all or none (writeFilesReplacing); a failure is
// printed with the path and the reason.
inline bool writeOutputs(const char *tool, const std::vector<TFileToWrite> &files) {
    std::string failed;
    if (writeFilesReplacing(files, &failed)) return true;
    const int e = errno;
    std::fprintf(stderr, "%s: cannot write %s: %s\n", tool, failed.c_str(), replaceFailureText(failed, e).c_str());
    return false;
}
inline bool writeOutput(const char *tool, const std::string &path, const std::vector<uint8_t> &bytes) {
    return writeOutputs(tool, {{path, bytes.data(), bytes.size()}});
}

// An output folder: made (with its parents) when missing; refused with the
// reason when something else stands there or it cannot be written into.
inline bool outputFolder(const char *tool, const std::string &path) {
    std::error_code ec;
    if (path.empty()) {
        std::fprintf(stderr, "%s: no folder given\n", tool);
        return false;
    }
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
        std::filesystem::create_directories(path, ec);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        std::fprintf(stderr, "%s: %s: cannot be made: %s\n", tool, path.c_str(),
                     ec ? ec.message().c_str() : std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "%s: %s: is no folder\n", tool, path.c_str());
        return false;
    }
    if (::access(path.c_str(), W_OK | X_OK) != 0) {
        std::fprintf(stderr, "%s: %s: cannot be written into: %s\n", tool, path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

// A private data folder for a tool that runs the game's file code: a new
// folder of its own under base (the system's temporary folder when base is
// empty), made absolute and put in XDG_DATA_HOME so that the game's data
// folder lies inside it, never in the player's; removed with everything in
// it when the object goes. ok() tells whether it could be made (the reason
// was printed).
class TPrivateDataHome {
public:
    TPrivateDataHome(const char *tool, const std::string &base) {
        std::error_code ec;
        std::filesystem::path root = base.empty() ? std::filesystem::temp_directory_path(ec) : std::filesystem::path(base);
        if (!ec) root = std::filesystem::absolute(root, ec);
        if (ec) {
            std::fprintf(stderr, "%s: %s: %s\n", tool, base.c_str(), ec.message().c_str());
            return;
        }
        if (!outputFolder(tool, root.string())) return;
        std::string tmpl = (root / (std::string(tool) + "-XXXXXX")).string();
        if (!::mkdtemp(tmpl.data())) {
            std::fprintf(stderr, "%s: cannot make a work folder in %s: %s\n", tool, root.c_str(),
                         std::strerror(errno));
            return;
        }
        path_ = tmpl;
        ::setenv("XDG_DATA_HOME", path_.c_str(), 1);
    }
    ~TPrivateDataHome() {
        if (path_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TPrivateDataHome(const TPrivateDataHome &) = delete;
    TPrivateDataHome &operator=(const TPrivateDataHome &) = delete;
    bool ok() const { return !path_.empty(); }
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

}  // namespace toolkit
