// OpenGL error reporting: to the diagnostics log and, for the checked calls,
// to the main view's overlay, which draws pErrorText for ten seconds after
// the error.
#pragma once

#include <cstdint>

class GLString;

// The text of the last checked error; null until the first. Freed by
// freeGLErrorText (at shutdown, while the view still exists).
extern GLString *pErrorText;
// Seconds from fStartTime to that error.
extern float fErrorTime;
// The main view's start time (nowTime()), which it sets when it starts.
extern double fStartTime;

// Reads the OpenGL error code; when not 0, shows "glError: <code>" through
// showGLError. Returns the code (0 without a context).
uint32_t checkGLError();
// Reads the error code; when not 0, only logs "glError: <code>".
uint32_t logGLError();
// Logs the message with the time since fStartTime and puts it into
// pErrorText (made on first use, later only its string replaced).
void showGLError(const char *message);

// How long the overlay shows an error, and whether it shows one at the
// absolute time now (nowTime()).
constexpr float kGLErrorShowSeconds = 10.0f;
bool isGLErrorShown(double now);

void freeGLErrorText();
