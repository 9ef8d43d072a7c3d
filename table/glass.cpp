/*
 * Builds the magnifying glass's window and lens mask, and ties a point in the lens to the scene
 * point shown there. The constructor registers window, skin and lens test but does not set pGlass;
 * while that is null, hitTestGlass answers false. hitTestGlass and glassLens both start the seen
 * area at the client's middle less W / (2 * zoom), so change the two together or points miss what
 * is drawn.
 */
#include "table/glass.h"

#include <algorithm>

#include "foundations/file_names.h"
#include "foundations/utils.h"
#include "table/win_skin.h"

OGlassP *pGlass = nullptr;

namespace {

std::string glassSkinPath()
{
    return (pFileNames ? pFileNames->sResourcePath : resourceFolderPath()) + "/glass-skin.tif";
}

bool lensHook(POINT p)
{
    int32_t x = p.x, y = p.y;
    return hitTestGlass(x, y, false);
}

} // namespace

OGlassP::OGlassP() : OGlassP(loadSkinImage(glassSkinPath(), TSkinKind::Glass)) {}

OGlassP::OGlassP(OMyImagePtr skin) : miSkin(skin ? std::move(skin) : neutralSkinImage(TSkinKind::Glass))
{
    win = std::make_shared<OMyWin>(myRect(0, 0, kGlassMinClientS, kGlassMinClientS), WT_GLASS);
    win->bIndex = kGlassWinIndex;
    win->setVisible(false);
    win->setCaption("Glass");
    win->setIMinClientW(kGlassMinClientS);
    win->setIMinClientH(kGlassMinClientS);
    win->setIMaxClientW(kGlassMaxClientS);
    win->setIMaxClientH(kGlassMaxClientS);
    win->updateMinMaxWinSize();
    win->resizeNoClient();
    updateAxes();
    setIZoom(2);
    miCircle = makeLensMask();
    pGlassWin = win;
    miGlassSkin = miSkin;
    rWinHooks.isInGlassLens = lensHook;
}

OGlassP::~OGlassP()
{
    // pActiveWin is a raw pointer and could dangle once the window goes. It is cleared only if it
    // names this window, so another active window stays active.
    if (pActiveWin == win.get())
        pActiveWin = nullptr;
    if (pGlassWin == win)
        pGlassWin.reset();
    if (miGlassSkin == miSkin)
        miGlassSkin.reset();
    rWinHooks.isInGlassLens = nullptr;
    if (pGlass == this)
        pGlass = nullptr;
}

void OGlassP::setIZoom(int32_t z)
{
    iZoom = z == 3 ? 3 : 2;
    win->mbZoom2.bVisible = iZoom == 2;
    win->mbZoom3.bVisible = iZoom == 3;
}

// Must run again after the client changes size, or the hit test keeps the old ellipse.
void OGlassP::updateAxes()
{
    dAxisX = win->mrClient.W / 2;
    dAxisY = win->mrClient.H / 2;
}

bool hitTestGlass(int32_t &x, int32_t &y, bool bMap)
{
    if (!pGlass || !pGlass->win || !pGlass->win->bVisible)
        return false;
    const TMyRect &c = pGlass->win->mrClient;
    if (!isPtInMyRect(x, y, c))
        return false;
    const double ax = pGlass->dAxisX, ay = pGlass->dAxisY;
    if (ax <= 0 || ay <= 0)
        return false;
    const double dx = x - c.L - ax, dy = y - c.T - ay;
    if (dx * dx / (ax * ax) + dy * dy / (ay * ay) > 1.0)
        return false;
    // At zoom 2 with L = 100 and W = 240, x = 100 becomes 100 + 120 - 60 + 0 = 160, while the
    // centre 220 stays 220.
    if (bMap) {
        const int32_t hw = c.W / 2, hh = c.H / 2, z = pGlass->iZoom;
        x = c.L + hw - hw / z + (x - c.L) / z;
        y = c.T + hh - hh / z + (y - c.T) / z;
    }
    return true;
}

OMyImagePtr makeLensMask()
{
    OMyImagePtr img = newImageAlpha(kLensS, kLensS, true);
    if (img->W <= 0)
        return img;
    for (int32_t r = 0; r < kLensS; ++r)
        for (int32_t c = 0; c < kLensS; ++c) {
            const int32_t a = 240 - c, b = 240 - r, d2 = a * a + b * b;
            uint8_t *p = getPixelPtr(*img, c, r);
            if (d2 >= 58081) {
                p[0] = p[1] = p[2] = p[3] = 0;
                continue;
            }
            // Offsets run from 240 down to -239, so the circle reaches radius 240 at column 0 but
            // not at column 479; the last row and column need their own test.
            const bool rim = d2 >= 57600 || r == kLensS - 1 || c == kLensS - 1;
            const uint8_t g = !rim ? 255 : (r + c < kLensS ? 200 : 100);
            p[0] = p[1] = p[2] = g;
            p[3] = 255;
        }
    return img;
}

TGlassLens glassLens(const TMyRect &client, int32_t zoom, int32_t viewW)
{
    TGlassLens l{};
    const int32_t z = zoom == 3 ? 3 : 2;
    const int32_t cw = std::clamp(client.W, 0, kLensS), ch = std::clamp(client.H, 0, kLensS);
    l.client = myRect(client.L, client.T, cw, ch);
    const int32_t cx = client.L + cw / 2, cy = client.T + ch / 2;
    const int32_t sw = cw / z, sh = ch / z;
    l.srcL = cx - sw / 2;
    l.srcT = cy - sh / 2;
    l.dstW = z * sw;
    l.dstH = z * sh;
    // Integer division can leave the picture short: W = 241 at zoom 2 gives 240, and one more step
    // makes 242, read from 121 source points. The result never passes kLensS, since 480 divides by
    // both zooms.
    if (l.dstW < cw)
        l.dstW += z;
    if (l.dstH < ch)
        l.dstH += z;
    // The source keeps the scale exactly z, as the lens mapping reads it.
    l.srcW = l.dstW / z;
    l.srcH = l.dstH / z;
    l.showW = std::clamp(viewW - client.L, 0, cw);
    return l;
}
