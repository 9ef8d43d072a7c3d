// A game in play made without a builder, for the game-file tests, the fuzz
// seeds and the save benchmark: a picture with a pattern, a grid of square
// pieces painted into the piece map with their codes (and the frame piece),
// and play state in every field a saved game stores (joined groups, pieces
// in pockets and on the second side, turns, a selection, backgrounds, a mouse
// scheme, pockets and a pinned piece). The play windows must exist
// (createPlayWins); the game files' host must be the headless one or derive
// from it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/game_files.h"
#include "builder/piece_images.h"
#include "builder/pieces.h"
#include "foundations/file_names.h"
#include "foundations/image.h"
#include "foundations/utils.h"
#include "table/windows.h"

struct TTestGameSpec {
    int32_t W = 240, H = 180;      // the play picture
    int32_t cols = 6, rows = 4;    // cells
    bool frame = false;
    bool rotate = true;
    int32_t seed = 1234;
    std::string name = "Test game";
    std::string text = "A test picture.";
};

inline void makeTestGame(const TTestGameSpec &s) {
    const int32_t margin = s.frame ? 20 : 0;
    const int32_t S = std::min((s.W - 2 * margin) / s.cols, (s.H - 2 * margin) / s.rows);
    TJigOpt &o = rCurJigOpt;
    o = TJigOpt{};
    o.GameSeed = s.seed;
    o.TileS = S;
    o.MaskS = ((S - 20) / 4) * 6 + 28;
    o.TileMargin = (o.MaskS - S) / 2;
    o.StuckS = std::max(4, o.TileMargin / 2);
    o.TilePX = s.cols;
    o.TilePY = s.rows;
    o.TileNum = s.cols * s.rows;
    o.TotalTileNum = o.TileNum + (s.frame ? 1 : 0);
    o.ImageW = o.FitW = s.W;
    o.ImageH = o.FitH = s.H;
    o.JigsL = o.JigsT = margin;
    o.JigsR = s.W - margin - 1;
    o.JigsB = s.H - margin - 1;
    o.Level = 5;
    o.Rotate = s.rotate ? 1 : 0;
    o.BorderStyle = s.frame ? 1 : 0;
    o.ShapeStyle = 4;
    o.FitToScreen = 1;
    o.SideNum = 1;
    o.JigCode = 7;
    // Reserved bytes as a loaded file may hold them: they must survive.
    o.Reserved89[0] = 0x89;
    o.Reserved104[3] = 0x44;
    o.Reserved116[1] = 0x16;

    miPicture = newImageAlpha(s.W, s.H, true);
    for (int32_t y = 0; y < s.H; ++y)
        for (int32_t x = 0; x < s.W; ++x) {
            uint8_t *p = getPixelPtr(*miPicture, x, y);
            p[0] = uint8_t(x * 7 + y);
            p[1] = uint8_t(y * 5);
            p[2] = uint8_t(x ^ y);
            p[3] = 255;
        }
    miPieceMap = newImageAlpha(s.W, s.H, true);
    fillRectRGB(*miPieceMap, 0, 0, s.W, s.H, 0xFFFFFF);
    if (s.frame) {
        fillRectRGB(*miPieceMap, 0, 0, s.W, s.H, int32_t(kFrameCodeA) << 16 | 0x80);
        fillRectRGB(*miPieceMap, margin, margin, s.W - 2 * margin, s.H - 2 * margin, 0xFFFFFF);
    }

    const int32_t n = o.TotalTileNum;
    allocJigs(n + 1);
    for (int32_t r = 0; r < s.rows; ++r)
        for (int32_t c = 0; c < s.cols; ++c) {
            const int32_t i = r * s.cols + c;
            TJig &j = arJigs[size_t(i)];
            j.cell = TJigBox{margin + c * S, margin + r * S, S, S};
            j.mask = j.cell;
            j.cellEdges = TEdgeRect{j.cell.x, j.cell.y, j.cell.x + S - 1, j.cell.y + S - 1};
            j.codeA = maskCodeA(r, c);
            j.codeB = maskCodeB(r, c);
            for (int16_t &nb : j.neighbours) nb = -1;
            j.neighbours[0] = int16_t(c > 0 ? i - 1 : (s.frame ? o.TileNum : -1));
            j.neighbours[1] = int16_t(r > 0 ? i - s.cols : (s.frame ? o.TileNum : -1));
            j.neighbours[2] = int16_t(c + 1 < s.cols ? i + 1 : (s.frame ? o.TileNum : -1));
            j.neighbours[3] = int16_t(r + 1 < s.rows ? i + s.cols : (s.frame ? o.TileNum : -1));
            fillRectRGB(*miPieceMap, j.cell.x, j.cell.y, S, S, int32_t(j.codeA) << 16 | 0x80);
        }
    if (s.frame) {
        TJig &f = arJigs[size_t(o.TileNum)];
        f.mask = TJigBox{0, 0, s.W, s.H};
        f.codeA = kFrameCodeA;
        f.codeB = kFrameCodeB;
        for (int16_t &nb : f.neighbours) nb = -1;
    }
    // Play state: pieces 0 and 1 joined; the rest spread over the sides and
    // pockets by index, turned by index when the game rotates.
    for (int32_t i = 0; i < n; ++i) {
        TJig &j = arJigs[size_t(i)];
        const bool isFrame = s.frame && i == o.TileNum;
        j.group = i == 1 ? 0 : i;
        j.win = uint8_t(isFrame || i < 2 ? 0 : i % 6);
        j.rot = uint8_t(s.rotate && !isFrame && i >= 2 ? i % 4 : 0);
        j.selected = uint8_t(i % 3 == 0);
        j.x = (i * 37) % 700 - 50;
        j.y = (i * 53) % 500;
        j.figure = uint8_t(i % 5 == 0);
        j.Reserved15 = uint8_t(i);
        calcJigRotSize(i);
    }
    arJigOrder.resize(size_t(n));
    for (int32_t k = 0; k < n; ++k) arJigOrder[size_t(k)] = TJigOrder{arJigs[size_t(k)].group, k};

    miThumb = newImage(64, 48);
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x) setPixelRGB(*miThumb, x, y, (x * 4) | (y * 5) << 8 | 0x400000);
    sJigText = s.text;
    pFileNames->sJigName = s.name;
    pFileNames->sJig = s.name;
    pFileNames->bOpen = true;

    for (int k = 0; k < 8; ++k) rBkgColors.Reserved[k] = uint8_t(0xA0 + k);
    rBkgColors.All = 0x00332211;
    for (int k = 0; k < 6; ++k) rBkgColors.Win[k] = k % 2 ? uint32_t(10 + k) : 0x00989898u + uint32_t(k);
    rCurMA = MOUSE_SCHEMA{{1, 8}, {0, 8}, {1, 0}, 0, 1, 1};

    for (int k = 0; k < kPocketCount; ++k) {
        OMyWin *w = getWinByIndex(MW_POCKET + k);
        w->setVisible(k % 2 == 1);
        w->setMrWin(myRect(50 * k, 40 * k, 200, 150));
        w->resizeNoClient();
        w->setIScrollL(3 * k);
        w->setIScrollT(5 * k);
    }
    gameFilesHost().iWeightJig = n > 3 ? 3 : -1;
}
