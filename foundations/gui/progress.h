// The progress window: a caption and a bar, shown as a modal session while
// long work runs on the main thread. Each step repaints the bar and serves
// timers and drawing for a millisecond without taking the player's input.
// The window has no close control and ignores Escape and close requests.
#pragma once

#include <string>

#include "foundations/interaction.h"

class OFormWindow;
class QLabel;
class QProgressBar;

class MCProgress : public OProgress {
public:
    MCProgress() = default;
    ~MCProgress() override;
    MCProgress(const MCProgress &) = delete;
    MCProgress &operator=(const MCProgress &) = delete;

    OFormWindow *o_Window() const { return p_Window; }
    QLabel *o_Label() const { return p_Label; }
    QProgressBar *o_Progress() const { return p_Progress; }

    // Builds the 346 x 81 window with its caption and bar.
    void initForm();

    void showBar(const std::string &caption, double max) override;
    void hideBar() override;
    void setPos(double value) override;
    void incPos(double delta) override;

    int p_iResult = 0;

private:
    void showPos();

    OFormWindow *p_Window = nullptr;
    QLabel *p_Label = nullptr;
    QProgressBar *p_Progress = nullptr;
};

// Makes the one progress window (replacing an earlier one), builds it and
// installs it as pProgressForm.
void createProgressForm();
// Frees it; pProgressForm falls back to the bare bar.
void freeProgressForm();
// The progress window made by createProgressForm, or null.
MCProgress *progressWindow();
