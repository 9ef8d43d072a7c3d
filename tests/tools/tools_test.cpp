// The project's command-line tools as a maintainer runs them: every tool
// answers --help without touching a file; every tool that reads a file
// refuses bad inputs (empty, truncated, garbage, a huge header, a folder, a
// named pipe, a device, an unreadable file, a dangling link) with the reason,
// a non-zero exit status and no file changed, and never blocks; the save
// benchmark keeps its work files out of the player's data folder; and the
// scene benchmark fails when it cannot write the shot it was asked for.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "tests/support/child_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/test_display.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// The tools built with the tests: "name=path|name=path|...".
std::map<std::string, std::string> toolPaths() {
    std::map<std::string, std::string> out;
    const std::string all = TOLVA_TOOLS;
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find('|', at);
        if (end == std::string::npos) end = all.size();
        const std::string item = all.substr(at, end - at);
        const size_t eq = item.find('=');
        if (eq != std::string::npos) out[item.substr(0, eq)] = item.substr(eq + 1);
        at = end + 1;
    }
    return out;
}

class Tools : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tolva-tools-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        // The player's folders, watched: no tool may write there.
        home = dir / "home";
        fs::create_directories(home);
        // The display too: a test may start an X server of its own.
        for (const char *var : {"HOME", "XDG_DATA_HOME", "DISPLAY", "XAUTHORITY"})
            if (const char *v = std::getenv(var)) saved[var] = v;
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        tools = toolPaths();
    }
    void TearDown() override {
        for (const char *var : {"HOME", "XDG_DATA_HOME", "DISPLAY", "XAUTHORITY"}) {
            if (saved.count(var)) setenv(var, saved[var].c_str(), 1);
            else unsetenv(var);
        }
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path work(const std::string &name) {
        const fs::path p = dir / name;
        fs::create_directories(p);
        return p;
    }

    fs::path dir, home;
    std::map<std::string, std::string> saved;
    std::map<std::string, std::string> tools;
};

TEST_F(Tools, EveryToolAnswersHelpWithoutTouchingAFile) {
    ASSERT_GE(tools.size(), 10u);
    for (const auto &[name, path] : tools) {
        SCOPED_TRACE(name);
        const fs::path cwd = work("help-" + name);
        const auto before = folderSnapshot(dir);
        const tolva_test::TChildResult r = tolva_test::runProgram({path, "--help"}, cwd.string(), false, 60);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.rfind("usage:", 0), 0u) << r.out;
        EXPECT_EQ(folderSnapshot(dir), before);
    }
}

TEST_F(Tools, ReadingToolsRefuseBadInputsWithTheirReason) {
    const std::string src = std::string(TOLVA_SOURCE_DIR);
    const std::string picture = src + "/resources/col-gamma.png";
    struct TTool {
        const char *name;
        std::string sample;  // a good input, for the truncated and huge-header cases
        size_t hugeAt;       // a 32-bit size field in it
        bool content;        // whether it reads what is in the file (else any bytes do)
        std::function<std::vector<std::string>(const std::string &bad)> args;
        std::string warnsOnly = "";  // the case it goes through with a warning
    };
    const TTool readers[] = {
        {"tolva-pack", picture, 16, true, [](const std::string &b) { return std::vector<std::string>{b, "out.tlv"}; }},
        {"tolva-thumb", picture, 16, true, [](const std::string &b) { return std::vector<std::string>{b, "out.jpg"}; }},
        {"tolva-cut", picture, 16, true,
         [](const std::string &b) { return std::vector<std::string>{b, "--out", "cut"}; }},
        // A listing shows a broken header's entry with a warning (the
        // extraction below refuses it).
        {"tolva-rar", src + "/tests/fuzz/seeds/fuzz_rar/stored.rar", 31, true,
         [](const std::string &b) { return std::vector<std::string>{"list", b}; }, "huge header"},
        {"tolva-rar", src + "/tests/fuzz/seeds/fuzz_rar/stored.rar", 31, true,
         [](const std::string &b) { return std::vector<std::string>{"extract", b, "tiny.txt", "out.bin"}; }},
        {"tolva-rar", picture, 16, false,
         [](const std::string &b) { return std::vector<std::string>{"pack", "out.rar", b}; }},
        {"make_figures", src + "/tools/figures/figures.txt", 0, true,
         [](const std::string &b) { return std::vector<std::string>{b, "out.dat"}; }},
    };
    struct TInput {
        const char *name;
        std::function<void(const std::string &, const TTool &)> make;
        const char *message;
        bool content;  // a case of what the file holds, not of what it is
    };
    const TInput inputs[] = {
        {"empty", [](const std::string &p, const TTool &) { writeFileBytes(p, {}); }, "", true},
        {"truncated",
         [](const std::string &p, const TTool &t) {
             Bytes b = readFileBytes(t.sample);
             b.resize(b.size() / 2);
             writeFileBytes(p, b);
         },
         "", true},
        {"garbage",
         [](const std::string &p, const TTool &) {
             Bytes b(600);
             uint32_t x = 88172645u;
             for (uint8_t &c : b) c = uint8_t((x ^= x << 13, x ^= x >> 17, x ^= x << 5));
             writeFileBytes(p, b);
         },
         "", true},
        {"huge header",
         [](const std::string &p, const TTool &t) {
             Bytes b = readFileBytes(t.sample);
             if (t.hugeAt == 0) {
                 // Text has no size field: a line with a huge number instead.
                 const std::string line = "figure huge 99999999999999999999 99999999999999999999\n";
                 b.insert(b.begin(), line.begin(), line.end());
             } else {
                 for (size_t k = 0; k < 4; ++k) b[t.hugeAt + k] = k == 0 ? 0x7F : 0xF0;
             }
             writeFileBytes(p, b);
         },
         "", true},
        {"folder", [](const std::string &p, const TTool &) { fs::create_directory(p); }, "is a folder", false},
        {"named pipe", [](const std::string &p, const TTool &) { ::mkfifo(p.c_str(), 0644); }, "is a named pipe", false},
        {"device", [](const std::string &p, const TTool &) { fs::create_symlink("/dev/zero", p); }, "is a device", false},
        {"unreadable",
         [](const std::string &p, const TTool &t) {
             fs::copy_file(t.sample, p);
             fs::permissions(p, fs::perms::none);
         },
         "Permission denied", false},
        {"dangling link", [](const std::string &p, const TTool &) { fs::create_symlink("gone", p); },
         "is a link to nothing", false},
    };
    int k = 0;
    for (const TTool &t : readers) {
        ASSERT_TRUE(tools.count(t.name)) << t.name;
        ++k;
        for (const TInput &in : inputs) {
            if (in.content && !t.content) continue;
            SCOPED_TRACE(std::string(t.name) + " " + t.args("BAD")[0] + ", " + in.name);
            const fs::path cwd = work("case-" + std::to_string(k) + "-" + in.name);
            in.make((cwd / "bad").string(), t);
            const auto before = folderSnapshot(cwd);
            std::vector<std::string> argv{tools.at(t.name)};
            for (const std::string &a : t.args("bad")) argv.push_back(a);
            const tolva_test::TChildResult r = tolva_test::runProgram(argv, cwd.string(), true, 120);
            ASSERT_TRUE(r.finished) << "the tool blocked or crashed: " << r.err;
            if (t.warnsOnly == in.name) {
                EXPECT_EQ(r.status, 0) << r.err;
                EXPECT_NE(r.err.find("file header broken"), std::string::npos) << r.err;
                continue;
            }
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_NE(r.err.find(std::string(t.name) + ": "), std::string::npos) << "no reason given: " << r.err;
            if (*in.message) {
                EXPECT_NE(r.err.find(in.message), std::string::npos) << r.err;
            }
            EXPECT_EQ(folderSnapshot(cwd), before);
        }
    }
    EXPECT_EQ(folderSnapshot(home), (std::map<std::string, std::string>{}));
}

TEST_F(Tools, TheSceneBenchFailsWhenItCannotWriteAShot) {
    if (!tools.count("tolva-scene-bench")) GTEST_SKIP() << "a tree without the GUI";
    const tolva_test::TestDisplay display;  // the benchmark shows its view
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    const fs::path cwd = work("scene");
    fs::create_directory(cwd / "folder");
    struct TCase {
        const char *option, *target;
        int status;
        const char *message;
    };
    const TCase cases[] = {
        {"--shot", "shot.png", 0, ""},
        {"--shot", "missing/shot.png", 1, "cannot write missing/shot.png: "},
        {"--shot-all", "folder", 1, "cannot write folder: "},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.target);
        const tolva_test::TChildResult r = tolva_test::runProgram(
            {tools.at("tolva-scene-bench"), "--frames", "30", "--width", "80", "--height", "80", c.option, c.target},
            cwd.string(), false, 300);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status == 0)
            EXPECT_GT(fs::file_size(cwd / c.target), 0u);
        else
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST_F(Tools, TheSaveBenchKeepsItsWorkFilesToItself) {
    ASSERT_TRUE(tools.count("tolva-save-bench"));
    const std::string bench = tools.at("tolva-save-bench");
    const fs::path cwd = work("bench");
    writeFileBytes((cwd / "a-file").string(), {1, 2, 3});
    ::mkfifo((cwd / "a-pipe").c_str(), 0644);
    struct TCase {
        std::vector<std::string> args;
        int status;
        const char *message;
    };
    const TCase refused[] = {
        {{"a-file"}, 1, "a-file: is no folder"},
        {{"a-pipe"}, 1, "a-pipe: is no folder"},
        {{"one", "two"}, 2, "more than one folder"},
        {{"--frames"}, 2, "unknown option --frames"},
    };
    for (const TCase &c : refused) {
        SCOPED_TRACE(c.args[0]);
        const auto before = folderSnapshot(dir);
        std::vector<std::string> argv{bench};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const tolva_test::TChildResult r = tolva_test::runProgram(argv, cwd.string(), false, 60);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(folderSnapshot(dir), before);
    }
    // A relative work folder: the benchmark runs in a folder of its own
    // inside it, removes it at the end, and the player's folders stay empty.
    fs::create_directory(cwd / "rel");
    const tolva_test::TChildResult r = tolva_test::runProgram({bench, "rel"}, cwd.string(), false, 600);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("in-place save: "), std::string::npos) << r.out;
    EXPECT_TRUE(fs::is_empty(cwd / "rel"));
    EXPECT_EQ(folderSnapshot(home), (std::map<std::string, std::string>{}));
}

TEST_F(Tools, ABadArgumentIsNamed) {
    struct TCase {
        const char *tool;
        std::vector<std::string> args;
        const char *message;
    };
    const TCase cases[] = {
        {"tolva-play-bench", {"--frobnicate"}, "unknown argument --frobnicate"},
        {"tolva-play-bench", {"--ops", "x"}, "--ops needs a whole number"},
        {"tolva-play-bench", {"--runs"}, "--runs needs a whole number"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.args[0]);
        std::vector<std::string> argv{tools.at(c.tool)};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const tolva_test::TChildResult r = tolva_test::runProgram(argv, work("args").string(), false, 60);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(std::string(c.tool) + ": " + c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
    }
}

// A JPEG cut short decodes with its missing rows grey and only a warning of
// the codec: a tool that makes a jigsaw or a thumbnail of it refuses it.
TEST_F(Tools, PictureToolsRefuseAPictureTheDecoderReportsAsDamaged) {
    Bytes jpeg = readFileBytes(std::string(TOLVA_SOURCE_DIR) + "/resources/wood4-1600.jpg");
    jpeg.resize(jpeg.size() / 2);
    for (const char *tool : {"tolva-pack", "tolva-thumb"}) {
        SCOPED_TRACE(tool);
        const fs::path cwd = work(std::string("damaged-") + tool);
        writeFileBytes((cwd / "cut.jpg").string(), jpeg);
        const auto before = folderSnapshot(cwd);
        const tolva_test::TChildResult r = tolva_test::runProgram({tools.at(tool), "cut.jpg", "out"}, cwd.string(), false, 60);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(std::string(tool) + ": cut.jpg: picture damaged: "), std::string::npos) << r.err;
        EXPECT_EQ(folderSnapshot(cwd), before);
    }
}

// What stands where an output goes and is no file is named, and stays.
TEST_F(Tools, WritingToolsSayWhatStandsInTheWayOfTheirOutput) {
    const std::string picture = std::string(TOLVA_SOURCE_DIR) + "/resources/col-gamma.png";
    struct TWriter {
        const char *tool;
        std::vector<std::string> args;  // "OUT" is the output
    };
    const TWriter writers[] = {
        {"tolva-pack", {picture, "OUT"}},
        {"tolva-thumb", {picture, "OUT"}},
        {"tolva-rar", {"pack", "OUT", picture}},
    };
    struct TThing {
        const char *what;
        std::function<void(const std::string &)> make;
    };
    const TThing things[] = {
        {"is a named pipe", [](const std::string &p) { ::mkfifo(p.c_str(), 0644); }},
        {"is a folder", [](const std::string &p) { fs::create_directory(p); }},
        {"is a device", [](const std::string &p) { fs::create_symlink("/dev/null", p); }},
    };
    int k = 0;
    for (const TWriter &w : writers)
        for (const TThing &t : things) {
            SCOPED_TRACE(std::string(w.tool) + ": " + t.what);
            const fs::path cwd = work("in-the-way-" + std::to_string(++k));
            t.make((cwd / "out").string());
            const auto before = folderSnapshot(cwd);
            std::vector<std::string> argv{tools.at(w.tool)};
            for (const std::string &a : w.args) argv.push_back(a == "OUT" ? "out" : a);
            const tolva_test::TChildResult r = tolva_test::runProgram(argv, cwd.string(), false, 60);
            ASSERT_TRUE(r.finished);
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find(std::string(w.tool) + ": cannot write out: " + t.what), std::string::npos) << r.err;
            EXPECT_EQ(folderSnapshot(cwd), before);
        }
}

// tolva-cut --out writes two pictures; a disk that fills up between them
// (here a limit on the size of a file that the piece map fits and the
// picture does not) leaves both as they were, not one new and one old.
TEST_F(Tools, CutWritesBothPicturesOrNeither) {
    const std::string picture = std::string(TOLVA_SOURCE_DIR) + "/resources/col-gamma.png";
    const fs::path cwd = work("cut-full");
    auto cut = [&](const std::string &limit) {
        std::vector<std::string> argv{tools.at("tolva-cut"), picture, "--level", "10", "--out", "out"};
        if (!limit.empty())
            argv.insert(argv.begin(), {"/bin/sh", "-c", "trap '' XFSZ; exec prlimit --fsize=" + limit + " -- \"$@\"", "sh"});
        return tolva_test::runProgram(argv, cwd.string(), false, 120);
    };
    tolva_test::TChildResult r = cut("");
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto mapSize = fs::file_size(cwd / "out" / "map.png"), pictureSize = fs::file_size(cwd / "out" / "reassembled.png");
    ASSERT_LT(mapSize + 1000, pictureSize);
    writeFileBytes((cwd / "out" / "map.png").string(), {'o', 'l', 'd'});
    writeFileBytes((cwd / "out" / "reassembled.png").string(), {'o', 'l', 'd'});
    auto before = folderSnapshot(cwd / "out");
    r = cut(std::to_string((mapSize + pictureSize) / 2));
    ASSERT_TRUE(r.finished) << r.err;
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("tolva-cut: cannot write "), std::string::npos) << r.err;
    EXPECT_EQ(folderSnapshot(cwd / "out"), before);  // no temporary file left either
}

}  // namespace
