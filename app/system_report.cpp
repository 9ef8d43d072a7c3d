/*
 * Turns a set of gathered values into a plain-text report and stores it. Data runs one way:
 * collectGameReportInputs copies the core's globals into a TReportInputs, the caller supplies the
 * remaining fields, buildSystemReport formats the whole struct, and saveSystemReport writes the
 * result, for instance to the path from systemReportPath. The formatter reads no globals, so equal
 * inputs give equal text. Values that may be absent travel as optionals, and their lines are
 * dropped instead of being printed empty.
 */
#include "app/system_report.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <charconv>
#include <cstring>

#include "app/settings.h"
#include "foundations/log.h"
#include "foundations/utils.h"
#include "table/app_state.h"
#include "table/piece_ops.h"
#include "table/play_globals.h"
#include "table/windows.h"
#include "builder/piece_images.h"

namespace {

// Numbers as the report prints them, whatever the locale: "%d", "%f" (six
// decimals) and "%.2f", always with a decimal point.
std::string fixed(double v, int decimals)
{
    // The 64 bytes bound the value as well as the text: with six decimals, a number of more than
    // about 57 integer digits does not fit, to_chars reports an error and "0" is printed instead.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
}

// Takes a float so that the single-precision result of the storage lines is formatted as it
// stands; 500.10786 gives "500.11".
std::string fixed2(float v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0.00");
}

// The int64_t parameter takes the int32_t values and the uint8_t switches alike, so a switch of 1
// prints as the digit "1".
std::string num(int64_t v)
{
    return std::to_string(v);
}

class TReportText {
public:
    void line(const std::string &s) { text_ += s; text_ += '\n'; }
    // A labelled line, left out when there is no value.
    void lineIf(const std::string &label, const std::optional<std::string> &value)
    {
        // An empty string counts as no value, so a label never stands alone when it goes through
        // here; line() has no such test.
        if (value && !value->empty())
            line(label + *value);
    }
    // Adds no line feed; the caller puts its own into the text.
    void raw(const std::string &s) { text_ += s; }
    void header(const std::string &name) { text_ += "\n------ " + name + " ------\n\n"; }
    // Moves the text out, so this is the last call on the object.
    std::string take() { return std::move(text_); }

private:
    std::string text_;
};

const char *const kRule = "========================================";

// An absent profile adds nothing, which leaves the section with its header alone. The "_name"
// entry is skipped, and entries without a value are dropped by lineIf.
void profileLines(TReportText &r, const std::optional<TSystemProfile> &profile)
{
    if (!profile)
        return;
    for (const auto &[key, value] : *profile)
        if (key != "_name")
            r.lineIf(key + " = ", value);
}

} // namespace

TDepthInfo depthInfo(int32_t depth)
{
    // Zeroes the numbers first, because the branch for a depth of 0 or less sets only the colour
    // space.
    TDepthInfo d{};
    if (depth >= 24) {
        d.bitsPerSample = depth == 30 ? 10 : depth >= 48 ? 16 : 8;
        d.colorSpace = "RGB";
        // A depth of 24 is stored in 32 bits per pixel, and so is 30 with its 10 bits per sample;
        // other depths from 24 up keep their own number, so 48 gives 48 with 16 bits per sample.
        d.bitsPerPixel = depth == 24 ? 32 : depth == 30 ? 32 : depth;
    } else if (depth == 15 || depth == 16) {
        d.bitsPerSample = 5;
        d.colorSpace = "RGB";
        d.bitsPerPixel = 16;
    } else if (depth > 0) {
        // Reached by the depths 1 to 23 other than 15 and 16: one sample holds the whole pixel, so
        // 8 gives 8 bits per sample and 8 per pixel.
        d.bitsPerSample = depth;
        d.colorSpace = "Indexed";
        d.bitsPerPixel = depth;
    } else {
        d.colorSpace = "";
    }
    d.planar = 0;
    return d;
}

std::string buildSystemReport(const TReportInputs &in)
{
    TReportText r;
    r.line(kRule);
    r.line(in.appTitle + " System Report");
    r.raw("\nDate: " + in.date + "\n");

    r.header("App");
    r.line(in.versionText);
    r.line(in.releaseDate);
    r.line("Bundle Resource path = " + in.resourcePath);
    r.line("Files path = " + in.jigsPath);
    r.lineIf("CFBundleIdentifier: ", in.bundleIdentifier);
    r.lineIf("CFBundleName: ", in.bundleName);
    r.lineIf("Bundle Version: ", in.bundleVersion);

    // Without an open game the whole section goes, header included, since the fields below then
    // hold only their defaults.
    if (in.gameOpen) {
        const TJigOpt &o = in.opt;
        r.header("Jigsaw");
        r.line("sJig: " + in.sJig);
        r.line("sSolve: " + in.sSolve);
        r.line("sJigName: " + in.sJigName);
        r.line("GameSeed = " + num(o.GameSeed));
        r.line("ImageW = " + num(o.ImageW) + ", ImageH = " + num(o.ImageH));
        r.line("JigsL = " + num(o.JigsL) + ", JigsT = " + num(o.JigsT));
        r.line("MaskS = " + num(o.MaskS) + ", TileS = " + num(o.TileS));
        r.line("TilePX = " + num(o.TilePX) + ", TilePY = " + num(o.TilePY));
        r.line("PicPX = " + num(o.PicPX) + ", PicPY = " + num(o.PicPY));
        r.line("TileNum = " + num(o.TileNum) + ", TotalTileNum = " + num(o.TotalTileNum));
        r.line("Level = " + num(o.Level));
        r.line("Rotate = " + num(o.Rotate));
        r.line("BorderStyle = " + num(o.BorderStyle));
        r.line("ShapeStyle = " + num(o.ShapeStyle));
        r.line("SpreadOut = " + num(o.SpreadOut));
        r.line("FitToScreen = " + num(o.FitToScreen));
        r.line("SideNum = " + num(o.SideNum));
        // The test is for presence, not for a count: an existing window with no groups still
        // prints "= 0".
        if (in.winJigs[0])
            r.line("Jigs in MW_SIDE0 = " + num(*in.winJigs[0]));
        if (in.winJigs[1])
            r.line("Jigs in MW_SIDE1 = " + num(*in.winJigs[1]));
        // Pockets sit behind the two sides in winJigs, so MW_POCKET0 is entry 2 and MW_POCKET3 is
        // entry 5.
        for (int p = 0; p < 4; ++p)
            if (in.winJigs[2 + p])
                r.line("Jigs in MW_POCKET" + num(p) + " = " + num(*in.winJigs[2 + p]));
        r.line("iUnsolvedNum = " + num(in.unsolvedNum));
        r.line("iSolvedPercent = " + num(in.solvedPercent));
    }

    r.header("Options");
    r.line("bPlaySound: " + num(in.bPlaySound));
    r.line("bEmbossStyle: " + num(in.bEmbossStyle));
    r.line("bShowJoin: " + num(in.bShowJoin));
    r.line("iStuckKoef: " + num(in.iStuckKoef));
    r.line("sDnSrc: " + in.sDnSrc);

    r.header("Screen");
    r.line("Frame: " + fixed(in.frameW, 6) + " x " + fixed(in.frameH, 6));
    r.line("VisibleFrame: " + fixed(in.visibleW, 6) + " x " + fixed(in.visibleH, 6));
    r.line("iScreenWH: " + num(in.screenW) + " x " + num(in.screenH));
    r.line("iMaxMainViewW,iMaxMainViewH: " + num(in.maxViewW) + " x " + num(in.maxViewH));
    const TDepthInfo d = depthInfo(in.depth);
    r.line("NSScreen mainScreen depth = " + num(in.depth));
    r.line("NSBitsPerSampleFromDepth = " + num(d.bitsPerSample));
    r.line("NSColorSpaceFromDepth = " + d.colorSpace);
    r.line("NSBitsPerPixelFromDepth = " + num(d.bitsPerPixel));
    r.line("NSPlanarFromDepth = " + num(d.planar));
    // Lists the derived bits per pixel, not the depths themselves, so the depths 24 and 32 give
    // "32, 32, "; the trailing comma and space stay.
    std::string depths;
    for (int32_t depth : in.supportedDepths)
        depths += num(depthInfo(depth).bitsPerPixel) + ", ";
    r.line("supportedWindowDepths (BitsPerPixel): " + depths);
    for (const auto &[key, value] : in.deviceDescription)
        r.lineIf(key + ": ", value);
    r.line("fScrScaleFactor = " + fixed(in.scrScaleFactor, 6));
    r.line("fWinScaleFactor = " + fixed(in.winScaleFactor, 6));
    r.line("wantsBestResolutionOpenGLSurface = " + num(in.bestResolutionSurface));

    r.header("OS");
    if (in.osVer)
        r.line("iOSVer: " + num(*in.osVer));
    profileLines(r, in.software);

    r.header("Hardware");
    profileLines(r, in.hardware);

    r.header("Storage");
    if (in.storage) {
        // Decimal gigabytes, computed in single precision.
        r.line("Total Storage = " + fixed2(static_cast<float>(in.storage->first) / 1e9f) + " Gb");
        r.line("Available Storage = " + fixed2(static_cast<float>(in.storage->second) / 1e9f) + " Gb");
    }

    r.header("OpenGL");
    // The count printed is the capped one: with 40 displays the report says 32 and describes the
    // first 32.
    const size_t n = std::min(in.displays.size(), kMaxReportDisplays);
    r.line("Number of displays = " + num(static_cast<int64_t>(n)));
    for (size_t i = 0; i < n; ++i) {
        const TReportDisplay &disp = in.displays[i];
        r.raw("\nInfo for display " + num(static_cast<int64_t>(i)) + "\n");
        r.line("CGDisplayBounds:");
        r.line("width=" + fixed(disp.boundsW, 6));
        r.line("height=" + fixed(disp.boundsH, 6));
        r.line("origin_x=" + fixed(disp.originX, 6));
        r.line("origin_y=" + fixed(disp.originY, 6));
        r.line("CGDisplayMode W,H = " + num(disp.modeW) + " x " + num(disp.modeH));
        r.line("CGDisplayMode RefreshRate = " + fixed(disp.refreshRate, 6));
        if (disp.hasRenderer) {
            r.raw("\nRendererInfo:\n");
            r.line("deviceVRAM=" + num(disp.vramMB));
            r.line("deviceTextureRAM=" + num(disp.textureRamMB));
        }
    }

    r.line(kRule);
    return r.take();
}

std::string systemReportPath(const OFileNames &names, const std::optional<std::string> &path)
{
    if (isEmptyString(path))
        return names.sJigsPath + "/" + kSystemReportFile;
    return *path;
}

std::string pathWithoutHome(const std::string &path, const std::string &home)
{
    std::string h = home;
    // Drops trailing slashes so that "/home/p/" matches like "/home/p"; the size test keeps a root
    // home as "/", which the next check then turns away.
    while (h.size() > 1 && h.back() == '/')
        h.pop_back();
    if (h.empty() || h == "/" || path.compare(0, h.size(), h) != 0)
        return path;
    // Handled before the last line, which looks at the character just after the home prefix.
    if (path.size() == h.size())
        return "~";
    // The prefix must end at a folder boundary: with home "/home/p", "/home/p/x" becomes "~/x",
    // while "/home/pat/x" has a "t" there and stays whole.
    return path[h.size()] == '/' ? "~" + path.substr(h.size()) : path;
}

void collectGameReportInputs(TReportInputs &in)
{
    in.versionText = std::string("Linux Version ") + kAppVersion;
    in.bundleVersion = kAppVersion;
    const char *home = std::getenv("HOME");
    // An unset HOME becomes an empty string, for which pathWithoutHome returns each path
    // unchanged; building the string from a null pointer would be undefined.
    const std::string h = home ? home : "";
    // With no pFileNames these fields keep what the caller had in them, gameOpen included.
    if (pFileNames) {
        in.resourcePath = pathWithoutHome(pFileNames->sResourcePath, h);
        in.jigsPath = pathWithoutHome(pFileNames->sJigsPath, h);
        in.gameOpen = pFileNames->bOpen;
        in.sJig = pathWithoutHome(pFileNames->sJig, h);
        in.sSolve = pathWithoutHome(pFileNames->sSolve, h);
        in.sJigName = pFileNames->sJigName;
    }
    // Has to follow the block above, which sets gameOpen. The options, window counts and solve
    // state are read only for an open game.
    if (in.gameOpen) {
        in.opt = rCurJigOpt;
        // Index w is the same in getWinByIndex and winJigs; a window that is not there leaves its
        // entry absent, and its line is then missing from the report.
        for (int32_t w = 0; w < 6; ++w)
            if (const OMyWin *win = getWinByIndex(w))
                in.winJigs[w] = win->countJigs(false);
        getSolveState(in.unsolvedNum, in.solvedPercent);
    }
    in.bPlaySound = bPlaySound;
    in.bEmbossStyle = bEmbossStyle;
    in.bShowJoin = bShowJoin;
    in.iStuckKoef = iStuckKoef;
    in.sDnSrc = sDnSrc;
    // iOSVer is not this system's version: Linux has no macOS version
    // number, and the gates read a fixed one (kNewestOSVer).
    in.scrScaleFactor = fScrScaleFactor;
    in.screenW = iScreenW;
    in.screenH = iScreenH;
    in.maxViewW = iMaxMainViewW;
    in.maxViewH = iMaxMainViewH;
}

bool saveSystemReport(const std::string &path, const std::string &text)
{
    // The size is passed explicitly, so exactly the bytes of the text are written, without a
    // terminating zero.
    if (writeFileReplacing(path, text.data(), text.size()))
        return true;
    logLine("system report: cannot write " + path + ": " + std::strerror(errno));
    return false;
}
