// Fuzzing target of the RAR reader: lists an archive held in memory and extracts
// some of its entries, and an absent one (which walks, and in a solid archive
// decodes, every entry).

#include "foundations/log.h"
#include "library/rar.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = [] {
        setLogSink([](const std::string &) {});
        return true;
    }();
    (void)quiet;
    if (auto items = listRarEntriesInMemory(data, size)) {
        size_t tried = 0;
        for (const ORarArchiveItem &it : *items) {
            if (tried++ == 3)
                break;
            if (it.name)
                extractRarFileInMemory(data, size, *it.name);
        }
    }
    extractRarFileInMemory(data, size, "absent.tlv");
    return 0;
}
