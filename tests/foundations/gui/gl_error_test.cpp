// OpenGL error reporting: the log, the overlay text and its life.
#include "foundations/gui/gl_error.h"
#include "foundations/gui/gl_string.h"
#include "foundations/utils.h"
#include "gl_test_view.h"
#include "tests/support/log_capture.h"

#include <optional>

namespace {

class GLErrors : public GLViewTest {
protected:
    // The overlay text is global and outlives a test, so it is freed here and again in TearDown;
    // each test starts with a null pErrorText. The log capture starts last, which keeps the
    // setup's own messages out of it.
    void SetUp() override
    {
        GLViewTest::SetUp();
        freeGLErrorText();
        log.emplace();
    }
    void TearDown() override
    {
        log.reset();
        freeGLErrorText();
    }
    // The number is not an OpenGL capability, so glEnable leaves GL_INVALID_ENUM pending until a
    // glGetError call reads it.
    static void raiseInvalidEnum()
    {
        GLCurrent gl;
        gl->glEnable(0xFFFF);
    }
    std::optional<LogCapture> log;
};

} // namespace

TEST_F(GLErrors, NoPendingErrorReportsNothing)
{
    EXPECT_EQ(checkGLError(), 0u);
    EXPECT_EQ(logGLError(), 0u);
    EXPECT_EQ(pErrorText, nullptr);
    EXPECT_TRUE(log->lines.empty());
}

TEST_F(GLErrors, CheckedErrorsGoToTheOverlayLoggedOnesOnlyToTheLog)
{
    // Moving the start time back two seconds makes the reported time begin with "2." without any
    // waiting.
    fStartTime = nowTime() - 2.0;
    raiseInvalidEnum();
    EXPECT_EQ(logGLError(), uint32_t(GL_INVALID_ENUM));
    EXPECT_EQ(pErrorText, nullptr);
    ASSERT_EQ(log->lines.size(), 1u);
    EXPECT_EQ(log->lines[0], "glError: 1280");

    // Reading an error clears it, so a new one has to be raised for the second function.
    raiseInvalidEnum();
    EXPECT_EQ(checkGLError(), uint32_t(GL_INVALID_ENUM));
    ASSERT_NE(pErrorText, nullptr);
    const QString first = pErrorText->string().text;
    EXPECT_TRUE(first.startsWith("Error: glError: 1280 (at time: 2.")) << first.toStdString();
    EXPECT_TRUE(first.endsWith(" secs).")) << first.toStdString();
    EXPECT_EQ(log->lines.back(), first.toStdString());
    EXPECT_EQ(pErrorText->boxColor(), QColor::fromRgbF(1, 0, 0, 0.3f));
    EXPECT_EQ(pErrorText->borderColor(), QColor::fromRgbF(1, 0, 0, 0.8f));
    EXPECT_NEAR(fErrorTime, 2.0f, 0.5f);

    // A later error replaces the text of the same object.
    GLString *const made = pErrorText;
    showGLError("second");
    EXPECT_EQ(pErrorText, made);
    EXPECT_TRUE(pErrorText->string().text.startsWith("Error: second (at time: "));
    EXPECT_TRUE(pErrorText->requiresUpdate());
}

TEST_F(GLErrors, TheOverlayShowsAnErrorForTenSeconds)
{
    const double now = nowTime();
    EXPECT_FALSE(isGLErrorShown(now)); // no error yet
    fStartTime = now - 100.0;
    showGLError("late");
    const struct {
        double after;
        bool shown;
    } cases[] = {{0.0, true}, {9.5, true}, {10.5, false}, {60.0, false}};
    // The time is passed in, so the ten-second limit is tested without waiting. The rows stay half
    // a second away from it, which covers the time between reading the clock and showing the
    // error.
    for (const auto &c : cases)
        EXPECT_EQ(isGLErrorShown(now + c.after), c.shown) << c.after << " s after the error";
}
