// tolva-test-picture: draws a varied picture of the given size into a PNG
// file: smooth colour gradients, rings and stripes of several scales and a
// little noise, so that every region of a cut differs from its neighbours.
#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundations/image.h"
#include "foundations/image_codecs.h"
#include "foundations/utils.h"
#include "tools/tool_kit.h"

// The size arguments are checked first, then each pixel is computed from its coordinates plus a
// running noise state, and the image is encoded in memory before the output path is used, so a
// failed encoding writes nothing. The noise starts from a fixed seed, so the same size gives the
// same pixels on each run. A refused command line ends with 2, a failed encoding or write with 1.
static const char *const kToolName = "tolva-test-picture";
static const char *const kToolUsage =
    "usage: tolva-test-picture WIDTH HEIGHT OUT.png\n  Draws a varied test picture of the given size.\n";

static int toolMain(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: tolva-test-picture WIDTH HEIGHT OUT.png\n");
        return 2;
    }
    char *end = nullptr;
    const long w = std::strtol(argv[1], &end, 10);
    // Kept now because the next strtol overwrites end; a width such as "640x" leaves end on the x
    // and is refused below.
    const bool wOk = *end == 0;
    const long h = std::strtol(argv[2], &end, 10);
    if (!wOk || *end || !isPictureSizeAllowed(w, h)) {
        std::fprintf(stderr, "tolva-test-picture: the size must be whole numbers the game can cut\n");
        return 2;
    }
    OMyImagePtr img = newImageAlpha(int32_t(w), int32_t(h), false);
    // Must not be zero: the shifts and xors below would then yield zero for ever.
    uint32_t noise = 2463534242u;
    const double cx = 0.37 * w, cy = 0.61 * h;
    for (int32_t y = 0; y < h; y++) {
        uint8_t *p = getPixelPtr(*img, 0, y);
        for (int32_t x = 0; x < w; x++, p += 3) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const double u = double(x) / w, v = double(y) / h;
            const double ring = std::sin(std::hypot(x - cx, y - cy) / 23.0);
            const double stripe = std::sin((x + 2.0 * y) / 71.0) * std::cos((3.0 * x - y) / 157.0);
            // The low four bits, 0..15, become -8..7; all three channels share the value, so the
            // noise shifts brightness.
            const int n = int(noise & 15) - 8;
            p[0] = uint8_t(std::clamp(int(255 * u * (0.6 + 0.4 * ring)) + n, 0, 255));
            // With stripe and ring both 1 this reaches 254, and noise of 7 makes 261, which would
            // wrap to 5 in a byte without the clamp.
            p[1] = uint8_t(std::clamp(int(127 + 100 * stripe + 27 * ring) + n, 0, 255));
            p[2] = uint8_t(std::clamp(int(255 * v * (0.7 + 0.3 * stripe)) + n, 0, 255));
        }
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!encodePicture(*img, TImageFileType::PNG, bytes, &error)) {
        std::fprintf(stderr, "tolva-test-picture: %s\n", error.c_str());
        return 1;
    }
    if (!writeFileReplacing(argv[3], bytes)) {
        std::fprintf(stderr, "tolva-test-picture: cannot write %s: %s\n", argv[3], std::strerror(errno));
        return 1;
    }
    return 0;
}

int main(int argc, char **argv) {
    // Help is answered before toolMain counts the arguments, so a lone --help is not refused.
    return toolkit::runTool(kToolName, kToolUsage, argc, argv, [&] { return toolMain(argc, argv); });
}
