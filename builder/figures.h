// Figure pieces of shape style 3: the figure data file and its in-memory
// table, the operations that mirror, rotate and draw one figure, the copy of a
// drawn figure into the piece map, and the figure step of the shaped builder
// (which cells become figure pieces, which figure each gets, its size, angle
// and mirroring, and when a figure is rejected).
//
// A style-3 build: loadFigureShapes and miFigureMap = newImageAlpha(ImageW,
// ImageH, true) at its start; in every painting attempt, once the tiles'
// edges, the pieces' masks, centres and neighbour slots are prepared:
// thinFigureCandidates(tiles, 1), thinFigureCandidates(tiles, 0),
// placeFigurePieces(tiles), then the steps of builder/edge_trim.h; at its end
// freeFigureShapes and miFigureMap.reset().
//
// The figure data file (little-endian):
//   offset 0: 8 bytes, the mark "TLVFIG01"
//   offset 8: int32 N, the number of figures (N <= 0: no figures)
//   offset 12 + 40 k: figure record k, 40 bytes:
//     0 int32 stream offset from the start of the file, 4 int32 stream size,
//     8 int32 natural width, 12 int32 natural height, 16..31 not read (the
//     writer puts the figure's name there), 32 uint8 bit 0: may be mirrored
//     top to bottom, 33 uint8 bit 0: may be mirrored left to right, 34..39
//     not read.
// Each stream is a sequence of metafile records (uint32 type, uint32 size in
// bytes), the first the header; see the record types below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "builder/cells.h"
#include "builder/pieces.h"
#include "foundations/image.h"
#include "foundations/types.h"

// Record types of a figure stream. Other types are skipped by their size.
constexpr uint32_t EMR_HEADER = 1;          // bounds at 8..20, frame at 24..36, nRecords at 52
constexpr uint32_t EMR_POLYBEZIER = 2;      // count at 24, int32 x, y pairs from 28
constexpr uint32_t EMR_POLYGON = 3;
constexpr uint32_t EMR_POLYLINE = 4;
constexpr uint32_t EMR_POLYBEZIERTO = 5;
constexpr uint32_t EMR_EOF = 14;
constexpr uint32_t EMR_MOVETOEX = 27;       // int32 x, y at 8
constexpr uint32_t EMR_LINETO = 54;
constexpr uint32_t EMR_BEGINPATH = 59;
constexpr uint32_t EMR_ENDPATH = 60;
constexpr uint32_t EMR_CLOSEFIGURE = 61;    // no fields
constexpr uint32_t EMR_STROKEANDFILLPATH = 63;
constexpr uint32_t EMR_POLYBEZIER16 = 85;   // count at 24, int16 x, y pairs from 28
constexpr uint32_t EMR_POLYGON16 = 86;
constexpr uint32_t EMR_POLYLINE16 = 87;
constexpr uint32_t EMR_POLYBEZIERTO16 = 88;

// The first 8 bytes of every figure file; a file without them is refused.
constexpr char kFigureFileMark[8] = {'T', 'L', 'V', 'F', 'I', 'G', '0', '1'};
constexpr int32_t kFigureFileHeadSize = 12;
constexpr int32_t kFigureRecordSize = 40;
// The header record must reach past nRecords (offsets 52..55).
constexpr int32_t kFigureHeaderMinSize = 56;
// Natural sizes and the header's bounds lie in 1..kMaxFigureSide, points in
// -kMaxFigureSide..kMaxFigureSide and the frame's edges within
// kMaxFigureFrame, so that no transform of a figure leaves 32 bits.
constexpr int32_t kMaxFigureSide = 32767;
constexpr int32_t kMaxFigureFrame = 1000000;

// One entry of the figure table.
struct TFigure {
    int32_t offset = 0;    // of the record stream in the file
    int32_t size = 0;      // of the record stream in bytes
    int32_t width = 0;     // natural size in pixels
    int32_t height = 0;
    uint8_t bFlipTB = 0;   // 1: may be mirrored top to bottom
    uint8_t bFlipLR = 0;   // 1: may be mirrored left to right
    std::vector<uint8_t> recs;  // the record stream (size bytes)
};

// The table, filled by loadFigureShapes; iFigureNum = arFigures.size().
extern std::vector<TFigure> arFigures;
extern int32_t iFigureNum;
// The entry being placed. Its stream is a private copy that mirroring and
// rotation rewrite in place; pCurFigureRecs points at it while a figure is
// selected and is null otherwise. The table's own streams stay untouched.
extern TFigure rCurFigure;
extern uint8_t *pCurFigureRecs;
// The current figure's size after the last mirroring or rotation.
extern int32_t iRotFigureW, iRotFigureH;
// Scratch RGBA map of the play picture's size (ImageW x ImageH) in which one
// figure at a time is drawn; made and released by the shaped builder.
extern OMyImagePtr miFigureMap;

// A piece's colour in the piece map: codeA x 65536 + bMapMark.
inline int32_t jigMapColour(const TJig &jig) { return int32_t(jig.codeA) * 65536 + bMapMark; }

// Reads a figure file held in memory into out. The mark is checked and every
// count, offset and size: N records must lie in the data, each stream inside it and made
// of whole records, each header and point record large enough for its
// fields, sizes and coordinates within the limits above, and each figure must
// draw something. A malformed file is refused whole (false, out empty, *error
// says why) and nothing outside the data is read.
bool parseFigureShapes(const uint8_t *data, size_t size, std::vector<TFigure> &out, std::string *error = nullptr);
// Reads the figure file at path into the table (iFigureNum = N) and clears
// the private copy. A missing, unreadable or malformed file leaves the table
// empty, logs why and returns false.
bool loadFigureShapesFromFile(const std::string &path);
// The same for the resource folder's figure file (pFileNames->sDataPic, or the
// resource folder's "pic_tolva.dat" when no file-names object exists yet).
bool loadFigureShapes();
// Frees every entry's stream, the table and the private copy.
void freeFigureShapes();

// Frees the previous private copy; copies entry i into rCurFigure with a
// private copy of its stream. An index outside the table selects nothing.
void selectFigureShape(int32_t i);
// Frees the private copy of the current figure.
void freeCurFigure();

// Mirrors every point of the figure's stream: x := W - x with bFlipX, y :=
// H - y with bFlipY (W, H: the header's bounds); iRotFigureW, iRotFigureH :=
// W, H. 16-bit points use 16-bit arithmetic.
void mirrorFigure(TFigure &fig, bool bFlipX, bool bFlipY);
// Rotates every point about the bounds' centre by angle degrees (clockwise on
// the screen for a positive angle) and moves it into the rotated bounds,
// whose size becomes iRotFigureW x iRotFigureH; the header's bounds and frame
// are updated.
void rotateFigure(TFigure &fig, double angle);
// One point through the current rotation, rounded half away from zero.
void rotateFigurePoint(POINT &p);
void rotateFigurePoint16(int16_t &x, int16_t &y);
// The rectangle's four corners through rotateFigurePoint, replaced by their
// bounding box.
void rotatedRectBounds(TEdgeRect &r);

// Draws the figure's outline (1 pixel wide) and interior (non-zero winding)
// in one colour, without antialiasing, scaled from its bounds into the box
// (p1)-(p2) of the image (top-left origin). Only pixels within one pixel of
// the box are written. The figure's stream is not changed.
void drawFigure(OMyImage &img, const TFigure &fig, POINT p1, POINT p2, int32_t colour);

// False, and nothing copied, when some pixel of r (inclusive edges, cut to
// both images) that has the colour in the figure map is not white in the
// piece map; else copies those pixels' R, G, B into the piece map and returns
// true. *pCopied (when given) gets the number of pixels copied.
bool mergeFigureIntoMap(OMyImage &pieceMap, OMyImage &figureMap, int32_t colour, const TMyRect &r,
                        int32_t *pCopied = nullptr);

// One pass of the candidate rule over the interior cells: a candidate with a
// border edge or more than threshold candidate neighbours gives its flag to
// the first free cell of its 5 x 5 window that has no candidate or border
// neighbour. tiles: the TileNum tiles of the build.
void thinFigureCandidates(const TTile *tiles, int32_t threshold);
// The scale of a figure of natural size fw x fh (both 1 or more) placed in a
// cell box of W x H: the size kept inside the box (the figure's own size when
// it fits, else shrunk to the box keeping its shape), enlarged by 1.2 and
// rounded, over the natural width when the result is wider than high, else
// over the natural height.
double figureScale(int32_t fw, int32_t fh, int32_t W, int32_t H);
// The figure step: places a figure for every remaining candidate, drawing it
// into miFigureMap and merging it into miNewPieceMap, or clears its flag.
// With an empty table every flag is cleared and nothing is drawn.
void placeFigurePieces(const TTile *tiles);

// ---------------------------------------------------------------------------
// Writing figure files (the figure tool and the tests).

// One path command of a figure outline: 'M' move to p[0], 'L' line to p[0],
// 'C' cubic curve to p[2] with control points p[0], p[1], 'Z' close.
struct TFigurePathCmd {
    char op;
    POINT p[3];
};

struct TFigureSource {
    std::string name;       // up to 16 bytes are stored
    int32_t width = 0;      // natural size = the stream's bounds
    int32_t height = 0;
    bool bFlipTB = false;
    bool bFlipLR = false;
    bool bWide = false;     // 32-bit point records instead of 16-bit ones
    std::vector<TFigurePathCmd> cmds;
};

// The record stream of one figure: a header, then per subpath a polygon (only
// lines), a poly-Bezier (only curves) or a move followed by lines and
// Bezier runs, each closed subpath ending with a close record, wrapped in the
// path records that a metafile player expects.
std::vector<uint8_t> encodeFigureStream(const TFigureSource &src);
// A whole figure file.
std::vector<uint8_t> encodeFigureFile(const std::vector<TFigureSource> &figures);
