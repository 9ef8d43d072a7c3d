// The system report's layout on fixed inputs, its file, and a target that
// cannot be written.
#include "app/system_report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/file_bytes.h"
#include "foundations/utils.h"

namespace fs = std::filesystem;

namespace {

// Goes through the byte reader, then copies the range as it is, so newlines and zero bytes survive
// and a comparison with the saved text is exact to the byte.
std::string readFileText(const std::string &path)
{
    const std::vector<uint8_t> b = readFileBytes(path);
    return std::string(b.begin(), b.end());
}

// Blank lines are kept as empty strings, but the newline that ends the text adds no extra entry:
// "a\n\nb\n" gives {"a", "", "b"}. The header checks and the fixed indices into sections rely on
// both.
std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

// The lines from the header of `section` up to the next header (the
// header's own blank lines not included).
std::vector<std::string> sectionLines(const std::string &text, const std::string &section)
{
    const std::vector<std::string> lines = linesOf(text);
    std::vector<std::string> out;
    bool in = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        // With a start position of 0, rfind can match only at the beginning of the line, so a
        // value that has dashes further in is not taken for a header.
        const bool header = lines[i].rfind("------ ", 0) == 0;
        if (header) {
            if (in)
                break;
            in = lines[i] == "------ " + section + " ------";
            // Together with the loop's own step this passes the header and one blank line, so
            // entry 0 of the result is the section's first value. A section without values leaves
            // one more blank line, which is pushed and then popped below, giving an empty vector.
            ++i; // the blank line after the header
            continue;
        }
        if (in)
            out.push_back(lines[i]);
    }
    // The blank line before the next header belongs to it.
    if (!out.empty() && out.back().empty())
        out.pop_back();
    // A section that is not in the text also gives an empty vector, so an empty result alone does
    // not prove that the header was printed. The last section has no header after it and runs to
    // the end of the text, closing rule included.
    return out;
}

// The base that the layout tests share. Expected strings in several tests spell out these values,
// so a change here has to be carried into them. No game is opened, which keeps the Jigsaw section
// out until a test sets gameOpen.
TReportInputs fixedInputs()
{
    TReportInputs in;
    in.date = "2026-12-19 15:14:00 +0000";
    in.versionText = "Linux Version 1.6";
    in.releaseDate = "October 6, 2024";
    in.resourcePath = "/usr/share/tolva-jigsaw-yemora";
    in.jigsPath = "/home/p/.local/share/Tolva Jigsaw Yemora";
    in.bundleName = "Tolva Jigsaw Yemora";
    in.bPlaySound = 1;
    in.bEmbossStyle = 2;
    in.bShowJoin = 1;
    in.iStuckKoef = 12;
    in.sDnSrc = "127.0.0.1:8080";
    in.frameW = 1280;
    in.frameH = 1024;
    in.visibleW = 1280;
    // The half pixel shows that the frame sizes print their fraction, here as 1000.500000, while
    // the screen size prints as whole numbers.
    in.visibleH = 1000.5;
    in.screenW = 1280;
    in.screenH = 1024;
    in.maxViewW = 1276;
    in.maxViewH = 940;
    in.depth = 24;
    // These are depths, but the report lists bits per pixel: 24 comes out as 32 and 64 stays 64.
    in.supportedDepths = {24, 64};
    // The empty Model is there to be dropped: the expected Screen lines go from Name straight to
    // DevicePixelRatio. The empty "Model Name" of the hardware profile plays the same part.
    in.deviceDescription = {{"Name", "screen-0"}, {"Model", ""}, {"DevicePixelRatio", "1.000000"}};
    in.scrScaleFactor = 1;
    in.winScaleFactor = 0;
    in.osVer = 145;
    in.software = TSystemProfile{{"_name", "software"}, {"System Version", "Debian GNU/Linux 12"}};
    in.hardware = TSystemProfile{{"Processor Name", "Some CPU"}, {"Model Name", ""}};
    // Total first, then available, in bytes. The report divides by 1e9 and rounds to two decimals,
    // so 12.3456e9 must read 12.35 Gb.
    in.storage = std::make_pair(250.0e9, 12.3456e9);
    TReportDisplay d;
    d.boundsW = 1280;
    d.boundsH = 1024;
    d.modeW = 1280;
    d.modeH = 1024;
    d.refreshRate = 60;
    d.hasRenderer = true;
    d.vramMB = 512;
    d.textureRamMB = 512;
    in.displays = {d};
    return in;
}

// Adds an open game to the fixed inputs, which brings in the Jigsaw section. Option fields not set
// here keep their defaults, hence the expected "TileNum = 0".
TReportInputs withGame()
{
    TReportInputs in = fixedInputs();
    in.gameOpen = true;
    in.sJig = "/r/jigs_yem/Boats.tlv";
    // An empty solve path still prints its label, unlike the empty device and profile values,
    // which lose their whole line.
    in.sSolve = "";
    in.sJigName = "Boats";
    in.opt.GameSeed = 1234;
    in.opt.Rotate = 1;
    in.opt.ShapeStyle = 200; // option bytes print unsigned
    in.opt.TotalTileNum = 121;
    // Each window gets its own count, 0 to 50 in tens, so two swapped windows would show. Window 0
    // holds a real zero, which is printed, in contrast to a window that was given no count.
    for (int w = 0; w < 6; ++w)
        in.winJigs[w] = 10 * w;
    in.unsolvedNum = 100;
    in.solvedPercent = 17;
    return in;
}

} // namespace

TEST(SystemReport, OpensAndClosesWithTheRuleAndFramesEveryHeaderWithBlankLines)
{
    const std::string text = buildSystemReport(withGame());
    const std::string rule(40, '=');
    // 41 characters are the 40 of the rule and its newline.
    EXPECT_EQ(text.substr(0, 41), rule + "\n");
    EXPECT_EQ(text.substr(text.size() - 41), rule + "\n");
    // Starts right after the rule. The 26 added to the label's length are the 25 characters of the
    // fixed date and its newline.
    EXPECT_EQ(text.substr(41, std::string("Tolva Jigsaw Yemora System Report\n\nDate: ").size() + 26),
              "Tolva Jigsaw Yemora System Report\n\nDate: 2026-12-19 15:14:00 +0000\n");

    const std::vector<std::string> lines = linesOf(text);
    std::vector<std::string> headers;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("------ ", 0) == 0) {
            headers.push_back(lines[i]);
            // These two stop the test rather than go on, because the neighbours are read next: i -
            // 1 would wrap round at 0 and i + 1 could pass the end.
            ASSERT_GT(i, 0u);
            ASSERT_LT(i + 1, lines.size());
            EXPECT_EQ(lines[i - 1], "") << lines[i];
            EXPECT_EQ(lines[i + 1], "") << lines[i];
        }
    const std::vector<std::string> expected = {
        "------ App ------",   "------ Jigsaw ------",   "------ Options ------", "------ Screen ------",
        "------ OS ------",    "------ Hardware ------", "------ Storage ------", "------ OpenGL ------"};
    // Comparing whole vectors checks the order of the sections and that there are no others.
    EXPECT_EQ(headers, expected);
}

TEST(SystemReport, SectionLinesOnFixedInputs)
{
    const std::string text = buildSystemReport(withGame());
    EXPECT_EQ(sectionLines(text, "App"),
              (std::vector<std::string>{"Linux Version 1.6", "October 6, 2024",
                                        "Bundle Resource path = /usr/share/tolva-jigsaw-yemora",
                                        "Files path = /home/p/.local/share/Tolva Jigsaw Yemora",
                                        "CFBundleName: Tolva Jigsaw Yemora"}));

    const std::vector<std::string> jig = sectionLines(text, "Jigsaw");
    // Has to stop the test on a mismatch, since the indices up to 24 and the iterator range below
    // are valid only for this size.
    ASSERT_EQ(jig.size(), 25u);
    EXPECT_EQ(jig[0], "sJig: /r/jigs_yem/Boats.tlv");
    EXPECT_EQ(jig[1], "sSolve: ");
    EXPECT_EQ(jig[3], "GameSeed = 1234");
    EXPECT_EQ(jig[9], "TileNum = 0, TotalTileNum = 121");
    EXPECT_EQ(jig[11], "Rotate = 1");
    EXPECT_EQ(jig[13], "ShapeStyle = 200");
    // The end is exclusive: entries 17 to 22 are the six windows, and the two totals follow at 23
    // and 24.
    const std::vector<std::string> wins(jig.begin() + 17, jig.begin() + 23);
    EXPECT_EQ(wins, (std::vector<std::string>{"Jigs in MW_SIDE0 = 0", "Jigs in MW_SIDE1 = 10",
                                              "Jigs in MW_POCKET0 = 20", "Jigs in MW_POCKET1 = 30",
                                              "Jigs in MW_POCKET2 = 40", "Jigs in MW_POCKET3 = 50"}));
    EXPECT_EQ(jig[23], "iUnsolvedNum = 100");
    EXPECT_EQ(jig[24], "iSolvedPercent = 17");

    EXPECT_EQ(sectionLines(text, "Options"),
              (std::vector<std::string>{"bPlaySound: 1", "bEmbossStyle: 2", "bShowJoin: 1", "iStuckKoef: 12",
                                        "sDnSrc: 127.0.0.1:8080"}));
    EXPECT_EQ(sectionLines(text, "Screen"),
              (std::vector<std::string>{"Frame: 1280.000000 x 1024.000000",
                                        "VisibleFrame: 1280.000000 x 1000.500000",
                                        "iScreenWH: 1280 x 1024",
                                        "iMaxMainViewW,iMaxMainViewH: 1276 x 940",
                                        "NSScreen mainScreen depth = 24",
                                        "NSBitsPerSampleFromDepth = 8",
                                        "NSColorSpaceFromDepth = RGB",
                                        "NSBitsPerPixelFromDepth = 32",
                                        "NSPlanarFromDepth = 0",
                                        "supportedWindowDepths (BitsPerPixel): 32, 64, ",
                                        "Name: screen-0",
                                        "DevicePixelRatio: 1.000000",
                                        "fScrScaleFactor = 1.000000",
                                        "fWinScaleFactor = 0.000000",
                                        "wantsBestResolutionOpenGLSurface = 0"}));
    // The profile's "_name" entry is left out.
    EXPECT_EQ(sectionLines(text, "OS"),
              (std::vector<std::string>{"iOSVer: 145", "System Version = Debian GNU/Linux 12"}));
    EXPECT_EQ(sectionLines(text, "Hardware"), (std::vector<std::string>{"Processor Name = Some CPU"}));
    EXPECT_EQ(sectionLines(text, "Storage"),
              (std::vector<std::string>{"Total Storage = 250.00 Gb", "Available Storage = 12.35 Gb"}));
    // The closing rule ends this list because no header follows OpenGL. The origins read zero
    // because the fixed display sets only its size.
    EXPECT_EQ(sectionLines(text, "OpenGL"),
              (std::vector<std::string>{"Number of displays = 1", "", "Info for display 0", "CGDisplayBounds:",
                                        "width=1280.000000", "height=1024.000000", "origin_x=0.000000",
                                        "origin_y=0.000000", "CGDisplayMode W,H = 1280 x 1024",
                                        "CGDisplayMode RefreshRate = 60.000000", "", "RendererInfo:",
                                        "deviceVRAM=512", "deviceTextureRAM=512", std::string(40, '=')}));
}

TEST(SystemReport, WhatIsMissingLeavesItsLinesOut)
{
    TReportInputs in = fixedInputs();
    in.supportedDepths.clear();
    in.software.reset();
    in.hardware.reset();
    in.storage.reset();
    in.displays.clear();
    const std::string text = buildSystemReport(in);

    // No game: the Options header follows the App lines.
    EXPECT_EQ(text.find("------ Jigsaw"), std::string::npos);
    EXPECT_NE(text.find("CFBundleName: Tolva Jigsaw Yemora\n\n------ Options ------\n"), std::string::npos);
    EXPECT_EQ(text.find("MW_POCKET"), std::string::npos);
    // With no depths the label stays, with its trailing space and nothing after it.
    EXPECT_NE(text.find("\nsupportedWindowDepths (BitsPerPixel): \n"), std::string::npos);
    EXPECT_EQ(sectionLines(text, "OS"), (std::vector<std::string>{"iOSVer: 145"}));
    // The text above was built while the version was still set, so the next check builds a new
    // report. Later checks on `text` still see the old one.
    in.osVer.reset();
    EXPECT_NE(buildSystemReport(in).find("------ OS ------\n\n\n------ Hardware"), std::string::npos);
    EXPECT_NE(text.find("------ Hardware ------\n\n\n------ Storage ------\n\n\n------ OpenGL ------\n\n"
                        "Number of displays = 0\n" + std::string(40, '=') + "\n"),
              std::string::npos);

    // A game whose pocket windows do not exist lists only the windows there are.
    in.gameOpen = true;
    // Clears every window's count, so that only the one set next is listed. A window without a
    // count differs from one that holds 0.
    in.winJigs = {};
    in.winJigs[0] = 5;
    const std::vector<std::string> jig = sectionLines(buildSystemReport(in), "Jigsaw");
    EXPECT_EQ(std::count_if(jig.begin(), jig.end(), [](const std::string &l) { return l.find("Jigs in") == 0; }), 1);

    // More displays than the list holds.
    in.displays.resize(40);
    EXPECT_NE(buildSystemReport(in).find("Number of displays = 32\n"), std::string::npos);
}

// What the report gathers itself states this program and this system: its
// own version, and no value that is not a fact of Linux.
TEST(SystemReport, GatheredValuesAreThisProgramsAndThisSystems)
{
    TReportInputs in;
    collectGameReportInputs(in);
    EXPECT_EQ(in.versionText, std::string("Linux Version ") + kAppVersion);
    EXPECT_EQ(in.bundleVersion, std::optional<std::string>(kAppVersion));
    // The message is evaluated only when the check fails, which is when there is a value to
    // dereference.
    EXPECT_FALSE(in.osVer) << *in.osVer;
    const std::string text = buildSystemReport(in);
    EXPECT_EQ(text.find("(null)"), std::string::npos);
    EXPECT_EQ(text.find("iOSVer"), std::string::npos);
    // Spells the version out, where the check above compares with the constant, so a new
    // kAppVersion needs this line changed too. at() throws on an empty section instead of reading
    // past its end.
    EXPECT_EQ(sectionLines(text, "App").at(0), "Linux Version 1.6");
}

TEST(SystemReport, FileInTheDataFolderAndUnwritableTargets)
{
    OFileNames names("/opt/res");
    // No path and an empty path both fall back to the default name in the data folder; a given
    // path is used unchanged.
    EXPECT_EQ(systemReportPath(names, std::nullopt), names.sJigsPath + "/tolva-report.txt");
    EXPECT_EQ(systemReportPath(names, ""), names.sJigsPath + "/tolva-report.txt");
    EXPECT_EQ(systemReportPath(names, "/x/r.txt"), "/x/r.txt");

    const fs::path dir = fs::temp_directory_path() / "report";
    // Creates the parent as well and accepts folders that already exist, so the test can run again
    // over what an earlier run left.
    fs::create_directories(dir / "a folder");
    const std::string text = buildSystemReport(fixedInputs());
    ASSERT_TRUE(saveSystemReport((dir / "r.txt").string(), text));
    EXPECT_EQ(readFileText((dir / "r.txt").string()), text);

    // A missing folder, and a folder in the way of the file: nothing is
    // written and an old report stays whole.
    EXPECT_FALSE(saveSystemReport((dir / "missing" / "r.txt").string(), text));
    EXPECT_FALSE(saveSystemReport((dir / "a folder").string(), text));
    EXPECT_TRUE(fs::is_directory(dir / "a folder"));
    // Also shows that the failed save left no partial file inside the folder.
    EXPECT_TRUE(fs::is_empty(dir / "a folder"));
    EXPECT_EQ(readFileText((dir / "r.txt").string()), text);
}

TEST(SystemReport, PathsLeaveOutTheHomeFolder)
{
    // The home folder counts only as whole path components: /home/ann must not match /home/anna,
    // and a slash at its end makes no difference. A home of "/" or "" shortens nothing, otherwise
    // /srv/x would turn into ~/srv/x.
    struct Case {
        const char *path, *home, *expected;
    } cases[] = {
        {"/home/ann/.local/share/Tolva Jigsaw Yemora", "/home/ann", "~/.local/share/Tolva Jigsaw Yemora"},
        {"/home/ann/x.svm", "/home/ann/", "~/x.svm"},
        {"/home/ann", "/home/ann", "~"},
        {"/home/anna/x.svm", "/home/ann", "/home/anna/x.svm"},
        {"/usr/share/tolva-jigsaw-yemora", "/home/ann", "/usr/share/tolva-jigsaw-yemora"},
        {"/srv/x", "/", "/srv/x"},
        {"/srv/x", "", "/srv/x"},
        {"", "/home/ann", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pathWithoutHome(c.path, c.home), c.expected) << c.path << " / " << c.home;
}
