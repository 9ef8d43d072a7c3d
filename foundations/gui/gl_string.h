// Text rendered into a rectangle texture that draws itself as a quad, with
// an optional rounded box and border; and the text attributes and the
// rounded-rectangle path it uses.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cstdint>

class QOpenGLContext;
class QPainter;

// Attributes of a run of text. An invalid colour means "no colour of its
// own": the text is then drawn in the colour the drawing code chooses.
struct TTextAttrs {
    QFont font;
    QColor color;
};

// A string with its attributes.
struct TAttrString {
    QString text;
    TTextAttrs attrs;
};

// The drawn size of the text (the widest line by the lines' height).
QSizeF attrStringSize(const TAttrString &s);
// Draws the text with the top-left corner of its box at topLeft, in its own
// colour when it has one, else in color.
void drawAttrString(QPainter &p, const QPointF &topLeft, const TAttrString &s, const QColor &color);

// The rounded rectangle: nothing for an empty rectangle (width or height not
// above 0), the plain rectangle for a radius not above 0, else corners of
// the radius cut down to half the shorter side.
QPainterPath bezierPathWithRoundedRect(const QRectF &rect, float radius);
void appendBezierPathWithRoundedRect(QPainterPath &path, const QRectF &rect, float radius);

class GLString {
public:
    // The string and its three colours; a box or border colour of alpha 0 is
    // not drawn.
    GLString(const TAttrString &string, const QColor &textColor, const QColor &boxColor,
             const QColor &borderColor);
    GLString(const QString &string, const TTextAttrs &attrs, const QColor &textColor, const QColor &boxColor,
             const QColor &borderColor);
    // White text, no box, no border.
    explicit GLString(const TAttrString &string);
    GLString(const QString &string, const TTextAttrs &attrs);
    ~GLString();
    GLString(const GLString &) = delete;
    GLString &operator=(const GLString &) = delete;

    // Deletes the texture in the context it was made in.
    void deleteTexture();
    // Renders the text into a bitmap of the frame size and makes or updates
    // the texture from it (in place when the size stayed the same).
    void genTexture();

    uint32_t texName() const { return texName_; }
    QSizeF texSize() const { return texSize_; }
    void setTextColor(const QColor &c);
    QColor textColor() const { return textColor_; }
    void setBoxColor(const QColor &c);
    QColor boxColor() const { return boxColor_; }
    void setBorderColor(const QColor &c);
    QColor borderColor() const { return borderColor_; }
    void setMargins(const QSizeF &margins);
    QSizeF marginSize() const { return marginSize_; }
    bool antialias() const { return antialias_; }
    void setAntialias(bool on);
    // The box size; computed from the text when it is not fixed and not yet known.
    QSizeF frameSize();
    bool staticFrame() const { return staticFrame_; }
    void useStaticFrame(const QSizeF &frame);
    void useDynamicFrame();
    void setString(const TAttrString &string);
    void setString(const QString &string, const TTextAttrs &attrs);
    const TAttrString &string() const { return string_; }
    bool requiresUpdate() const { return requiresUpdate_; }

    // One quad of the texture over the rectangle, blended (ONE,
    // ONE_MINUS_SRC_ALPHA) in the current colour, with no depth test.
    void drawWithBounds(const QRectF &bounds);
    // drawWithBounds at the point with the texture's own size.
    void drawAtPoint(const QPointF &point);

    // Forgets the texture of a context that is going away and makes it again
    // at the next draw.
    void contextLost();

private:
    QSizeF textFrame() const;

    QPointer<QOpenGLContext> cgl_ctx; // context the texture was made in
    uint32_t texName_ = 0;
    QSizeF texSize_;
    TAttrString string_;
    QColor textColor_, boxColor_, borderColor_;
    bool staticFrame_ = false;
    bool antialias_ = true;
    QSizeF marginSize_{4.0, 2.0};
    QSizeF frameSize_{0.0, 0.0};
    float cRadius = 4.0f;
    bool requiresUpdate_ = true;
    QSizeF allocSize_; // the size the texture's storage was allocated at
};
