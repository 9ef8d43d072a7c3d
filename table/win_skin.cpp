/*
 * Supplies the skin images and the painter pointer that the windows draw with. loadSkinImage
 * decodes a file, checks it against the smallest size of its kind and premultiplies it; on failure
 * neutralSkinImage paints grey shapes at the coordinates the windows read from a real skin, so the
 * drawing code needs no second path. setWinPainter stores a bare pointer, so the painter must stay
 * alive while it is installed.
 */
#include "table/win_skin.h"

#include <algorithm>

#include "foundations/log.h"

namespace {

OWinPainter *gPainter = nullptr;

// Neutral greys: frame panels, raised button faces, their edges and marks.
constexpr int32_t kGreyInactive = 0x9A9A9A;
constexpr int32_t kGreyActive = 0x7C7670;
constexpr int32_t kGreyEdge = 0x505050;
constexpr int32_t kGreyFace = 0xC8C8C8;
constexpr int32_t kGreyHigh = 0xDCDCDC;
constexpr int32_t kGreyDown = 0x8C8C8C;
constexpr int32_t kGreyTrack = 0xB4B4B4;

// Writes alpha 255 after the colour, which makes the area solid and its colour equal to the
// premultiplied one. The alpha loops are clipped to the image, so they touch no pixel outside it.
void fillOpaque(OMyImage &img, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour)
{
    fillRectRGB(img, x, y, w, h, colour);
    for (int32_t j = std::max(y, 0); j < std::min(y + h, img.H); ++j)
        for (int32_t i = std::max(x, 0); i < std::min(x + w, img.W); ++i)
            getPixelPtr(img, i, j)[3] = 255;
}

// A flat button face with a one-pixel edge.
void face(OMyImage &img, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour)
{
    fillOpaque(img, x, y, w, h, kGreyEdge);
    fillOpaque(img, x + 1, y + 1, w - 2, h - 2, colour);
}

// The images of a button row: plain, high, [active, active high,] pressed.
void buttonRow(OMyImage &img, int32_t x, int32_t y, int32_t w, int32_t h, int32_t count)
{
    // Images stand w + 3 apart: five images 20 wide from x = 2 start at 2, 25, 48, 71 and 94. A
    // count other than 5 reads the table of three, so it must not exceed 3.
    const int32_t colours5[5] = {kGreyFace, kGreyHigh, kGreyFace, kGreyHigh, kGreyDown};
    const int32_t colours3[3] = {kGreyFace, kGreyHigh, kGreyDown};
    for (int32_t k = 0; k < count; ++k)
        face(img, x + k * (w + 3), y, w, h, count == 5 ? colours5[k] : colours3[k]);
}

void neutralFrame(OMyImage &img)
{
    for (int32_t x0 : {kSkinPanelInactiveX, kSkinPanelActiveX})
        fillOpaque(img, x0, 1, 100, 100, x0 == kSkinPanelActiveX ? kGreyActive : kGreyInactive);
    // Six rows, at y = 1, 21, 41, 61, 81 and 101: the tops of the scroll button rectangles in
    // table/windows.cpp.
    for (int32_t y = 1; y <= 101; y += 20)
        buttonRow(img, 211, y, 17, 17, 3);
    fillOpaque(img, kSkinVerTrackX, kSkinVerTrackY, kScrollBarS, kSkinVerTrackH, kGreyTrack);
    fillOpaque(img, kSkinHorTrackX, kSkinHorTrackY, kSkinHorTrackW, kScrollBarS, kGreyTrack);
    fillOpaque(img, kSkinCornerX, kSkinCornerY, kScrollBarS, kScrollBarS, kGreyTrack);
    buttonRow(img, 2, 133, 20, 20, 5);
}

void neutralGlass(OMyImage &img)
{
    // Each hand is an L-shaped bracket along the two edges of its corner;
    // the rest stays transparent, so only the bracket is frame.
    constexpr int32_t arm = 16;
    // k counts left top, right top, left bottom, right bottom, the order of kGlassHandX and
    // kGlassHandY.
    for (int k = 0; k < 4; ++k) {
        const int32_t x = kGlassHandX[k], y = kGlassHandY[k], s = kGlassHandS;
        const bool right = k == 1 || k == 3, bottom = k >= 2;
        fillOpaque(img, x, bottom ? y + s - arm : y, s, arm, kGreyActive);
        fillOpaque(img, right ? x + s - arm : x, y, arm, s, kGreyActive);
        // The corner boxes that hold the buttons and the resize grip.
        fillOpaque(img, right ? x + s - 46 : x, bottom ? y + s - 44 : y, 46, 44, kGreyActive);
    }
    buttonRow(img, 196, 2, 14, 14, 3);
    buttonRow(img, 196, 25, 27, 27, 3);
    buttonRow(img, 196, 55, 27, 27, 3);
}

void minSize(TSkinKind kind, int32_t &w, int32_t &h)
{
    w = kind == TSkinKind::Frame ? kFrameSkinMinW : kGlassSkinMinW;
    h = kind == TSkinKind::Frame ? kFrameSkinMinH : kGlassSkinMinH;
}

} // namespace

void setWinPainter(OWinPainter *painter) { gPainter = painter; }
OWinPainter *winPainter() { return gPainter; }

void premultiplyAlpha(OMyImage &image)
{
    if (!image.pMem || image.iBPP != 4 || !image.bAlpha)
        return;
    for (int32_t y = 0; y < image.H; ++y)
        for (int32_t x = 0; x < image.W; ++x) {
            uint8_t *p = getPixelPtr(image, x, y);
            const uint32_t a = p[3];
            // Adding 127 rounds to the nearest: 150 at alpha 200 gives 30127 / 255 = 118, where a
            // plain division gives 117. A second run would darken half-transparent pixels again,
            // so an image goes through here once.
            for (int i = 0; i < 3; ++i)
                p[i] = static_cast<uint8_t>((p[i] * a + 127) / 255);
        }
}

OMyImagePtr neutralSkinImage(TSkinKind kind)
{
    int32_t w = 0, h = 0;
    minSize(kind, w, h);
    OMyImagePtr img = newImageAlpha(w, h, true);
    if (img->W <= 0)
        return img;
    if (kind == TSkinKind::Frame)
        neutralFrame(*img);
    else
        neutralGlass(*img);
    return img;
}

OMyImagePtr loadSkinImage(const std::string &path, TSkinKind kind)
{
    std::string error;
    auto img = std::make_shared<OMyImage>();
    int32_t w = 0, h = 0;
    minSize(kind, w, h);
    if (!img->createFromFile(path, true, &error)) {
        logLine("skin image \"" + path + "\" not usable (" + error + "): drawing the neutral skin");
        return neutralSkinImage(kind);
    }
    if (img->W < w || img->H < h || img->iBPP != 4) {
        logLine("skin image \"" + path + "\" is " + std::to_string(img->W) + " x " + std::to_string(img->H) +
                ", smaller than " + std::to_string(w) + " x " + std::to_string(h) + ": drawing the neutral skin");
        return neutralSkinImage(kind);
    }
    premultiplyAlpha(*img);
    return img;
}
