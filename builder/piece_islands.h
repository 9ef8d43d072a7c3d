// Keeps every piece of a cut in one piece: a part of a piece that is cut off
// from the rest of it (an island: a stray pixel of a cut line touching its
// piece only at a corner, a pocket cut off by a neighbour's line) goes to the
// piece it shares the longest border with, the rule the builders also use
// for white pockets that no fill reached.
#pragma once

#include <cstdint>
#include <functional>

#include "foundations/image.h"

// The piece a pixel of the map belongs to, -1 for none (white, the frame,
// outside the picture). Called only for pixels around islands.
using TPieceAtPixel = std::function<int32_t(int32_t x, int32_t y)>;

// For pieces 0 .. pieces - 1 of arJigs, each the pixels of its map colour
// (jigMapColour) inside its mask that pieceAt names it for: the 4-connected
// parts of each piece are found; its main part is the largest part with an
// interior pixel (one whose eight neighbours all belong to the piece), or the
// largest part when none has one; every other part is repainted in the
// colour of the piece whose main part has the most 4-neighbour contacts with
// it (ties: the lower index), and that piece's mask grows to cover it. A part
// that touches no other piece's main part waits for a later round, and one
// that never does stays. Rounds repeat until nothing moves (a few at most).
// Returns the number of pixels repainted.
int64_t joinPieceIslands(OMyImage &map, int32_t pieces, const TPieceAtPixel &pieceAt);

// Whether the pixels of piece i's colour inside its mask include an interior
// pixel (all eight neighbours of the same colour, inside the mask).
bool pieceHasInterior(const OMyImage &map, int32_t i);
