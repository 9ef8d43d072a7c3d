// Folder and file names of the game, the two file-type tests and the small
// platform queries run at start-up (operating-system version, system profile).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The application's title: names the user's data folder.
inline constexpr const char *kAppTitle = "Tolva Jigsaw Yemora";
// The program's version (the one its About box names).
inline constexpr const char *kAppVersion = "1.6";
// The edition code in the names of the shipped-jigsaw and thumbnail folders.
inline constexpr const char *kEditionCode = "yem";

// Names every folder and file the program uses. One instance, pFileNames,
// made by the main form before anything that needs a path. Fields are read
// directly and changed through the setters; paths are absolute. The data
// folder sJigsPath has no trailing "/" (names in it are sJigsPath + "/" + name);
// sThumbPath, sDistJigsPath and sLangPath end with "/".
class OFileNames {
public:
    // Uses resourceFolderPath() for the resource folder.
    OFileNames();
    // Uses the given resource folder (tests, tools).
    explicit OFileNames(const std::string &resourcePath);

    // The lower-cased extension of the last path component equals "svm".
    bool isSavedGamePath(const std::string &path) const;
    // The lower-cased extension of the last path component equals "tlv".
    bool isJigsawPath(const std::string &path) const;

    bool bOpen = false;               // a game is open on the table
    std::string sResourcePath;        // the resource folder
    std::string sJig;                 // jigsaw file of the game in play (or the name stored in a saved game)
    std::string sSolve;               // saved-game file of the game in play; "" when not saved yet
    std::string sJigName;             // jigsaw name (file name without extension)
    std::string sNewJig;              // jigsaw name read from a saved game's header
    std::string sSetJigExt;           // "tlv"
    std::string sSolveExt;            // "svm"
    std::string sSettings;            // D/settings.dat
    std::string sTempSolve;           // D/tolva.svt, the temporary file of a full save
    std::string sAutoSaved;           // D/autosaved.svm
    std::string sThumbPath;           // R/thumb_yem/, thumbnails of downloadable jigsaws
    std::string sJigsPath;            // D, the user's jigsaws and saved games
    std::string sDistJigsPath;        // R/jigs_yem/, the shipped jigsaws
    std::string sFirstDownloadJig;    // first jigsaw of the last download
    std::string sDataPic;             // R/pic_tolva.dat, the figure data file
    std::string sLangPath;            // R/language/

    void setBOpen(bool v) { bOpen = v; }
    void setSResourcePath(const std::string &v) { sResourcePath = v; }
    void setSJig(const std::string &v) { sJig = v; }
    void setSSolve(const std::string &v) { sSolve = v; }
    void setSJigName(const std::string &v) { sJigName = v; }
    void setSNewJig(const std::string &v) { sNewJig = v; }
    void setSSetJigExt(const std::string &v) { sSetJigExt = v; }
    void setSSolveExt(const std::string &v) { sSolveExt = v; }
    void setSSettings(const std::string &v) { sSettings = v; }
    void setSTempSolve(const std::string &v) { sTempSolve = v; }
    void setSAutoSaved(const std::string &v) { sAutoSaved = v; }
    void setSThumbPath(const std::string &v) { sThumbPath = v; }
    void setSJigsPath(const std::string &v) { sJigsPath = v; }
    void setSDistJigsPath(const std::string &v) { sDistJigsPath = v; }
    void setSFirstDownloadJig(const std::string &v) { sFirstDownloadJig = v; }
    void setSDataPic(const std::string &v) { sDataPic = v; }
    void setSLangPath(const std::string &v) { sLangPath = v; }
};

extern OFileNames *pFileNames;

// The user's data folder: the XDG data home ($XDG_DATA_HOME when it is an
// absolute path, else $HOME/.local/share) + "/Tolva Jigsaw Yemora", cleaned,
// without a trailing "/". Not created here.
std::string dataFolderPath();

// The resource folder: the package's installed data folder
// (<executable>/../share/tolva-jigsaw-yemora) when it exists, else the source
// tree's resources/ (TOLVA_SOURCE_RESOURCES). No trailing "/".
std::string resourceFolderPath();

// The extension of the last path component (after its last "."), as written;
// "" when there is none.
std::string pathExtensionOf(const std::string &path);

// The operating-system version as the game's version gates read it (10 x major
// + minor of the macOS numbering); 0 until readOSVersion runs.
extern int iOSVer;
// The main screen's backing scale factor (1.0, or 2.0 on a high-resolution
// screen); set by readScreenScale (foundations/gui/lang_gui.h).
extern double fScrScaleFactor;

// The value of iOSVer on Linux: every version gate takes its newest branch.
inline constexpr int kNewestOSVer = 145;

// Sets iOSVer. Linux has no macOS version, so the newest branch of every gate
// is taken (kNewestOSVer).
void readOSVersion();

// The macOS "os_version" text rule: "macOS 14.5 (23F79)" -> 145,
// "Mac OS X 10.12.6 (16G29)" -> 112, "OS X 10.11.6 (15G31)" -> 111; a text it
// cannot read gives `previous`.
int osVersionFromText(const std::string &osVersion, int previous);

// Ordered key/value lines of one system-profile section.
using TSystemProfile = std::vector<std::pair<std::string, std::string>>;

// One section of the system profile from Linux sources: "SPSoftwareDataType"
// (/etc/os-release, uname) or "SPHardwareDataType" (/proc/cpuinfo,
// /proc/meminfo, uname; the memory in decimal gigabytes, "16.71 GB", as the
// disks are counted). No user, host or serial names. nullopt for another
// type or when nothing can be read.
std::optional<TSystemProfile> querySystemProfile(const std::string &type);
// The same with the files read below `root` (root + "/etc/os-release", ...).
std::optional<TSystemProfile> querySystemProfileAt(const std::string &type, const std::string &root);
