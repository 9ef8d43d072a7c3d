/*
 * Loads tool sprites with premultiplied alpha and paints opaque blocks for the plain substitutes.
 * A null result tells the caller to draw its own.
 */
#include "table/sprites.h"

#include <algorithm>

#include "foundations/file_names.h"
#include "foundations/log.h"
#include "table/win_skin.h"

OMyImagePtr loadSpriteImage(const std::string &name, int32_t minW, int32_t minH)
{
    const std::string path = (pFileNames ? pFileNames->sResourcePath : resourceFolderPath()) + "/" + name;
    std::string error;
    auto img = std::make_shared<OMyImage>();
    if (!img->createFromFile(path, true, &error)) {
        logLine("sprite \"" + path + "\" not usable (" + error + "): drawing a plain one");
        return nullptr;
    }
    // The size is checked before use because callers cut fixed rectangles from the image.
    if (img->W < minW || img->H < minH || img->iBPP != 4) {
        logLine("sprite \"" + path + "\" is " + std::to_string(img->W) + " x " + std::to_string(img->H) +
                ", smaller than " + std::to_string(minW) + " x " + std::to_string(minH) + ": drawing a plain one");
        return nullptr;
    }
    premultiplyAlpha(*img);
    return img;
}

void fillSpriteRect(OMyImage &img, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour)
{
    // The alpha written below is byte 3 of a pixel, which exists only with four bytes per pixel.
    if (img.iBPP != 4 || !img.pMem)
        return;
    fillRectRGB(img, x, y, w, h, colour);
    // The loop bounds cut the block to the image: x -2 with w 5 touches columns 0 to 2. Alpha 255
    // leaves the colour valid as premultiplied.
    for (int32_t j = std::max(y, 0); j < std::min(y + h, img.H); ++j)
        for (int32_t i = std::max(x, 0); i < std::min(x + w, img.W); ++i)
            getPixelPtr(img, i, j)[3] = 255;
}
