// Saved games may be damaged or made by hand: the reader must refuse or read
// any bytes without reading out of bounds, and what it accepts must hold
// piece records the play code can index safely.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/game_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        TMemorySource src(data, size);
        TSolveHeader header;
        parseSolveHeader(src, header);
        TSolveBody body;
        parseSolveBody(src, header, body);
        const int32_t n = static_cast<int32_t>(body.jigs.size());
        for (const TJig &j : body.jigs) {
            if (j.group < 0 || j.group >= n || j.win > 5 || j.rot > 3) std::abort();
            for (int16_t nb : j.neighbours)
                if (nb < -1 || nb >= n) std::abort();
        }
        if (body.weightJig < -1 || body.weightJig >= n) std::abort();
    } catch (const RES_ERR &) {
    }
    return 0;
}
