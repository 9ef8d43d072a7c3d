// Text textures: frames and margins, boxes, in-place updates, drawing; and
// the rounded-rectangle path.
#include <QFontDatabase>

#include "foundations/gui/gl_string.h"
#include "gl_test_view.h"

namespace {

// The fixed-pitch font gives strings of equal length the same size. The tests that swap "AAAA" for
// "BBBB" rely on this to get an update without a change of size.
TTextAttrs monoAttrs()
{
    TTextAttrs a;
    a.font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    a.font.setPixelSize(12);
    return a;
}

QSizeF plus(QSizeF s, double w, double h)
{
    return QSizeF(s.width() + w, s.height() + h);
}

// Texels are four bytes each, stored row by row from the top of the frame, so (x, y) starts at
// byte (y * w + x) * 4.
Px texel(const std::vector<uint8_t> &t, int w, int x, int y)
{
    const uint8_t *p = &t[(static_cast<size_t>(y) * w + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

using GLStrings = GLViewTest;

} // namespace

TEST(RoundedRect, RadiusIsCutToHalfTheShorterSide)
{
    const QRectF r(0, 0, 20, 10);
    // The shorter side is 10, so 5 is the largest radius that has an effect and 100 must give the
    // same path.
    EXPECT_EQ(bezierPathWithRoundedRect(r, 100), bezierPathWithRoundedRect(r, 5));
    EXPECT_NE(bezierPathWithRoundedRect(r, 4), bezierPathWithRoundedRect(r, 5));

    struct Case {
        float radius;
        bool cornerInside, centreInside;
    };
    // A radius of zero or less gives plain corners. With radius 4 the arc's centre is (4, 4), and
    // the point (0.3, 0.3) is about 5.2 away from it, so it lies outside.
    const Case cases[] = {{0, true, true}, {-3, true, true}, {4, false, true}, {50, false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.radius);
        const QPainterPath p = bezierPathWithRoundedRect(r, c.radius);
        EXPECT_EQ(p.contains(QPointF(0.3, 0.3)), c.cornerInside);
        EXPECT_EQ(p.contains(QPointF(19.7, 9.7)), c.cornerInside);
        EXPECT_EQ(p.contains(QPointF(10, 5)), c.centreInside);
        EXPECT_EQ(p.boundingRect(), r);
    }
    // A rectangle with no area gives an empty path.
    for (const QRectF &empty : {QRectF(0, 0, 0, 10), QRectF(0, 0, 10, -1)})
        EXPECT_TRUE(bezierPathWithRoundedRect(empty, 4).isEmpty());

    QPainterPath two = bezierPathWithRoundedRect(r, 3);
    // Appending adds a second shape and keeps the first, so both centres must be inside.
    appendBezierPathWithRoundedRect(two, QRectF(30, 0, 10, 10), 3);
    EXPECT_TRUE(two.contains(QPointF(35, 5)));
    EXPECT_TRUE(two.contains(QPointF(10, 5)));
}

TEST_F(GLStrings, FrameFollowsTextAndMarginsUnlessStatic)
{
    const TTextAttrs a = monoAttrs();
    GLString s(QStringLiteral("Hello"), a);
    const QSizeF hello = attrStringSize({QStringLiteral("Hello"), a});
    ASSERT_GT(hello.width(), 0);
    EXPECT_EQ(s.marginSize(), QSizeF(4, 2));
    // A margin counts on both sides, so 4 by 2 adds 8 to the width and 4 to the height.
    EXPECT_EQ(s.frameSize(), plus(hello, 8, 4));
    EXPECT_TRUE(s.antialias());
    EXPECT_FALSE(s.staticFrame());
    EXPECT_EQ(s.textColor(), QColor::fromRgbF(1, 1, 1, 1));
    EXPECT_EQ(s.boxColor().alpha(), 0);
    EXPECT_EQ(s.borderColor().alpha(), 0);

    s.setMargins(QSizeF(10, 5));
    EXPECT_EQ(s.frameSize(), plus(hello, 20, 10));

    // Once the frame is static, neither a longer text nor other margins may change it, and the
    // texture takes exactly its size.
    s.useStaticFrame(QSizeF(100, 30));
    s.setString(QStringLiteral("a longer text"), a);
    s.setMargins(QSizeF(1, 1));
    EXPECT_EQ(s.frameSize(), QSizeF(100, 30));
    s.genTexture();
    EXPECT_EQ(s.texSize(), QSizeF(100, 30));
    EXPECT_FALSE(s.requiresUpdate());

    // Going back to a dynamic frame measures the current text and the margins of 1 set meanwhile,
    // and marks the texture as out of date.
    s.useDynamicFrame();
    EXPECT_TRUE(s.requiresUpdate());
    EXPECT_EQ(s.frameSize(), plus(attrStringSize({QStringLiteral("a longer text"), a}), 2, 2));
    s.genTexture();
    s.useDynamicFrame(); // already dynamic: nothing changes
    EXPECT_FALSE(s.requiresUpdate());
}

TEST_F(GLStrings, SameSizeTextIsReplacedInPlaceAndLongerTextReallocates)
{
    const TTextAttrs a = monoAttrs();
    GLString s(QStringLiteral("AAAA"), a);
    s.genTexture();
    const uint32_t name = s.texName();
    const QSizeF size = s.texSize();
    ASSERT_NE(name, 0u);
    GLCurrent gl;
    // The old texels are kept for comparison: after the update the name and size are the same, so
    // only the contents can show that the new text was really uploaded.
    const auto before = readTexture(gl, GL_TEXTURE_RECTANGLE, name, int(size.width()), int(size.height()));

    s.setString(QStringLiteral("BBBB"), a);
    s.genTexture();
    EXPECT_EQ(s.texName(), name);
    EXPECT_EQ(s.texSize(), size);
    EXPECT_NE(readTexture(gl, GL_TEXTURE_RECTANGLE, name, int(size.width()), int(size.height())), before);

    s.setString(QStringLiteral("BBBBBBBB"), a);
    s.genTexture();
    EXPECT_EQ(s.texName(), name);
    EXPECT_GT(s.texSize().width(), size.width());
    GLint texW = 0;
    // The size is read from OpenGL itself, to prove that the storage grew along with the reported
    // size. The push and pop put back the texture binding that was there before.
    gl->glPushAttrib(GL_TEXTURE_BIT);
    gl->glBindTexture(GL_TEXTURE_RECTANGLE, name);
    gl->glGetTexLevelParameteriv(GL_TEXTURE_RECTANGLE, 0, GL_TEXTURE_WIDTH, &texW);
    gl->glPopAttrib();
    EXPECT_EQ(texW, int(s.texSize().width()));
    EXPECT_EQ(gl->glGetError(), 0u);
}

TEST_F(GLStrings, BoxBorderAndTextSitWhereTheFrameSays)
{
    const TTextAttrs a = monoAttrs();
    const QColor clear = QColor::fromRgbF(1, 1, 1, 0);
    struct Case {
        const char *what;
        QColor box, border;
        Px inside, edge; // at (2, middle row) and (0, middle row)
    };
    // Colours are stored multiplied by their alpha: 0.3 * 255 is 76.5, so red and alpha are both
    // 77. The edge column is expected at about half of that, 38, as the smoothed outline covers it
    // only in part; its tolerance is therefore wider. Column 2 lies inside the margin of 4, so no
    // letter can reach it.
    const Case cases[] = {
        {"neither", clear, clear, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"box", QColor::fromRgbF(1, 0, 0, 0.3f), clear, {77, 0, 0, 77}, {38, 0, 0, 38}},
        {"border", clear, QColor::fromRgbF(0, 1, 0, 1), {0, 0, 0, 0}, {0, 255, 0, 255}},
    };
    GLCurrent gl;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GLString s(QStringLiteral("Mg"), a, Qt::white, c.box, c.border);
        s.genTexture();
        const int w = int(s.texSize().width()), h = int(s.texSize().height());
        const auto t = readTexture(gl, GL_TEXTURE_RECTANGLE, s.texName(), w, h);
        EXPECT_TRUE(near(texel(t, w, 2, h / 2), c.inside, 4)) << str(texel(t, w, 2, h / 2));
        EXPECT_TRUE(near(texel(t, w, 0, h / 2), c.edge, 24)) << str(texel(t, w, 0, h / 2));
    }

    // In a static frame taller than the text, the text keeps the margin from
    // the bottom edge: the rows above it stay empty.
    GLString s(QStringLiteral("Mg"), a);
    const double textH = attrStringSize({QStringLiteral("Mg"), a}).height();
    s.useStaticFrame(QSizeF(40, textH + 40));
    s.genTexture();
    const int w = 40, h = int(s.texSize().height());
    const auto t = readTexture(gl, GL_TEXTURE_RECTANGLE, s.texName(), w, h);
    // The default box and border are transparent, so a texel with any alpha belongs to the text.
    // The frame is 40 higher than the text and the bottom margin is 2, so the text begins near row
    // 38.
    int firstInked = -1, lastInked = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (texel(t, w, x, y)[3] != 0) {
                if (firstInked < 0)
                    firstInked = y;
                lastInked = y;
            }
    EXPECT_GE(firstInked, int(h - 2 - textH) - 1);
    EXPECT_LE(lastInked, h - 2);
}

TEST_F(GLStrings, ADeletedTextureIsMadeAgainByAnUpdateOfTheSameSize)
{
    const TTextAttrs a = monoAttrs();
    GLString s(QStringLiteral("AAAA"), a, Qt::white, QColor::fromRgbF(1, 0, 0, 1), QColor::fromRgbF(1, 0, 0, 0));
    s.genTexture();
    const QSizeF size = s.texSize();
    s.deleteTexture();
    EXPECT_EQ(s.texName(), 0u);
    // The new text has the size of the old one, which would normally mean an update in place.
    // There is no texture left to update, so drawAtPoint has to make a new one.
    s.setString(QStringLiteral("BBBB"), a);

    RENDER_BUF fb{};
    ASSERT_TRUE(createFrameBuf(fb, 96, 48));
    GLCurrent gl;
    beginDrawing(gl, fb.fbo, fb.W, fb.H);
    // Depth testing is switched on here only to see whether drawing the string leaves it on.
    gl->glEnable(GL_DEPTH_TEST);
    gl->glClearColor(0, 0, 0, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl->glColor4f(1, 1, 1, 1);
    s.drawAtPoint(QPointF(10, 6));
    EXPECT_EQ(gl->glGetError(), 0u);
    EXPECT_NE(s.texName(), 0u);
    EXPECT_EQ(s.texSize(), size);
    // The opaque red box fills the quad at the point, drawn at the texture's size.
    EXPECT_TRUE(near(readPixel(gl, fb.fbo, fb.H, 11, 6 + int(size.height()) / 2), Px{255, 0, 0, 255}, 2));
    EXPECT_EQ(readPixel(gl, fb.fbo, fb.H, 9, 8)[3], 0);
    EXPECT_EQ(readPixel(gl, fb.fbo, fb.H, 10 + int(size.width()), 8)[3], 0);
    EXPECT_TRUE(gl->glIsEnabled(GL_DEPTH_TEST)); // the caller's state is back
    EXPECT_FALSE(gl->glIsEnabled(GL_BLEND));
    // The window's framebuffer is bound again before the test's own one is freed, so the one being
    // deleted is no longer in use.
    gl.bindWindowFramebuffer();
    freeFrameBuf(fb);
}
