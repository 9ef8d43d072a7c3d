// Test helper: collects the diagnostic lines written while it is installed.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "foundations/log.h"

class LogCapture {
public:
    LogCapture() { setLogSink([this](const std::string &s) { lines.push_back(s); }); }
    ~LogCapture() { setLogSink({}); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;
    bool has(const std::string &line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    std::vector<std::string> lines;
};
