/*
 * Fills the information dialog's texts in one pass from the open game's file names, the current
 * jigsaw options and the solve state; nothing is kept between calls.
 */
#include "app/info_text.h"

#include "app/game_files.h"
#include "builder/jig_options.h"
#include "foundations/file_names.h"
#include "foundations/lang.h"
#include "foundations/utils.h"
#include "table/piece_ops.h"

TInfoText makeInfoText()
{
    TInfoText t;
    // Both start at -1, which the dialog shows when getSolveState leaves them alone.
    int32_t unsolved = -1, percent = -1;
    getSolveState(unsolved, percent);
    const bool open = pFileNames && pFileNames->bOpen;
    t.sPieceNum = langFormat(getLangText("L_PieceNum"), open ? rCurJigOpt.TotalTileNum : 0);
    t.sUnsolvedNum = langFormat(getLangText("L_UnsolvedNum"), unsolved);
    t.sSolvedPercent = langFormat(getLangText("L_SolvedPercent"), percent);
    t.sRotate = getLangText(rCurJigOpt.Rotate ? "RotateOn" : "RotateOff");
    t.sBorder = getLangText(langKey("Borders%d", rCurJigOpt.BorderStyle));
    t.sShapes = getLangText(langKey("Shapes%d", rCurJigOpt.ShapeStyle));
    if (!open)
        return t;
    // A blank sSolve means no saved game; "/x/my.sav" with the jigsaw "Cats" gives "my.sav" and
    // "(Cats)".
    if (isBlankString(pFileNames->sSolve)) {
        t.sJig0 = pFileNames->sJigName;
    } else {
        t.sJig0 = lastPathPart(pFileNames->sSolve);
        t.sJig1 = langFormat("(%@)", {pFileNames->sJigName});
    }
    t.sDesc = sJigText;
    return t;
}
