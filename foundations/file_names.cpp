// Folder and file names, file-type tests and the platform queries.
#include "foundations/file_names.h"

#include "foundations/utils.h"

#include <cctype>
#include <charconv>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <sys/utsname.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Builds the folder and file names the program works with, tests paths by their extension, and
// reports the system's software and hardware as lists of key and text. The OFileNames constructor
// derives its paths from two roots, the data folder and the resource folder, and passes both
// through cleanPath. The profile queries choose a reader by type name; it takes small text files
// line by line, adds what uname gives, and yields nullopt when nothing was found. Values that
// cannot be read are left out of a profile, not reported as errors.
OFileNames *pFileNames = nullptr;
int iOSVer = 0;
double fScrScaleFactor = 1.0;

namespace {

// Lexical clean-up of an absolute or relative path: no "//", no "." parts,
// ".." takes back the part before it (never above the root), no trailing "/".
std::string cleanPath(const std::string &path)
{
    const bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::string> parts;
    size_t i = 0;
    // The bound is <= so that an empty path or a trailing "/" still ends normally: the last part
    // is then empty and is dropped below. After the last part i becomes size + 1, which stops the
    // loop.
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos)
            j = path.size();
        std::string part = path.substr(i, j - i);
        if (part == "..") {
            // A kept ".." can only be at the front of a relative path, so it must not be taken
            // back by the next one: "a/../../b" gives "../b", while "/a/../../b" gives "/b".
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out = absolute ? "/" : "";
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k)
            out += '/';
        out += parts[k];
    }
    // Nothing is left for an empty path, "." or "a/.."; these become "." so that the result is
    // never empty.
    return out.empty() ? "." : out;
}

std::string homeFolder()
{
    // An empty HOME counts as unset; the user database is asked next, and "/" is the last resort,
    // so callers always get a path to append to.
    const char *home = std::getenv("HOME");
    if (home && *home)
        return cleanPath(home);
    if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir)
        return cleanPath(pw->pw_dir);
    return "/";
}

// Reads at most `limit` bytes of a small system file; nullopt when it cannot be opened.
std::optional<std::string> readSmallFile(const std::string &path, size_t limit = 1u << 20)
{
    const int fd = openRegularFile(path, nullptr);
    if (fd < 0)
        return std::nullopt;
    std::string data(limit, '\0');
    size_t have = 0;
    // Reads until end of file instead of asking for a size first, because files under /proc report
    // a size of 0. An interrupted read is repeated; another error ends the loop and keeps the
    // bytes read so far. Content beyond the limit is cut off without notice.
    while (have < limit) {
        const ssize_t k = ::read(fd, data.data() + have, limit - have);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            break;
        have += size_t(k);
    }
    ::close(fd);
    data.resize(have);
    return data;
}

std::string trim(const std::string &s)
{
    size_t b = 0, e = s.size();
    // The cast is needed because isspace is undefined for negative char values, which bytes of
    // UTF-8 text can be.
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// One value of an os-release file: shell-style, optionally in double quotes
// (with backslash escapes) or single quotes.
std::string osReleaseValue(const std::string &raw)
{
    std::string v = trim(raw);
    if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'')
        return v.substr(1, v.size() - 2);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
        std::string out;
        for (size_t i = 1; i + 1 < v.size(); ++i) {
            // A backslash is dropped and the character after it taken as it is, so "a\"b" in
            // quotes gives a"b. The test on i + 2 keeps a backslash that stands right before the
            // closing quote, so the quote itself is never copied.
            if (v[i] == '\\' && i + 2 < v.size())
                ++i;
            out += v[i];
        }
        return out;
    }
    return v;
}

// Leading decimal digits as a number (0 when there are none), capped so that
// a long run of digits cannot overflow.
int leadingNumber(const std::string &s, bool *hasDigits)
{
    // Digits are added only while v is below 100000, so the result is at most 999999; later digits
    // are passed over. This also keeps 10 * major + minor in osVersionFromText within an int.
    long v = 0;
    size_t i = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
        if (v < 100000)
            v = v * 10 + (s[i] - '0');
    if (hasDigits)
        *hasDigits = i > 0;
    return static_cast<int>(v);
}

// Only the os-release files are looked up under root; uname describes the running kernel whatever
// root is.
std::optional<TSystemProfile> softwareProfile(const std::string &root)
{
    TSystemProfile p;
    auto release = readSmallFile(root + "/etc/os-release");
    if (!release)
        release = readSmallFile(root + "/usr/lib/os-release");
    if (release) {
        std::string pretty, name, version;
        std::istringstream lines(*release);
        std::string line;
        while (std::getline(lines, line)) {
            const size_t eq = line.find('=');
            // Comment lines are skipped even when they hold a "=", as in "#NAME=x". When a key
            // occurs twice, the later value wins.
            if (eq == std::string::npos || trim(line).rfind('#', 0) == 0)
                continue;
            const std::string key = trim(line.substr(0, eq));
            const std::string value = osReleaseValue(line.substr(eq + 1));
            if (key == "PRETTY_NAME")
                pretty = value;
            else if (key == "NAME")
                name = value;
            else if (key == "VERSION")
                version = value;
        }
        // The trim removes the joining space when the name or the version is missing, and leaves
        // an empty text when both are.
        if (pretty.empty())
            pretty = trim(name + " " + version);
        if (!pretty.empty())
            p.emplace_back("os_version", pretty);
    }
    utsname u{};
    if (uname(&u) == 0)
        p.emplace_back("kernel_version", std::string(u.sysname) + " " + u.release);
    if (p.empty())
        return std::nullopt;
    return p;
}

std::optional<TSystemProfile> hardwareProfile(const std::string &root)
{
    TSystemProfile p;
    utsname u{};
    if (uname(&u) == 0)
        p.emplace_back("machine_model", u.machine);
    // The larger limit leaves room for machines with many processors, since the file repeats its
    // block for each one. The "processor" lines are counted, while the model comes from the first
    // block that names one.
    if (auto cpu = readSmallFile(root + "/proc/cpuinfo", 4u << 20)) {
        std::string model;
        int count = 0;
        std::istringstream lines(*cpu);
        std::string line;
        while (std::getline(lines, line)) {
            const size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            const std::string key = trim(line.substr(0, colon));
            if (key == "processor")
                ++count;
            else if (model.empty() && (key == "model name" || key == "Model" || key == "cpu model"))
                model = trim(line.substr(colon + 1));
        }
        if (!model.empty())
            p.emplace_back("cpu_type", model);
        if (count > 0)
            p.emplace_back("number_processors", std::to_string(count));
    }
    if (auto mem = readSmallFile(root + "/proc/meminfo")) {
        std::istringstream lines(*mem);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind("MemTotal:", 0) != 0)
                continue;
            bool digits = false;
            const std::string rest = trim(line.substr(9));
            long long kb = 0;
            for (char c : rest) {
                if (!std::isdigit(static_cast<unsigned char>(c)))
                    break;
                digits = true;
                // The bound keeps kb far below the range of long long however many digits follow.
                if (kb < (1LL << 50))
                    kb = kb * 10 + (c - '0');
            }
            if (digits) {
                // MemTotal counts kibibytes; the memory is given in decimal
                // gigabytes like the disks, with a decimal point whatever
                // the locale.
                char buf[64];
                // For example, 16384000 kB times 1024 is 16.777216e9 bytes, written as "16.78 GB".
                const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(kb) * 1024.0 / 1e9,
                                             std::chars_format::fixed, 2);
                if (r.ec == std::errc())
                    p.emplace_back("physical_memory", std::string(buf, r.ptr) + " GB");
            }
            break;
        }
    }
    if (p.empty())
        return std::nullopt;
    return p;
}

} // namespace

std::string pathExtensionOf(const std::string &path)
{
    // The dot is looked for in the last part only, so a dot in a folder name does not count. No
    // dot and a trailing dot both give an empty string.
    const std::string last = lastPathPart(path);
    const size_t dot = last.rfind('.');
    return dot == std::string::npos ? std::string() : last.substr(dot + 1);
}

std::string dataFolderPath()
{
    std::string base;
    const char *xdg = std::getenv("XDG_DATA_HOME");
    // The XDG rules ignore a relative data home.
    if (xdg && xdg[0] == '/')
        base = xdg;
    else
        base = homeFolder() + "/.local/share";
    return cleanPath(base + "/" + kAppTitle);
}

std::string resourceFolderPath()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // A program in /usr/bin looks in /usr/bin/../share, which cleanPath shortens to
        // /usr/share. If the link cannot be read or that folder does not exist, the path fixed at
        // build time is used.
        const fs::path installed = exe.parent_path() / ".." / "share" / "tolva-jigsaw-yemora";
        if (fs::is_directory(installed, ec))
            return cleanPath(installed.string());
    }
    return cleanPath(TOLVA_SOURCE_RESOURCES);
}

OFileNames::OFileNames() : OFileNames(resourceFolderPath()) {}

OFileNames::OFileNames(const std::string &resourcePath)
{
    const std::string d = dataFolderPath();
    // The data folder and, on a fresh account, its parents.
    std::error_code ec;
    // symlink_status does not follow links, so a data folder that is itself a link counts as
    // present even when its target is missing, and no folder is created. The error_code forms keep
    // a failure from throwing.
    if (!fs::exists(fs::symlink_status(d, ec)))
        fs::create_directories(d, ec);

    sResourcePath = cleanPath(resourcePath);
    sLangPath = sResourcePath + "/language/";
    sSettings = d + "/settings.dat";
    sJigsPath = d;
    // The extensions have no dot and are in lower case, as the path tests compare them with a
    // lowered extension. sSolveExt must be set before sAutoSaved, which is built from it.
    sSolveExt = "svm";
    sSetJigExt = "tlv";
    sAutoSaved = sJigsPath + "/autosaved." + sSolveExt;
    sTempSolve = sJigsPath + "/tolva.svt";
    sDataPic = sResourcePath + "/pic_tolva.dat";
    sThumbPath = sResourcePath + "/thumb_" + kEditionCode + "/";
    sDistJigsPath = sResourcePath + "/jigs_" + kEditionCode + "/";
    bOpen = false;

    // A temporary save left by an interrupted save is discarded. Saves replace
    // their target by rename, so the target is never lost with it.
    deleteFile(sTempSolve);
}

bool OFileNames::isSavedGamePath(const std::string &path) const
{
    const std::string ext = pathExtensionOf(path);
    return !ext.empty() && asciiLower(ext) == sSolveExt;
}

bool OFileNames::isJigsawPath(const std::string &path) const
{
    const std::string ext = pathExtensionOf(path);
    return !ext.empty() && asciiLower(ext) == sSetJigExt;
}

int osVersionFromText(const std::string &osVersion, int previous)
{
    // Splits at every single space, so two spaces in a row give an empty word that counts towards
    // the positions tested below.
    std::vector<std::string> words;
    size_t i = 0;
    while (true) {
        const size_t j = osVersion.find(' ', i);
        words.push_back(osVersion.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos)
            break;
        i = j + 1;
    }
    if (words.size() < 3)
        return previous;
    std::string word;
    // "OS X 10.9.5 (x)" takes the third word and gives 10 * 10 + 9 = 109; "macOS 11.2 (x)" takes
    // the second and gives 112. Other texts need a fourth word, as "Mac OS X 10.6.8", which gives
    // 106. Parts after the minor number are ignored.
    if (words[0] == "OS" && words[1] == "X")
        word = words[2];
    else if (words[0] == "macOS")
        word = words[1];
    else if (words.size() > 3 && !words[3].empty())
        word = words[3];
    else
        return previous;
    const size_t dot = word.find('.');
    bool majorDigits = false;
    const int major = leadingNumber(word.substr(0, dot), &majorDigits);
    if (!majorDigits)
        return previous;
    const int minor = dot == std::string::npos ? 0 : leadingNumber(word.substr(dot + 1), nullptr);
    return 10 * major + minor;
}

void readOSVersion()
{
    // No system query is made: the version is a constant, so tests on iOSVer always see the newest
    // one.
    iOSVer = kNewestOSVer;
}

std::optional<TSystemProfile> querySystemProfileAt(const std::string &type, const std::string &root)
{
    // root is put in front of absolute paths such as "/etc/os-release", so an empty root means the
    // real system and another folder can supply its own files.
    if (type == "SPSoftwareDataType")
        return softwareProfile(root);
    if (type == "SPHardwareDataType")
        return hardwareProfile(root);
    return std::nullopt;
}

std::optional<TSystemProfile> querySystemProfile(const std::string &type)
{
    return querySystemProfileAt(type, "");
}
