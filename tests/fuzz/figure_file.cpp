// The figure data file lies in the resource folder and may be replaced: the
// reader must refuse or read any bytes without leaving them, and whatever it
// accepts must mirror, rotate and draw without leaving the figure's stream or
// the image.
#include "builder/figures.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<TFigure> figs;
    if (!parseFigureShapes(data, size, figs)) return 0;
    OMyImagePtr img = newImageAlpha(64, 64, true);
    for (size_t k = 0; k < figs.size() && k < 8; k++) {
        TFigure f = figs[k];
        mirrorFigure(f, (k & 1) != 0, (k & 2) != 0);
        rotateFigure(f, double(int32_t(k * 37 % 60) - 30));
        drawFigure(*img, f, POINT{int32_t(k) - 4, 3}, POINT{40 + int32_t(k), 70}, 0x123456);
    }
    return 0;
}
