/*
 * Reads OpenGL's error state through the guard and turns a code other than 0 into a log line and,
 * for checkGLError, also into a red text box held in pErrorText. The time of the error and its age
 * are both measured from fStartTime, so changing that value while an error is displayed shifts
 * when it disappears.
 */
#include "foundations/gui/gl_error.h"

#include <QFontDatabase>
#include <QOpenGLFunctions_2_1>
#include <cstdio>

#include "foundations/gui/gl_context.h"
#include "foundations/gui/gl_string.h"
#include "foundations/log.h"
#include "foundations/utils.h"

GLString *pErrorText = nullptr;
float fErrorTime = 0.0f;
double fStartTime = 0.0;

namespace {

uint32_t readGLError()
{
    GLCurrent gl;
    // glGetError clears the flag it returns, so a code is reported once.
    return gl ? gl->glGetError() : 0;
}

std::string errorLine(uint32_t code)
{
    char line[32];
    std::snprintf(line, sizeof line, "glError: %d", static_cast<int>(code));
    return line;
}

} // namespace

uint32_t checkGLError()
{
    const uint32_t code = readGLError();
    if (code != 0)
        showGLError(errorLine(code).c_str());
    return code;
}

uint32_t logGLError()
{
    const uint32_t code = readGLError();
    if (code != 0)
        logLine(errorLine(code));
    return code;
}

void showGLError(const char *message)
{
    TTextAttrs attrs;
    attrs.font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    attrs.font.setPixelSize(9);
    attrs.color = Qt::white;
    // Subtracted in double and narrowed afterwards, as a large absolute time would lose fractions
    // of a second in a float.
    fErrorTime = static_cast<float>(nowTime() - fStartTime);
    const QString text = QString::asprintf("Error: %s (at time: %0.1f secs).", message ? message : "",
                                           static_cast<double>(fErrorTime));
    logLine(text.toStdString());
    if (!pErrorText)
        pErrorText = new GLString(text, attrs, QColor::fromRgbF(1, 1, 1, 1), QColor::fromRgbF(1, 0, 0, 0.3f),
                                  QColor::fromRgbF(1, 0, 0, 0.8f));
    else
        pErrorText->setString(text, attrs);
}

bool isGLErrorShown(double now)
{
    // An error at 12.0 seconds is shown at 21.9 and no longer at 22.0.
    return pErrorText && static_cast<float>(now - fStartTime) - fErrorTime < kGLErrorShowSeconds;
}

void freeGLErrorText()
{
    delete pErrorText;
    pErrorText = nullptr;
}
