// Jigsaw files come from the data folder and from downloads over plain HTTP:
// the reader must refuse or read any bytes without reading out of bounds.
#include <cstddef>
#include <cstdint>

#include "app/game_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        TMemorySource src(data, size);
        TJigHeader header;
        parseJigHeader(src, header);
        TJigBody body;
        parseJigBody(src, header.BodyPos, header.W, header.H, body);
    } catch (const RES_ERR &) {
    }
    return 0;
}
