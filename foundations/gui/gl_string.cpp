/*
 * Paints a string, with an optional rounded box and border behind it, into a QImage, uploads that
 * as a rectangle texture and draws it as a quad. The setters touch no GL: they store the value and
 * set requiresUpdate_, and the next draw calls genTexture to measure, paint and upload. Without a
 * static frame, a zero frameSize_ means "not measured yet". Live objects are listed in
 * liveStrings, so that losing the context clears each texture name and marks the object for
 * painting again.
 */
#include "foundations/gui/gl_string.h"

#include <QFontMetricsF>
#include <QImage>
#include <QOpenGLFunctions_2_1>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "foundations/gui/gl_context.h"
#include "foundations/gui/gl_textures.h"
#include "foundations/log.h"

namespace {

// The rectangle passed to drawText is built from advances, so slanted or overhanging ink can cross
// its edge; TextDontClip keeps that ink.
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;

// The device the text is measured for: the bitmaps it is drawn into.
const QImage &measureDevice()
{
    static const QImage device(1, 1, QImage::Format_RGBA8888_Premultiplied);
    return device;
}

// Text textures alive, so that a context that goes away takes their names.
std::unordered_set<GLString *> &liveStrings()
{
    static std::unordered_set<GLString *> live;
    static bool added = false;
    // Loss handlers cannot be removed, so one is added on first use and serves all strings. It may
    // walk the set directly because contextLost neither inserts nor erases.
    if (!added) {
        added = true;
        addGLContextLossHandler([] {
            for (GLString *s : liveStrings())
                s->contextLost();
        });
    }
    return live;
}

} // namespace

QSizeF attrStringSize(const TAttrString &s)
{
    // Empty text has no height either, not the height of one line; a dynamic frame then consists
    // of the margins alone.
    if (s.text.isEmpty())
        return QSizeF(0, 0);
    // Typographic size: the lines' advances (not their ink, which may reach
    // past the advance) by the height of the lines.
    QFontMetricsF fm(s.attrs.font, &measureDevice());
    const QStringList lines = s.text.split(QLatin1Char('\n'));
    double w = 0;
    for (const QString &line : lines)
        w = std::max(w, fm.horizontalAdvance(line));
    // The first line counts with its full height, each further one with the line spacing: three
    // lines at height 15 and spacing 18 give 15 + 2 * 18 = 51.
    return QSizeF(w, fm.height() + (lines.size() - 1) * fm.lineSpacing());
}

void drawAttrString(QPainter &p, const QPointF &topLeft, const TAttrString &s, const QColor &color)
{
    if (s.text.isEmpty())
        return;
    p.save();
    p.setFont(s.attrs.font);
    // A valid colour in the attributes wins; the colour passed in is only the fallback, so
    // GLString's text colour has no effect on a string that brings its own.
    p.setPen(s.attrs.color.isValid() ? s.attrs.color : color);
    p.drawText(QRectF(topLeft, attrStringSize(s)), kTextFlags, s.text);
    p.restore();
}

QPainterPath bezierPathWithRoundedRect(const QRectF &rect, float radius)
{
    QPainterPath path;
    appendBezierPathWithRoundedRect(path, rect, radius);
    return path;
}

void appendBezierPathWithRoundedRect(QPainterPath &path, const QRectF &rect, float radius)
{
    // Written as a negated comparison so that NaN sizes are turned away as well.
    if (!(rect.width() > 0) || !(rect.height() > 0))
        return;
    if (radius <= 0) {
        path.addRect(rect);
        return;
    }
    // Limited to half the shorter side so that neighbouring arcs meet but never overlap: a 40 x 10
    // rectangle with radius 8 gets 5.
    const double r = std::min<double>(radius, std::min(rect.width(), rect.height()) / 2);
    const double minX = rect.left(), minY = rect.top(), maxX = rect.right(), maxY = rect.bottom();
    const double d = 2 * r;
    // From the middle of one long edge, a tangent arc at each corner in turn;
    // arcTo draws the straight part up to each arc.
    path.moveTo(minX + rect.width() / 2, maxY);
    // Qt counts angles counter-clockwise from three o'clock, so 270 is the bottom of the corner's
    // circle and -90 sweeps clockwise to its left side. The four start angles follow from that
    // order of corners.
    path.arcTo(QRectF(minX, maxY - d, d, d), 270, -90);
    path.arcTo(QRectF(minX, minY, d, d), 180, -90);
    path.arcTo(QRectF(maxX - d, minY, d, d), 90, -90);
    path.arcTo(QRectF(maxX - d, maxY - d, d, d), 0, -90);
    path.closeSubpath();
}

GLString::GLString(const TAttrString &string, const QColor &textColor, const QColor &boxColor,
                   const QColor &borderColor)
    : string_(string), textColor_(textColor), boxColor_(boxColor), borderColor_(borderColor)
{
    liveStrings().insert(this);
}

GLString::GLString(const QString &string, const TTextAttrs &attrs, const QColor &textColor,
                   const QColor &boxColor, const QColor &borderColor)
    : GLString(TAttrString{string, attrs}, textColor, boxColor, borderColor)
{
}

GLString::GLString(const TAttrString &string)
    : GLString(string, QColor::fromRgbF(1, 1, 1, 1), QColor::fromRgbF(1, 1, 1, 0), QColor::fromRgbF(1, 1, 1, 0))
{
}

GLString::GLString(const QString &string, const TTextAttrs &attrs) : GLString(TAttrString{string, attrs}) {}

GLString::~GLString()
{
    deleteTexture();
    liveStrings().erase(this);
}

void GLString::deleteTexture()
{
    // The name is deleted only in the context that made it; in another one the same number could
    // belong to a different texture.
    if (texName_ != 0 && cgl_ctx && cgl_ctx == mainGLContext()) {
        GLCurrent gl;
        if (gl)
            gl->glDeleteTextures(1, &texName_);
    }
    texName_ = 0;
    cgl_ctx = nullptr;
    // The name is gone: the next texture is allocated anew whatever its size.
    texSize_ = QSizeF();
    allocSize_ = QSizeF();
}

void GLString::contextLost()
{
    // Runs while mainGLContext() still returns the old context, so the texture is really deleted
    // and not just forgotten.
    deleteTexture();
    requiresUpdate_ = true;
}

QSizeF GLString::textFrame() const
{
    // Margins count on both sides: text of 50 x 15 with margins 4 x 2 gives 58 x 19.
    const QSizeF t = attrStringSize(string_);
    return QSizeF(t.width() + 2 * marginSize_.width(), t.height() + 2 * marginSize_.height());
}

void GLString::genTexture()
{
    if (!staticFrame_ && frameSize_.isNull())
        frameSize_ = textFrame();

    // Rounded up so that a fraction of a pixel is not cut off: a width of 58.3 needs 59 pixels.
    const int w = static_cast<int>(std::ceil(frameSize_.width()));
    const int h = static_cast<int>(std::ceil(frameSize_.height()));
    QImage bitmap;
    if (w > 0 && h > 0) {
        // Premultiplied alpha is what the blend function in drawWithBounds expects, and the byte
        // order matches the GL_RGBA upload; change these together.
        bitmap = QImage(w, h, QImage::Format_RGBA8888_Premultiplied);
        bitmap.fill(Qt::transparent);
        QPainter p(&bitmap);
        p.setRenderHint(QPainter::Antialiasing, antialias_);
        p.setRenderHint(QPainter::TextAntialiasing, antialias_);
        // The border pen is one pixel wide and centred on the path, so the path is moved in by
        // half a pixel: its left edge at 0.5 covers exactly 0 to 1.
        const QPainterPath box =
            bezierPathWithRoundedRect(QRectF(QPointF(0, 0), frameSize_).adjusted(0.5, 0.5, -0.5, -0.5), cRadius);
        if (boxColor_.alpha() != 0)
            p.fillPath(box, boxColor_);
        if (borderColor_.alpha() != 0)
            p.strokePath(box, QPen(borderColor_, 1.0));
        // The text sits the margins away from the frame's bottom-left corner.
        TAttrString s = string_;
        if (!antialias_)
            s.attrs.font.setStyleStrategy(QFont::NoAntialias);
        // Measured with the font as it will be drawn, after the antialiasing choice. In a static
        // frame 30 high with margin 2, text 15 high starts at 30 - 2 - 15 = 13, so spare height
        // ends up above it.
        const double textH = attrStringSize(s).height();
        drawAttrString(p, QPointF(marginSize_.width(), frameSize_.height() - marginSize_.height() - textH), s,
                       textColor_);
    }
    texSize_ = QSizeF(bitmap.width(), bitmap.height());
    requiresUpdate_ = false;

    GLCurrent gl;
    if (!gl) {
        logLine("StringTexture -genTexture: Failure to get current OpenGL context");
        return;
    }
    if (texName_ != 0 && cgl_ctx != gl.context()) {
        // Made in a context that is gone: the name means nothing here.
        texName_ = 0;
        allocSize_ = QSizeF();
    }
    cgl_ctx = gl.context();
    // A frame without area has no bitmap. Dropping the old texture leaves name 0, so drawing shows
    // nothing instead of the previous string.
    if (bitmap.isNull()) {
        deleteTexture();
        return;
    }
    // Saves the caller's texture binding, which glPopAttrib puts back after the upload.
    gl->glPushAttrib(GL_TEXTURE_BIT);
    const bool existed = texName_ != 0;
    if (!existed)
        gl->glGenTextures(1, &texName_);
    gl->glBindTexture(GL_TEXTURE_RECTANGLE, texName_);
    // Existing storage is reused only when the size is unchanged; allocSize_ holds the size of the
    // last upload for this comparison.
    const bool inPlace = existed && allocSize_ == texSize_;
    if (!inPlace) {
        gl->glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    uploadTexturePixels(GL_TEXTURE_RECTANGLE, GL_RGBA, w, h, 4, static_cast<int32_t>(bitmap.bytesPerLine()),
                        bitmap.constBits(), inPlace);
    gl->glPopAttrib();
    allocSize_ = texSize_;
}

void GLString::setTextColor(const QColor &c)
{
    textColor_ = c;
    requiresUpdate_ = true;
}

void GLString::setBoxColor(const QColor &c)
{
    boxColor_ = c;
    requiresUpdate_ = true;
}

void GLString::setBorderColor(const QColor &c)
{
    borderColor_ = c;
    requiresUpdate_ = true;
}

void GLString::setMargins(const QSizeF &margins)
{
    marginSize_ = margins;
    // New margins change a measured frame, so it is reset for measuring again; a static frame
    // keeps its size and only the text moves.
    if (!staticFrame_)
        frameSize_ = QSizeF(0, 0);
    requiresUpdate_ = true;
}

void GLString::setAntialias(bool on)
{
    antialias_ = on;
    requiresUpdate_ = true;
}

QSizeF GLString::frameSize()
{
    // Measuring needs no GL context, so the size can be asked for before the first draw.
    if (!staticFrame_ && frameSize_.isNull())
        frameSize_ = textFrame();
    return frameSize_;
}

void GLString::useStaticFrame(const QSizeF &frame)
{
    frameSize_ = frame;
    staticFrame_ = true;
    requiresUpdate_ = true;
}

void GLString::useDynamicFrame()
{
    if (!staticFrame_)
        return;
    staticFrame_ = false;
    frameSize_ = QSizeF(0, 0);
    requiresUpdate_ = true;
}

void GLString::setString(const TAttrString &string)
{
    string_ = string;
    if (!staticFrame_)
        frameSize_ = QSizeF(0, 0);
    requiresUpdate_ = true;
}

void GLString::setString(const QString &string, const TTextAttrs &attrs)
{
    setString(TAttrString{string, attrs});
}

void GLString::drawWithBounds(const QRectF &bounds)
{
    if (requiresUpdate_)
        genTexture();
    if (texName_ == 0)
        return;
    GLCurrent gl;
    if (!gl)
        return;
    const float x = static_cast<float>(bounds.x()), y = static_cast<float>(bounds.y());
    const float w = static_cast<float>(bounds.width()), h = static_cast<float>(bounds.height());
    const float tw = static_cast<float>(texSize_.width()), th = static_cast<float>(texSize_.height());
    gl->glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glEnable(GL_BLEND);
    // The source factor is GL_ONE because the colours are already multiplied by alpha;
    // GL_SRC_ALPHA would apply it twice and darken soft edges.
    gl->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl->glEnable(GL_TEXTURE_RECTANGLE);
    gl->glBindTexture(GL_TEXTURE_RECTANGLE, texName_);
    gl->glBegin(GL_QUADS);
    // Rectangle textures are addressed in pixels, not 0 to 1, hence tw and th. Row 0 is the top of
    // the bitmap and goes to y, so the text stands upright where y grows downwards; bounds of
    // another size stretch it.
    gl->glTexCoord2f(0, 0);
    gl->glVertex2f(x, y);
    gl->glTexCoord2f(0, th);
    gl->glVertex2f(x, y + h);
    gl->glTexCoord2f(tw, th);
    gl->glVertex2f(x + w, y + h);
    gl->glTexCoord2f(tw, 0);
    gl->glVertex2f(x + w, y);
    gl->glEnd();
    gl->glPopAttrib();
}

void GLString::drawAtPoint(const QPointF &point)
{
    // Has to happen before texSize_ is read, since a changed string may give a bitmap of another
    // size; the quad then matches the bitmap one to one.
    if (requiresUpdate_)
        genTexture();
    if (texName_ != 0)
        drawWithBounds(QRectF(point, texSize_));
}
