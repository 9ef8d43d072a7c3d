// The settings file lives in the player's data folder and may be hand-edited
// or damaged: the property-list reader must refuse or read any bytes without
// leaving them, and whatever it reads must apply within the settings' ranges.
#include "app/settings.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (auto d = parseSettingsPlist(data, size)) {
        applySettingsDict(*d);
        (void)writeSettingsPlist(*d).size();
    }
    return 0;
}
