// Knobs: the bulges by which neighbouring pieces interlock. A fixed table of
// cubic Bezier outlines drawn on a 128-pixel template, the two knob tables the
// builders load from it, the random choice of a kind and a mirror, sampling an
// outline into pixels for a collision test and for drawing, fitting a knob to
// a piece edge, and, for grid puzzles, stamping ready-drawn knob heads from the
// knob-glyph strip. Everything is drawn into miNewPieceMap of the running
// build in the colour of the piece the edge is painted for.
//
// The cut must follow from the seed alone, so the order of the random draws
// and every rounding below are part of the contract: doubles become pixels by
// rounding half away from zero, the outline sampling runs in single precision
// where noted.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundations/types.h"

class OMyImage;

// One point of an outline, in template coordinates.
struct TKnobPt {
    float x, y;
};

constexpr int32_t kKnobMaxPoints = 40;
constexpr int32_t kKnobKindCount = 16;

// One knob outline ready for use: a chain of cubic Bezier segments (point 0,
// then three points per segment) from (0, baseline) to (width, baseline), the
// head on the side y < baseline.
struct TKnob {
    TKnobPt points[kKnobMaxPoints];
    int32_t byteCount;   // 8 x the number of points
    int32_t pointCount;  // byteCount / 8
    int32_t baseline;    // y of the first point, rounded
    int32_t width;       // x of the last point, rounded
    int32_t headExtent;  // baseline - least anchor y + 1
    int32_t backExtent;  // greatest anchor y - baseline + 1
};

// The knob table, indexed by kind.
extern TKnob arKnobs[kKnobKindCount];

// The kinds pickKnobShape draws from, and the shaped builder's fallback kinds.
extern uint8_t arKnobKinds[kKnobKindCount];
extern int32_t iKnobKindNum;
extern uint8_t arAltKnobKinds[kKnobKindCount];
extern int32_t iAltKnobKindNum;

// The shaped builder's table: kind k = outline k, every field computed.
void initKnobShapes16();
// The grid builder's table: kinds 0..6 = outlines 0, 13, 14, 15, A, B, C;
// pointCount, baseline and width computed; kinds 7..15 keep what they held.
void initKnobShapes7();

// ---------------------------------------------------------------------------
// The knob-glyph strip: drawn knob heads that grid puzzles stamp instead of
// drawing a curve. Six bands of 22 rows, one per grid knob kind (kind k from
// row 22k); in each band 29 glyphs side by side, glyph i for an edge of
// L = 19 + i pixels starting at column glyphColumn(i), 21 + i columns wide.
// Column 4, rows 5..8 hold the four keys (red bytes): background, the mark of
// side 0's pixels, the mark of side 1's and the end-of-glyph mark. Only the
// red byte of each pixel is read, through the image's bytes per pixel and row.

constexpr const char *kKnobGlyphFile = "fig0-gray.gif";
constexpr int32_t kGlyphKinds = 6;
constexpr int32_t kGlyphSizes = 29;
constexpr int32_t kGlyphBandRows = 22;
constexpr int32_t kGlyphMinLen = 19;
constexpr int32_t kGlyphMaxLen = kGlyphMinLen + kGlyphSizes - 1;
constexpr int32_t kGlyphKeyColumn = 4;
constexpr int32_t kGlyphKeyRow = 5;
constexpr int32_t glyphColumn(int32_t i) { return 21 * i + i * (i - 1) / 2; }
constexpr int32_t kGlyphStripW = glyphColumn(kGlyphSizes);
constexpr int32_t kGlyphStripH = kGlyphKinds * kGlyphBandRows;

struct TGlyphKeys {
    uint8_t background, side0, side1, end;
};

// The strip, loaded by the main form from the resource folder as decoded.
extern std::shared_ptr<OMyImage> miKnobGlyphs;
extern TGlyphKeys rGlyphKeys;
// For glyph i, the first row (0 .. 19 + i) at which its first column in band
// 0 differs from the background key: how far the glyph reaches behind the
// edge line. 0 when no row does.
extern int32_t arGlyphTops[kGlyphSizes];
// Set by measureKnobGlyphs when the strip can be stamped from: at least
// kGlyphStripW x kGlyphStripH, four different keys, and an end mark inside
// its band below both start columns of every glyph. Without it every grid knob
// is drawn as a curve (the random draws stay the same).
extern bool bKnobGlyphsUsable;

// Fills rGlyphKeys and arGlyphTops from miKnobGlyphs and decides
// bKnobGlyphsUsable; a missing or unusable strip is logged.
void measureKnobGlyphs();

// ---------------------------------------------------------------------------
// Choosing, sampling and fitting.

// kind := arKnobKinds[randomInt(iKnobKindNum)]; with bRandomMirror also
// mirror := randomInt(2) != 0, else the given mirror is kept. knob gets the
// table entry and points its outline, reversed and reflected (x -> width - x)
// when mirrored, so it still runs from (0, baseline) to (width, baseline).
void pickKnobShape(TKnob &knob, TKnobPt *points, uint8_t &kind, uint8_t &mirror, bool bRandomMirror);

// The outline of knob, mirrored or not, into points (no random draw).
void copyKnobOutline(const TKnob &knob, bool mirror, TKnobPt *points);

// The intersection of the line p0-p1 with the line p2-p3, rounded. False (x,
// y untouched) when the lines are parallel.
bool intersectLines(POINT p0, POINT p1, POINT p2, POINT p3, int32_t &x, int32_t &y);

// n! / (k! (n - k)!).
double binomialWeight(int32_t n, int32_t k);

// The number of steps a segment from p0 to p3 is sampled with:
// round(|p3 - p0| / 3) in single precision, at least 1, at most 150.
int32_t bezierSegmentSteps(TKnobPt p0, TKnobPt p3);

// The samples of an outline of count points: for every segment its steps + 1
// samples, traversed from its last point back to its first. segStarts gets
// the index of every segment's first sample, plus the total at the end.
// Nothing when count < 4.
void sampleBezierPath(const TKnobPt *points, int32_t count, std::vector<POINT> &samples,
                      std::vector<int32_t> &segStarts);

// True when the sampled outline fits: inside the jig area, not through the
// centres P and Q (Q.x = -1000: none) and with margin pixels of white map
// around every sample outside the end zones at A and B. box is widened by every
// sample tested. True at once for fewer than 4 points.
bool testBezierPath(const OMyImage &map, const TKnobPt *points, int32_t count, POINT A, POINT B, int32_t margin,
                    TEdgeRect &box, POINT P, POINT Q);

// Draws the sampled outline in colour, every segment as one polyline.
void drawBezierPath(OMyImage &img, const TKnobPt *points, int32_t count, int32_t colour);

// An edge with its ends ordered for fitting: a flat edge (|dy| <= |dx|) from
// its end with the smaller x, a steep one from the smaller y; on a tie the
// first end given comes second.
struct TKnobEdge {
    POINT A, B;
    int32_t dx, dy;
    double len;
};
TKnobEdge orderKnobEdge(POINT a, POINT b);

// The knob tip of depth D on the edge, clipped two pixels inside the picture
// on the side it points to (the bottom or left side for side 0, the top or
// right side for side 1; ImageW, ImageH of the current options). D becomes
// the clipped depth; the result says whether clipping happened.
bool clipKnobDepth(const TKnobEdge &e, int32_t side, double &D);

// Maps an outline of knob (already mirrored as wanted) onto the edge with
// depth D: the first point onto A, the last onto B, the head toward side 0
// (below a flat edge, left of a steep one) or side 1 (above, right).
void fitKnobOutline(const TKnob &knob, const TKnobPt *outline, const TKnobEdge &e, int32_t side, double D,
                    TKnobPt *out);

// Draws the outline of knob (already mirrored as wanted) fitted on e with
// depth D into img: the sampled curve, then its first point.
void drawKnobCurve(OMyImage &img, const TKnob &knob, const TKnobPt *outline, const TKnobEdge &e, int32_t side,
                   double D, int32_t colour);

// Fits, tests (unless margin is -1) and draws knob kind on the shaped edge A-B
// into miNewPieceMap. Bit 0 of flags: depth in proportion to the edge, cut to
// the centre distances d1, d2 (-1.0: no limit). True when drawn, or when
// nothing had to be drawn (A = B, a distance of 0); false when the test
// failed (nothing drawn, box holds what the test gathered).
bool placeKnobOnEdge(int32_t flags, int32_t side, int32_t kind, int32_t mirror, POINT A, POINT B, int32_t colour,
                     int32_t margin, TEdgeRect &box, POINT P, POINT Q, double d1, double d2);

// Draws one random knob (two draws: the kind, then the mirror) on the grid edge
// A-B into miNewPieceMap: stamped from the glyph strip on a straight edge of
// 19..47 pixels with kinds 0..5 when the tip needs no clipping, else as a
// curve. Bit 0 of flags: depth in proportion to the edge instead of TileMargin.
void placeKnobOnGridEdge(int32_t flags, int32_t side, POINT A, POINT B, int32_t colour);
