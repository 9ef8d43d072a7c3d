// The download server's information file arrives over plain HTTP: its parser
// must read any bytes without leaving them, and what it keeps must be text of
// the body.
#include "library/dn_info.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    TDnInfo info;
    const bool ok = parseDnInfo(text, info);
    if (ok != !info.sExt.empty() || info.sExt.size() > size || info.sOther.size() > size)
        std::abort();
    return 0;
}
