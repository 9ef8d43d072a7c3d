// The background dialog's logic without its widgets: the palette and the
// cells of its panes, which cell a click hits, which cells and which spot of
// the colour field mark the chosen value, and the live application of a
// choice to the play table. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "foundations/types.h"

// The panes of the dialog.
enum : int32_t {
    kPanePalette = 0,
    kPaneGamma = 1,
    kPaneDefault = 2,
    kPaneSelected = 3,
    kPanePoint = 4,
    kPanePictures = 5,
};

// The 48 palette colours (0x00BBGGRR), row by row in rows of 8.
inline constexpr int32_t kPalColorNum = 48;
extern const std::array<int32_t, kPalColorNum> PalColors;
// The cells inside their panes (top-left, edges inclusive): palette cell i
// at row i / 8, column i % 8; the default colour's cell; picture cell i.
TMyRect palCell(int32_t i);
TMyRect defColCell();
TMyRect bkgPicCell(int32_t i);
// The default colour offered, a grey.
inline constexpr int32_t kDefBkgColor = 0x989898;

// The cell under a point of the palette or picture pane, -1 for none (the
// gaps between cells hit nothing).
int32_t palCellAt(int32_t x, int32_t y);
int32_t bkgPicCellAt(int32_t x, int32_t y);

// The marks of a background value: its palette cell, its picture cell (only
// where pictures are offered), whether it is the default colour, the 5 x 5
// spot around it in the colour field (W 0 when the field lacks it), and
// whether the current-colour pane shows (not for a picture).
struct TColorMarks {
    int32_t iPalSelInd = -1;
    int32_t iBkgPicsSelInd = -1;
    int32_t iDefColSelInd = -1;
    TMyRect mrGammaSel{0, 0, 0, 0, 0, 0};
    bool bSelColShown = true;
};
TColorMarks colorMarks(int32_t value, bool bSamples);

// The colour of the mark around a selected palette cell: black, or yellow
// for the black and dark grey cells.
int32_t palMarkColor(int32_t i);

// The dialog's state: the chosen value, the colour under the mouse, the
// target (-1 all table windows, 0..5 one window) and the marks.
class OColorChoice {
public:
    OColorChoice(int32_t value, bool bSamples, int32_t scr);

    int32_t FCurColor;
    int32_t FPointColor = 0xFFFFFF;
    int32_t FScr;
    bool FShowBkgPicsSamples;
    TColorMarks marks;

    // Called after the marks change (the panes redraw).
    std::function<void()> onMarksChanged;
    // Called after a choice was applied to the table (the main view draws).
    std::function<void()> onApplied;

    // A click at (x, y) of a pane: a cell or field point that gives a value
    // other than the current one makes it current and applies it; true then.
    bool paneMouseDown(int32_t pane, int32_t x, int32_t y);
    // The mouse over the colour field at (x, y): FPointColor := the colour there.
    void pointAt(int32_t x, int32_t y);
    // Recomputes the marks; with bApply the value goes to the target windows.
    void updateAllPalettes(bool bApply);
};

// Applies a background value: to all six table windows and the value for all
// (scr -1; a picture is loaded first), or to table window scr (0..5).
void applyBkgValue(int32_t scr, int32_t value);

// One run of the background command for all table windows (scr -1) or one:
// keeps what the dialog may change (the whole background record, or the one
// window's value), runs showDialog (1 = OK), and on anything but OK puts the
// copy back and applies every background again; OK marks the game modified.
// Returns the dialog's result.
int32_t runBkgChoice(int32_t scr, const std::function<int32_t()> &showDialog);
