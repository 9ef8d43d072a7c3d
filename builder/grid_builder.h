// The grid-puzzle builder: cuts the play picture into a regular grid of
// TilePX x TilePY pieces with one knob on every shared edge (shape styles 4,
// 5 and 6 of rCurJigOpt), with the frame piece when the border style asks for
// one. Every random value is a randomInt draw in a fixed order, so the same
// seed and options always give the same cut.
#pragma once

#include <cstdint>

struct TJigOpt;

enum class TGridBuildResult {
    Built,        // every cell painted; records and miPieceMap are complete
    PaintFailed,  // a cell's fill seed was already painted; the message was shown, the cut is unusable
    BadOptions,   // the options cannot be cut (logged, nothing shown, nothing changed, no draws)
};

// The most threads the builder spreads work over where the result does not
// depend on the order of the work; 1 keeps everything on the calling thread.
extern int32_t iMaxBuilderThreads;

// Fills cell, mask, cellEdges, codeA, codeB and neighbours of the TileNum cell
// records, appends the frame piece (BorderStyle 1; TotalTileNum grows by one),
// sets the jig area and hands the painted map over as miPieceMap. Needs a
// seeded random source, arJigs with at least TotalTileNum + 1 zeroed records,
// TotalTileNum = TileNum = TilePX x TilePY and cells that fit the picture.
// Advances the progress bar by 1 eleven times.
TGridBuildResult buildGridPuzzle();

// An upper bound of the texels the piece atlas takes for a grid cut of these
// options, known before the cut: every piece's mask lies in its cell widened
// by TileMargin towards each neighbour, a turned piece is drawn from the box
// of each of its four turns, and the frame piece from its four bands. 0 for
// options that are no grid cut.
int64_t gridAtlasTexelBound(const TJigOpt &o);
