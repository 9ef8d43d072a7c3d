// Every reader of a file from outside (jigsaw file, saved game, RAR archive,
// language file, settings file, figure data file, knob-glyph strip) against a table of bad
// inputs: an empty file, a truncated one, garbage, a header with a huge size
// field, a folder, a named pipe, a device, an unreadable file and a dangling
// link. Each is refused with its reason, none blocks, and no file changes.
// Each case runs in a child process with a time limit, so that a reader that
// blocks fails the test instead of holding it up.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "app/game_files.h"
#include "app/settings.h"
#include "builder/figures.h"
#include "builder/knobs.h"
#include "foundations/file_names.h"
#include "foundations/image.h"
#include "foundations/lang.h"
#include "foundations/log.h"
#include "foundations/utils.h"
#include "library/rar.h"
#include "tests/support/child_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/folder_snapshot.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

const std::string kSeeds = std::string(TOLVA_SOURCE_RESOURCES) + "/../tests/fuzz/seeds/";

struct TReader {
    const char *name;
    const char *ext;        // the extension its files have
    std::string sample;     // a good file, for the truncated and huge-header cases
    size_t hugeAt;          // where a 32-bit size field lies in it
    // Reads the file; false when refused. Messages go to the log or to *why.
    std::function<bool(const std::string &, std::string &why)> read;
};

// The bad input of one case, made at path.
struct TBadInput {
    const char *name;
    std::function<void(const std::string &path, const TReader &)> make;
    const char *message;  // a text the refusal must contain; "" for any reason
};

class OutsideFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tolva-bad-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        names = std::make_unique<OFileNames>(TOLVA_SOURCE_RESOURCES);
        pFileNames = names.get();
    }
    void TearDown() override {
        pFileNames = nullptr;
        names.reset();
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    fs::path dir;
    std::unique_ptr<OFileNames> names;
};

// What a reader logged or said, one line each.
std::string readAndTell(const TReader &r, const std::string &path) {
    std::string lines, why;
    setLogSink([&](const std::string &l) { lines += l + "\n"; });
    const bool ok = r.read(path, why);
    setLogSink({});
    return std::string(ok ? "read" : "refused") + "\n" + lines + why;
}

TEST_F(OutsideFiles, EveryReaderRefusesBadInputsWithItsReasonAndChangesNothing) {
    const TReader readers[] = {
        {"jigsaw file", "tlv", kSeeds + "jig_file/png.tlv", 27,
         [](const std::string &p, std::string &) { return readJigHeader(p, false); }},
        {"saved game", "svm", kSeeds + "saved_game/grid.svm", 19,
         [](const std::string &p, std::string &) { return readSolveHeader(p, false); }},
        // Its entry extracted, as a download is: listing alone passes over a
        // broken header as the reader's walk is meant to.
        {"RAR archive", "rar", kSeeds + "fuzz_rar/stored.rar", 31,
         [](const std::string &p, std::string &) { return extractRarFile(p, "tiny.txt").has_value(); }},
        {"language file", "lng", kSeeds + "strings_file/english.lng", 0,
         [](const std::string &p, std::string &why) { return readStringsFile(p, &why).has_value(); }},
        {"settings file", "plist", kSeeds + "settings_file/full.plist", 0,
         [](const std::string &p, std::string &) {
             pFileNames->sSettings = p;
             return readSettingsFile().has_value();
         }},
        {"figure file", "dat", kSeeds + "figure_file/pic_tolva.dat", 8,
         [](const std::string &p, std::string &) { return loadFigureShapesFromFile(p); }},
        {"glyph strip", "gif", std::string(TOLVA_SOURCE_RESOURCES) + "/fig0-gray.gif", 6,
         [](const std::string &p, std::string &) {
             miKnobGlyphs = newImageFromFile(p, false);
             measureKnobGlyphs();
             return bKnobGlyphsUsable;
         }},
    };
    const TBadInput inputs[] = {
        {"empty", [](const std::string &p, const TReader &) { writeFileBytes(p, {}); }, ""},
        {"truncated",
         [](const std::string &p, const TReader &r) {
             Bytes b = readFileBytes(r.sample);
             b.resize(b.size() * 47 / 100 & ~size_t(1));
             writeFileBytes(p, b);
         },
         ""},
        {"garbage",
         [](const std::string &p, const TReader &) {
             Bytes b(600);
             uint32_t x = 2463534242u;
             for (uint8_t &c : b) c = uint8_t((x ^= x << 13, x ^= x >> 17, x ^= x << 5));
             writeFileBytes(p, b);
         },
         ""},
        {"huge header",
         [](const std::string &p, const TReader &r) {
             if (r.hugeAt == 0) {
                 // No size field of its own: a file larger than any it reads.
                 writeFileBytes(p, {0xFF, 0xFE});
                 fs::resize_file(p, uintmax_t(1) << 31);
                 return;
             }
             Bytes b = readFileBytes(r.sample);
             for (size_t k = 0; k < 4; ++k) b[r.hugeAt + k] = k == 3 ? 0x7F : 0xF0;
             writeFileBytes(p, b);
         },
         ""},
        {"folder", [](const std::string &p, const TReader &) { fs::create_directory(p); }, "is a folder"},
        {"named pipe", [](const std::string &p, const TReader &) { ::mkfifo(p.c_str(), 0644); }, "is a named pipe"},
        {"device", [](const std::string &p, const TReader &) { fs::create_symlink("/dev/zero", p); }, "is a device"},
        {"unreadable",
         [](const std::string &p, const TReader &r) {
             fs::copy_file(r.sample, p);
             fs::permissions(p, fs::perms::none);
         },
         "Permission denied"},
        {"dangling link", [](const std::string &p, const TReader &) { fs::create_symlink("gone", p); },
         "is a link to nothing"},
    };
    for (const TReader &r : readers) {
        for (const TBadInput &in : inputs) {
            SCOPED_TRACE(std::string(r.name) + ", " + in.name);
            const fs::path folder = dir / (std::string(r.ext) + "-" + in.name);
            fs::create_directory(folder);
            const std::string path = (folder / (std::string("bad.") + r.ext)).string();
            in.make(path, r);
            const auto before = folderSnapshot(folder);
            const tolva_test::TChildResult res =
                tolva_test::runInChild([&] { return readAndTell(r, path); }, true, 60);
            ASSERT_TRUE(res.finished) << "the reader blocked or crashed";
            // An empty strings file is a dictionary without keys.
            const bool valid = std::string(r.ext) == "lng" && std::string(in.name) == "empty";
            EXPECT_EQ(res.out.rfind(valid ? "read\n" : "refused\n", 0), 0u) << res.out;
            // The jigsaw header reader passes over a path where no file is
            // without a word, as the open dialog's scans expect.
            const bool silent = valid || (std::string(r.ext) == "tlv" && std::string(in.name) == "dangling link");
            if (!silent) {
                EXPECT_GT(res.out.size(), std::string("refused\n").size()) << "no reason given";
            }
            if (*in.message && !silent) {
                EXPECT_NE(res.out.find(in.message), std::string::npos) << res.out;
            }
            EXPECT_EQ(folderSnapshot(folder), before);
        }
    }
}

}  // namespace
