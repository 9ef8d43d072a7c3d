// Times the raster operations that a build and a game start run over whole
// pictures: painting a piece map, flood fills, scaling, copying, BMP and TIFF.
#include <chrono>
#include <cstdio>
#include <functional>

#include "foundations/image.h"
#include "foundations/image_codecs.h"
#include "tools/tool_kit.h"

namespace {

// Each measurement is a lambda handed to timed, which runs it once and prints its wall time in
// milliseconds. The steps form a sequence rather than independent tests: they share one 6000 x
// 4000 map and one byte buffer. The grid lines bound the cells that are flood filled, the map is
// then scaled, blended and encoded, and each decode reads what the encode before it left in the
// buffer. Moving a step changes what the later ones measure.
void timed(const char *what, const std::function<void()> &work) {
    const auto t0 = std::chrono::steady_clock::now();
    work();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%-44s %9.1f ms\n", what, ms);
}

} // namespace

static const char *const kToolName = "bench-image";
static const char *const kToolUsage =
    "usage: bench-image\n  Times the raster operations a build and a game start run over whole pictures.\n";

static int toolMain() {
    const int W = 6000, H = 4000; // a 24-megapixel photograph
    auto map = newImage(W, H);
    // White comes first because the cell fills below start only from pixels that are exactly
    // 0xFFFFFF.
    timed("fill 6000x4000 white", [&] { fillRectRGB(*map, 0, 0, W, H, 0xFFFFFF); });
    timed("draw a 40x40 grid of lines", [&] {
        for (int i = 0; i <= 40; ++i) {
            drawLine(*map, i * W / 40, 0, i * W / 40 + 37, H - 1, 0);
            drawLine(*map, 0, i * H / 40, W - 1, i * H / 40 + 23, 0);
        }
    });
    timed("flood fill 1600 cells", [&] {
        int code = 1;
        for (int j = 0; j < 40; ++j)
            for (int i = 0; i < 40; ++i) {
                TEdgeRect box;
                // Seeds the middle of a 150 x 100 cell, so cell (0, 0) starts at (75, 50). The
                // lines drift by at most 37 pixels across and 23 down, less than those distances,
                // so a seed stays inside its own cell.
                const int x = i * W / 40 + W / 80, y = j * H / 40 + H / 80;
                if (getPixelRGB(*map, x, y) == 0xFFFFFF) floodFill(*map, x, y, code++ << 16 | 7, true, &box);
            }
    });
    timed("flood fill one 24-megapixel region", [&] {
        // The repaint is part of the measured time; it also removes the grid so that the fill
        // meets no border.
        fillRectRGB(*map, 0, 0, W, H, 0xFFFFFF);
        floodFill(*map, W / 2, H / 2, 0x123456, false, nullptr);
    });
    auto play = newImage(1600, 1200);
    timed("scale 6000x4000 -> 1600x1200", [&] { scaleImage(*play, *map); });
    auto copy = newImage(W, H);
    timed("blend 6000x4000", [&] { blitImage(*copy, 0, 0, W, H, *map, 0, 0, true); });
    std::vector<uint8_t> file;
    timed("encode BMP 6000x4000", [&] { file = encodeImageBMP(*map); });
    timed("decode that BMP", [&] { newImageFromData(file, true); });
    timed("encode TIFF 6000x4000", [&] { encodePicture(*map, TImageFileType::TIFF, file); });
    timed("decode that TIFF", [&] { newImageFromData(file, false); });
    return 0;
}

int main(int argc, char **argv) {
    return toolkit::runTool(kToolName, kToolUsage, argc, argv, [&] {
        if (argc > 1) return toolkit::usageError(kToolName, kToolUsage, "takes no arguments");
        return toolMain();
    });
}
