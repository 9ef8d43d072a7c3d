// How core code reaches the player: the message box, the three question boxes
// and the progress window. The core only sees the interfaces below; the GUI
// installs its own implementations (message boxes and the progress window) at
// start-up. Until then, and in the headless tools, messages and questions go
// to the diagnostics log and the progress window only keeps its value.
#pragma once

#include <cstdint>
#include <string>

// The message box and the question boxes. Texts arrive already translated.
class OUiHost {
public:
    virtual ~OUiHost() = default;

    // A warning with one "OK" button. Default: the text goes to the log.
    virtual void showMessage(const std::string &text);
    // Yes 1, No 2. Default: logs the question and answers No.
    virtual int askYesNo(const std::string &text);
    // Yes 1, No 2, Cancel 3. Default: logs the question and answers Cancel.
    virtual int askYesNoCancel(const std::string &text);
    // Ok 1, Cancel 2. Default: logs the question and answers Cancel.
    virtual int askOkCancel(const std::string &text);
};

// The host in use; never null.
OUiHost &uiHost();
// Installs a host (not owned); nullptr restores the default one.
void setUiHost(OUiHost *host);

// The boxes as every subsystem calls them; they forward to uiHost().
void showMessage(const std::string &text);
int askYesNo(const std::string &text);
int askYesNoCancel(const std::string &text);
int askOkCancel(const std::string &text);
// How many messages showMessage has shown so far: a flow that reports a
// failure itself tells by it whether the failing step already did.
uint64_t shownMessageCount();

// The progress window: a caption and a bar from 0 to a maximum, shown while long
// work (reading or writing a game, cutting the puzzle) runs on the main thread.
// This base class shows nothing and only keeps the bar's value, so that code
// that reads the position back behaves the same with and without a window.
class OProgress {
public:
    virtual ~OProgress() = default;

    // Shows the caption with an empty bar running from 0 to max. A bar still
    // showing is restarted, not stacked.
    virtual void showBar(const std::string &caption, double max);
    // Hides the bar; nothing when it is not showing.
    virtual void hideBar();
    // Sets the bar's value, clamped to 0..max as a bar shows it.
    virtual void setPos(double value);
    // Adds delta to the bar's value.
    virtual void incPos(double delta);
    // The same as setPos.
    void updateBar(double value) { setPos(value); }
    // The bar's current value.
    virtual double pos() const;

    bool isShown() const { return p_bShown; }
    double maxPos() const { return p_Max; }

protected:
    // Clamps and stores the value; implementations call it and then repaint.
    double storePos(double value);

    bool p_bShown = false;
    double p_Max = 100;
    double p_Val = 0;
};

// The progress window in use; never null (a bare OProgress until the GUI
// installs its window with setProgressForm).
extern OProgress *pProgressForm;
// Installs a progress window (not owned); nullptr restores the bare one.
void setProgressForm(OProgress *form);

// Shows the progress bar for one piece of work and hides it on every way out
// of the scope, failures and exceptions included.
class ProgressBarShown {
public:
    ProgressBarShown(const std::string &caption, double max) { pProgressForm->showBar(caption, max); }
    ~ProgressBarShown() { pProgressForm->hideBar(); }
    ProgressBarShown(const ProgressBarShown &) = delete;
    ProgressBarShown &operator=(const ProgressBarShown &) = delete;
};
