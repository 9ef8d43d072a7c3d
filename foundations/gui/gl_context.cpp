/*
 * Keeps one cached OpenGL context, that of the registered main view, together with the 2.1 and
 * frame-buffer functions resolved for it. The cache is filled on demand: constructing a GLCurrent
 * makes the view's context current and attaches it when it differs from the cached one. A context
 * leaves the cache when Qt announces its destruction, when another context is attached or when the
 * registered view changes; the loss handlers run before the pointers are cleared. All of this
 * state is one static object without a lock.
 */
#include "foundations/gui/gl_context.h"

#include <QOpenGLFunctions_2_1>
#include <QOpenGLVersionFunctionsFactory>
#include <QOpenGLWidget>
#include <QPointer>
#include <vector>

#include "foundations/gui/gl_textures.h"
#include "foundations/log.h"

namespace {

struct MainContext {
    // Becomes null by itself when the widget is deleted; guards then read false, and the loss
    // handlers can only forget their names.
    QPointer<QOpenGLWidget> view;
    QOpenGLContext *ctx = nullptr; // the context the cached functions belong to
    QOpenGLFunctions_2_1 *gl = nullptr;
    GLFboFunctions fbo;
    QMetaObject::Connection dying;
    std::vector<void (*)()> lossHandlers;
    // True while the loss handlers run, so that a release begun from inside one returns at once
    // instead of running them all again.
    bool releasing = false;
    bool warnedNoLegacy = false;
};

MainContext &mc()
{
    static MainContext s;
    return s;
}

// Looks up the EXT name first and the core name second; the result is null when both lookups give
// null.
template <typename F> F resolve(QOpenGLContext *c, const char *ext, const char *core)
{
    auto p = c->getProcAddress(ext);
    if (!p)
        p = c->getProcAddress(core);
    return reinterpret_cast<F>(p);
}

void resolveFbo(QOpenGLContext *c, GLFboFunctions &f)
{
    f.GenFramebuffers = resolve<PFNGLGENFRAMEBUFFERSEXTPROC>(c, "glGenFramebuffersEXT", "glGenFramebuffers");
    f.DeleteFramebuffers =
        resolve<PFNGLDELETEFRAMEBUFFERSEXTPROC>(c, "glDeleteFramebuffersEXT", "glDeleteFramebuffers");
    f.BindFramebuffer = resolve<PFNGLBINDFRAMEBUFFEREXTPROC>(c, "glBindFramebufferEXT", "glBindFramebuffer");
    f.CheckFramebufferStatus = resolve<PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC>(c, "glCheckFramebufferStatusEXT",
                                                                            "glCheckFramebufferStatus");
    f.FramebufferTexture2D =
        resolve<PFNGLFRAMEBUFFERTEXTURE2DEXTPROC>(c, "glFramebufferTexture2DEXT", "glFramebufferTexture2D");
    f.GenRenderbuffers = resolve<PFNGLGENRENDERBUFFERSEXTPROC>(c, "glGenRenderbuffersEXT", "glGenRenderbuffers");
    f.DeleteRenderbuffers =
        resolve<PFNGLDELETERENDERBUFFERSEXTPROC>(c, "glDeleteRenderbuffersEXT", "glDeleteRenderbuffers");
    f.BindRenderbuffer = resolve<PFNGLBINDRENDERBUFFEREXTPROC>(c, "glBindRenderbufferEXT", "glBindRenderbuffer");
    f.RenderbufferStorage =
        resolve<PFNGLRENDERBUFFERSTORAGEEXTPROC>(c, "glRenderbufferStorageEXT", "glRenderbufferStorage");
    f.FramebufferRenderbuffer = resolve<PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC>(c, "glFramebufferRenderbufferEXT",
                                                                              "glFramebufferRenderbuffer");
    // A driver may hand out an entry point it does not serve: the blit only
    // where the context says it has one.
    f.BlitFramebuffer = c->hasExtension("GL_EXT_framebuffer_blit") || c->hasExtension("GL_ARB_framebuffer_object") ||
                                c->format().majorVersion() >= 3
                            ? resolve<PFNGLBLITFRAMEBUFFEREXTPROC>(c, "glBlitFramebufferEXT", "glBlitFramebuffer")
                            : nullptr;
}

// Runs the loss handlers with the cached context current (when it can still
// be made current), then forgets the context.
void releaseContext()
{
    MainContext &s = mc();
    if (!s.ctx || s.releasing)
        return;
    s.releasing = true;
    QOpenGLWidget *v = s.view;
    // Names can be deleted only in the context that owns them, so it is made current here,
    // provided the view still holds that same context.
    if (v && v->context() == s.ctx && QOpenGLContext::currentContext() != s.ctx)
        v->makeCurrent();
    for (auto h : s.lossHandlers)
        h();
    QObject::disconnect(s.dying);
    s.ctx = nullptr;
    s.gl = nullptr;
    s.fbo = GLFboFunctions{};
    s.releasing = false;
}

// Caches the functions of a context that has just been made current.
void attach(QOpenGLContext *c)
{
    MainContext &s = mc();
    // The old context is released while its functions are still cached, because the handlers
    // delete their names through them.
    releaseContext();
    s.gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(c);
    // Nothing is cached on this path, so the guard reads false and each later one tries again; the
    // flag keeps the log to one line.
    if (!s.gl) {
        if (!s.warnedNoLegacy)
            logLine("OpenGL: the main view's context has no OpenGL 2.1 compatibility functions");
        s.warnedNoLegacy = true;
        return;
    }
    resolveFbo(c, s.fbo);
    s.ctx = c;
    // The context is still valid while this signal is emitted, so the
    // handlers can delete their names in it.
    s.dying = QObject::connect(c, &QOpenGLContext::aboutToBeDestroyed, c, [c] {
        if (mc().ctx == c)
            releaseContext();
    }, Qt::DirectConnection);
}

} // namespace

// BlitFramebuffer is not part of the test and may be null even when this returns true.
bool GLFboFunctions::complete() const
{
    return GenFramebuffers && DeleteFramebuffers && BindFramebuffer && CheckFramebufferStatus &&
           FramebufferTexture2D && GenRenderbuffers && DeleteRenderbuffers && BindRenderbuffer &&
           RenderbufferStorage && FramebufferRenderbuffer;
}

void setMainGLView(QOpenGLWidget *view)
{
    MainContext &s = mc();
    if (s.view == view)
        return;
    // Must come before s.view changes: releaseContext makes the old context current through the
    // old view.
    releaseContext();
    s.view = view;
    if (view)
        setImageTextureDeleter(&deleteTextureName);
}

QOpenGLWidget *mainGLView()
{
    return mc().view;
}

QOpenGLContext *mainGLContext()
{
    return mc().ctx;
}

// Handlers run in the order they were added; one added twice runs twice.
void addGLContextLossHandler(void (*handler)())
{
    mc().lossHandlers.push_back(handler);
}

GLCurrent::GLCurrent()
{
    MainContext &s = mc();
    QOpenGLWidget *v = s.view;
    if (!v)
        return;
    QOpenGLContext *c = v->context();
    if (!c || !c->isValid())
        return;
    if (QOpenGLContext::currentContext() != c) {
        v->makeCurrent();
        // makeCurrent can fail; f_ then stays null and the guard reads false.
        if (QOpenGLContext::currentContext() != c)
            return;
    }
    if (s.ctx != c)
        attach(c);
    // When attach found no 2.1 functions, s.ctx is not c and the guard reads false although the
    // context is current.
    f_ = s.ctx == c ? s.gl : nullptr;
}

const GLFboFunctions &GLCurrent::fbo() const
{
    return mc().fbo;
}

QOpenGLContext *GLCurrent::context() const
{
    return f_ ? mc().ctx : nullptr;
}

GLuint GLCurrent::windowFramebuffer() const
{
    QOpenGLWidget *v = mc().view;
    return f_ && v ? v->defaultFramebufferObject() : 0;
}

void GLCurrent::bindWindowFramebuffer() const
{
    const GLFboFunctions &f = fbo();
    if (f_ && f.BindFramebuffer)
        f.BindFramebuffer(GL_FRAMEBUFFER_EXT, windowFramebuffer());
}
