// The shaped-puzzle builder: cuts the play picture into the pieces of shape
// styles 0 to 3. Every cell of the layout grid becomes the Voronoi cell of a
// jittered seed point inside it, with knobs drawn along the shared edges,
// figure pieces in style 3 and a frame piece when the border style asks for
// one. Every random value is a randomInt draw in a fixed order, so the same
// seed and options always give the same cut, pixel for pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "builder/cells.h"
#include "foundations/image.h"

enum class TShapedBuildResult {
    Built,               // every piece painted; records and miPieceMap are complete
    TessellationFailed,  // the seeds gave no cells (the messages were shown); nothing was handed over
    PaintFailed,         // three painting attempts left a cell unfilled (the messages were shown); the cut is unusable
    BadOptions,          // the options cannot be cut (logged, nothing shown, nothing changed, no draws)
};

// Work data of the running build, shared by its steps (knob sides and edge
// painting, figure pieces, edge trimming at figures). They exist only during
// buildShapedPuzzle.
//
// The tiles: TileNum of them, tile i for cell i (row-major).
extern std::vector<TTile> arTiles;
// Relaxation round: 0 before the relaxation, 1 and 2 during its two rounds.
extern int32_t iRelaxRound;

// Cuts rCurJigOpt's picture (ImageW x ImageH, TileS, TileMargin, TilePX,
// TilePY, TileNum = TotalTileNum, BorderStyle, ShapeStyle 0..3) into the
// records of arJigs (cell, mask, centre, neighbours, figure, codeA, codeB)
// and the piece map miPieceMap; sets the jig area and bMapMark = 0x80; with a
// frame appends the frame piece (TotalTileNum grows by one). Needs a seeded
// random source and arJigs with at least TileNum + 1 zeroed records. Advances
// the progress bar by 9 steps, 5 beyond its position after the relaxation
// whatever the number of painting attempts.
TShapedBuildResult buildShapedPuzzle();

// The seed of every tile of arTiles (TileNum of them, after the cell layout):
// a point of its cell drawn strictly inside the jig area, drawn again while it
// lies within 2 pixels on both axes of an earlier seed of the cells just
// before it.
void drawCellSeeds();

// Repaints stray pixels of the cut lines in miNewPieceMap with the colour of
// the piece around them: first along the four borders of the jig area, then
// over its interior, in place and in scan order.
void absorbCutLines();
