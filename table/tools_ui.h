// What the play table's tools (pockets, backgrounds, weight) ask of the GUI
// beyond the play windows' hooks (rWinHooks: menu-item states and toolbar
// images): menu titles and tool tips by number, and the texture of an image
// whose pixels are no longer needed. A hook left empty does nothing; without
// the texture hook the image keeps its pixels and the window painter makes
// its texture when it first draws it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundations/image.h"

struct TToolsUiHooks {
    std::function<void(int32_t item, const std::string &key)> setMenuItemTitle;
    std::function<void(int32_t button, const std::string &key)> setToolbarItemTip;
    // Makes the image's rectangle texture and lets go of its pixels.
    std::function<void(OMyImage &image)> uploadDroppingBitmap;
};
extern TToolsUiHooks rToolsUiHooks;
