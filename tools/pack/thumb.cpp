// Makes the thumbnail picture of a downloadable jigsaw for the download grid:
// the picture shrunk into a box, as JPEG.
//
//   tolva-thumb PICTURE OUT.jpg [--thumb SIZE]
//
// SIZE is the box, "WxH" or "N" for N x N (default 272x208, the download
// dialog's preview).
#include <cstdio>
#include <string>
#include <vector>

#include "foundations/utils.h"
#include "tools/pack/thumbnail.h"

int main(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    int32_t w = 272, h = 208;
    if (args.size() == 4 && args[2] == "--thumb") {
        if (!parseThumbBox(args[3], w, h)) args.clear();
    } else if (args.size() != 2) {
        args.clear();
    }
    if (args.empty()) {
        std::fprintf(stderr, "usage: tolva-thumb PICTURE OUT.jpg [--thumb WxH]\n");
        return 2;
    }
    std::vector<uint8_t> picture, thumb;
    std::string error;
    if (!readWholeFile(args[0], picture)) {
        std::fprintf(stderr, "tolva-thumb: cannot read %s\n", args[0].c_str());
        return 1;
    }
    if (!makeThumbnailJpeg(picture, w, h, thumb, &error)) {
        std::fprintf(stderr, "tolva-thumb: %s: %s\n", args[0].c_str(), error.c_str());
        return 1;
    }
    if (!writeFileReplacing(args[1], thumb)) {
        std::fprintf(stderr, "tolva-thumb: cannot write %s\n", args[1].c_str());
        return 1;
    }
    return 0;
}
