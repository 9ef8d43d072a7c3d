/*
 * Keeps the six window backgrounds, the single picture they share, and the colour field with its
 * search. setWinBkgColor loads the picture for a picture code, stores the value, hands it to the
 * window and asks for a redraw; applyAllBkgColors first reduces the stored codes to one picture,
 * then does the same for each window. Drawing takes the picture from currentBkgPicture, which
 * reloads it when both texture and pixels are gone. findGammaPos finds nothing until
 * loadGammaBitmap has run.
 */
#include "table/backgrounds.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "table/game_state.h"
#include "foundations/file_names.h"
#include "foundations/log.h"
#include "foundations/utils.h"
#include "table/play_globals.h"
#include "table/tools_ui.h"
#include "table/windows.h"

const std::array<const char *, kBkgPicCount> arBkgPicNames = {"parquet", "stucco1", "stucco4", "wood1",
                                                               "wood2",   "wood3",   "wood4",   "wood5"};
OMyImagePtr miBkgPicture;
int32_t iBkgPicLoaded = 0;
OMyImagePtr miGammaBitmap;

const int32_t GammaHueTable[6][6] = {
    {255, 0, 0, 0, 0, 1},  {255, 0, 255, -1, 0, 0}, {0, 0, 255, 0, 1, 0},
    {0, 255, 255, 0, 0, -1}, {0, 255, 0, 1, 0, 0},  {255, 255, 0, 0, -1, 0},
};

namespace {

std::string resourceFolder() { return pFileNames ? pFileNames->sResourcePath : resourceFolderPath(); }

std::string sizeText(int32_t w, int32_t h) { return std::to_string(w) + " x " + std::to_string(h); }

// The picture file at the table's size, or null (logged).
OMyImagePtr readBkgPicture(int32_t code)
{
    // The index is not range-checked here, so callers must test isBkgPicCode first, as
    // loadBkgPicture does.
    const std::string path = resourceFolder() + "/" + arBkgPicNames[size_t(code - kBkgPicFirst)] + "-1600.jpg";
    std::string error;
    auto src = std::make_shared<OMyImage>();
    const bool asShipped = iTableW == kBkgPicW && iTableH == kBkgPicH;
    if (!src->createFromFile(path, asShipped, &error)) {
        logLine("background picture \"" + path + "\" not usable (" + error + "): showing grey");
        return nullptr;
    }
    // A file that turns out to have another size is scaled like the rest, even for a table of the
    // shipped size.
    if (asShipped && src->W == iTableW && src->H == iTableH)
        return src;
    OMyImagePtr fit = newImageAlpha(iTableW, iTableH, true);
    if (fit->W <= 0 || !scaleImage(*fit, *src)) {
        logLine("background picture \"" + path + "\" cannot be laid over a table of " + sizeText(iTableW, iTableH) +
                ": showing grey");
        return nullptr;
    }
    return fit;
}

} // namespace

bool isBkgPicCode(int32_t v) { return v >= kBkgPicFirst && v < kBkgPicFirst + kBkgPicCount; }

int32_t bkgWinValue(int32_t i)
{
    return i >= 0 && i < kBkgWinCount ? int32_t(rBkgColors.Win[i]) : kBkgPicGrey;
}

void setBkgWinValue(int32_t i, int32_t v)
{
    if (i >= 0 && i < kBkgWinCount)
        rBkgColors.Win[i] = uint32_t(v);
}

bool loadBkgPicture(int32_t code)
{
    if (!isBkgPicCode(code))
        return false;
    // The size is part of the test, so the same code is read again after the table's size changes.
    // Either a texture or pixels are enough to keep the picture.
    if (iBkgPicLoaded == code && miBkgPicture && miBkgPicture->W == iTableW && miBkgPicture->H == iTableH &&
        (miBkgPicture->Texture != 0 || miBkgPicture->pMem))
        return true;
    // Cleared before reading, so a failed load cannot leave the old picture standing under its old
    // code.
    iBkgPicLoaded = 0;
    miBkgPicture.reset();
    OMyImagePtr pic = readBkgPicture(code);
    if (!pic)
        return false;
    miBkgPicture = pic;
    if (rToolsUiHooks.uploadDroppingBitmap)
        rToolsUiHooks.uploadDroppingBitmap(*miBkgPicture);
    iBkgPicLoaded = code;
    return true;
}

OMyImage *currentBkgPicture()
{
    if (!isBkgPicCode(iBkgPicLoaded) || !miBkgPicture || miBkgPicture->W <= 0)
        return nullptr;
    // The code is passed by value, so it survives loadBkgPicture setting iBkgPicLoaded to 0. If
    // the reload fails, the 0 stays and later calls return null without trying the file again.
    if (miBkgPicture->Texture == 0 && !miBkgPicture->pMem && !loadBkgPicture(iBkgPicLoaded))
        return nullptr;
    return miBkgPicture.get();
}

void freeBkgPicture()
{
    miBkgPicture.reset();
    iBkgPicLoaded = 0;
}

void setWinBkgColor(int32_t i, int32_t v)
{
    if (i < 0 || i >= kBkgWinCount)
        return;
    // The result is not tested, since the code is stored either way. Loading a different code
    // replaces the one shared picture, also for windows that still hold the earlier code.
    if (isBkgPicCode(v))
        loadBkgPicture(v);
    setBkgWinValue(i, v);
    if (OMyWin *w = getWinByIndex(i)) {
        w->setLBkgColor(v);
        // The colour of a picture code is what shows where its picture is not.
        w->setRgbBkgColor(rgbToRGB16(uint32_t(isBkgPicCode(v) ? kBkgPicGrey : v)));
    }
    bRedrawLevel = 1;
}

void applyAllBkgColors()
{
    // Settles the codes before any is applied, because applying a second picture code would drop
    // the first picture. Stored codes 12, 14, 12 become 12, grey, 12. Picture codes start at 10,
    // so 0 can mean none found yet.
    int32_t kept = 0;
    for (int32_t i = 0; i < kBkgWinCount; ++i) {
        const int32_t v = bkgWinValue(i);
        if (!isBkgPicCode(v))
            continue;
        if (kept == 0)
            kept = v;
        else if (v != kept)
            setBkgWinValue(i, kBkgPicGrey);
    }
    for (int32_t i = 0; i < kBkgWinCount; ++i)
        setWinBkgColor(i, bkgWinValue(i));
    bRedrawLevel = 1;
}

// ---------------------------------------------------------------------------
// The colour field.

bool gammaColorAt(int32_t x, int32_t y, int32_t &r, int32_t &g, int32_t &b)
{
    x = std::clamp(x, 0, kGammaW);
    y = std::clamp(y, 0, kGammaH);
    // Each segment is 50 columns wide. x = 300 would give segment 6, so it is held at 5, where t
    // reaches 255 and the hue closes at red.
    const int32_t seg = std::min(x / 50, 5);
    const int32_t t = ((6 * x - 300 * seg) * 255) / 300;
    const int32_t *h = GammaHueTable[seg];
    // Base plus slope times t: x = 75 is segment 1 with t = 127, giving 255 - 127 = 128 red, 0
    // green, 255 blue.
    int32_t c[3] = {h[0] + h[3] * t, h[1] + h[4] * t, h[2] + h[5] * t};
    for (int32_t &v : c) {
        // Row 150 keeps the pure hue. At y = 75 a channel of 0 rises to 127 and at y = 0 to 255;
        // at y = 300 each channel falls to 0.
        if (y < 150)
            v = v + ((255 - v) * (150 - y)) / 150;
        else if (y > 150)
            v = v - (v * (y - 150)) / 150;
    }
    r = c[0];
    g = c[1];
    b = c[2];
    return true;
}

OMyImagePtr makeGammaImage()
{
    OMyImagePtr img = newImageAlpha(kGammaW, kGammaH, false);
    for (int32_t y = 0; y < img->H; ++y)
        for (int32_t x = 0; x < img->W; ++x) {
            int32_t r = 0, g = 0, b = 0;
            gammaColorAt(x, y, r, g, b);
            setPixelRGB(*img, x, y, int32_t(makeRGB(uint32_t(r), uint32_t(g), uint32_t(b))));
        }
    return img;
}

void loadGammaBitmap()
{
    const std::string path = resourceFolder() + "/col-gamma.png";
    std::string error;
    auto img = std::make_shared<OMyImage>();
    if (!img->createFromFile(path, false, &error)) {
        logLine("colour field \"" + path + "\" not usable (" + error + "): painting it from its colour rule");
        img = makeGammaImage();
    }
    miGammaBitmap = img;
}

void freeGammaBitmap() { miGammaBitmap.reset(); }

bool findGammaPos(int32_t colour, int32_t &x, int32_t &y)
{
    const OMyImage *img = miGammaBitmap.get();
    if (!img || img->W <= 0 || img->H <= 0 || !img->pMem)
        return false;
    int32_t r = 0, g = 0, b = 0;
    splitRGB(uint32_t(colour), r, g, b);
    int32_t best = 16;  // above the largest sum a candidate can have (3 x 5)
    for (int32_t j = 0; j < img->H; ++j) {
        // Fetched anew for each row, so the search does not rely on rows lying back to back;
        // within a row the pointer moves by iBPP bytes per pixel.
        const uint8_t *p = getPixelPtr(*img, 0, j);
        for (int32_t i = 0; i < img->W; ++i, p += img->iBPP) {
            const int32_t dr = std::abs(p[0] - r), dg = std::abs(p[1] - g), db = std::abs(p[2] - b);
            if (dr > 5 || dg > 5 || db > 5)
                continue;
            if (dr + dg + db < best) {
                best = dr + dg + db;
                x = i;
                y = j;
            }
        }
    }
    // best is still 16 when no pixel qualified, and x and y then keep the caller's values.
    return best < 16;
}
