/*
 * Keeps the one sink in a function-local static, built on first use, so a line can be logged even
 * while other static objects are being initialized.
 */
#include "foundations/log.h"

#include <cstdio>
#include <utility>

namespace {
std::function<void(const std::string &)> &sink()
{
    static std::function<void(const std::string &)> s;
    return s;
}
} // namespace

void logLine(const std::string &line)
{
    if (sink()) {
        sink()(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

void setLogSink(std::function<void(const std::string &)> s)
{
    sink() = std::move(s);
}
