// The texts of the puzzle information dialog, from the game in play.
#pragma once

#include <string>

struct TInfoText {
    std::string sJig0;           // the jigsaw's name, or the saved game's file name
    std::string sJig1;           // "" or, for a saved game, "(<jigsaw name>)"
    std::string sPieceNum;       // "L_PieceNum" with the number of pieces
    std::string sUnsolvedNum;    // "L_UnsolvedNum" with the unsolved count (-1 without a game)
    std::string sSolvedPercent;  // "L_SolvedPercent" with the solved share (-1 without a game)
    std::string sShapes;         // "Shapes<n>" of the shape style
    std::string sBorder;         // "Borders<n>" of the border style
    std::string sRotate;         // "RotateOn" or "RotateOff"
    std::string sDesc;           // the jigsaw's description, as plain text
};

// The texts for the current game; without an open game the names and the
// description are empty and the piece count is 0.
TInfoText makeInfoText();
