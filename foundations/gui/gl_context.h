// The game's one OpenGL context and the guard through which every GL call
// reaches it.
//
// All drawing happens in the main view's context (a QOpenGLWidget). Qt makes
// that context current only while the widget paints, yet textures are
// uploaded and frame buffers made at any time (while a puzzle is built, when
// the main form starts). So every GL entry point outside painting goes
// through GLCurrent first: it makes the view's context current when it is not
// (inside paintGL it already is, and nothing is rebound), and hands out the
// legacy 2.1 functions and the frame-buffer-object functions of that context.
//
// "Frame buffer 0", the window, is the widget's defaultFramebufferObject(),
// which Qt may change on a resize: bind it with bindWindowFramebuffer().
#pragma once

#include <QOpenGLContext> // GL types and the frame-buffer-object typedefs

class QOpenGLWidget;
class QOpenGLFunctions_2_1;

// Registers the main view; null unregisters. Registering another view
// releases every GL object made in the previous view's context first. The
// registration also installs the image texture deleter (gl_textures.h).
void setMainGLView(QOpenGLWidget *view);
QOpenGLWidget *mainGLView();

// Frame-buffer-object entry points of the context: the EXT extension's, or
// the ARB (core) ones where the EXT names are missing. The enums are the same.
struct GLFboFunctions {
    PFNGLGENFRAMEBUFFERSEXTPROC GenFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSEXTPROC DeleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFEREXTPROC BindFramebuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC CheckFramebufferStatus = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DEXTPROC FramebufferTexture2D = nullptr;
    PFNGLGENRENDERBUFFERSEXTPROC GenRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSEXTPROC DeleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFEREXTPROC BindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEEXTPROC RenderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC FramebufferRenderbuffer = nullptr;
    // Null where the context has no frame-buffer blit.
    PFNGLBLITFRAMEBUFFEREXTPROC BlitFramebuffer = nullptr;

    bool complete() const;
};

// The guard. Constructing one makes the main view's context current when it
// is not; it is false when there is no view or the view has no context yet
// (before its first initializeGL, after its context was destroyed). Use it
// for the duration of a few GL calls:
//     GLCurrent gl;
//     if (!gl) return;
//     gl->glBindTexture(...);
class GLCurrent {
public:
    GLCurrent();
    explicit operator bool() const { return f_ != nullptr; }
    QOpenGLFunctions_2_1 *operator->() const { return f_; }
    QOpenGLFunctions_2_1 &gl() const { return *f_; }
    // The frame-buffer functions; any of them may be null on a context that
    // has no frame-buffer objects (fbo().complete() tells).
    const GLFboFunctions &fbo() const;
    QOpenGLContext *context() const;
    // The window's own frame buffer ("frame buffer 0").
    GLuint windowFramebuffer() const;
    void bindWindowFramebuffer() const;

private:
    QOpenGLFunctions_2_1 *f_ = nullptr;
};

// The context the guard uses now, or null.
QOpenGLContext *mainGLContext();

// Called with the main context current just before that context goes away
// (or before another view is registered), so that each part of the GL layer
// deletes what it made there and forgets the names: after it, image textures,
// frame-buffer records and text textures read 0 and can be made again in the
// next context. A handler is added once and stays.
void addGLContextLossHandler(void (*handler)());
