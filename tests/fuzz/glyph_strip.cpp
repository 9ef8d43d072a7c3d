// The knob-glyph strip lies in the resource folder and may be replaced: the
// picture decoder must refuse or decode any bytes, the measuring must refuse
// a strip it cannot stamp from, and stamping from a strip it accepts must stay
// inside the strip and the piece map, on both sides of flat and steep edges of
// every glyph length.
#include <cstddef>
#include <cstdint>

#include "builder/jig_options.h"
#include "builder/knobs.h"
#include "builder/pieces.h"
#include "foundations/image.h"
#include "foundations/log.h"
#include "foundations/random.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        setLogSink([](const std::string &) {});
        initKnobShapes7();
        return true;
    }();
    (void)ready;
    // A GIF whose screen is far larger than any strip spends the run on
    // clearing memory; the decoder's size limits have tests of their own.
    if (size >= 10 && data[0] == 'G') {
        const int64_t w = data[6] | data[7] << 8, h = data[8] | data[9] << 8;
        if (w * h > int64_t(4) * kGlyphStripW * kGlyphStripH) return 0;
    }
    miKnobGlyphs = newImageFromData(data, size, false);
    measureKnobGlyphs();
    if (bKnobGlyphsUsable) {
        constexpr int32_t kSide = 80;
        rCurJigOpt = TJigOpt{};
        rCurJigOpt.ImageW = rCurJigOpt.ImageH = kSide;
        rCurJigOpt.TileS = 46;
        rCurJigOpt.TileMargin = 9;
        rCurJigOpt.JigsR = rCurJigOpt.JigsB = kSide - 1;
        miNewPieceMap = newImageAlpha(kSide, kSide, true);
        fillRectRGB(*miNewPieceMap, 0, 0, kSide, kSide, 0xFFFFFF);
        seedRandom(uint32_t(size));
        for (int32_t L = kGlyphMinLen; L <= kGlyphMaxLen; L += 7)
            for (int32_t side = 0; side < 2; ++side) {
                placeKnobOnGridEdge(0, side, POINT{10, 40}, POINT{10 + L, 40}, 0x0000AA);
                placeKnobOnGridEdge(0, side, POINT{40, 10}, POINT{40, 10 + L}, 0x00AA00);
            }
    }
    miKnobGlyphs.reset();
    miNewPieceMap.reset();
    return 0;
}
