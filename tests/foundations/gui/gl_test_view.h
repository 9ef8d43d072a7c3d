// A small GL view for the GL layer's tests, registered as the main view, and
// helpers that read pixels back.
#pragma once

#include <QOpenGLFunctions_2_1>
#include <QOpenGLWidget>
#include <QTest>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "foundations/gui/gl_context.h"
#include "foundations/gui/gl_textures.h"

using Px = std::array<int, 4>; // R, G, B, A

class TestGLView : public QOpenGLWidget {
public:
    std::function<void()> paint;

protected:
    void paintGL() override
    {
        if (paint)
            paint();
    }
};

// Shows a 64 x 64 view and waits until its context exists.
inline std::unique_ptr<TestGLView> makeTestView()
{
    auto v = std::make_unique<TestGLView>();
    v->resize(64, 64);
    v->show();
    if (!QTest::qWaitFor([&] { return v->context() != nullptr; }, 30000))
        ADD_FAILURE() << "the test view got no GL context";
    return v;
}

// A suite whose tests run with a registered test view.
class GLViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        view = makeTestView().release();
        setMainGLView(view);
    }
    static void TearDownTestSuite()
    {
        setMainGLView(nullptr);
        delete view;
        view = nullptr;
    }
    void SetUp() override
    {
        setMainGLView(view);
        ASSERT_TRUE(view->context()) << "no GL context for the test view";
        GLCurrent gl;
        ASSERT_TRUE(gl);
        while (gl->glGetError() != 0) {
        }
    }
    static inline TestGLView *view = nullptr;
};

// Binds the frame buffer (0: the window's) and sets the top-left projection
// of w x h pixels that the game draws in, with rectangle textures on and no
// blending.
inline void beginDrawing(GLCurrent &gl, uint32_t fbo, int w, int h)
{
    if (fbo)
        gl.fbo().BindFramebuffer(GL_FRAMEBUFFER_EXT, fbo);
    else
        gl.bindWindowFramebuffer();
    gl->glViewport(0, 0, w, h);
    gl->glMatrixMode(GL_PROJECTION);
    gl->glLoadIdentity();
    gl->glOrtho(0, w, h, 0, -1, 1);
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glLoadIdentity();
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDisable(GL_BLEND);
    gl->glEnable(GL_TEXTURE_RECTANGLE);
}

// Pixel (x, y) of a frame buffer drawn with that projection (y down).
inline Px readPixel(GLCurrent &gl, uint32_t fbo, int h, int x, int y)
{
    if (fbo)
        gl.fbo().BindFramebuffer(GL_FRAMEBUFFER_EXT, fbo);
    else
        gl.bindWindowFramebuffer();
    uint8_t p[4] = {};
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl->glReadPixels(x, h - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return {p[0], p[1], p[2], p[3]};
}

// The texels of a texture, rows top (texel row 0) first, as RGBA.
inline std::vector<uint8_t> readTexture(GLCurrent &gl, uint32_t target, uint32_t name, int w, int h)
{
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    gl->glPushAttrib(GL_TEXTURE_BIT);
    gl->glBindTexture(target, name);
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl->glGetTexImage(target, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl->glPopAttrib();
    return out;
}

inline bool near(const Px &a, const Px &b, int tol)
{
    for (int i = 0; i < 4; ++i)
        if (std::abs(a[i] - b[i]) > tol)
            return false;
    return true;
}

inline std::string str(const Px &p)
{
    return "(" + std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," +
           std::to_string(p[3]) + ")";
}
