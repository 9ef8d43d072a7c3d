/*
 * Asks the current GLX context for its acceleration flag and video memory through a Mesa
 * extension.
 */
#include "app/gui/glx_renderer.h"

#include <GL/glx.h>
#include <GL/glxext.h>

#include <cstring>

bool queryGlxRenderer(void *display, TGlxRendererInfo &info)
{
    auto *dpy = static_cast<Display *>(display);
    if (!dpy || !glXGetCurrentContext())
        return false;
    const char *exts = glXQueryExtensionsString(dpy, DefaultScreen(dpy));
    // The name is checked first because glXGetProcAddressARB may return a non-null pointer for an
    // unsupported function.
    if (!exts || !std::strstr(exts, "GLX_MESA_query_renderer"))
        return false;
    auto query = reinterpret_cast<PFNGLXQUERYCURRENTRENDERERINTEGERMESAPROC>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte *>("glXQueryCurrentRendererIntegerMESA")));
    if (!query)
        return false;
    unsigned int accelerated = 0, memory = 0;
    // Both queries must succeed before info is written, so a failure leaves it untouched.
    if (!query(GLX_RENDERER_ACCELERATED_MESA, &accelerated) || !query(GLX_RENDERER_VIDEO_MEMORY_MESA, &memory))
        return false;
    info.accelerated = accelerated != 0;
    info.videoMemoryMB = memory;
    return true;
}
