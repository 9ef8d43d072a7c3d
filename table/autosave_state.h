// The game-modified and autosave state, and the change marker that every
// operation changing piece positions, groups, windows or rotations calls.
#pragma once

#include <cstdint>
#include <memory>

class OAutosaveP {
public:
    bool bEnabled = false;       // autosave on (setting Autosave_Enabled)
    bool bNeedSave = false;      // the game has changes not yet saved
    bool bNeedAutoSave = false;  // the game changed since the last autosave
    int32_t iIntervalMin = 0;    // autosave interval in minutes (setting Autosave_IntervalMin)
    double dtStart = 0;          // time (nowTime) at which the current interval began
    double dtInterval = 0;       // the interval in seconds, iIntervalMin * 60
    // The repeating autosave timer, made and stopped by the main form; the
    // object it holds is destroyed (and the timer with it) when it is reset.
    std::shared_ptr<void> Timer;

    OAutosaveP() = default;
    ~OAutosaveP() { Timer.reset(); }
    OAutosaveP(const OAutosaveP &) = delete;
    OAutosaveP &operator=(const OAutosaveP &) = delete;

    void setBEnabled(bool v) { bEnabled = v; }
    void setBNeedSave(bool v) { bNeedSave = v; }
    void setBNeedAutoSave(bool v) { bNeedAutoSave = v; }
    void setIIntervalMin(int32_t v) { iIntervalMin = v; }
    void setDtStart(double v) { dtStart = v; }
    void setDtInterval(double v) { dtInterval = v; }
    void setTimer(std::shared_ptr<void> v) { Timer = std::move(v); }
};

// Made by the main form; null until then (the marker then only sets the edited mark).
extern OAutosaveP *pAutosave;

// bNeedSave := YES, bNeedAutoSave := bNeedSave, and the main window's edited
// mark set. The mark is passed to the window only when bNeedSave was clear, so
// the many calls while pieces are carried cost nothing.
void setGameModified();
