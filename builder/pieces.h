// The piece table, the piece codes, the piece map and the level table: the
// data the builders share with the play table and the game files.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundations/image.h"
#include "foundations/types.h"

// x, y, w, h in picture pixels.
struct TJigBox {
    int32_t x, y, w, h;
};
static_assert(sizeof(TJigBox) == 16);

// One piece. 112 bytes, little-endian, written raw into saved games.
struct TJig {
    int32_t x;             // top-left of the rotated box in its window's content coordinates
    int32_t y;
    int32_t group;         // pieces joined together share one group number
    uint8_t win;           // 0, 1 table side; 2..5 pocket
    uint8_t rot;           // quarter turns clockwise, 0..3
    uint8_t selected;      // 1 while selected
    uint8_t Reserved15;
    TJigBox cell;          // the piece's cell of the layout grid
    TJigBox mask;          // bounding box in the picture: the size of its image
    int32_t texX;          // x of the current rotation inside the piece image
    int32_t texY;          // always 0
    int32_t shownW;        // size as shown (mask size, swapped at odd turns)
    int32_t shownH;
    TEdgeRect cellEdges;   // inclusive edges of the cell (grid puzzles; 0 in shaped ones)
    POINT centre;          // where the piece's area is filled from (shaped puzzles; 0 in grid ones)
    uint8_t figure;        // 1: figure piece or figure candidate cell
    uint8_t Reserved89;
    int16_t neighbours[9]; // pieces this one can join; -1 = empty slot
    uint8_t codeA;         // blue byte of the piece's pixels in the piece map
    uint8_t codeB;
    uint8_t Reserved110[2];
};

static_assert(std::endian::native == std::endian::little, "records are stored in host order");
static_assert(sizeof(TJig) == 112);
static_assert(offsetof(TJig, x) == 0 && offsetof(TJig, y) == 4 && offsetof(TJig, group) == 8 &&
              offsetof(TJig, win) == 12 && offsetof(TJig, rot) == 13 && offsetof(TJig, selected) == 14 &&
              offsetof(TJig, Reserved15) == 15 && offsetof(TJig, cell) == 16 && offsetof(TJig, mask) == 32 &&
              offsetof(TJig, texX) == 48 && offsetof(TJig, texY) == 52 && offsetof(TJig, shownW) == 56 &&
              offsetof(TJig, shownH) == 60 && offsetof(TJig, cellEdges) == 64 && offsetof(TJig, centre) == 80 &&
              offsetof(TJig, figure) == 88 && offsetof(TJig, Reserved89) == 89 &&
              offsetof(TJig, neighbours) == 90 && offsetof(TJig, codeA) == 108 && offsetof(TJig, codeB) == 109 &&
              offsetof(TJig, Reserved110) == 110);

// One entry of the drawing order.
struct TJigOrder {
    int32_t group, index;
};
static_assert(sizeof(TJigOrder) == 8);

// The piece table: index row * TilePX + column, the frame piece last. Its
// size is the allocation (TotalTileNum + 1 at a new game or a load); the
// pieces in play are the first TotalTileNum of the current options, and every
// loop over pieces uses that count, not the size.
extern std::vector<TJig> arJigs;
extern std::vector<TJigOrder> arJigOrder;
// One image per piece in index order, filled by the piece-image cutter.
extern std::vector<OMyImagePtr> arJigImages;

// Frees the old table, then makes n zeroed records, n zeroed order pairs and
// an empty image list.
void allocJigs(int32_t n);
// Drops the records, the order and the images.
void freeJigs();
// shownW, shownH, texX, texY of piece i from its mask and rotation.
void calcJigRotSize(int32_t i);

// Piece codes: codeA of the cell in row r, column c is arMaskCodesA[3 * (r % 3)
// + c % 3], so a cell and its eight neighbours never share one; codeB is
// arMaskCodesB[3 * (r % 2) + c % 3]. The frame piece has its own pair.
extern const uint8_t arMaskCodesA[9];
extern const uint8_t arMaskCodesB[6];
constexpr uint8_t kFrameCodeA = 5;
constexpr uint8_t kFrameCodeB = 128;

// Fills record n as the frame piece of a picture of w x h: the whole picture as
// its mask, the frame's two codes and no neighbours of its own.
void setFramePieceRecord(int32_t n, int32_t w, int32_t h);

// Shows the builders' fixed message for a cell that could not be filled.
void showPaintError(int32_t index, int32_t cellX, int32_t cellY);
inline uint8_t maskCodeA(int32_t row, int32_t col) { return arMaskCodesA[3 * (row % 3) + col % 3]; }
inline uint8_t maskCodeB(int32_t row, int32_t col) { return arMaskCodesB[3 * (row % 2) + col % 3]; }

// The piece map: an RGBA image of the play picture's size; white = no piece;
// a piece's pixels have R = bMapMark, G = 0, B = its codeA, that is the colour
// (codeA << 16) | bMapMark. Readers look at the blue byte only. A builder
// paints miNewPieceMap and hands it over as miPieceMap at its end.
extern OMyImagePtr miPieceMap;
extern OMyImagePtr miNewPieceMap;
// 0 at start; the shaped builder sets it to 0x80.
extern uint8_t bMapMark;

// One row of the level table for a tile size.
struct TJigGrid {
    int32_t MaskS;       // ((TileS - 20) / 4) * 6 + 28
    int32_t TileS;
    int32_t TileMargin;  // (MaskS - TileS) / 2
    int32_t cols;        // W / TileS, (W - 40) / TileS with a frame; never below 0
    int32_t rows;
    int32_t count;       // cols * rows
    int32_t extraCols;   // cols / 2 with shape style 3, else 0
    int32_t extraRows;
    int32_t extraCount;  // extraCols * extraRows
    int32_t total;       // count + extraCount
};
static_assert(sizeof(TJigGrid) == 40);

constexpr int32_t kLevelRows = 14;
// Row 0 has the most pieces (at most 3999), row 13 the fewest (about 16).
extern TJigGrid arLevelTable[kLevelRows];

// One row for the picture size W x H and tile size S (S of 1 or more).
void calcJigGrid(TJigGrid &row, int32_t W, int32_t H, int32_t S, int32_t shapeStyle, int32_t borderStyle);

// The smallest tile of the level table: row 0 starts its search here.
constexpr int32_t kMinTileS = 20;

// Whether W x H can be cut: both sides at least 4 * kMinTileS (so the start
// tile of the coarse row, min(W, H) / 4, is no smaller than row 0's) and the
// working area (less the frame) holds at least 16 tiles of kMinTileS. Every
// row of such a picture has tiles of kMinTileS or more and at least one
// piece; smaller pictures would give empty levels, pieces of a pixel or two,
// or a search that divides by zero or never ends.
bool canCutPicture(int32_t W, int32_t H, int32_t shapeStyle, int32_t borderStyle);

// Fills the 14 rows for W x H. Returns false and leaves the rows as they were
// when the picture cannot be cut (a side of 0 included).
bool buildLevelTable(int32_t W, int32_t H, int32_t shapeStyle, int32_t borderStyle);
