// Image textures, quads, frame buffers and the context guard, drawn for real
// in a test view and read back.
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPixmap>

#include "foundations/gui/gl_error.h"
#include "foundations/gui/gl_string.h"
#include "gl_test_view.h"
#include "tests/support/log_capture.h"

namespace {

// A pixel colour that differs at every position: red by column, green by row.
Px patternAt(int x, int y, bool alpha)
{
    // Red and green must stay below 256 or the cast to a byte in fillPattern would wrap. The
    // widest image here is 7, giving red 20 + 37 * 6 = 242, and the tallest is 4, giving green 30
    // + 41 * 3 = 153. Alpha runs from 100 to 217, so a lost or forced alpha channel shows.
    return {20 + 37 * x, 30 + 41 * y, (7 * x + 11 * y) % 256, alpha ? 100 + 13 * ((x + y) % 10) : 255};
}

void fillPattern(OMyImage &img)
{
    // getPixelPtr finds each pixel, so the padding at the end of a row is not written.
    for (int y = 0; y < img.H; ++y)
        for (int x = 0; x < img.W; ++x) {
            const Px c = patternAt(x, y, img.bAlpha);
            uint8_t *p = getPixelPtr(img, x, y);
            // With 3 bytes per pixel the loop stops before alpha; the 255 that patternAt gives
            // then is what the texture should read back.
            for (int i = 0; i < img.iBPP; ++i)
                p[i] = static_cast<uint8_t>(c[i]);
        }
}

// The stride bpl is in bytes and may exceed w * bpp; the surplus is row padding.
OMyImagePtr patternImage(int w, int h, int bpp, int bpl)
{
    auto img = std::make_shared<OMyImage>();
    // The ASSERT macros return without a value, so a helper that returns an image has to use
    // EXPECT.
    EXPECT_TRUE(img->createWithLayout(w, h, bpp, bpl));
    fillPattern(*img);
    return img;
}

bool isTexture(uint32_t name)
{
    // The guard selects the registered view's context, so the name is looked up there whichever
    // context was current before. Without a context the answer is false.
    GLCurrent gl;
    return gl && gl->glIsTexture(name);
}

using GLTextures = GLViewTest;

} // namespace

TEST_F(GLTextures, UploadsRowsOfAnyLengthAndRestoresTheUnpackState)
{
    struct Case {
        int w, h, bpp, bpl;
    };
    // Packed and padded RGB rows of every length modulo 4, rows padded to 4
    // as decoders give them, rows with an odd padding the unpack state
    // cannot express, and RGBA.
    const Case cases[] = {{1, 3, 3, 3},  {2, 3, 3, 6},  {3, 2, 3, 9},   {5, 3, 3, 15}, {7, 2, 3, 21},
                          {1, 3, 3, 4},  {5, 3, 3, 16}, {7, 2, 3, 24},  {2, 2, 3, 7},  {5, 2, 3, 17},
                          {3, 3, 3, 12}, {3, 2, 4, 12}, {5, 3, 4, 24},  {6, 2, 3, 20}};
    GLCurrent gl;
    // A row of 2 RGB pixels takes 6 bytes. A stride of 7 fits neither an alignment, which gives 6
    // or 8, nor a row length, which counts whole pixels of 3 bytes. A stride of 16 for 5 pixels is
    // 15 bytes rounded up to 4 and can be expressed.
    for (const Case &c : cases) {
        SCOPED_TRACE("w=" + std::to_string(c.w) + " bpp=" + std::to_string(c.bpp) + " bpl=" + std::to_string(c.bpl));
        auto img = patternImage(c.w, c.h, c.bpp, c.bpl);
        createTextureRect(*img, false);
        ASSERT_NE(img->Texture, 0u);
        // Passing false keeps the bitmap after the upload; the two-dimensional test passes true
        // and loses it.
        EXPECT_NE(img->pMem, nullptr);
        const auto texels = readTexture(gl, GL_TEXTURE_RECTANGLE, img->Texture, c.w, c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                // The read-back is packed RGBA even for RGB images. With w = 5, texel (2, 1)
                // starts at (1 * 5 + 2) * 4 = 28.
                const uint8_t *t = &texels[(static_cast<size_t>(y) * c.w + x) * 4];
                EXPECT_EQ(str(Px{t[0], t[1], t[2], t[3]}), str(patternAt(x, y, c.bpp == 4)))
                    << "texel " << x << "," << y;
            }
        // The starting values differ from the expected 4 and 0, so a query that writes nothing
        // fails. Those two are the GL defaults, and an upload that left others behind would skew
        // later ones.
        GLint alignment = 0, rowLength = -1;
        gl->glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        gl->glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
        EXPECT_EQ(alignment, 4);
        EXPECT_EQ(rowLength, 0);
        EXPECT_EQ(gl->glGetError(), 0u);
    }
}

TEST_F(GLTextures, TwoDimensionalTextureAndDroppedBitmap)
{
    auto img = patternImage(3, 2, 3, 9);
    createTexture2D(*img, true);
    ASSERT_NE(img->Texture, 0u);
    // Only the pixels go; the size has to survive, since it still describes the texture.
    EXPECT_EQ(img->pMem, nullptr);
    EXPECT_EQ(img->W, 3);
    EXPECT_EQ(img->H, 2);
    GLCurrent gl;
    const auto texels = readTexture(gl, GL_TEXTURE_2D, img->Texture, 3, 2);
    // Texel (1, 1) of a picture 3 wide is number 1 * 3 + 1 = 4, so its bytes start at 4 * 4 = 16.
    EXPECT_EQ(str(Px{texels[4 * 4], texels[4 * 4 + 1], texels[4 * 4 + 2], texels[4 * 4 + 3]}),
              str(patternAt(1, 1, false)));
}

TEST_F(GLTextures, AnImageWithoutPixelsEndsWithoutTexture)
{
    auto img = patternImage(4, 4, 4, 16);
    createTextureRect(*img, false);
    // Keep the name, because the second upload call sets the field to 0 and the old texture could
    // no longer be asked for.
    const uint32_t old = img->Texture;
    ASSERT_TRUE(isTexture(old));
    img->clear(); // W = 0, the texture name is kept
    // With nothing to upload, the call still has to delete the texture made before. Otherwise the
    // image would go on showing its old picture.
    createTextureRect(*img, false);
    EXPECT_EQ(img->Texture, 0u);
    EXPECT_FALSE(isTexture(old));
}

TEST_F(GLTextures, AnImageBeyondTheLargestTextureGetsNoneAndNoGLError)
{
    const int32_t limit = maxRectTextureSize();
    ASSERT_GT(limit, 0);
    for (const bool wide : {true, false}) {
        // One side is a single step over the limit and the other only 2, so both directions are
        // tried with little memory. A limit of 16384 needs 16385 * 2 * 4 = 131080 bytes.
        auto img = newImageAlpha(wide ? limit + 1 : 2, wide ? 2 : limit + 1, true);
        LogCapture log;
        createTextureRect(*img, false);
        EXPECT_EQ(img->Texture, 0u);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("larger than the largest texture"), std::string::npos) << log.lines[0];
        GLCurrent gl;
        // GL answers an oversized glTexImage2D with GL_INVALID_VALUE, so a clean error state shows
        // that the size is refused before it gets there.
        EXPECT_EQ(gl->glGetError(), GLenum(GL_NO_ERROR));
    }
    // At the limit the texture is made.
    auto edge = newImageAlpha(limit, 1, true);
    createTextureRect(*edge, false);
    EXPECT_TRUE(isTexture(edge->Texture));
}

TEST_F(GLTextures, QuadsMapTexelsToPixelsTopRowFirst)
{
    auto img = patternImage(4, 4, 4, 16);
    for (int y = 0; y < 4; ++y) // opaque, so that a fade shows as a plain scale
        for (int x = 0; x < 4; ++x)
            getPixelPtr(*img, x, y)[3] = 255;
    createTextureRect(*img, false);
    RENDER_BUF fb{};
    ASSERT_TRUE(createFrameBuf(fb, 32, 24));

    struct Case {
        const char *what;
        // The target rectangle is in pixels and the source in texels. A negative th reads upwards
        // from the edge ty.
        int x, y, w, h, tx, ty, tw, th;
        float fade;
    };
    const Case cases[] = {
        {"whole image", 2, 3, 4, 4, 0, 0, 4, 4, 1.0f},
        {"part of it", 10, 1, 2, 3, 1, 1, 2, 3, 1.0f},
        {"flipped source", 20, 5, 4, 4, 0, 4, 4, -4, 1.0f},
        {"faded", 26, 12, 4, 4, 0, 0, 4, 4, 0.5f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GLCurrent gl;
        // Set up again in each round, because the round before ended with the window's frame
        // buffer bound. Blending is off, so the quad replaces colour and alpha alike.
        beginDrawing(gl, fb.fbo, fb.W, fb.H);
        gl->glClearColor(0, 0, 0, 0);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        if (c.fade == 1.0f)
            drawTexRect(*img, c.x, c.y, c.w, c.h, c.tx, c.ty, c.tw, c.th);
        else
            drawTexRectFade(*img, c.x, c.y, c.w, c.h, c.tx, c.ty, c.tw, c.th, c.fade);
        for (int j = 0; j < c.h; ++j)
            for (int i = 0; i < c.w; ++i) {
                const int sx = c.tx + (c.tw > 0 ? i : -1 - i);
                // For the flipped case ty = 4 and th = -4, so j = 0 expects texel row 3 and j = 3
                // expects row 0.
                const int sy = c.th > 0 ? c.ty + j : c.ty - 1 - j;
                Px want = patternAt(sx, sy, true);
                want[3] = 255;
                // The fade scales alpha together with the colours: 255 at 0.5 gives 127.5, rounded
                // to 128, and red 57 gives 29. The comparison allows 1 for other rounding in GL.
                for (int &v : want)
                    v = static_cast<int>(v * c.fade + 0.5f);
                EXPECT_TRUE(near(readPixel(gl, fb.fbo, fb.H, c.x + i, c.y + j), want, 1))
                    << "pixel " << i << "," << j << " is " << str(readPixel(gl, fb.fbo, fb.H, c.x + i, c.y + j))
                    << ", want " << str(want);
            }
        // Nothing outside the quad.
        EXPECT_EQ(readPixel(gl, fb.fbo, fb.H, c.x - 1, c.y)[3], 0);
        // The clear colour has alpha 0 and the quads do not, so alpha alone tells whether a pixel
        // was touched. The probes at the far corner stay inside the 32 x 24 buffer; the faded case
        // reads (30, 16).
        EXPECT_EQ(readPixel(gl, fb.fbo, fb.H, c.x + c.w, c.y + c.h)[3], 0);
        gl.bindWindowFramebuffer();
    }
    freeFrameBuf(fb);
}

TEST_F(GLTextures, HighlightedQuadWhitensOpaqueTexelsOnly)
{
    // Three texels: opaque, half transparent (premultiplied), clear.
    auto img = std::make_shared<OMyImage>();
    ASSERT_TRUE(img->createWithSize(SIZE{3, 1}, true));
    const Px texel[3] = {{200, 40, 10, 255}, {64, 32, 16, 128}, {0, 0, 0, 0}};
    for (int x = 0; x < 3; ++x)
        for (int i = 0; i < 4; ++i)
            getPixelPtr(*img, x, 0)[i] = static_cast<uint8_t>(texel[x][i]);
    createTextureRect(*img, false);
    RENDER_BUF fb{};
    ASSERT_TRUE(createFrameBuf(fb, 8, 4));
    GLCurrent gl;
    beginDrawing(gl, fb.fbo, fb.W, fb.H);
    // Alpha 0 in the background makes 1 - Ad equal to 1, so the first factor of pass one is simply
    // As.
    const Px bg = {51, 102, 153, 0};
    gl->glClearColor(bg[0] / 255.f, bg[1] / 255.f, bg[2] / 255.f, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    drawTexRectTwoPass(*img, 1, 1, 3, 1, 0, 0, 3, 1);

    // Pass one blends with (min(As, 1 - Ad), 1 - As); pass two turns the
    // fully opaque texels white through EQUIV of equal colours.
    const double a = 128 / 255.0;
    // Red comes to 64 * 0.502 + 51 * 0.498 = 57.5, rounded to 58. Alpha is not scaled by As,
    // because the saturating source factor is 1 for the alpha channel, so 128 + 0 stays 128.
    const Px half = {static_cast<int>(64 * a + bg[0] * (1 - a) + 0.5), static_cast<int>(32 * a + bg[1] * (1 - a) + 0.5),
                     static_cast<int>(16 * a + bg[2] * (1 - a) + 0.5), 128};
    // The opaque texel leaves 200 in red after pass one, and NOT (200 XOR 200) is 255. The clear
    // texel adds nothing and keeps the background, alpha 0 included.
    const Px want[3] = {{255, 255, 255, 255}, half, bg};
    for (int x = 0; x < 3; ++x)
        EXPECT_TRUE(near(readPixel(gl, fb.fbo, fb.H, 1 + x, 1), want[x], 2))
            << "texel " << x << ": " << str(readPixel(gl, fb.fbo, fb.H, 1 + x, 1)) << ", want " << str(want[x]);
    // The blending and logic state is the caller's again.
    EXPECT_FALSE(gl->glIsEnabled(GL_BLEND));
    // A logic operation left on would override blending in whatever is drawn next.
    EXPECT_FALSE(gl->glIsEnabled(GL_COLOR_LOGIC_OP));
    EXPECT_FALSE(gl->glIsEnabled(GL_ALPHA_TEST));
    gl.bindWindowFramebuffer();
    freeFrameBuf(fb);
}

TEST_F(GLTextures, SceneDrawnIntoAFrameBufferAndFromItOntoTheView)
{
    // The compositor's road: the picture into an off-screen buffer, then that
    // buffer onto the window flipped, both inside painting.
    auto img = patternImage(4, 4, 4, 16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            getPixelPtr(*img, x, y)[3] = 255;
    createTextureRect(*img, false);
    RENDER_BUF fb{};
    ASSERT_TRUE(createFrameBuf(fb, 64, 64));
    const int vw = view->width(), vh = view->height();
    // paintGL calls this during grabFramebuffer. It holds references to locals of this test, so it
    // must be taken off the view before they go.
    view->paint = [&] {
        GLCurrent gl;
        ASSERT_TRUE(gl);
        beginDrawing(gl, fb.fbo, fb.W, fb.H);
        gl->glClearColor(0, 0, 1, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        drawTexRect(*img, 5, 7, 4, 4, 0, 0, 4, 4);
        // Name 0 makes beginDrawing ask the guard for the window's buffer. A QOpenGLWidget draws
        // into a frame buffer object of its own, so binding a plain 0 would miss it.
        beginDrawing(gl, 0, vw, vh);
        // Yellow under the copy and blue inside the buffer tell the two apart: a part of the view
        // that the buffer does not cover shows up yellow.
        gl->glClearColor(1, 1, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        drawFrameBufRect(fb, 0, 0, vw, vh, 0, vh, vw, -vh);
    };
    const QImage shown = view->grabFramebuffer();
    view->paint = nullptr;
    ASSERT_EQ(shown.width(), vw);
    auto at = [&](int x, int y) {
        const QColor c = shown.pixelColor(x, y);
        return Px{c.red(), c.green(), c.blue(), 255};
    };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            Px want = patternAt(x, y, true);
            want[3] = 255;
            EXPECT_TRUE(near(at(5 + x, 7 + y), want, 1))
                << x << "," << y << ": " << str(at(5 + x, 7 + y)) << " want " << str(want);
        }
    // Blue near both corners shows that the copy spans the view.
    EXPECT_EQ(str(at(1, 1)), str(Px{0, 0, 255, 255}));
    EXPECT_EQ(str(at(vw - 2, vh - 2)), str(Px{0, 0, 255, 255}));
    freeFrameBuf(fb);
}

TEST_F(GLTextures, FrameBuffersAreMadeCompleteFreedAndRemade)
{
    RENDER_BUF fb{};
    ASSERT_TRUE(createFrameBuf(fb, 40, 30));
    EXPECT_NE(fb.fbo, 0u);
    EXPECT_NE(fb.renderbuf, 0u);
    EXPECT_NE(fb.texture, 0u);
    EXPECT_EQ(fb.W, 40);
    EXPECT_EQ(fb.H, 30);
    GLCurrent gl;
    GLint bound = -1;
    gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    // Making a buffer must leave the window's bound, or drawing that follows would land in the new
    // buffer.
    EXPECT_EQ(static_cast<GLuint>(bound), gl.windowFramebuffer());

    // createFrameBuf overwrites the record, so a copy keeps the old names for the check.
    const RENDER_BUF old = fb;
    ASSERT_TRUE(createFrameBuf(fb, 20, 10));
    EXPECT_EQ(fb.W, 20);
    // GL may hand out a freed name again, so an equal name is accepted as well as a deleted one.
    EXPECT_TRUE(old.texture == fb.texture || !gl->glIsTexture(old.texture));

    const RENDER_BUF live = fb;
    freeFrameBuf(fb);
    // The OR of all five fields is 0 only if each of them is 0.
    EXPECT_EQ(fb.fbo | fb.renderbuf | fb.texture | static_cast<uint32_t>(fb.W | fb.H), 0u);
    EXPECT_FALSE(gl->glIsTexture(live.texture));
    freeFrameBuf(fb); // an empty record: nothing to delete
    EXPECT_EQ(gl->glGetError(), 0u);

    // These names were never made by GL; only the zeroing of the fields is checked.
    RENDER_BUF other{7, 8, 9, 10, 11};
    clearFrameBuf(other);
    EXPECT_EQ(other.fbo | other.renderbuf | other.texture | static_cast<uint32_t>(other.W | other.H), 0u);
}

TEST_F(GLTextures, AnIncompleteFrameBufferIsReportedAndFreed)
{
    GLCurrent gl;
    GLint maxSize = 0;
    gl->glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_EXT, &maxSize);
    // An attachment of size zero and one past the renderbuffer limit both leave the frame buffer
    // incomplete.
    const std::pair<int, int> sizes[] = {{0, 0}, {maxSize + 1, 1}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        // Drop any earlier text first, so that a text found below comes from this round.
        freeGLErrorText();
        RENDER_BUF fb{};
        EXPECT_FALSE(createFrameBuf(fb, w, h));
        EXPECT_EQ(fb.fbo | fb.renderbuf | fb.texture | static_cast<uint32_t>(fb.W | fb.H), 0u);
        ASSERT_NE(pErrorText, nullptr);
        EXPECT_TRUE(pErrorText->string().text.contains("incomplete")) << pErrorText->string().text.toStdString();
        // glGetError hands out one flag per call, so the loop empties them all before the next
        // size is tried.
        while (gl->glGetError() != 0) {
        }
    }
    freeGLErrorText();
}

TEST_F(GLTextures, TheGuardMakesTheViewsContextCurrent)
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext other;
    ASSERT_TRUE(other.create());
    // Another context is current now, so an upload that trusted the current one would put the
    // texture in the wrong place.
    ASSERT_TRUE(other.makeCurrent(&surface));

    auto img = patternImage(2, 2, 4, 8);
    createTextureRect(*img, false);
    // The view's context is still current after the call; the caller's earlier one is not put
    // back.
    EXPECT_EQ(QOpenGLContext::currentContext(), view->context());
    const uint32_t name = img->Texture;
    ASSERT_TRUE(isTexture(name));

    // The deleter, run while another context is current, deletes in the view's.
    ASSERT_TRUE(other.makeCurrent(&surface));
    // This drops the last reference, which runs the deleter.
    img.reset();
    EXPECT_FALSE(isTexture(name));
    other.doneCurrent();
}

TEST_F(GLTextures, WithoutAViewNothingIsMade)
{
    // SetUp registers the view again for each test, but the last line here restores it too, before
    // anything else needs it.
    setMainGLView(nullptr);
    auto img = patternImage(2, 2, 4, 8);
    createTextureRect(*img, false);
    EXPECT_EQ(img->Texture, 0u);
    EXPECT_NE(img->pMem, nullptr);
    RENDER_BUF fb{};
    EXPECT_FALSE(createFrameBuf(fb, 8, 8));
    EXPECT_EQ(fb.fbo, 0u);
    // The error check has to cope with having no context as well and report no error.
    EXPECT_EQ(checkGLError(), 0u);

    TTextAttrs attrs;
    attrs.font.setPixelSize(12);
    GLString text(QStringLiteral("no context"), attrs);
    std::vector<std::string> lines;
    {
        // The capture ends with this block, so its lines are copied out for the comparison below.
        LogCapture log;
        text.drawAtPoint(QPointF(0, 0));
        lines = log.lines;
    }
    EXPECT_EQ(text.texName(), 0u);
    // A failed attempt still clears the update flag, unlike a lost context, which sets it.
    EXPECT_FALSE(text.requiresUpdate());
    EXPECT_EQ(lines, std::vector<std::string>{"StringTexture -genTexture: Failure to get current OpenGL context"});
    setMainGLView(view);
}

TEST_F(GLTextures, ALostContextTakesItsNamesAndLeavesTheDeleterHarmless)
{
    auto img = patternImage(2, 2, 4, 8);
    RENDER_BUF fb{};
    TTextAttrs attrs;
    attrs.font.setPixelSize(12);
    GLString text(QStringLiteral("lost"), attrs);
    uint32_t name = 0;
    {
        // The picture, the buffer and the text are declared outside this block, so they outlive
        // the context that holds their textures.
        auto second = makeTestView();
        setMainGLView(second.get());
        createTextureRect(*img, false);
        name = img->Texture;
        ASSERT_NE(name, 0u);
        ASSERT_TRUE(createFrameBuf(fb, 8, 8));
        text.genTexture();
        ASSERT_NE(text.texName(), 0u);
    } // the view and its context are destroyed here
    EXPECT_EQ(img->Texture, 0u);
    EXPECT_EQ(fb.fbo | fb.renderbuf | fb.texture, 0u);
    EXPECT_EQ(text.texName(), 0u);
    // The flag is set again, so the text is due to be made anew in the next context.
    EXPECT_TRUE(text.requiresUpdate());
    deleteTextureName(name); // no context: nothing happens
    img->Texture = name;     // as if a stale name were still held
    img.reset();

    // The next context starts clean and works.
    setMainGLView(view);
    auto again = patternImage(2, 2, 4, 8);
    createTextureRect(*again, false);
    EXPECT_TRUE(isTexture(again->Texture));
}

TEST_F(GLTextures, AViewWhoseContextIsRemadeKeepsWorking)
{
    // Moving the view into another window makes Qt destroy its context and
    // make a new one; the guard follows, and nothing of the old one is kept.
    auto moved = makeTestView();
    // The replacement view stays registered while its context changes; nothing registers it a
    // second time.
    setMainGLView(moved.get());
    auto img = patternImage(2, 2, 4, 8);
    createTextureRect(*img, false);
    ASSERT_NE(img->Texture, 0u);

    QWidget window;
    window.resize(64, 64);
    moved->setParent(&window);
    window.show();
    // The old context can still be there right after setParent, so waiting for a context alone
    // could end too early. The zeroed texture name shows that the old one has gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return img->Texture == 0 && moved->context(); }, 30000));
    EXPECT_EQ(img->Texture, 0u);
    createTextureRect(*img, false);
    EXPECT_EQ(QOpenGLContext::currentContext(), moved->context());
    EXPECT_TRUE(isTexture(img->Texture));
    // Released while the moved view is still registered, so the texture is deleted in the context
    // that made it.
    img.reset();
    // The window deletes its children, and it is destroyed before the unique_ptr, which would then
    // delete the view a second time.
    moved.release(); // owned by the window now
    // Done before the window takes the moved view with it, so the registered pointer does not
    // dangle.
    setMainGLView(view);
}
