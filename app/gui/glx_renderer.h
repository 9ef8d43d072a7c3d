// The renderer of the current GLX context as the Mesa drivers describe it.
// Kept apart from the Qt code: the X11 headers define names that clash with Qt's.
#pragma once

#include <cstdint>

struct TGlxRendererInfo {
    bool accelerated = false;
    uint32_t videoMemoryMB = 0;
};

// Fills `info` for the context current on this thread; false when the display
// (an X11 Display*) has no renderer query or no GLX context is current.
bool queryGlxRenderer(void *display, TGlxRendererInfo &info);
