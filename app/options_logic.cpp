/*
 * Turns a mouse scheme into the item numbers the play page shows and back, and carries a confirmed
 * dialog into the settings globals and the open game. Both directions go through one table, so an
 * item number is nothing but an index into it. The page keeps -1 for an action the table lacks,
 * and the way back then takes that action from the scheme shown before. applyOptions works on
 * shared globals, and its order counts: it compares the new values with the old ones before it
 * overwrites them.
 */
#include "app/options_logic.h"

#include <algorithm>
#include <cstring>

#include "builder/jig_options.h"
#include "builder/piece_images.h"
#include "builder/pieces.h"
#include "foundations/file_names.h"
#include "foundations/lang.h"
#include "foundations/log.h"
#include "table/autosave_state.h"
#include "table/piece_ops.h"
#include "table/play_globals.h"
#include "table/windows.h"

// The position here is the item number, each entry a button code and then a modifier code: {0, 8}
// is item 1, {1, 0} item 4. Another order would change what every choice on the page means.
const std::array<MOUSE_ACTION, kMAChoiceNum> arMAChoices = {{
    {0, 2}, {0, 8}, {0, 4}, {0, 1}, {1, 0}, {1, 2}, {1, 8}, {1, 4}, {1, 1},
}};

int maChoiceIndex(const MOUSE_ACTION &a)
{
    for (int i = 0; i < kMAChoiceNum; ++i)
        if (arMAChoices[size_t(i)] == a)
            return i;
    return -1;
}

TPlayPage schemaToPage(const MOUSE_SCHEMA &s)
{
    TPlayPage p;
    p.iRotCW = maChoiceIndex(s.RotCW);
    p.iRotCCW = maChoiceIndex(s.RotCCW);
    p.iMoveOW = maChoiceIndex(s.MoveOW);
    p.bSingleWin = s.bSingleWin != 0;
    p.bClickToDrag = s.bClickToDrag != 0;
    p.bRotWheel = s.bRotWheel != 0;
    return p;
}

namespace {

// Both -1 and a number past the table fall back to the kept action, so the table is not indexed
// out of range.
MOUSE_ACTION choiceOr(int item, const MOUSE_ACTION &kept)
{
    return item >= 0 && item < kMAChoiceNum ? arMAChoices[size_t(item)] : kept;
}

// Compares raw bytes, so flags must be stored as 0 or 1 to match; pageToSchema writes just these
// two.
bool sameSchema(const MOUSE_SCHEMA &a, const MOUSE_SCHEMA &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The piece count must be positive and covered by arJigs, since applyOptions indexes the table up
// to jigCount().
bool gameInPlay()
{
    return pFileNames && pFileNames->bOpen && rCurJigOpt.TotalTileNum > 0 &&
           size_t(rCurJigOpt.TotalTileNum) <= arJigs.size();
}

} // namespace

MOUSE_SCHEMA pageToSchema(const TPlayPage &page, const MOUSE_SCHEMA &kept)
{
    MOUSE_SCHEMA s = kept;
    s.RotCW = choiceOr(page.iRotCW, kept.RotCW);
    s.RotCCW = choiceOr(page.iRotCCW, kept.RotCCW);
    s.MoveOW = choiceOr(page.iMoveOW, kept.MoveOW);
    s.bSingleWin = page.bSingleWin ? 1 : 0;
    s.bClickToDrag = page.bClickToDrag ? 1 : 0;
    s.bRotWheel = page.bRotWheel ? 1 : 0;
    return s;
}

int schemaItem(const MOUSE_SCHEMA &s, const MOUSE_SCHEMA &preset0, const MOUSE_SCHEMA &preset1)
{
    // The first preset wins if both are the same.
    if (sameSchema(s, preset0))
        return 0;
    if (sameSchema(s, preset1))
        return 1;
    return 2;
}

bool playActionsDiffer(int iRotCW, int iRotCCW, int iMoveOW)
{
    // One missing choice passes, two do not: (4, 1, -1) gives true, (-1, -1, 4) false.
    return iRotCW != iRotCCW && iRotCW != iMoveOW && iRotCCW != iMoveOW;
}

std::string autoIntervalCaption(int32_t minutes)
{
    // A language without a singular text answers its key: the plural serves.
    if (minutes == 1) {
        const std::string one = getLangText("L_AutoInterval1");
        if (one != "L_AutoInterval1")
            return langFormat(one, minutes);
    }
    return langFormat(getLangText("L_AutoInterval"), minutes);
}

OMyImagePtr makeEmbossPreview(const OMyImage &sample, int32_t style, int32_t w, int32_t h)
{
    // A size of zero or less still yields a picture of one pixel.
    OMyImagePtr res = newImageAlpha(std::max(w, 1), std::max(h, 1), true);
    if (!res->pMem)
        return res;
    for (int32_t y = 0; y < res->H; ++y)
        for (int32_t x = 0; x < res->W; ++x) {
            uint8_t *p = getPixelPtr(*res, x, y);
            p[0] = p[1] = p[2] = 0x98;
            p[3] = 0xFF;
        }
    if (!sample.pMem || sample.iBPP != 4 || sample.W < 1 || sample.H < 1)
        return res;
    // The embossing changes its image in place, so it gets a copy and the sample stays as it was.
    OMyImagePtr work = newImageAlpha(sample.W, sample.H, true);
    if (!work->pMem)
        return res;
    // The two images may pad their rows differently; the shorter row length keeps the copy inside
    // both.
    const size_t rowBytes = size_t(std::min(sample.iBPL, work->iBPL));
    for (int32_t y = 0; y < sample.H; ++y)
        std::memcpy(getPixelPtr(*work, 0, y), getPixelPtr(sample, 0, y), rowBytes);
    embossPieceImage(*work, style);
    // Negative for a sample larger than the preview: 40 wide against 50 gives -5, and the range
    // checks below drop five columns on each side.
    const int32_t dx = (res->W - work->W) / 2, dy = (res->H - work->H) / 2;
    for (int32_t y = 0; y < work->H; ++y) {
        const int32_t ty = y + dy;
        if (ty < 0 || ty >= res->H)
            continue;
        for (int32_t x = 0; x < work->W; ++x) {
            const int32_t tx = x + dx;
            const uint8_t *s = getPixelPtr(*work, x, y);
            if (tx < 0 || tx >= res->W || s[3] == 0)
                continue;
            // Copies the three colour bytes only, so the preview's alpha stays 0xFF.
            std::memcpy(getPixelPtr(*res, tx, ty), s, 3);
        }
    }
    return res;
}

TOptionsApplied applyOptions(const TOptionsChoice &c)
{
    TOptionsApplied done;
    const bool inPlay = gameInPlay();
    if (inPlay && bHasSelection)
        unselectJigs();

    if (pAutosave) {
        pAutosave->iIntervalMin = c.iAutoIntervalMin;
        pAutosave->bEnabled = c.bAutoEnabled;
        // The interval is kept in seconds as well: 10 minutes become 600.
        pAutosave->dtInterval = double(c.iAutoIntervalMin) * 60.0;
    }
    bPlaySound = c.bPlaySound ? 1 : 0;

    // Acts only on the change from off to on, so rCurMA must still hold the old scheme here and is
    // assigned afterwards.
    if (c.ma.bSingleWin && !rCurMA.bSingleWin) {
        switchSide(0);
        if (inPlay) {
            const int32_t n = jigCount();
            for (int32_t i = 0; i < n; ++i) {
                TJig &j = arJigs[size_t(i)];
                if (j.win == MW_SIDE1) {
                    j.win = MW_SIDE0;
                    ++done.iMovedPieces;
                }
            }
            // The second side is gone from play: a change of the game in play.
            setGameModified();
        }
    }
    rCurMA = c.ma;
    iStuckKoef = c.iStuckKoef;

    // An unchanged style is skipped, which spares cutting all the images again.
    if (c.iEmbossStyle >= 0 && c.iEmbossStyle <= 3 && c.iEmbossStyle != bEmbossStyle) {
        bEmbossStyle = uint8_t(c.iEmbossStyle);
        if (inPlay && arJigImages.size() == size_t(rCurJigOpt.TotalTileNum)) {
            done.bRecut = true;
            if (!buildPieceImages(false))
                logLine("options: the piece images could not be cut again in the new style");
        }
    }
    bShowJoin = c.bShowJoin ? 1 : 0;
    return done;
}
