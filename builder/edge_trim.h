// Cut lines of the ordinary cells around figure pieces (shape style 3). The
// figures placed by the figure step do not follow their Voronoi cells, so
// after it the shaped builder runs, on the ordinary (non-figure) tiles and in
// this order: trimEdgesAtFigures (edges that run into a figure are re-routed
// to end on its outline), shortenEdgesInFigures (edge ends inside painted
// area are pulled back to the first free pixel; edges wholly inside are
// dropped), untangleEdges (crossing trimmed edges of one tile are cut at the
// crossing and a new edge joins their two neighbours up to the figure),
// dropStrayEdges (tiny isolated edges in free space are dropped) and
// updateTileBounds (mask rectangles and edge lengths of the ordinary tiles).
//
// Only tile data change here; nothing is painted. The map read is
// miNewPieceMap, which at this point holds the merged figures. Unless said
// otherwise a change to an edge's ends, line or the fields bTrimmed,
// iFigAt1, iFigAt2 is made to its twin as well. tiles: the TileNum tiles of
// the build (rCurJigOpt), indexed like the pieces of arJigs.
#pragma once

#include <cstdint>

#include "builder/cells.h"
#include "foundations/types.h"

// The sign (-1, 0, 1) of (T - S) x (X - S): on which side of the directed
// line S -> T the point X lies.
int32_t pointSide(POINT X, POINT S, POINT T);

// Walks the Bresenham line p1 -> p2 and stops (true) at the first point
// inside box whose eight neighbours (those inside the jig area) include a
// pixel of piece n's colour; out is that point. With p1 = p2 the pixel itself
// is tested instead. False when no point qualifies.
bool walkLineToPiece(int32_t n, POINT p1, POINT p2, TEdgeRect box, POINT &out);

// 0 when the pixel at p1 is white; 1 with the first white point on the way
// to p2 in out; -1 when there is none. Walks along an axis stop before p2,
// slanted walks step before testing and can stop on p2.
int32_t walkToWhite(POINT p1, POINT p2, POINT &out);

// Repairs two crossing trimmed edges e and e2 of tile i, X their crossing and
// C the tile's seed: both are cut at X and a new edge from X to the figure
// they share is added between their two neighbours. 0 when the edge was
// added, or when both edges lead to the same neighbour (they meet at X, and
// no edge is added); 100 when the edges share no figure or a neighbour has no free slot;
// 101 when no path from X reaches the figure.
int32_t untangleTileEdges(TTile *tiles, int32_t i, int32_t e, int32_t e2, POINT X, POINT C);

void trimEdgesAtFigures(TTile *tiles);
void shortenEdgesInFigures(TTile *tiles);
void untangleEdges(TTile *tiles);
void dropStrayEdges(TTile *tiles);
void updateTileBounds(TTile *tiles);
