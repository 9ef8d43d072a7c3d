// Language files come from the resource folder and may be hand-edited: the
// strings-file reader must refuse or read any bytes without leaving them.
#include "foundations/lang.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string error;
    if (auto d = parseStringsFile(data, size, &error))
        for (const auto &[k, v] : *d)
            (void)(k.size() + v.size());
    return 0;
}
