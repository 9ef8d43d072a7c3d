/*
 * Holds the three option records and derives the size and level fields in them. With FitToScreen
 * set, calcFitSize has to run before calcLevelFields, which then takes its working size from FitW
 * and FitH.
 */
#include "builder/jig_options.h"

#include <algorithm>

#include "builder/pieces.h"
#include "foundations/utils.h"

TJigOpt rDefJigOpt;
TJigOpt rOpenJigOpt;
TJigOpt rCurJigOpt;

int32_t iMaxMainViewW = 0;
int32_t iMaxMainViewH = 0;

void calcFitSize(TJigOpt &opt) {
    opt.FitW = opt.ImageW;
    opt.FitH = opt.ImageH;
    fitSize(opt.FitW, opt.FitH, iMaxMainViewW, iMaxMainViewH);
}

bool calcLevelFields(TJigOpt &opt) {
    int32_t W = opt.FitToScreen ? opt.FitW : opt.ImageW;
    int32_t H = opt.FitToScreen ? opt.FitH : opt.ImageH;
    opt.PicPX = opt.PicPY = opt.PicNum = 0;
    if (!buildLevelTable(W, H, opt.ShapeStyle, opt.BorderStyle)) {
        opt.MaskS = opt.TileS = opt.TileMargin = opt.StuckS = 0;
        opt.TilePX = opt.TilePY = opt.TileNum = opt.TotalTileNum = 0;
        return false;
    }
    const TJigGrid &row = arLevelTable[std::clamp(opt.Level, 0, kLevelRows - 1)];
    opt.MaskS = row.MaskS;
    opt.TileS = row.TileS;
    opt.TileMargin = row.TileMargin;
    // Integer half with a floor: a margin of 11 gives 5, while a margin of 6 gives 3 and is raised
    // to 4.
    opt.StuckS = std::max(4, opt.TileMargin / 2);
    opt.TilePX = row.cols;
    opt.TilePY = row.rows;
    opt.TileNum = row.count;
    opt.TotalTileNum = opt.TileNum;
    return true;
}
