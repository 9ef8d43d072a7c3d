/*
 * Creates and frees the sparkle, weight and glass, and wires the hooks that lead to them and to
 * the pockets. The tools live in global pointers that the hook lambdas read when called. The glass
 * is made by a separate call, so its hooks can exist before it does.
 */
#include "table/play_tools.h"

#include "table/backgrounds.h"
#include "table/glass.h"
#include "table/mouse.h"
#include "table/pockets.h"
#include "table/sparkle.h"
#include "table/weight.h"

void createPlayTools()
{
    // Deleting first lets this run again without leaking; the pointer is null on the first run.
    delete pStar;
    pStar = new OStarP();
    delete pWeight;
    pWeight = new OWeightP();
    connectPocketsToWindows();
    rMouseHooks.hitTestGlass = hitTestGlass;
    // pGlass is tested at call time, because createGlass runs later than this wiring.
    rMouseHooks.setGlassZoom = [](int32_t z) {
        if (pGlass)
            pGlass->setIZoom(z);
    };
    rMouseHooks.setGlassAxes = [](double ax, double ay) {
        if (pGlass) {
            pGlass->setDAxisX(ax);
            pGlass->setDAxisY(ay);
        }
    };
    rMouseHooks.weightMoveTo = [](POINT p, OMyWin *w) {
        if (pWeight)
            pWeight->moveTo(p, w);
    };
    rMouseHooks.weightDrop = [] {
        if (pWeight)
            pWeight->drop();
    };
    rMouseHooks.setPocketVisible = setPocketVisible;
}

void createGlass()
{
    delete pGlass;
    pGlass = new OGlassP();
}

void freePlayTools()
{
    // The hooks go first, so that none can reach a tool while it is being deleted.
    rMouseHooks = TMouseHooks{};
    rWinHooks.getCurWin = nullptr;
    rWinHooks.translateCurWinItems = nullptr;
    rWinHooks.updatePocketCaption = nullptr;
    rWinHooks.bkgPicture = nullptr;
    delete pGlass;  // unregisters its window and lens test
    pGlass = nullptr;
    delete pWeight;
    pWeight = nullptr;
    delete pStar;
    pStar = nullptr;
    freeBkgPicture();
    miSelRect.reset();
}
