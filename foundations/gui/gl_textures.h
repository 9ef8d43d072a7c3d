// Image textures, textured quads and off-screen frame buffers.
//
// Image textures are rectangle textures addressed in pixels: texture
// coordinate (tx, ty) is pixel (tx, ty) of the image, row 0 its top row.
// Quads take integer coordinates in the current projection (the main view
// sets one with y growing downwards). They bind the texture but neither
// enable rectangle texturing nor set blending: the caller's scene state
// provides both (drawTexRectTwoPass sets its own blending).
//
// Every function makes the main view's context current first (GLCurrent) and
// does nothing when there is none. An image's Texture and a RENDER_BUF's
// names are kept by these functions: set them only through them. When the
// context goes away every texture and frame buffer made here is deleted and
// its field set to 0, so the owners can make them again in the next one.
#pragma once

#include <cstdint>

#include "foundations/image.h"

// An off-screen frame buffer: a depth render buffer and a rectangle colour
// texture. All zero holds nothing. A record that holds a frame buffer must be
// freed (or cleared) before it goes away.
struct RENDER_BUF {
    uint32_t fbo;       // frame-buffer object name; 0 = none
    uint32_t renderbuf; // depth render-buffer name; 0 = none
    uint32_t texture;   // rectangle colour texture name; 0 = none
    int32_t W;          // width in pixels
    int32_t H;          // height in pixels
};

// (Re)makes the image's rectangle texture from its pixels (linear filters,
// internal format RGBA, source RGBA or RGB by bAlpha, rows of any length).
// With bDropBitmap the image then lets go of its pixels. An image without
// pixels (W = 0 or no pixel memory) ends with no texture.
void createTextureRect(OMyImage &image, bool bDropBitmap);
// The same as a 2D texture (internal format RGBA8).
void createTexture2D(OMyImage &image, bool bDropBitmap);
// Deletes the image's texture (when Texture is not 0) and sets Texture to 0.
void deleteTexture(OMyImage &image);

// The image texture deleter: deletes a texture name made by createTextureRect
// or createTexture2D in the main view's context, whichever context is current
// at the call. Names it does not know (made elsewhere, or in a context that is
// gone) are left alone. setMainGLView installs it as the image's deleter.
void deleteTextureName(uint32_t texture);

// One white quad with the image's texture: texel (tx, ty) at (x, y),
// (tx, ty + th) at (x, y + h), (tx + tw, ty + th) at (x + w, y + h) and
// (tx + tw, ty) at (x + w, y).
void drawTexRect(const OMyImage &image, int32_t x, int32_t y, int32_t w, int32_t h, int32_t tx, int32_t ty,
                 int32_t tw, int32_t th);
// The same quad in the colour (a, a, a, a).
void drawTexRectFade(const OMyImage &image, int32_t x, int32_t y, int32_t w, int32_t h, int32_t tx, int32_t ty,
                     int32_t tw, int32_t th, float a);
// The quad drawn twice for a highlight: blended with (SRC_ALPHA_SATURATE,
// ONE_MINUS_SRC_ALPHA), then where the texel is fully opaque with the colour
// logic operation EQUIV.
void drawTexRectTwoPass(const OMyImage &image, int32_t x, int32_t y, int32_t w, int32_t h, int32_t tx,
                        int32_t ty, int32_t tw, int32_t th);

// Sets all five fields to 0 without touching OpenGL.
void clearFrameBuf(RENDER_BUF &buf);
// Frees what the record holds, then makes a w x h frame buffer (depth render
// buffer, rectangle RGBA8 colour texture with nearest filters) and binds the
// window's frame buffer again. A frame buffer that OpenGL does not report
// complete is shown as an error, freed again, and false comes back.
bool createFrameBuf(RENDER_BUF &buf, int32_t w, int32_t h);
// Deletes the texture, the render buffer and the frame buffer (each only when
// its name is not 0), then sets all five fields to 0.
void freeFrameBuf(RENDER_BUF &buf);
// drawTexRect with the buffer's colour texture.
void drawFrameBufRect(const RENDER_BUF &buf, int32_t x, int32_t y, int32_t w, int32_t h, int32_t tx, int32_t ty,
                      int32_t tw, int32_t th);

// A page of a texture atlas: one rectangle texture (nearest filters) that
// holds the parts of many images side by side, so that they can be drawn in
// one call. All zero holds nothing. Like a RENDER_BUF, a record that holds a
// page must be freed before it goes away; when the context goes, the page's
// texture is deleted and the record set to all zero.
struct TEX_ATLAS_PAGE {
    uint32_t texture; // rectangle texture name; 0 = none
    int32_t W;        // width in texels
    int32_t H;        // height in texels
};

// The largest width and height of a rectangle texture in the main context
// (0 without one).
int32_t maxRectTextureSize();
// Frees what the record holds, then makes a w x h page whose texels are not
// set yet. False, with the record all zero, when OpenGL cannot make it (no
// context, a size beyond the limit, out of memory).
bool createAtlasPage(TEX_ATLAS_PAGE &page, int32_t w, int32_t h);
void freeAtlasPage(TEX_ATLAS_PAGE &page);
// Starts making a w x h page as createAtlasPage makes it, on a thread of its
// own in a context that shares the main one's textures, so that the
// renderer's work of making its storage runs beside this thread's. False
// when it cannot start (one started already and not taken, no context, a
// size beyond the limit). takeStartedAtlasPage waits for the page and gives
// it to the record (freed first), or leaves the record all zero and returns
// false when none was started or it could not be made. A page started and
// not taken when the context goes is deleted with it.
bool startAtlasPage(int32_t w, int32_t h);
bool takeStartedAtlasPage(TEX_ATLAS_PAGE &page);
// One part of an image to copy into a page: the w x h block at (sx, sy) of
// the image goes to (x, y) of the page.
struct TEX_ATLAS_COPY {
    int32_t x, y, sx, sy, w, h;
};
// Copies parts of an RGBA image (4 bytes per pixel) into the page, the GL
// state set once for all of them. Nothing for a part outside the image or
// the page; false when any part was not copied (or there is no context).
bool uploadAtlasParts(const TEX_ATLAS_PAGE &page, const OMyImage &image, const TEX_ATLAS_COPY *parts,
                      int32_t count);
// Draws quads white from the texture: quad k has the corners xy[8k .. 8k+7]
// and the texels txy[8k .. 8k+7], corner by corner in the order drawTexRect
// gives them (top left, bottom left, bottom right, top right). One draw call.
void drawTexQuads(uint32_t texture, const int32_t *xy, const int32_t *txy, int32_t quads);
// drawTexRectTwoPass from a texture name.
void drawTexNameRectTwoPass(uint32_t texture, int32_t x, int32_t y, int32_t w, int32_t h, int32_t tx, int32_t ty,
                            int32_t tw, int32_t th);

// Uploads w x h pixels of bpp bytes (3: RGB, 4: RGBA) with rows bpl bytes
// apart to the texture bound at target: a new level 0 of the internal format,
// or with sub the texels replaced in place from (0, 0). The unpack state is
// set for the rows and restored afterwards. Needs the main context current.
void uploadTexturePixels(uint32_t target, int32_t internalFormat, int32_t w, int32_t h, int32_t bpp,
                         int32_t bpl, const uint8_t *pixels, bool sub);
