/*
 * Turns clicks in the background dialog's panes into a background value and puts that value on the
 * play table at once. A click goes from paneMouseDown through a cell lookup or the colour field to
 * FCurColor; updateAllPalettes then recomputes the marks and calls applyBkgValue. Because the
 * table changes while the dialog is still open, runBkgChoice copies the old values beforehand and
 * puts them back unless the dialog returns 1.
 */
#include "app/color_logic.h"

#include "foundations/utils.h"
#include "table/autosave_state.h"
#include "table/backgrounds.h"
#include "table/game_state.h"
#include "table/play_globals.h"

const std::array<int32_t, kPalColorNum> PalColors = {
    0x800080, 0xA000A0, 0xC000C0, 0xE000E0, 0x508000, 0x60A000, 0x80C000, 0x8FE000,
    0x800050, 0xA00060, 0xC00080, 0xE00090, 0x008000, 0x00A000, 0x00C000, 0x00E000,
    0x800000, 0xA00000, 0xC00000, 0xE00000, 0x008080, 0x00A0A0, 0x00C0C0, 0x00E0E0,
    0x805000, 0xA06000, 0xC08000, 0xE09000, 0x005080, 0x0060A0, 0x0080C0, 0x008FE0,
    0x808000, 0xA0A000, 0xC0C000, 0xE0E000, 0x000080, 0x0000A0, 0x0000C0, 0x0000E0,
    0x000000, 0x404040, 0x606060, 0x808080, 0x989898, 0xACACAC, 0xC0C0C0, 0xFFFFFF,
};

// Cells are 24 wide on a pitch of 28, which leaves gaps of 4. Cell 13 is column 5, row 1, so its
// top left is (6 + 140, 6 + 28) = (146, 34).
TMyRect palCell(int32_t i) { return myRect(6 + 28 * (i % 8), 6 + 28 * (i / 8), 24, 24); }
TMyRect defColCell() { return myRect(6, 6, 24, 24); }
TMyRect bkgPicCell(int32_t i) { return myRect(6 + 67 * i, 6, 63, 50); }

int32_t palCellAt(int32_t x, int32_t y)
{
    for (int32_t i = 0; i < kPalColorNum; ++i)
        if (isPtInMyRect(x, y, palCell(i)))
            return i;
    return -1;
}

int32_t bkgPicCellAt(int32_t x, int32_t y)
{
    for (int32_t i = 0; i < kBkgPicCount; ++i)
        if (isPtInMyRect(x, y, bkgPicCell(i)))
            return i;
    return -1;
}

int32_t palMarkColor(int32_t i) { return i >= 40 && i <= 43 ? 0x00FFFF : 0; }

TColorMarks colorMarks(int32_t value, bool bSamples)
{
    TColorMarks m;
    if (isBkgPicCode(value)) {
        // A picture has no colour: no palette cell, no spot, no colour pane.
        m.bSelColShown = false;
        if (bSamples)
            m.iBkgPicsSelInd = value - kBkgPicFirst;
        return m;
    }
    // A value may carry several marks: 0x989898 is palette cell 44 and also the default colour, so
    // both are marked.
    for (int32_t i = 0; i < kPalColorNum; ++i)
        if (PalColors[size_t(i)] == value) {
            m.iPalSelInd = i;
            break;
        }
    int32_t x = 0, y = 0;
    // The found point is the centre of the spot: (40, 30) gives a 5 x 5 square from (38, 28).
    if (findGammaPos(value, x, y))
        m.mrGammaSel = myRect(x - 2, y - 2, 5, 5);
    if (value == kDefBkgColor)
        m.iDefColSelInd = 0;
    return m;
}

OColorChoice::OColorChoice(int32_t value, bool bSamples, int32_t scr)
    : FCurColor(value), FScr(scr), FShowBkgPicsSamples(bSamples)
{
    marks = colorMarks(FCurColor, FShowBkgPicsSamples);
}

bool OColorChoice::paneMouseDown(int32_t pane, int32_t x, int32_t y)
{
    int32_t v = -1;
    switch (pane) {
    case kPanePalette: {
        const int32_t i = palCellAt(x, y);
        if (i < 0 || PalColors[size_t(i)] == FCurColor)
            return false;
        v = PalColors[size_t(i)];
        break;
    }
    case kPaneGamma: {
        int32_t r = 0, g = 0, b = 0;
        gammaColorAt(x, y, r, g, b);
        FPointColor = int32_t(makeRGB2(uint32_t(r), uint32_t(g), uint32_t(b)));
        v = FPointColor;
        break;
    }
    case kPaneDefault:
        if (!isPtInMyRect(x, y, defColCell()) || FCurColor == kDefBkgColor)
            return false;
        v = kDefBkgColor;
        break;
    case kPanePictures: {
        const int32_t i = FShowBkgPicsSamples ? bkgPicCellAt(x, y) : -1;
        if (i < 0 || kBkgPicFirst + i == FCurColor)
            return false;
        v = kBkgPicFirst + i;
        break;
    }
    default:
        return false;
    }
    // The value must be stored first, since updateAllPalettes reads both the marks and the value
    // to apply from FCurColor.
    FCurColor = v;
    updateAllPalettes(true);
    return true;
}

void OColorChoice::pointAt(int32_t x, int32_t y)
{
    int32_t r = 0, g = 0, b = 0;
    gammaColorAt(x, y, r, g, b);
    FPointColor = int32_t(makeRGB2(uint32_t(r), uint32_t(g), uint32_t(b)));
}

void OColorChoice::updateAllPalettes(bool bApply)
{
    marks = colorMarks(FCurColor, FShowBkgPicsSamples);
    if (onMarksChanged)
        onMarksChanged();
    if (!bApply)
        return;
    applyBkgValue(FScr, FCurColor);
    bRedrawLevel = 1;
    if (onApplied)
        onApplied();
}

void applyBkgValue(int32_t scr, int32_t value)
{
    // Any scr other than -1 and the valid window numbers changes nothing.
    if (scr == -1) {
        if (isBkgPicCode(value))
            loadBkgPicture(value);
        for (int32_t i = 0; i < kBkgWinCount; ++i)
            setWinBkgColor(i, value);
        rBkgColors.All = uint32_t(value);
    } else if (scr >= 0 && scr < kBkgWinCount) {
        setWinBkgColor(scr, value);
    }
}

int32_t runBkgChoice(int32_t scr, const std::function<int32_t()> &showDialog)
{
    const TBkgColors kept = rBkgColors;
    const int32_t keptWin = scr >= 0 ? bkgWinValue(scr) : 0;
    // A missing showDialog counts as a cancel and takes the restoring path.
    const int32_t r = showDialog ? showDialog() : 0;
    if (r == 1) {
        setGameModified();
        return r;
    }
    // Only what this run could have changed goes back: the whole record for all windows, else the
    // single window's value. applyAllBkgColors then brings the windows back in line with it.
    if (scr < 0)
        rBkgColors = kept;
    else
        setBkgWinValue(scr, keptWin);
    applyAllBkgColors();
    return r;
}
