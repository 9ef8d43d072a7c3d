// Makes the thumbnail picture of a downloadable jigsaw for the download grid:
// the picture shrunk into a box, as JPEG.
//
//   tolva-thumb PICTURE OUT.jpg [--thumb SIZE]
//
// SIZE is the box, "WxH" or "N" for N x N (default 272x208, the download
// dialog's preview).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundations/utils.h"
#include "tools/pack/thumbnail.h"
#include "tools/tool_kit.h"

namespace {

const char *const kTool = "tolva-thumb";
const char *const kUsage =
    "usage: tolva-thumb PICTURE OUT.jpg [--thumb WxH]\n"
    "  Shrinks the picture into the box (default 272x208) and writes it as JPEG.\n";

int run(std::vector<std::string> args) {
    int32_t w = 272, h = 208;
    if (args.size() == 4 && args[2] == "--thumb") {
        if (!parseThumbBox(args[3], w, h)) return toolkit::usageError(kTool, kUsage, "--thumb needs a box WxH or N");
    } else if (args.size() != 2) {
        return toolkit::usageError(kTool, kUsage, "a picture and an output file are needed");
    }
    std::vector<uint8_t> picture, thumb;
    std::string error;
    if (!toolkit::readInput(kTool, args[0], picture)) return 1;
    if (!makeThumbnailJpeg(picture, w, h, thumb, &error)) {
        std::fprintf(stderr, "tolva-thumb: %s: %s\n", args[0].c_str(), error.c_str());
        return 1;
    }
    if (!toolkit::writeOutput(kTool, args[1], thumb)) return 1;
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    return toolkit::runTool(kTool, kUsage, argc, argv, [&] { return run({argv + 1, argv + argc}); });
}
