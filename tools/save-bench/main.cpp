// Times the saved-game writer and reader on a 3999-piece game with a
// 2560 x 1440 play picture: a full save (the first one encodes the picture
// and the piece map, later ones write the kept blocks again), the in-place
// save of the state part, and a load with the piece images cut again.
// Each figure is the median of several runs. The files go to a private work
// folder made under FOLDER (default: the system's temporary folder) and
// removed at the end; the player's data folder is never touched.
//
//   tolva-save-bench [FOLDER]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/game_files.h"
#include "builder/piece_images.h"
#include "foundations/utils.h"
#include "tests/support/test_game.h"
#include "tools/tool_kit.h"

namespace {

const char *const kTool = "tolva-save-bench";
const char *const kUsage =
    "usage: tolva-save-bench [FOLDER]\n"
    "  Times saving (in full and in place) and loading a 3999-piece game. The\n"
    "  files go to a work folder of its own made in FOLDER (default: the\n"
    "  system's temporary folder) and removed at the end.\n";

template <class F>
double timeMs(F &&f) {
    const double t0 = nowTime();
    if (!f()) throw std::runtime_error("a save or load failed");
    return (nowTime() - t0) * 1000.0;
}


int run(const std::string &folder) {
    toolkit::TPrivateDataHome home(kTool, folder);
    if (!home.ok()) return 1;
    OFileNames names(TOLVA_SOURCE_RESOURCES);
    pFileNames = &names;
    createPlayWins();
    bEmbossStyle = 1;

    TTestGameSpec spec;
    spec.W = 2560;
    spec.H = 1440;
    spec.cols = 93;
    spec.rows = 43;
    makeTestGame(spec);
    std::printf("game: %d pieces, picture %d x %d\n", rCurJigOpt.TotalTileNum, rCurJigOpt.ImageW,
                rCurJigOpt.ImageH);
    const std::string path = names.sJigsPath + "/bench.svm";
    constexpr int kRuns = 7;

    // Autosaves write no second file, so each full save is one file.
    const double cold = timeMs([&] { return saveSolveFile(names.sJigsPath + "/first.svm", true); });
    std::vector<double> full, inPlace, load;
    for (int i = 0; i < kRuns; ++i) {
        deleteFile(path);
        full.push_back(timeMs([&] { return saveSolveFile(path, true); }));
    }
    for (int i = 0; i < kRuns; ++i) {
        arJigs[size_t(i)].x += 1;
        inPlace.push_back(timeMs([&] { return saveSolveFile(path, true); }));
    }
    for (int i = 0; i < kRuns; ++i)
        load.push_back(timeMs([&] { return readSolveHeader(path, false) && loadSolveBody(path); }));

    std::printf("file: %d bytes\n", fileSize(path));
    std::printf("first full save (encodes picture and piece map): %.1f ms\n", cold);
    std::printf("full save: %.1f ms\n", toolkit::median(full));
    std::printf("in-place save: %.1f ms\n", toolkit::median(inPlace));
    std::printf("load: %.1f ms\n", toolkit::median(load));

    freePlayWins();
    pFileNames = nullptr;
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    return toolkit::runTool(kTool, kUsage, argc, argv, [&] {
        if (argc > 2) return toolkit::usageError(kTool, kUsage, "more than one folder given");
        if (argc == 2 && argv[1][0] == '-') return toolkit::usageError(kTool, kUsage, std::string("unknown option ") + argv[1]);
        return run(argc == 2 ? argv[1] : "");
    });
}
