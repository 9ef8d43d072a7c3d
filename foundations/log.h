// Diagnostics of the core. Lines go to the installed sink (the GUI routes them
// to qWarning; tests may capture them); by default to standard error.
#pragma once

#include <functional>
#include <string>

// Writes one diagnostic line (no trailing newline needed).
void logLine(const std::string &line);

// Replaces the sink; an empty function restores standard error.
void setLogSink(std::function<void(const std::string &)> sink);
