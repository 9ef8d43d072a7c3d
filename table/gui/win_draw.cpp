/*
 * Supplies the play windows with their OpenGL drawing. initWinDrawing installs gPainter and the
 * caption maker, after which windows draw through drawImage and fillRect; initWinSkin loads the
 * frame picture. Images get their textures on demand, so a current context is needed whenever
 * something is drawn.
 */
#include "table/gui/win_draw.h"

#include <QOpenGLFunctions_2_1>

#include "foundations/file_names.h"
#include "foundations/gui/form_kit.h"
#include "foundations/gui/gl_context.h"
#include "foundations/gui/gl_textures.h"
#include "foundations/gui/text_image.h"
#include "table/win_skin.h"
#include "table/windows.h"

// initWinDrawing takes an invalid colour as the sign that nobody has set this yet.
TTextAttrs mdCaptionText;

namespace {

class OGLWinPainter final : public OWinPainter {
public:
    void drawImage(OMyImage &image, int32_t x, int32_t y, int32_t w, int32_t h, int32_t tx, int32_t ty, int32_t tw,
                   int32_t th) override
    {
        if (image.W <= 0)
            return;
        // Textures go with their context; images that keep their pixels
        // get theirs again when next drawn.
        if (image.Texture == 0 && image.pMem)
            createTextureRect(image, false);
        // Reached without a texture when the image has no pixels left to upload or the upload
        // failed.
        if (image.Texture == 0)
            return;
        drawTexRect(image, x, y, w, h, tx, ty, tw, th);
    }

    void fillRect(int32_t x, int32_t y, int32_t w, int32_t h, RGBColor c) override
    {
        GLCurrent gl;
        if (!gl)
            return;
        // Textures and the current colour are changed below; the push lets later image drawing go
        // on with its own settings.
        gl->glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT);
        gl->glDisable(GL_TEXTURE_RECTANGLE);
        gl->glDisable(GL_TEXTURE_2D);
        // Maps 0..255 to 0..1, so 51 becomes 0.2; alpha is fixed at 1.
        gl->glColor4f(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, 1.0f);
        gl->glBegin(GL_QUADS);
        gl->glVertex2i(x, y);
        gl->glVertex2i(x, y + h);
        gl->glVertex2i(x + w, y + h);
        gl->glVertex2i(x + w, y);
        gl->glEnd();
        gl->glPopAttrib();
    }
};

OGLWinPainter gPainter;

} // namespace

TTextAttrs captionTextAttrs() { return TTextAttrs{fontNamed("label", 13), QColor(255, 255, 255)}; }

void initWinDrawing()
{
    if (!mdCaptionText.color.isValid())
        mdCaptionText = captionTextAttrs();
    // gPainter has static storage, so the installed pointer needs no release.
    setWinPainter(&gPainter);
    // mdCaptionText is read when a caption is made, so changing it affects later captions and
    // leaves finished images alone.
    rWinHooks.makeCaptionImage = [](const std::string &s) {
        return newImageWithText(TAttrString{QString::fromStdString(s), mdCaptionText});
    };
}

void initWinSkin()
{
    const std::string folder = pFileNames ? pFileNames->sResourcePath : resourceFolderPath();
    miWinSkin = loadSkinImage(folder + "/win-skin.tif", TSkinKind::Frame);
    createTextureRect(*miWinSkin, false);
}
