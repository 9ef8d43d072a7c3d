// Folder and file names, file-type tests, platform queries.
#include "foundations/file_names.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/env_var.h"

namespace fs = std::filesystem;

namespace {

// mkdtemp writes the unique name over the six X characters in place, so the template has to live
// in a writable string and not in a literal. The caller owns the directory and removes it with
// fs::remove_all at the end of its test.
fs::path makeTempDir()
{
    std::string tmpl = (fs::temp_directory_path() / "tolva-fn-XXXXXX").string();
    return mkdtemp(tmpl.data());
}

void writeFile(const fs::path &p, const std::string &text)
{
    // An ofstream creates a missing file but not a missing folder, so the parents come first. The
    // stream is a temporary: it is closed at the end of its statement, and the text is on disk
    // when the function returns.
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

} // namespace

TEST(DataFolder, FollowsTheXdgDataHome)
{
    // A null xdg stands for an unset variable. Unset, empty and relative values fall back to
    // .local/share under the home folder.
    struct Case {
        const char *xdg;
        const char *home;
        const char *expected;
    } cases[] = {
        {"/tmp/xdg", "/home/u", "/tmp/xdg/Tolva Jigsaw Yemora"},
        {"/tmp/xdg/", "/home/u", "/tmp/xdg/Tolva Jigsaw Yemora"},
        {"/tmp//a/../xdg", "/home/u", "/tmp/xdg/Tolva Jigsaw Yemora"},
        {nullptr, "/home/u", "/home/u/.local/share/Tolva Jigsaw Yemora"},
        {"", "/home/u/", "/home/u/.local/share/Tolva Jigsaw Yemora"},
        // A relative data home is not a valid XDG setting.
        {"relative/dir", "/home/u", "/home/u/.local/share/Tolva Jigsaw Yemora"},
    };
    for (const Case &c : cases) {
        EnvVar xdg("XDG_DATA_HOME", c.xdg);
        EnvVar home("HOME", c.home);
        // The result is normalised and has no doubled slash: "/tmp//a/../xdg" becomes "/tmp/xdg"
        // before the folder name is appended.
        EXPECT_EQ(dataFolderPath(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(FileNames, FormsEveryPathAndPreparesTheDataFolder)
{
    const fs::path tmp = makeTempDir();
    // The data home itself does not exist yet: the folder is made with its parents.
    EnvVar xdg("XDG_DATA_HOME", (tmp / "share" / "deep").c_str());
    const std::string d = (tmp / "share" / "deep" / "Tolva Jigsaw Yemora").string();

    // The constructor alone creates the data folder, as no other call is made before the check.
    // The trailing slash of the argument is dropped in sResourcePath.
    OFileNames fn("/opt/res/");
    EXPECT_TRUE(fs::is_directory(d));
    EXPECT_FALSE(fn.bOpen);
    EXPECT_EQ(fn.sResourcePath, "/opt/res");
    EXPECT_EQ(fn.sJigsPath, d);
    EXPECT_EQ(fn.sSettings, d + "/settings.dat");
    EXPECT_EQ(fn.sTempSolve, d + "/tolva.svt");
    EXPECT_EQ(fn.sAutoSaved, d + "/autosaved.svm");
    // The three resource folders keep a trailing slash, so a file name can be appended directly,
    // while sJigsPath has none.
    EXPECT_EQ(fn.sThumbPath, "/opt/res/thumb_yem/");
    EXPECT_EQ(fn.sDistJigsPath, "/opt/res/jigs_yem/");
    EXPECT_EQ(fn.sDataPic, "/opt/res/pic_tolva.dat");
    EXPECT_EQ(fn.sLangPath, "/opt/res/language/");
    EXPECT_EQ(fn.sSetJigExt, "tlv");
    EXPECT_EQ(fn.sSolveExt, "svm");
    EXPECT_EQ(fn.sJig, "");
    EXPECT_EQ(fn.sSolve, "");

    // A later start: a temporary save left behind is deleted, nothing else is.
    writeFile(d + "/tolva.svt", "half a save");
    writeFile(d + "/autosaved.svm", "game");
    writeFile(d + "/settings.dat", "settings");
    OFileNames again("/opt/res");
    EXPECT_FALSE(fs::exists(d + "/tolva.svt"));
    EXPECT_TRUE(fs::exists(d + "/autosaved.svm"));
    EXPECT_TRUE(fs::exists(d + "/settings.dat"));
    fs::remove_all(tmp);
}

TEST(FileNames, KnowsTheFileTypesByExtension)
{
    const fs::path tmp = makeTempDir();
    // Constructing OFileNames creates a folder and deletes a leftover save, so the data home is
    // pointed at the temporary directory first.
    EnvVar xdg("XDG_DATA_HOME", tmp.c_str());
    OFileNames fn("/res");
    // The text after the last dot of the last path component decides, in either letter case. So
    // "/a/pic.tlv.svm" is a saved game only, "/a/dir.svm/inside" is neither, and a trailing slash
    // is ignored.
    struct Case {
        const char *path;
        bool jigsaw, savedGame;
    } cases[] = {
        {"/a/b/game.svm", false, true},
        {"/a/b/GAME.SVM", false, true},
        {"pic.Tlv", true, false},
        {"/a/pic.tlv", true, false},
        {"/a/game.svm.bak", false, false},
        {"/a/pic.tlv.svm", false, true},
        {"/a/noext", false, false},
        {"/a/dir.svm/inside", false, false},
        {"/a/trailing.tlv/", true, false},
        {"/a/name.", false, false},
        {"", false, false},
        {"/a/x.tlvx", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(fn.isJigsawPath(c.path), c.jigsaw) << c.path;
        EXPECT_EQ(fn.isSavedGamePath(c.path), c.savedGame) << c.path;
    }
    fs::remove_all(tmp);
}

TEST(ResourceFolder, IsTheSourceTreeFromTheBuildTree)
{
    EXPECT_EQ(resourceFolderPath(), fs::path(TOLVA_SOURCE_RESOURCES).lexically_normal().string());
}

TEST(OSVersion, ReadsTheVersionWordOfTheText)
{
    // The result is major * 10 + minor, and a third number is ignored: "10.12.6" gives 10 * 10 +
    // 12 = 112. The capped case stops the major part at 999999, giving 999999 * 10 + 5 = 9999995.
    // The -1 passed in comes back when no version is found.
    struct Case {
        const char *text;
        int expected;
    } cases[] = {
        {"macOS 14.5 (23F79)", 145},
        {"Mac OS X 10.12.6 (16G29)", 112},
        {"OS X 10.11.6 (15G31)", 111},
        {"macOS 11.0 (20A2411)", 110},
        {"macOS 14", -1},            // two words: unchanged
        {"Some System Name", -1},    // no fourth word
        {"A B C word", -1},          // version word without digits
        {"macOS 15 (24A335)", 150},  // no minor part
        {"macOS 99999999999999.5 (x)", 9999995},  // digits capped, no overflow
    };
    for (const Case &c : cases)
        EXPECT_EQ(osVersionFromText(c.text, -1), c.expected) << c.text;
}

TEST(OSVersion, LinuxTakesTheNewestBranchOfEveryGate)
{
    // Cleared first, so that the check below can pass only if readOSVersion really sets the
    // global.
    iOSVer = 0;
    readOSVersion();
    EXPECT_EQ(iOSVer, kNewestOSVer);
    EXPECT_GE(iOSVer, 112);
}

TEST(SystemProfile, ReadsLinuxSources)
{
    const fs::path root = makeTempDir();
    writeFile(root / "etc/os-release",
              "# comment\nNAME=\"Test Linux\"\nVERSION=\"7 (x)\"\nPRETTY_NAME=\"Test Linux 7 \\\"Nice\\\"\"\nID=test\n");
    writeFile(root / "proc/cpuinfo",
              "processor\t: 0\nmodel name\t: Test CPU @ 3GHz\n\nprocessor\t: 1\nmodel name\t: Test CPU @ 3GHz\n");
    // 16318412 * 1024 = 16,710,053,888 bytes, which is 16.71 when divided by 10^9 and rounded.
    writeFile(root / "proc/meminfo", "MemTotal:       16318412 kB\nMemFree: 1 kB\n");

    // Returns the first value stored under the key. The marker keeps a missing key apart from one
    // with an empty value.
    auto find = [](const TSystemProfile &p, const std::string &key) -> std::string {
        for (const auto &[k, v] : p)
            if (k == key)
                return v;
        return "(absent)";
    };
    const auto sw = querySystemProfileAt("SPSoftwareDataType", root.string());
    ASSERT_TRUE(sw);
    EXPECT_EQ(find(*sw, "os_version"), "Test Linux 7 \"Nice\"");
    // The root built here holds no kernel file, so the test fixes only that a value is present,
    // not which one.
    EXPECT_NE(find(*sw, "kernel_version"), "(absent)");

    const auto hw = querySystemProfileAt("SPHardwareDataType", root.string());
    ASSERT_TRUE(hw);
    EXPECT_EQ(find(*hw, "cpu_type"), "Test CPU @ 3GHz");
    // The count follows the "processor" entries, of which the cpuinfo text has two.
    EXPECT_EQ(find(*hw, "number_processors"), "2");
    // 16318412 KiB in decimal gigabytes, as the disks are counted.
    EXPECT_EQ(find(*hw, "physical_memory"), "16.71 GB");

    EXPECT_FALSE(querySystemProfileAt("SPNetworkDataType", root.string()));

    // Without os-release the name is built from NAME and VERSION of the fallback file.
    fs::remove(root / "etc/os-release");
    // One value is in single quotes and the other has none; both must be read, and the quotes must
    // not reach the result.
    writeFile(root / "usr/lib/os-release", "NAME='Other'\nVERSION=2\n");
    const auto sw2 = querySystemProfileAt("SPSoftwareDataType", root.string());
    ASSERT_TRUE(sw2);
    EXPECT_EQ(find(*sw2, "os_version"), "Other 2");
    fs::remove_all(root);
}
