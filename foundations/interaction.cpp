/*
 * Routes messages, questions and progress from core code to the installed host and progress
 * window, with fallbacks that log or keep a value. The free functions look the host up at each
 * call, so a newly installed one takes effect from the next call on. The host and progress
 * pointers and the message counter are plain globals without a lock.
 */
#include "foundations/interaction.h"

#include "foundations/log.h"

#include <algorithm>

void OUiHost::showMessage(const std::string &text)
{
    logLine(text);
}

int OUiHost::askYesNo(const std::string &text)
{
    logLine(text + " [No]");
    return 2;
}

int OUiHost::askYesNoCancel(const std::string &text)
{
    logLine(text + " [Cancel]");
    return 3;
}

int OUiHost::askOkCancel(const std::string &text)
{
    logLine(text + " [Cancel]");
    return 2;
}

namespace {
OUiHost &defaultHost()
{
    // Built on first use, so other files' static initializers can already reach it.
    static OUiHost host;
    return host;
}
OUiHost *currentHost = nullptr;

OProgress &defaultProgress()
{
    static OProgress bar;
    return bar;
}
} // namespace

OUiHost &uiHost()
{
    return currentHost ? *currentHost : defaultHost();
}

void setUiHost(OUiHost *host)
{
    currentHost = host;
}

namespace {
uint64_t messagesShown = 0;
} // namespace

void showMessage(const std::string &text)
{
    // Counts calls through this function; calling a host's showMessage directly leaves the number
    // unchanged.
    ++messagesShown;
    uiHost().showMessage(text);
}

uint64_t shownMessageCount()
{
    return messagesShown;
}

int askYesNo(const std::string &text)
{
    return uiHost().askYesNo(text);
}

int askYesNoCancel(const std::string &text)
{
    return uiHost().askYesNoCancel(text);
}

int askOkCancel(const std::string &text)
{
    return uiHost().askOkCancel(text);
}

OProgress *pProgressForm = &defaultProgress();

void setProgressForm(OProgress *form)
{
    pProgressForm = form ? form : &defaultProgress();
}

void OProgress::showBar(const std::string &, double max)
{
    // A negative maximum becomes 0, because std::clamp in storePos needs its lower bound not above
    // the upper.
    p_Max = std::max(0.0, max);
    p_Val = 0;
    p_bShown = true;
}

void OProgress::hideBar()
{
    p_bShown = false;
}

double OProgress::storePos(double value)
{
    // With p_Max 50, a value of 70 is stored as 50 and -3 as 0.
    p_Val = std::clamp(value, 0.0, p_Max);
    return p_Val;
}

void OProgress::setPos(double value)
{
    storePos(value);
}

void OProgress::incPos(double delta)
{
    storePos(p_Val + delta);
}

double OProgress::pos() const
{
    return p_Val;
}
