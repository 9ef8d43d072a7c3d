// The system report: a plain-text description of the program, the game in
// play, the settings, the screen, the system, the storage and the displays,
// written into the data folder for sending to support. Its texts are fixed
// English.
//
// The text is a pure function of TReportInputs (buildSystemReport), so its
// layout can be checked on fixed values. The values of the game and the
// settings are gathered here from the core's globals
// (collectGameReportInputs); the screen, display and renderer values come
// from the GUI's probes (app/gui/system_report_gui.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "builder/jig_options.h"
#include "foundations/file_names.h"

class OFileNames;

// The report's file name in the data folder.
inline constexpr const char *kSystemReportFile = "tolva-report.txt";

// One display of the OpenGL section.
struct TReportDisplay {
    double boundsW = 0, boundsH = 0, originX = 0, originY = 0;  // in points
    int32_t modeW = 0, modeH = 0;                               // the current mode's size
    double refreshRate = 0;
    // The accelerated renderer that draws on the display, when there is one.
    bool hasRenderer = false;
    int32_t vramMB = 0, textureRamMB = 0;
};

struct TReportInputs {
    std::string date;            // "2026-12-19 15:14:00 +0000"
    std::string appTitle = kAppTitle;
    std::string versionText;     // "Linux Version 1.6"
    std::string releaseDate;     // "October 6, 2024"
    std::string resourcePath;
    std::string jigsPath;
    // The application's identity; the line of an absent value is left out.
    std::optional<std::string> bundleIdentifier, bundleName, bundleVersion;

    // The game in play (only with gameOpen).
    bool gameOpen = false;
    std::string sJig, sSolve, sJigName;
    TJigOpt opt{};
    // Piece groups on play windows 0..5 (two sides, four pockets); absent for
    // a window that does not exist.
    std::array<std::optional<int32_t>, 6> winJigs{};
    int32_t unsolvedNum = 0, solvedPercent = 0;

    // Settings.
    uint8_t bPlaySound = 0, bEmbossStyle = 0, bShowJoin = 0;
    int32_t iStuckKoef = 0;
    std::string sDnSrc;

    // Main screen.
    double frameW = 0, frameH = 0, visibleW = 0, visibleH = 0;
    int32_t screenW = 0, screenH = 0, maxViewW = 0, maxViewH = 0;
    int32_t depth = 0;                       // the screen's colour depth in bits
    std::vector<int32_t> supportedDepths;    // depths the screen can show windows in
    std::vector<std::pair<std::string, std::string>> deviceDescription;  // entries without a value are left out
    double scrScaleFactor = 0, winScaleFactor = 0;
    int32_t bestResolutionSurface = 0;

    // System. The version in the numbering of the game's version gates
    // (iOSVer) is a macOS number; where the system has none its line is left
    // out. Profile entries without a value are left out.
    std::optional<int32_t> osVer;
    std::optional<TSystemProfile> software, hardware;
    // Bytes in and free on the file system of "/"; absent when unknown.
    std::optional<std::pair<double, double>> storage;

    std::vector<TReportDisplay> displays;    // at most kMaxReportDisplays are listed
};

inline constexpr size_t kMaxReportDisplays = 32;

// The platform's derivations from a colour depth (8 bits per sample for 24 and
// 32, the colour space's name, bits per pixel as stored, planar 0 or 1).
struct TDepthInfo {
    int32_t bitsPerSample;
    std::string colorSpace;
    int32_t bitsPerPixel;
    int32_t planar;
};
TDepthInfo depthInfo(int32_t depth);

// The report's text, UTF-8, line feeds.
std::string buildSystemReport(const TReportInputs &in);

// The report's file: `path`, or the default file in the data folder of
// `names` when `path` is absent or empty.
std::string systemReportPath(const OFileNames &names, const std::optional<std::string> &path);

// A path with the player's home folder written as "~" ("/home/p/x" with home
// "/home/p" gives "~/x"), so that the report does not carry the user's name.
// Other paths, and any path for an empty or root home, stay as they are.
std::string pathWithoutHome(const std::string &path, const std::string &home);

// Fills the program's version and the game and settings values of `in` from
// the core's globals (pFileNames, rCurJigOpt, the play windows, the solve
// state, the settings); paths are given without the home folder ($HOME).
void collectGameReportInputs(TReportInputs &in);

// Writes the text to `path` through a temporary file renamed over it; false
// (with a line in the log) when it could not be written, and then `path`
// holds what it held before.
bool saveSystemReport(const std::string &path, const std::string &text);
