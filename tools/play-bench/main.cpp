// tolva-play-bench: cuts a generated 4000 x 3000 picture at the finest level
// (grid pieces, a frame, rotation on) as a new game does, lays it out on the
// table, then plays a script of operations through the piece operations the
// mouse and the menus use: pick, carry, drop and join, rotate, select,
// arrange, gather. The game and the script are played several times with the
// same seed, so that every run makes the same operations; an operation's time
// is the least of its runs' times, which leaves out the moments the machine
// gave to other work. Prints the median and the slowest time of each kind
// and, last, the slowest operation of all.
#include <algorithm>
#include <chrono>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "builder/jig_options.h"
#include "builder/new_cut.h"
#include "builder/piece_images.h"
#include "builder/pieces.h"
#include "foundations/image.h"
#include "foundations/interaction.h"
#include "foundations/log.h"
#include "foundations/utils.h"
#include "table/piece_ops.h"
#include "table/play_globals.h"
#include "table/windows.h"
#include "tools/tool_kit.h"

namespace {

constexpr int32_t kPictureW = 4000, kPictureH = 3000, kViewW = 1600, kViewH = 1000;

class QuietHost : public OUiHost {
public:
    void showMessage(const std::string &text) override { std::fprintf(stderr, "tolva-play-bench: %s\n", text.c_str()); }
};

// A picture of smooth colour gradients (grid cuts do not look at the pixels).
OMyImagePtr makePicture() {
    OMyImagePtr img = newImageAlpha(kPictureW, kPictureH, true);
    for (int32_t y = 0; y < kPictureH; ++y)
        for (int32_t x = 0; x < kPictureW; ++x) {
            uint8_t *p = getPixelPtr(*img, x, y);
            p[0] = uint8_t(x * 255 / kPictureW);
            p[1] = uint8_t(y * 255 / kPictureH);
            p[2] = uint8_t((x + y) & 255);
            p[3] = 255;
        }
    return img;
}

using Clock = std::chrono::steady_clock;

// The operations of one run in the order they ran.
class TRun {
public:
    template <class F>
    void time(const char *kind, F &&f) {
        const auto t0 = Clock::now();
        f();
        ops.push_back({kind, std::chrono::duration<double, std::milli>(Clock::now() - t0).count()});
    }
    int32_t count() const { return int32_t(ops.size()); }

    struct Op {
        std::string kind;
        double ms;
    };
    std::vector<Op> ops;
};

// Each operation's least time over the runs, by kind.
void printTimes(const std::vector<TRun> &runs) {
    std::map<std::string, std::vector<double>> byKind;
    const TRun &first = runs.front();
    for (size_t k = 0; k < first.ops.size(); ++k) {
        double ms = first.ops[k].ms;
        for (const TRun &r : runs)
            if (k < r.ops.size() && r.ops[k].kind == first.ops[k].kind) ms = std::min(ms, r.ops[k].ms);
        byKind[first.ops[k].kind].push_back(ms);
    }
    double slowest = 0;
    std::string slowestKind;
    std::printf("%-14s %7s %10s %10s\n", "operation", "count", "median ms", "slowest ms");
    for (auto &[kind, v] : byKind) {
        std::sort(v.begin(), v.end());
        const double median = v[v.size() / 2], worst = v.back();
        std::printf("%-14s %7zu %10.4f %10.4f\n", kind.c_str(), v.size(), median, worst);
        if (worst > slowest) slowest = worst, slowestKind = kind;
    }
    std::printf("slowest operation: %.4f ms (%s)\n", slowest, slowestKind.c_str());
}

// A view point over piece i: its cell's middle turned with the piece, or a
// point of the frame's band.
POINT pointOn(int32_t i) {
    const TJig &j = arJigs[size_t(i)];
    const bool frame = rCurJigOpt.BorderStyle == 1 && i == jigCount() - 1;
    int32_t u = frame ? 5 : j.cell.x - j.mask.x + j.cell.w / 2, v = frame ? 5 : j.cell.y - j.mask.y + j.cell.h / 2;
    int32_t w = j.mask.w, h = j.mask.h;
    for (int32_t r = 0; r < j.rot; ++r) {
        const int32_t nu = h - 1 - v;
        v = u;
        u = nu;
        std::swap(w, h);
    }
    const OMyWin &g = *getWinByIndex(j.win);
    return POINT{g.mrClient.L - g.iScrollL + j.x + u, g.mrClient.T - g.iScrollT + j.y + v};
}

// A whole number of at least 1, the whole text.
bool parseCount(const char *text, int32_t &out) {
    const char *end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, out);
    return error == std::errc() && stop == end && out >= 1;
}

// Cuts and lays out a new game; false when the cut fails.
bool newGame(int32_t seed) {
    freePlayWins();
    freeJigs();
    TNewCutChoice choice;
    choice.level = 0;
    choice.shapeStyle = 4;
    choice.borderStyle = 1;
    choice.rotate = 1;
    choice.seed = seed;
    const TCutResult cut = runNewCut(choice);
    if (cut != TCutResult::Done) {
        std::fprintf(stderr, "tolva-play-bench: %s\n", cutResultText(cut).c_str());
        return false;
    }
    createPlayWins();
    resizePlayWins();
    setTableSize(rCurJigOpt.ImageW, rCurJigOpt.ImageH);
    clearPlayState();
    layoutNewJigs();
    setActiveWin(getWinByIndex(MW_SIDE0));
    return true;
}

// The script: pieces picked, turned to their neighbour's rotation, carried
// and dropped next to it; now and then another piece turned, a rubber band
// drawn and arranged, everything selected, the lost groups gathered.
void play(int32_t seed, int32_t ops, TRun &t) {
    const int32_t n = jigCount();
    std::mt19937 rng(static_cast<uint32_t>(seed));
    int32_t joins = 0, rounds = 0;
    OMyWin *side = getWinByIndex(MW_SIDE0);
    while (t.count() < ops) {
        ++rounds;
        // A piece with a neighbour outside its group.
        int32_t a = -1, q = -1;
        for (int tries = 0; tries < 50 && q < 0; ++tries) {
            a = int32_t(rng() % uint32_t(n));
            const TJig &j = arJigs[size_t(a)];
            for (int16_t s : j.neighbours)
                if (s >= 0 && arJigs[size_t(s)].group != j.group) {
                    q = s;
                    break;
                }
        }
        if (q < 0) break;  // solved
        // Pick it up where it lies.
        const POINT p = pointOn(a);
        int32_t hit = -1;
        t.time("pick", [&] {
            hit = jigAtPoint(p.x, p.y);
            iActiveJig = hit;
            if (hit >= 0) startDragJig(p.x, p.y, false);
        });
        if (hit != a) {
            if (hit >= 0) t.time("drop and join", [&] { dropAndJoinJigs(); });
            continue;
        }
        // Turn the carried group to its neighbour's rotation (the frame's
        // group never turns: it waits for its neighbours to turn instead).
        for (int turns = 0; turns < 3 && arJigs[size_t(a)].rot != arJigs[size_t(q)].rot; ++turns)
            t.time("rotate", [&] { rotateJigGroup(p.x, p.y, true); });
        if (arJigs[size_t(a)].rot != arJigs[size_t(q)].rot) {
            t.time("drop and join", [&] { dropAndJoinJigs(); });
            continue;
        }
        // Carry it over in steps, then drop it a few pixels off its place.
        const POINT e = jigJoinOffset(a, q);
        const POINT from{arJigs[size_t(a)].x, arJigs[size_t(a)].y};
        const POINT to{arJigs[size_t(q)].x + e.x + 3, arJigs[size_t(q)].y + e.y - 2};
        for (int step = 1; step <= 6; ++step) {
            const int32_t mx = p.x + (to.x - from.x) * step / 6, my = p.y + (to.y - from.y) * step / 6;
            bRedrawLevel = 2;
            t.time(step < 6 ? "carry" : "drop and join", [&] {
                dragJigs(mx, my, nullptr, false);
                if (step == 6) {
                    dropAndJoinJigs();
                    gatherLostJigs(side, false);
                }
            });
        }
        joins += arJigs[size_t(a)].group == arJigs[size_t(q)].group;
        // A turn of some other piece where it lies.
        if (rounds % 2 == 0) {
            const int32_t r = int32_t(rng() % uint32_t(n));
            const POINT rp = pointOn(r);
            t.time("rotate", [&] { rotateJigGroup(rp.x, rp.y, rng() % 2 == 0); });
        }
        // A rubber band over part of the table; every other time the
        // selection is arranged.
        if (rounds % 5 == 0) {
            const int32_t L = int32_t(rng() % uint32_t(iTableW - 800)), T = int32_t(rng() % uint32_t(iTableH - 600));
            mrSelRect = myRect(L, T, 800, 600);
            t.time("select", [&] { selectJigs(false); });
            if (rounds % 10 == 0) t.time("arrange", [&] { arrangeJigs(); });
            t.time("unselect", [&] { unselectJigs(); });
        }
        if (rounds % 25 == 0) t.time("select all", [&] {
                selectJigs(true);
                unselectJigs();
            });
        if (rounds % 20 == 0) t.time("gather", [&] { gatherAllLostJigs(); });
    }
    std::printf("run: %d operations in %d rounds, %d joins\n", t.count(), rounds, joins);
}

}  // namespace

static const char *const kToolName = "tolva-play-bench";
static const char *const kToolUsage =
    "usage: tolva-play-bench [--ops N] [--seed S] [--runs R]\n  Times the piece operations of play on a 4000 x 3000 picture cut finest.\n";

static int toolMain(int argc, char **argv) {
    int32_t ops = 10000, seed = 7, runs = 3;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        int32_t *target = arg == "--ops" ? &ops : arg == "--seed" ? &seed : arg == "--runs" ? &runs : nullptr;
        if (!target) return toolkit::usageError(kToolName, kToolUsage, "unknown argument " + arg);
        if (a + 1 >= argc || !parseCount(argv[++a], *target))
            return toolkit::usageError(kToolName, kToolUsage, arg + " needs a whole number of at least 1");
    }
    QuietHost ui;
    setUiHost(&ui);
    setLogSink([](const std::string &line) { std::fprintf(stderr, "tolva-play-bench: %s\n", line.c_str()); });
    miPicture = makePicture();
    iMaxMainViewW = iViewW = kViewW;
    iMaxMainViewH = iViewH = kViewH;
    rWinHooks.viewSize = [] { return SIZE{kViewW, kViewH}; };
    rWinHooks.getCurWin = [] { return getWinByIndex(MW_SIDE0); };

    std::vector<TRun> results(static_cast<size_t>(runs));
    for (TRun &run : results) {
        if (!newGame(seed)) return 1;
        if (&run == &results.front())
            std::printf("pieces: %d (%d x %d grid and the frame), table %d x %d, %d runs\n", jigCount(),
                        rCurJigOpt.TilePX, rCurJigOpt.TilePY, iTableW, iTableH, runs);
        play(seed, ops, run);
    }
    printTimes(results);
    freePlayWins();
    freeJigs();
    return 0;
}

int main(int argc, char **argv) {
    return toolkit::runTool(kToolName, kToolUsage, argc, argv, [&] { return toolMain(argc, argv); });
}
