// The system report from the Help menu: the values of the screens, the
// storage and the OpenGL renderer read from the platform, the report written
// into the data folder and opened in the player's text viewer.
#pragma once

#include <optional>
#include <string>

struct TReportInputs;

// The screen, system, storage and display values of the report. Nothing that
// names the player or the machine: no user or host name, no serial number.
void probeSystemReportInputs(TReportInputs &in);

// Builds the report and writes it to `path` (the data folder's report file
// when absent or empty); when bOpenAfter is set, opens the written file.
// False, with a message and nothing opened, when it could not be written.
bool writeSystemReport(const std::optional<std::string> &path, bool bOpenAfter);
