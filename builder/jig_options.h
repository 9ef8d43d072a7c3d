// The game options record: how a puzzle is cut and its geometry. The current
// copy is written byte for byte into saved games, so the layout is format.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

// 120 bytes, little-endian. Reserved bytes are kept as read and copied with
// the rest of the record.
struct TJigOpt {
    int32_t GameSeed;      // seed of the random source for the cut and the first layout
    int32_t MaskS;         // level table column 0: ((TileS - 20) / 4) * 6 + 28
    int32_t TileS;         // cell size in pixels
    int32_t TileMargin;    // (MaskS - TileS) / 2: reach of a mask into each neighbour cell
    int32_t StuckS;        // max(4, TileMargin / 2): base distance of the join tolerance
    int32_t TilePX;        // cells across
    int32_t TilePY;        // cells down
    int32_t TileNum;       // TilePX * TilePY
    int32_t PicPX;         // always 0
    int32_t PicPY;         // always 0
    int32_t PicNum;        // always 0
    int32_t TotalTileNum;  // pieces: TileNum, one more once the frame piece is appended
    int32_t ImageW;        // picture width (pending copy: the jigsaw's; current: the play picture's)
    int32_t ImageH;        // picture height
    int32_t FitW;          // ImageW x ImageH fitted into the largest play view
    int32_t FitH;
    int32_t JigsL;         // jig area, inclusive: 20 inside the picture with a frame, else all of it
    int32_t JigsT;
    int32_t JigsR;
    int32_t JigsB;
    int32_t Level;         // level table row 0..13 (0 = most pieces)
    uint8_t Rotate;        // 1: pieces start in random quarter turns and can be rotated
    uint8_t BorderStyle;   // 1: a 20-pixel frame that becomes one extra piece
    uint8_t ShapeStyle;    // 0..2 shaped, 3 shaped with figures, 4..6 grid
    uint8_t SpreadOut;     // 1: spread out in a grid; 0: scattered at random
    uint8_t FitToScreen;   // 1: play the picture scaled to FitW x FitH
    uint8_t Reserved89[3];
    int32_t SideNum;       // 1 after any header read
    int32_t Reserved96;    // 0 after any header read
    int32_t JigCode;       // byte value from the jigsaw header, carried along
    uint8_t Reserved104[8];
    uint32_t BodyPos;      // file position after the thumbnail block of the file read last
    uint8_t Reserved116[4];
};

static_assert(std::endian::native == std::endian::little, "records are stored in host order");
static_assert(sizeof(TJigOpt) == 120);
static_assert(offsetof(TJigOpt, GameSeed) == 0 && offsetof(TJigOpt, MaskS) == 4 &&
              offsetof(TJigOpt, TileS) == 8 && offsetof(TJigOpt, TileMargin) == 12 &&
              offsetof(TJigOpt, StuckS) == 16 && offsetof(TJigOpt, TilePX) == 20 &&
              offsetof(TJigOpt, TilePY) == 24 && offsetof(TJigOpt, TileNum) == 28 &&
              offsetof(TJigOpt, PicPX) == 32 && offsetof(TJigOpt, PicPY) == 36 &&
              offsetof(TJigOpt, PicNum) == 40 && offsetof(TJigOpt, TotalTileNum) == 44 &&
              offsetof(TJigOpt, ImageW) == 48 && offsetof(TJigOpt, ImageH) == 52 &&
              offsetof(TJigOpt, FitW) == 56 && offsetof(TJigOpt, FitH) == 60 &&
              offsetof(TJigOpt, JigsL) == 64 && offsetof(TJigOpt, JigsT) == 68 &&
              offsetof(TJigOpt, JigsR) == 72 && offsetof(TJigOpt, JigsB) == 76 &&
              offsetof(TJigOpt, Level) == 80 && offsetof(TJigOpt, Rotate) == 84 &&
              offsetof(TJigOpt, BorderStyle) == 85 && offsetof(TJigOpt, ShapeStyle) == 86 &&
              offsetof(TJigOpt, SpreadOut) == 87 && offsetof(TJigOpt, FitToScreen) == 88 &&
              offsetof(TJigOpt, Reserved89) == 89 && offsetof(TJigOpt, SideNum) == 92 &&
              offsetof(TJigOpt, Reserved96) == 96 && offsetof(TJigOpt, JigCode) == 100 &&
              offsetof(TJigOpt, Reserved104) == 104 && offsetof(TJigOpt, BodyPos) == 112 &&
              offsetof(TJigOpt, Reserved116) == 116);

// Defaults (only Level and the five option bytes are ever set), the pending
// copy of the file shown in the open dialog, and the current game's copy. All
// zero at start. Whole-record copies are plain assignments (all 120 bytes).
extern TJigOpt rDefJigOpt;
extern TJigOpt rOpenJigOpt;
extern TJigOpt rCurJigOpt;

// The largest size of the play view, fixed by the main view when its drawing
// context is first prepared; 0 x 0 until then, and pictures are then not
// fitted (FitW x FitH = ImageW x ImageH).
extern int32_t iMaxMainViewW;
extern int32_t iMaxMainViewH;

// FitW, FitH := ImageW, ImageH, then shrunk into the largest play view.
void calcFitSize(TJigOpt &opt);

// The level fields of a jigsaw file's options, as the open dialog computes
// them whenever the file, level, shape, border or fit option changes: builds
// the level table for the working size (FitW x FitH with the fit option, else
// ImageW x ImageH) and fills MaskS, TileS, TileMargin, StuckS, TilePX, TilePY,
// TileNum, PicPX, PicPY, PicNum and TotalTileNum from row Level (a Level
// outside 0..13 reads the nearest row). Returns false when the picture is too
// small to cut; the level fields are then all 0 and the dialog must refuse it.
bool calcLevelFields(TJigOpt &opt);
