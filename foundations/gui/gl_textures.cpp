/*
 * Creates, fills, draws and deletes the textures, frame buffers and atlas pages of the main OpenGL
 * context. Names are tracked with the address of the image or record that owns them, so that
 * losing the context can zero the owners and a copied record cannot delete a name it does not own;
 * an owner must therefore stay at its address until its name is freed. An atlas page is made
 * either at once or on a worker thread whose context shares textures with the main one;
 * startAtlasPage is then followed by takeStartedAtlasPage, and only there does the page become
 * tracked.
 */
#include "foundations/gui/gl_textures.h"

#include <QOffscreenSurface>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLVersionFunctionsFactory>
#include <cstdio>
#include <memory>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundations/gui/gl_context.h"
#include "foundations/gui/gl_error.h"
#include "foundations/log.h"

namespace {

// Texture names made here in the main context, with the image that holds
// each, and the frame-buffer records that hold names.
struct Tracked {
    // Keyed by texture name; the pointer tells the owning image from a copy that merely carries
    // the same number.
    std::unordered_map<GLuint, OMyImage *> textures;
    std::unordered_set<RENDER_BUF *> frameBufs;
    std::unordered_set<TEX_ATLAS_PAGE *> atlasPages;
    bool handlerAdded = false;
};

void releaseAll();
void dropStartedPage();

// The first use registers releaseAll, so the handler is in place before any name is tracked, and
// the flag keeps it from being added twice.
Tracked &tracked()
{
    static Tracked t;
    if (!t.handlerAdded) {
        t.handlerAdded = true;
        addGLContextLossHandler(&releaseAll);
    }
    return t;
}

// The context is going away: delete what was made in it and forget the names.
void releaseAll()
{
    // Comes first because the worker may still be using the main context as its share context;
    // this waits for it to finish.
    dropStartedPage();
    Tracked &t = tracked();
    // The map is emptied before the loop, so that no entry outlives the context even when the
    // guard below is false and the names are only forgotten.
    auto textures = std::move(t.textures);
    t.textures.clear();
    GLCurrent gl;
    for (auto &[name, owner] : textures) {
        if (gl)
            gl->glDeleteTextures(1, &name);
        owner->Texture = 0;
    }
    // A copy is walked because freeFrameBuf erases its record from the set, which would invalidate
    // an iterator over the set itself. The pages below need the same.
    const std::vector<RENDER_BUF *> bufs(t.frameBufs.begin(), t.frameBufs.end());
    for (RENDER_BUF *b : bufs)
        freeFrameBuf(*b);
    const std::vector<TEX_ATLAS_PAGE *> pages(t.atlasPages.begin(), t.atlasPages.end());
    for (TEX_ATLAS_PAGE *p : pages)
        freeAtlasPage(*p);
}

void warnNoContext(const char *what)
{
    // One flag serves all callers: after the first warning the others stay silent, whatever their
    // name.
    static bool warned = false;
    if (!warned)
        logLine(std::string(what) + ": no OpenGL context; nothing was made");
    warned = true;
}

// Makes a linearly filtered texture from the image's bitmap and tracks it. The old texture goes
// first, so every early return leaves the image with Texture 0 and its bitmap untouched.
void createImageTexture(OMyImage &image, bool bDropBitmap, GLenum target, GLint internalFormat, const char *what)
{
    deleteTexture(image);
    if (image.W <= 0 || image.H <= 0 || !image.pMem)
        return;
    if (image.iBPP != 3 && image.iBPP != 4) {
        logLine(std::string(what) + ": cannot upload an image of " + std::to_string(image.iBPP) +
                " bytes per pixel");
        return;
    }
    GLCurrent gl;
    if (!gl) {
        warnNoContext(what);
        return;
    }
    // Beyond the largest texture OpenGL would make a name without storage.
    GLint limit = 0;
    // Rectangle textures have a limit of their own, which may differ from that of 2D textures. A
    // limit that reads 0 is ignored.
    gl->glGetIntegerv(target == GL_TEXTURE_RECTANGLE ? GL_MAX_RECTANGLE_TEXTURE_SIZE : GL_MAX_TEXTURE_SIZE, &limit);
    if (limit > 0 && (image.W > limit || image.H > limit)) {
        logLine(std::string(what) + ": an image of " + std::to_string(image.W) + " x " + std::to_string(image.H) +
                " pixels is larger than the largest texture, " + std::to_string(limit));
        return;
    }
    // Saves the caller's texture binding, which the bind below replaces; each path out from here
    // has to pop it again.
    gl->glPushAttrib(GL_TEXTURE_BIT);
    GLuint name = 0;
    gl->glGenTextures(1, &name);
    if (name == 0) {
        gl->glPopAttrib();
        logGLError();
        return;
    }
    gl->glBindTexture(target, name);
    gl->glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    uploadTexturePixels(target, internalFormat, image.W, image.H, image.iBPP, image.iBPL, image.pMem, false);
    gl->glPopAttrib();
    logGLError();
    // glTexImage2D has copied the pixels by now, so the bitmap is no longer needed for this
    // texture.
    if (bDropBitmap)
        image.dropBitmap();
    image.Texture = name;
    tracked().textures[name] = &image;
}

// Draws one textured quad. Texture coordinates of a rectangle texture are texels, not fractions,
// so integers serve for both. The caller sets colour, blending and the enabled state; the texture
// stays bound afterwards.
void quad(QOpenGLFunctions_2_1 &f, GLuint texture, int32_t x, int32_t y, int32_t w, int32_t h, int32_t tx,
          int32_t ty, int32_t tw, int32_t th)
{
    f.glBindTexture(GL_TEXTURE_RECTANGLE, texture);
    f.glBegin(GL_QUADS);
    f.glTexCoord2i(tx, ty);
    f.glVertex2i(x, y);
    f.glTexCoord2i(tx, ty + th);
    f.glVertex2i(x, y + h);
    f.glTexCoord2i(tx + tw, ty + th);
    f.glVertex2i(x + w, y + h);
    f.glTexCoord2i(tx + tw, ty);
    f.glVertex2i(x + w, y);
    f.glEnd();
}

} // namespace

void uploadTexturePixels(uint32_t target, int32_t internalFormat, int32_t w, int32_t h, int32_t bpp,
                         int32_t bpl, const uint8_t *pixels, bool sub)
{
    // Works on the texture currently bound to target. With sub it overwrites the w x h corner at
    // 0,0 of storage that must already exist; without, it allocates the storage anew.
    GLCurrent gl;
    if (!gl || w <= 0 || h <= 0 || (bpp != 3 && bpp != 4))
        return;
    const int32_t packed = w * bpp;
    // Null pixels are let through: glTexImage2D then allocates storage with undefined contents,
    // and the row size does not matter.
    if (pixels && bpl < packed) {
        logLine("texture upload: rows of " + std::to_string(bpl) + " bytes are shorter than " +
                std::to_string(w) + " pixels");
        return;
    }
    // Rows are read with an alignment and a row length that describe them
    // exactly; rows padded in a way the unpack state cannot express are
    // packed first.
    GLint alignment = 1, rowLength = 0;
    // Declared out here because pixels may point into it until the upload at the end has read it.
    std::vector<uint8_t> repacked;
    if (pixels && bpl != packed) {
        // Padding of whole pixels becomes a row length: with 5 pixels of 3 bytes, packed is 15,
        // and rows of 18 bytes give a row length of 6.
        if (bpl % bpp == 0) {
            rowLength = bpl / bpp;
        } else {
            alignment = 0;
            // Tries padding up to an alignment: 15 packed bytes in rows of 16 match 2, 4 and 8,
            // and the last match is kept, since all describe the same rows. Rows of 20 bytes match
            // none and are repacked.
            for (GLint a : {2, 4, 8})
                if ((packed + a - 1) / a * a == bpl)
                    alignment = a;
            if (alignment == 0) {
                alignment = 1;
                repacked.resize(static_cast<size_t>(packed) * h);
                for (int32_t y = 0; y < h; ++y)
                    std::copy_n(pixels + static_cast<size_t>(y) * bpl, packed,
                                repacked.data() + static_cast<size_t>(y) * packed);
                pixels = repacked.data();
            }
        }
    }
    const GLenum format = bpp == 4 ? GL_RGBA : GL_RGB;
    // The unpack state is shared by all uploads of the context, so it is saved here and restored
    // after the call.
    gl->glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    // Skips left over from other code would shift the start of the read away from the first pixel.
    gl->glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    gl->glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    if (sub)
        gl->glTexSubImage2D(target, 0, 0, 0, w, h, format, GL_UNSIGNED_BYTE, pixels);
    else
        gl->glTexImage2D(target, 0, internalFormat, w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
    gl->glPopClientAttrib();
}

void createTextureRect(OMyImage &image, bool bDropBitmap)
{
    createImageTexture(image, bDropBitmap, GL_TEXTURE_RECTANGLE, GL_RGBA, "createTextureRect");
}

void createTexture2D(OMyImage &image, bool bDropBitmap)
{
    createImageTexture(image, bDropBitmap, GL_TEXTURE_2D, GL_RGBA8, "createTexture2D");
}

// Deletes the GL texture only when this very image is its tracked owner. A copy of the image
// merely has its number zeroed, and the owner's texture lives on.
void deleteTexture(OMyImage &image)
{
    if (image.Texture == 0)
        return;
    Tracked &t = tracked();
    auto it = t.textures.find(image.Texture);
    if (it != t.textures.end() && it->second == &image) {
        t.textures.erase(it);
        GLCurrent gl;
        if (gl)
            gl->glDeleteTextures(1, &image.Texture);
    }
    image.Texture = 0;
}

// Deletes by name alone, for callers that no longer have the image; setMainGLView installs it as
// the image texture deleter. A name that is 0 or not tracked is ignored, so a second call for the
// same name does nothing.
void deleteTextureName(uint32_t texture)
{
    Tracked &t = tracked();
    auto it = t.textures.find(texture);
    if (texture == 0 || it == t.textures.end())
        return;
    t.textures.erase(it);
    GLCurrent gl;
    if (gl)
        gl->glDeleteTextures(1, &texture);
}

void drawTexRect(const OMyImage &image, int32_t x, int32_t y, int32_t w, int32_t h, int32_t tx, int32_t ty,
                 int32_t tw, int32_t th)
{
    drawTexRectFade(image, x, y, w, h, tx, ty, tw, th, 1.0f);
}

void drawTexRectFade(const OMyImage &image, int32_t x, int32_t y, int32_t w, int32_t h, int32_t tx, int32_t ty,
                     int32_t tw, int32_t th, float a)
{
    GLCurrent gl;
    if (!gl)
        return;
    // All four components are scaled, as premultiplied colours need: with a texture that modulates
    // the colour, a = 0.5 turns an opaque white texel into 0.5, 0.5, 0.5, 0.5. Blending is the
    // caller's.
    gl->glColor4f(a, a, a, a);
    quad(gl.gl(), image.Texture, x, y, w, h, tx, ty, tw, th);
}

void drawTexRectTwoPass(const OMyImage &image, int32_t x, int32_t y, int32_t w, int32_t h, int32_t tx,
                        int32_t ty, int32_t tw, int32_t th)
{
    drawTexNameRectTwoPass(image.Texture, x, y, w, h, tx, ty, tw, th);
}

// Draws the same quad twice with different pixel operations. The result depends on the alpha
// already in the frame buffer, since the first pass weighs the source by it.
void drawTexNameRectTwoPass(uint32_t texture, int32_t x, int32_t y, int32_t w, int32_t h, int32_t tx, int32_t ty,
                            int32_t tw, int32_t th)
{
    GLCurrent gl;
    if (!gl)
        return;
    gl->glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    gl->glEnable(GL_BLEND);
    // The source colour factor is the smaller of source alpha and 1 minus destination alpha. Over
    // a destination of alpha 1 it is 0, so an opaque texel leaves black.
    gl->glBlendFunc(GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_SRC_ALPHA);
    // The current colour is not among the pushed attributes, so this white also holds for the
    // second pass, where the alpha test needs the texel's alpha unchanged.
    gl->glColor4f(1, 1, 1, 1);
    quad(gl.gl(), texture, x, y, w, h, tx, ty, tw, th);
    gl->glPopAttrib();

    gl->glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    // Only fully opaque texels reach the second pass; partly transparent ones keep the result of
    // the first.
    gl->glEnable(GL_ALPHA_TEST);
    gl->glAlphaFunc(GL_EQUAL, 1.0f);
    gl->glEnable(GL_COLOR_LOGIC_OP);
    // Writes the bitwise inverse of source XOR destination. On black from the first pass, an 8-bit
    // source of 0x30 becomes 0xCF. While the logic operation is on, blending has no effect.
    gl->glLogicOp(GL_EQUIV);
    quad(gl.gl(), texture, x, y, w, h, tx, ty, tw, th);
    gl->glPopAttrib();
}

// Forgets the names without deleting the GL objects; a record that still owns objects goes through
// freeFrameBuf instead.
void clearFrameBuf(RENDER_BUF &buf)
{
    tracked().frameBufs.erase(&buf);
    buf = RENDER_BUF{0, 0, 0, 0, 0};
}

// Builds a frame buffer with a 24-bit depth renderbuffer and an RGBA8 rectangle texture as its
// colour. On false the record is all zero. On success the window's frame buffer is bound, not the
// new one.
bool createFrameBuf(RENDER_BUF &buf, int32_t w, int32_t h)
{
    freeFrameBuf(buf);
    GLCurrent gl;
    if (!gl) {
        warnNoContext("createFrameBuf");
        return false;
    }
    const GLFboFunctions &f = gl.fbo();
    if (!f.complete()) {
        showGLError("frame buffer objects are not available");
        return false;
    }
    buf.W = w;
    buf.H = h;
    // Tracked before any name is made, because freeFrameBuf deletes only what a tracked record
    // holds and the failure path below relies on that.
    tracked().frameBufs.insert(&buf);

    f.GenFramebuffers(1, &buf.fbo);
    checkGLError();
    f.BindFramebuffer(GL_FRAMEBUFFER_EXT, buf.fbo);

    f.GenRenderbuffers(1, &buf.renderbuf);
    f.BindRenderbuffer(GL_RENDERBUFFER_EXT, buf.renderbuf);
    f.RenderbufferStorage(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, w, h);
    f.FramebufferRenderbuffer(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, buf.renderbuf);
    f.BindRenderbuffer(GL_RENDERBUFFER_EXT, 0);

    gl->glPushAttrib(GL_TEXTURE_BIT);
    gl->glGenTextures(1, &buf.texture);
    gl->glBindTexture(GL_TEXTURE_RECTANGLE, buf.texture);
    gl->glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl->glPopAttrib();

    f.FramebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_RECTANGLE, buf.texture, 0);
    const GLenum status = f.CheckFramebufferStatus(GL_FRAMEBUFFER_EXT);
    // Done before the status is judged, so that success and failure both leave drawing directed at
    // the window.
    gl.bindWindowFramebuffer();
    if (status == GL_FRAMEBUFFER_COMPLETE_EXT)
        return true;

    char msg[96];
    std::snprintf(msg, sizeof msg, "frame buffer %d x %d incomplete (status 0x%04X)", w, h, status);
    showGLError(msg);
    freeFrameBuf(buf);
    return false;
}

// The erase succeeds only for the tracked record itself. A copy, or a record freed before, is just
// zeroed, which makes repeated calls harmless.
void freeFrameBuf(RENDER_BUF &buf)
{
    Tracked &t = tracked();
    if (t.frameBufs.erase(&buf) && (buf.texture || buf.renderbuf || buf.fbo)) {
        GLCurrent gl;
        if (gl) {
            const GLFboFunctions &f = gl.fbo();
            if (buf.texture)
                gl->glDeleteTextures(1, &buf.texture);
            if (buf.renderbuf)
                f.DeleteRenderbuffers(1, &buf.renderbuf);
            if (buf.fbo)
                f.DeleteFramebuffers(1, &buf.fbo);
        }
    }
    buf = RENDER_BUF{0, 0, 0, 0, 0};
}

void drawFrameBufRect(const RENDER_BUF &buf, int32_t x, int32_t y, int32_t w, int32_t h, int32_t tx, int32_t ty,
                      int32_t tw, int32_t th)
{
    GLCurrent gl;
    if (!gl)
        return;
    gl->glColor4f(1, 1, 1, 1);
    quad(gl.gl(), buf.texture, x, y, w, h, tx, ty, tw, th);
}

// Returns 0 without a context, so size checks against it turn down every positive size.
int32_t maxRectTextureSize()
{
    GLCurrent gl;
    if (!gl)
        return 0;
    GLint size = 0;
    gl->glGetIntegerv(GL_MAX_RECTANGLE_TEXTURE_SIZE, &size);
    return size;
}

// Allocates an empty page whose contents are undefined until uploadAtlasParts fills them. Any page
// the record held is freed first, so false leaves it zeroed.
bool createAtlasPage(TEX_ATLAS_PAGE &page, int32_t w, int32_t h)
{
    freeAtlasPage(page);
    GLCurrent gl;
    if (!gl) {
        warnNoContext("createAtlasPage");
        return false;
    }
    const int32_t limit = maxRectTextureSize();
    if (w <= 0 || h <= 0 || w > limit || h > limit)
        return false;
    // An error still pending belongs to earlier calls: logged, so that the one
    // read below is this allocation's.
    logGLError();
    gl->glPushAttrib(GL_TEXTURE_BIT);
    GLuint name = 0;
    gl->glGenTextures(1, &name);
    if (name != 0) {
        gl->glBindTexture(GL_TEXTURE_RECTANGLE, name);
        gl->glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl->glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl->glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    gl->glPopAttrib();
    // A page too large for the memory at hand fails here, not at the first draw.
    const GLenum err = gl->glGetError();
    // Both a missing name and a failed allocation end here; in the second case the name exists
    // without usable storage and has to be deleted.
    if (name == 0 || err != GL_NO_ERROR) {
        if (name != 0)
            gl->glDeleteTextures(1, &name);
        logLine("createAtlasPage: no " + std::to_string(w) + " x " + std::to_string(h) + " texture (glError " +
                std::to_string(err) + ")");
        return false;
    }
    page = TEX_ATLAS_PAGE{name, w, h};
    tracked().atlasPages.insert(&page);
    return true;
}

namespace {

// A page being made on a thread of its own. The thread writes name and err;
// they are read only after it has been joined.
struct StartedPage {
    // Joinable from the start until the page is collected, also after the work is done; this is
    // what marks a page as started.
    std::thread thread;
    std::unique_ptr<QOffscreenSurface> surface;
    int32_t w = 0, h = 0;
    GLuint name = 0;
    GLenum err = GL_NO_ERROR;
    bool shared = false; // a context sharing the main one's textures was current
    bool made = false;
    // A page still being made when the program ends is waited for: a thread
    // left running would end the program abnormally. Its surface is let go
    // unreleased, since the application that owns the window system may be
    // gone by then.
    ~StartedPage()
    {
        if (thread.joinable())
            thread.join();
        (void)surface.release();
    }
};

// The single slot: one page at a time can be in the making.
StartedPage &startedPage()
{
    static StartedPage s;
    return s;
}

// Waits for the started page; true with its name in s.name when it was made.
bool joinStartedPage()
{
    StartedPage &s = startedPage();
    // Nothing was started, or it has been collected already; the results of an earlier page are
    // not reported again.
    if (!s.thread.joinable())
        return false;
    s.thread.join();
    // Only after the join, since the worker's context was current on this surface.
    s.surface.reset();
    if (!s.shared)
        logLine("startAtlasPage: no shared context for a " + std::to_string(s.w) + " x " + std::to_string(s.h) +
                " page");
    else if (!s.made)
        logLine("startAtlasPage: no " + std::to_string(s.w) + " x " + std::to_string(s.h) + " texture (glError " +
                std::to_string(s.err) + ")");
    return s.made;
}

// Disposes of a page that was started but never taken. The name is valid in the main context
// because the two contexts share textures, so it can be deleted here.
void dropStartedPage()
{
    if (!joinStartedPage())
        return;
    StartedPage &s = startedPage();
    GLCurrent gl;
    if (gl)
        gl->glDeleteTextures(1, &s.name);
    s.name = 0;
    s.made = false;
}

} // namespace

// True means only that the worker was launched; whether the page could be made shows in
// takeStartedAtlasPage. False leaves nothing started by this call.
bool startAtlasPage(int32_t w, int32_t h)
{
    StartedPage &s = startedPage();
    // Also refuses while a finished page waits to be taken; its results would be overwritten, and
    // assigning to a joinable std::thread ends the program.
    if (s.thread.joinable())
        return false;
    GLCurrent gl;
    if (!gl || !QOpenGLContext::supportsThreadedOpenGL())
        return false;
    const int32_t limit = maxRectTextureSize();
    if (w <= 0 || h <= 0 || w > limit || h > limit)
        return false;
    // The worker uses this pointer, so the main context has to live until the join; releaseAll
    // sees to that through dropStartedPage.
    QOpenGLContext *main = gl.context();
    // The surface is made here, on the GUI thread; the context on the thread
    // that uses it.
    auto surface = std::make_unique<QOffscreenSurface>();
    surface->setFormat(main->format());
    surface->create();
    if (!surface->isValid())
        return false;
    s.surface = std::move(surface);
    s.w = w;
    s.h = h;
    // Results are reset before the launch; from then until the join they belong to the worker.
    s.name = 0;
    s.err = GL_NO_ERROR;
    s.shared = false;
    s.made = false;
    QOffscreenSurface *target = s.surface.get();
    const QSurfaceFormat format = main->format();
    try {
        s.thread = std::thread([&s, main, target, format, w, h] {
            QOpenGLContext context;
            context.setShareContext(main);
            context.setFormat(format);
            // Without sharing the name would mean nothing in the main context.
            if (!context.create() || context.shareContext() != main || !context.makeCurrent(target))
                return;
            s.shared = true;
            auto *f = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(&context);
            if (f && f->initializeOpenGLFunctions()) {
                // Clears errors left from setting up the context, so that the one read below comes
                // from the texture calls.
                while (f->glGetError() != GL_NO_ERROR) {
                }
                f->glGenTextures(1, &s.name);
                if (s.name != 0) {
                    f->glBindTexture(GL_TEXTURE_RECTANGLE, s.name);
                    f->glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
                    f->glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                    f->glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
                    f->glBindTexture(GL_TEXTURE_RECTANGLE, 0);
                    s.err = f->glGetError();
                    // Done before the main context binds the name.
                    f->glFinish();
                    if (s.err != GL_NO_ERROR) {
                        f->glDeleteTextures(1, &s.name);
                        s.name = 0;
                    } else {
                        s.made = true;
                    }
                }
            }
            // Released on the thread that made it current, before the context object is destroyed
            // at the end of this scope.
            context.doneCurrent();
        });
    } catch (const std::system_error &) {
        // The thread could not be launched and stays unjoinable, so a later call may try again.
        s.surface.reset();
        return false;
    }
    return true;
}

// Waits for the worker when it is still busy, then moves the name into page. The page's old
// texture is freed even when there is nothing to take.
bool takeStartedAtlasPage(TEX_ATLAS_PAGE &page)
{
    freeAtlasPage(page);
    if (!joinStartedPage())
        return false;
    StartedPage &s = startedPage();
    page = TEX_ATLAS_PAGE{s.name, s.w, s.h};
    // The record owns the name from here on; the slot keeps no second copy that could be deleted.
    s.name = 0;
    s.made = false;
    tracked().atlasPages.insert(&page);
    return true;
}

// Works like freeFrameBuf: only the tracked record deletes its texture, any other is zeroed.
void freeAtlasPage(TEX_ATLAS_PAGE &page)
{
    if (tracked().atlasPages.erase(&page) && page.texture) {
        GLCurrent gl;
        if (gl)
            gl->glDeleteTextures(1, &page.texture);
    }
    page = TEX_ATLAS_PAGE{0, 0, 0};
}

// Copies rectangles of a 4-byte image into the page. A part that does not fit is skipped and the
// rest are still copied, so false can mean a partly filled page.
bool uploadAtlasParts(const TEX_ATLAS_PAGE &page, const OMyImage &image, const TEX_ATLAS_COPY *parts,
                      int32_t count)
{
    if (page.texture == 0 || !image.pMem || image.iBPP != 4 || image.iBPL % 4 != 0 || count <= 0)
        return false;
    GLCurrent gl;
    if (!gl)
        return false;
    bool all = true;
    gl->glPushAttrib(GL_TEXTURE_BIT);
    gl->glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    gl->glBindTexture(GL_TEXTURE_RECTANGLE, page.texture);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The row length counts pixels, hence the check that iBPL is a multiple of 4.
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, image.iBPL / 4);
    for (int32_t k = 0; k < count; k++) {
        const TEX_ATLAS_COPY &c = parts[k];
        // The sums are made in 64 bits, as a large offset plus a width could overflow 32. A part
        // may end exactly at the edge: x 1000 and w 24 fit a page 1024 wide.
        if (c.w <= 0 || c.h <= 0 || c.sx < 0 || c.sy < 0 || int64_t(c.sx) + c.w > image.W ||
            int64_t(c.sy) + c.h > image.H || c.x < 0 || c.y < 0 || int64_t(c.x) + c.w > page.W ||
            int64_t(c.y) + c.h > page.H) {
            all = false;
            continue;
        }
        // The skips pick the part out of the whole image: with rows of 400 bytes, sy 2 and sx 10
        // start the read at byte 2 * 400 + 10 * 4 = 840.
        gl->glPixelStorei(GL_UNPACK_SKIP_ROWS, c.sy);
        gl->glPixelStorei(GL_UNPACK_SKIP_PIXELS, c.sx);
        gl->glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, c.x, c.y, c.w, c.h, GL_RGBA, GL_UNSIGNED_BYTE, image.pMem);
    }
    gl->glPopClientAttrib();
    gl->glPopAttrib();
    return all;
}

// Draws many quads of one texture in a single call. Both arrays hold four corners of two integers
// for each quad, eight values, in the same corner order; texture coordinates are in texels.
void drawTexQuads(uint32_t texture, const int32_t *xy, const int32_t *txy, int32_t quads)
{
    if (quads <= 0)
        return;
    GLCurrent gl;
    if (!gl)
        return;
    gl->glColor4f(1, 1, 1, 1);
    gl->glBindTexture(GL_TEXTURE_RECTANGLE, texture);
    // Restores the array pointers and enabled arrays afterwards, so no pointer to the caller's
    // memory stays behind. The arrays are read during glDrawArrays and may go once this returns.
    gl->glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    gl->glEnableClientState(GL_VERTEX_ARRAY);
    gl->glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    gl->glVertexPointer(2, GL_INT, 0, xy);
    gl->glTexCoordPointer(2, GL_INT, 0, txy);
    gl->glDrawArrays(GL_QUADS, 0, quads * 4);
    gl->glPopClientAttrib();
}
