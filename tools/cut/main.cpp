// tolva-cut: cuts a picture the way a new game does and reports how long each
// stage took. With --out it writes the piece map (map.png) and the picture
// put back together from the unturned piece images (reassembled.png).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "builder/jig_options.h"
#include "builder/new_cut.h"
#include "builder/piece_images.h"
#include "builder/pieces.h"
#include "foundations/image.h"
#include "foundations/image_codecs.h"
#include "foundations/interaction.h"
#include "foundations/log.h"
#include "foundations/utils.h"
#include "tools/tool_kit.h"

namespace {

// Reads the command line, loads the picture, cuts it with runNewCut and prints the timings. The
// picture goes in through the global miPicture. The result comes back in the globals rCurJigOpt,
// arJigs, arJigImages and miPieceMap, so opaqueMap() and reassembled() may run only after a cut
// that ended in Done. The host, progress form and log sink are installed before the picture is
// loaded, so messages from loading and cutting reach the terminal.
const char *const kUsage =
    "usage: tolva-cut PICTURE [--style S] [--level L] [--border B] [--rotate R] [--emboss E] [--seed N]\n"
    "                 [--out DIR] [--steps]\n"
    "  --style   shape style 0..6 (0..3 shaped, 3 with figures; 4, 5, 6 grid; default 4)\n"
    "  --level   level 0..13, 0 with the most pieces (default 0)\n"
    "  --border  1: a frame round the picture (default 0)\n"
    "  --rotate  1: pieces in random quarter turns (default 0)\n"
    "  --emboss  emboss style 0..3 of the piece images (default 0)\n"
    "  --seed    seed of the cut (default 1)\n"
    "  --out     folder to write map.png and reassembled.png into\n"
    "  --steps   also report the time between the builder's progress steps\n";

// Messages of the core go to the terminal; questions get their default answer.
class TerminalHost : public OUiHost {
public:
    void showMessage(const std::string &text) override { std::fprintf(stderr, "tolva-cut: %s\n", text.c_str()); }
};

// The progress bar as a line on a terminal, with the time of every step.
class TerminalProgress : public OProgress {
public:
    void showBar(const std::string &caption, double max) override {
        // The base class comes first because draw() reads the position and maximum kept there.
        OProgress::showBar(caption, max);
        caption_ = caption;
        // Restarts the clock, so the first step of a bar counts from its appearance and not from
        // the last step of the bar before.
        last_ = nowTime();
        draw();
    }
    void hideBar() override {
        // Ends the line that draw() keeps rewriting, so that later messages start on a line of
        // their own; isShown() is asked before the base class hides the bar.
        if (isShown() && tty_) std::fputc('\n', stderr);
        OProgress::hideBar();
    }
    void setPos(double value) override {
        storePos(value);
        step();
    }
    void incPos(double delta) override {
        storePos(pos() + delta);
        step();
    }
    // Seconds between position changes. The list is not emptied when a new bar appears, so the
    // entries of successive bars follow one another.
    std::vector<double> steps;

private:
    // Both setPos() and incPos() end here after storing the position, so each call adds one entry
    // even when the position stays the same.
    void step() {
        const double now = nowTime();
        steps.push_back(now - last_);
        last_ = now;
        draw();
    }
    void draw() {
        if (tty_) std::fprintf(stderr, "\r%s %.0f/%.0f", caption_.c_str(), pos(), maxPos());
    }
    std::string caption_;
    double last_ = 0;
    // With stderr redirected nothing is drawn, but step() still records the times.
    bool tty_ = isatty(STDERR_FILENO) != 0;
};

// An image as PNG bytes; false with the reason printed.
bool encodePng(const OMyImage &img, const std::string &path, std::vector<uint8_t> &bytes) {
    std::string error;
    if (encodePicture(img, TImageFileType::PNG, bytes, &error)) return true;
    std::fprintf(stderr, "tolva-cut: cannot encode %s: %s\n", path.c_str(), error.c_str());
    return false;
}

// The piece map without its alpha byte, which carries no meaning.
OMyImagePtr opaqueMap() {
    const OMyImage &map = *miPieceMap;
    // Made without alpha, so the copy below takes only the three colour bytes of each pixel.
    OMyImagePtr out = newImageAlpha(map.W, map.H, false);
    for (int32_t y = 0; y < map.H; y++)
        for (int32_t x = 0; x < map.W; x++) std::memcpy(getPixelPtr(*out, x, y), getPixelPtr(map, x, y), 3);
    return out;
}

// Every piece's unturned image put back at its mask rectangle.
OMyImagePtr reassembled() {
    OMyImagePtr out = newImage(rCurJigOpt.ImageW, rCurJigOpt.ImageH);
    for (int32_t i = 0; i < rCurJigOpt.TotalTileNum; i++) {
        // The mask gives the piece's place in the whole picture: with a mask at (30, 40), image
        // pixel (2, 5) lands on (32, 45).
        const TJigBox m = arJigs[i].mask;
        const OMyImage &img = *arJigImages[i];
        for (int32_t y = 0; y < m.h; y++)
            for (int32_t x = 0; x < m.w; x++) {
                const uint8_t *p = getPixelPtr(img, x, y);
                // Fully transparent pixels are skipped, since copying them would wipe out what
                // another piece has already put there. Others are copied with their alpha, not
                // blended, so the later piece wins where two overlap.
                if (p[3]) std::memcpy(getPixelPtr(*out, m.x + x, m.y + y), p, 4);
            }
    }
    return out;
}

}  // namespace

// Returns 0 for success or help, 2 for a wrong command line and 1 when reading, cutting or writing
// fails.
static int toolMain(int argc, char **argv) {
    std::string picturePath, outDir;
    bool steps = false;
    int32_t style = 4, level = 0, border = 0, rotate = 0, emboss = 0, seed = 1;
    // A number option: the parsed value goes straight into the variable behind value, and lo and
    // hi are both allowed.
    struct Option {
        const char *name;
        int32_t *value;
        long lo, hi;
    };
    // The lowest seed is written as a subtraction because 2147483648 by itself does not fit a
    // 32-bit long.
    const Option options[] = {{"--style", &style, 0, 6},   {"--level", &level, 0, 13},
                              {"--border", &border, 0, 1}, {"--rotate", &rotate, 0, 1},
                              {"--emboss", &emboss, 0, 3}, {"--seed", &seed, -2147483647L - 1, 2147483647L}};
    for (int a = 1; a < argc; a++) {
        const std::string arg = argv[a];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--steps") {
            steps = true;
            continue;
        }
        if (arg == "--out") {
            if (a + 1 >= argc) {
                std::fprintf(stderr, "tolva-cut: --out needs a folder\n%s", kUsage);
                return 2;
            }
            outDir = argv[++a];
            continue;
        }
        const Option *opt = nullptr;
        for (const Option &o : options)
            if (arg == o.name) opt = &o;
        if (opt) {
            // The next argument is taken as the value without a look at its first character, so
            // "--seed -5" is not mistaken for an unknown option.
            if (a + 1 >= argc || !toolkit::parseInt(argv[a + 1], opt->lo, opt->hi, *opt->value)) {
                std::fprintf(stderr, "tolva-cut: %s needs a whole number from %ld to %ld\n%s", opt->name, opt->lo,
                             opt->hi, kUsage);
                return 2;
            }
            a++;
            continue;
        }
        // A lone "-" is not an option here and falls through to become the picture path.
        if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "tolva-cut: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
        if (!picturePath.empty()) {
            std::fprintf(stderr, "tolva-cut: more than one picture given\n%s", kUsage);
            return 2;
        }
        picturePath = arg;
    }
    if (picturePath.empty()) {
        std::fprintf(stderr, "tolva-cut: no picture given\n%s", kUsage);
        return 2;
    }
    if (!toolkit::checkInput("tolva-cut", picturePath)) return 1;

    TerminalHost host;
    TerminalProgress progress;
    // Only the addresses are handed over, so both objects must live as long as the core may call
    // them.
    setUiHost(&host);
    setProgressForm(&progress);
    setLogSink([](const std::string &line) { std::fprintf(stderr, "tolva-cut: %s\n", line.c_str()); });

    double t0 = nowTime();
    OMyImagePtr picture = std::make_shared<OMyImage>();
    std::string error;
    if (!picture->createFromFile(picturePath, true, &error)) {
        std::fprintf(stderr, "tolva-cut: cannot read the picture %s: %s\n", picturePath.c_str(), error.c_str());
        return 1;
    }
    // The choice below holds no picture; the cut finds it through this global.
    miPicture = picture;
    std::printf("picture: %d x %d\n", picture->W, picture->H);
    std::printf("load: %.3f s\n", nowTime() - t0);

    TNewCutChoice choice;
    choice.level = level;
    // The narrowing casts lose nothing, as the option table limits these values to 0..6 at most.
    choice.shapeStyle = uint8_t(style);
    choice.borderStyle = uint8_t(border);
    choice.rotate = uint8_t(rotate);
    choice.emboss = uint8_t(emboss);
    choice.seed = seed;
    TCutTimes times;
    const TCutResult result = runNewCut(choice, &times);
    if (result != TCutResult::Done) {
        std::fprintf(stderr, "tolva-cut: %s\n", cutResultText(result).c_str());
        return 1;
    }
    std::printf("pieces: %d\n", rCurJigOpt.TotalTileNum);
    // Sums the stages of the cut only; the load time above and the write time below are reported
    // apart.
    double total = 0;
    for (const auto &[name, seconds] : times) {
        std::printf("%s: %.3f s\n", name.c_str(), seconds);
        total += seconds;
    }
    if (steps)
        for (size_t k = 0; k < progress.steps.size(); k++)
            std::printf("progress step %zu: %.3f s\n", k + 1, progress.steps[k]);
    std::printf("total: %.3f s\n", total);

    if (!outDir.empty()) {
        // The clock starts again here, so "write" also covers building and encoding both pictures.
        t0 = nowTime();
        if (!toolkit::outputFolder("tolva-cut", outDir)) return 1;
        // Both pictures or neither: they are written through temporary files
        // and renamed into place together.
        const std::string mapPath = outDir + "/map.png", picturePath = outDir + "/reassembled.png";
        std::vector<uint8_t> mapPng, picturePng;
        // Both are encoded before either is written, so a failed encoding leaves existing pictures
        // untouched.
        if (!encodePng(*opaqueMap(), mapPath, mapPng) || !encodePng(*reassembled(), picturePath, picturePng))
            return 1;
        // The entries carry pointers into mapPng and picturePng, which must stay unchanged until
        // the call returns.
        if (!toolkit::writeOutputs("tolva-cut", {{mapPath, mapPng.data(), mapPng.size()},
                                                 {picturePath, picturePng.data(), picturePng.size()}}))
            return 1;
        std::printf("write: %.3f s\n", nowTime() - t0);
    }
    return 0;
}

int main(int argc, char **argv) {
    return toolkit::runTool("tolva-cut", kUsage, argc, argv, [&] { return toolMain(argc, argv); });
}
