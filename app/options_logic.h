// The options dialog's logic without its widgets: the nine mouse actions the
// play page offers and how a mouse scheme maps onto the page's three action
// choices and back, the check that the three actions differ, the emboss
// preview, and the step that applies a confirmed dialog to the settings
// globals and the game in play. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foundations/image.h"
#include "table/mouse.h"

// The actions the three action choices offer, by item: the left button with
// Option, Command, Control or Shift, the right button alone or with Option,
// Command, Control or Shift. The left button alone is absent: it picks
// pieces up.
inline constexpr int kMAChoiceNum = 9;
extern const std::array<MOUSE_ACTION, kMAChoiceNum> arMAChoices;

// The item of an action, -1 when the nine do not hold it.
int maChoiceIndex(const MOUSE_ACTION &a);

// What the play page shows of a scheme: the item of each action (-1 none)
// and the three check boxes.
struct TPlayPage {
    int iRotCW = -1, iRotCCW = -1, iMoveOW = -1;
    bool bSingleWin = false, bClickToDrag = false, bRotWheel = false;
};

// The page for a scheme: an action outside the nine shows no item.
TPlayPage schemaToPage(const MOUSE_SCHEMA &s);
// The scheme a page stands for. An action whose choice shows no item keeps
// that action of `kept` (the scheme shown before), so a stored action
// outside the nine survives the dialog unchanged.
MOUSE_SCHEMA pageToSchema(const TPlayPage &page, const MOUSE_SCHEMA &kept);
// The scheme item the page matches: 0 or 1 for the presets, 2 custom.
int schemaItem(const MOUSE_SCHEMA &s, const MOUSE_SCHEMA &preset0, const MOUSE_SCHEMA &preset1);
// The OK check: the three items must differ (two choices showing no item
// count as equal).
bool playActionsDiffer(int iRotCW, int iRotCCW, int iMoveOW);

// The autosave caption for an interval in minutes: for 1 the language's text
// for a single minute ("L_AutoInterval1") when it has one, else
// "L_AutoInterval"; "%d" in either takes the number.
std::string autoIntervalCaption(int32_t minutes);

// The emboss preview: a w x h opaque grey (0x989898) picture with the
// sample, embossed in the style, centred on it; the sample's opaque pixels
// replace the grey, the others leave it. A sample larger than the preview is
// clipped.
OMyImagePtr makeEmbossPreview(const OMyImage &sample, int32_t style, int32_t w, int32_t h);

// A confirmed dialog's values.
struct TOptionsChoice {
    int32_t iAutoIntervalMin = 10;
    bool bAutoEnabled = true;
    bool bPlaySound = true;
    MOUSE_SCHEMA ma{};
    int32_t iStuckKoef = 12;
    int32_t iEmbossStyle = -1;  // 0..3; anything else leaves the style
    bool bShowJoin = true;
};

// What applying did to the game in play.
struct TOptionsApplied {
    int32_t iMovedPieces = 0;  // pieces sent from the second table side to the first
    bool bRecut = false;       // the piece images were cut again in the new emboss style
};

// Applies the values in the dialog's order: a selection is cleared; the
// autosave, the sounds; single-window mode switched on shows the first side
// and brings every piece of the second side to it (positions kept), which
// marks the game modified; the mouse scheme; the join tolerance; a changed
// emboss style, which cuts the piece images of the game again; the join
// sparkle. The piece table is touched only while a game is open and holds
// the pieces the options count.
TOptionsApplied applyOptions(const TOptionsChoice &c);
