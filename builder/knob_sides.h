// Knob sides and edge painting, two steps of every painting attempt of the
// shaped builder, run once the tiles' edges are prepared: assignKnobSides
// decides for every shared edge which of its two pieces gets the knob, and
// paintEdges draws every shared edge once into miNewPieceMap, as a straight
// line or as a knob outline fitted by placeKnobOnEdge, with fallback kinds
// and finally a straight line when nothing fits. The flood fills of the
// builder then fill each piece up to these lines.
//
// Both work on arTiles and arJigs of the running build (builder/
// shaped_builder.h) and draw from the random source in a fixed order.
#pragma once

#include <cstdint>

#include "foundations/types.h"

// Set by setKnobStyle for the running build.
extern int32_t iKnobFlags;   // knob flags passed to placeKnobOnEdge: 5, or 7 in style 1
extern int32_t iTileThird;   // TileS / 3: shorter edges are straight lines
extern int32_t iTileTenth;   // TileS / 10: the free margin around a knob

// Bit 1 of the knob flags: knob sides and mirrors follow the edge's direction
// instead of random draws, and one placement is tried per kind (style 1).
constexpr int32_t kKnobOrientationMode = 2;

// The knob settings of shape style 0..3 for rCurJigOpt.TileS: iKnobFlags,
// the fallback kinds arAltKnobKinds / iAltKnobKindNum, iTileThird and
// iTileTenth.
void setKnobStyle(int32_t shapeStyle);

// The knob kinds arKnobKinds / iKnobKindNum that an edge A-B of length len
// draws from, by rCurJigOpt's shape style, TileS and jig area.
void selectKnobKinds(double len, POINT A, POINT B);

// The distances of Q and of P from the line A-B (Heron's formula), in the
// order placeKnobOnEdge takes them: (d1, d2) = (h(Q), h(P)), exchanged when P
// lies on the side given by the edge's direction.
void knobCentreDistances(POINT A, POINT B, POINT P, POINT Q, double &d1, double &d2);

// The knob side of every shared edge that is valid, longer than 3 and seen
// from its lower-index tile, and the opposite side of its twin.
void assignKnobSides();

// Draws every shared edge once, from its lower-index piece and in that
// piece's colour; a fitted knob widens the masks of both pieces.
void paintEdges();

// The knob fitter paintEdges calls: placeKnobOnEdge's signature. Tests put
// their own in its place; nullptr restores placeKnobOnEdge.
using TKnobPlacer = bool (*)(int32_t flags, int32_t side, int32_t kind, int32_t mirror, POINT A, POINT B,
                             int32_t colour, int32_t margin, TEdgeRect &box, POINT P, POINT Q, double d1, double d2);
void setKnobPlacer(TKnobPlacer placer);
