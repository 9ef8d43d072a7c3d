// Writes small valid files for the fuzzing targets of the two game file
// readers: <out>/jig_file/*.tlv and <out>/saved_game/*.svm. The pictures are
// tiny so that every run of a target stays fast.
//
//   game-file-seeds <seed folder>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/game_files.h"
#include "foundations/image_codecs.h"
#include "foundations/utils.h"
#include "tests/support/test_game.h"
#include "tools/tool_kit.h"

namespace fs = std::filesystem;

namespace {

// Ends the process with status 1 when encoding fails, so the calls nested in the encodeJigFile
// arguments below never hand on a failed picture.
std::vector<uint8_t> encoded(const OMyImage &img, TImageFileType type) {
    std::vector<uint8_t> out;
    if (!encodePicture(img, type, out)) {
        std::fprintf(stderr, "game-file-seeds: cannot encode a picture\n");
        std::exit(1);
    }
    return out;
}

// Puts x * 16 in the low byte of the colour and y * 16 in the next. The widest picture here has 16
// columns, so the largest value is 15 * 16 = 240; a wider one would spill into the y byte.
OMyImagePtr pattern(int32_t w, int32_t h) {
    OMyImagePtr img = newImageAlpha(w, h, false);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) setPixelRGB(*img, x, y, (x * 16) | (y * 16) << 8);
    return img;
}

void write(const fs::path &p, const std::vector<uint8_t> &b) {
    if (!writeFileReplacing(p.string(), b)) {
        std::fprintf(stderr, "game-file-seeds: cannot write %s: %s\n", p.c_str(), std::strerror(errno));
        std::exit(1);
    }
}

}  // namespace

static const char *const kToolName = "game-file-seeds";
static const char *const kToolUsage =
    "usage: game-file-seeds <seed folder>\n  Writes small valid jigsaw files and saved games for the fuzzing targets.\n";

static int toolMain(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: game-file-seeds <seed folder>\n");
        return 2;
    }
    const fs::path out = argv[1];
    fs::create_directories(out / "jig_file");
    fs::create_directories(out / "saved_game");

    // The size passed first is that of the second picture, 12 x 8; the first picture is half as
    // wide and high. The PNG seed keeps that ratio but passes 0 and an empty text.
    write(out / "jig_file" / "bmp.tlv",
          encodeJigFile(12, 8, 3, encoded(*pattern(6, 4), TImageFileType::BMP), "Small.",
                        encoded(*pattern(12, 8), TImageFileType::BMP)));
    write(out / "jig_file" / "png.tlv",
          encodeJigFile(16, 12, 0, encoded(*pattern(8, 6), TImageFileType::PNG), "",
                        encoded(*pattern(16, 12), TImageFileType::PNG)));

    // Saved games go through the game's own writer, in a private data folder.
    toolkit::TPrivateDataHome home(kToolName, "");
    if (!home.ok()) return 1;
    OFileNames names(TOLVA_SOURCE_RESOURCES);
    pFileNames = &names;
    createPlayWins();
    struct Seed {
        const char *name;
        TTestGameSpec spec;
    } seeds[] = {
        {"grid.svm", {24, 16, 3, 2, false, true, 5, "grid", "grid"}},
        {"frame.svm", {48, 44, 2, 1, true, false, 9, "frame", "frame"}},
    };
    for (const Seed &s : seeds) {
        // The save call gets only a path and a flag, so the game reaches it through global state,
        // which has to be set up anew for each seed.
        makeTestGame(s.spec);
        miThumb = pattern(6, 4);
        const std::string path = names.sJigsPath + "/" + s.name;
        if (!saveSolveFile(path, true)) return 1;
        // Without overwrite_existing, copy_file would throw on a second run over the same seed
        // folder.
        fs::copy_file(path, out / "saved_game" / s.name, fs::copy_options::overwrite_existing);
    }
    freePlayWins();
    // names is a local, so the global must not keep its address after the return.
    pFileNames = nullptr;
    return 0;
}

int main(int argc, char **argv) {
    return toolkit::runTool(kToolName, kToolUsage, argc, argv, [&] {
        // The output folder first, before anything is drawn.
        if (argc >= 2 && argv[1][0] != '-' && !toolkit::outputFolder(kToolName, argv[1])) return 1;
        return toolMain(argc, argv);
    });
}
