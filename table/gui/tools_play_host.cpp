/*
 * Forwards the play host's requests to the pockets, pWeight and pStar. While pWeight or pStar is
 * null, its questions answer false and its orders do nothing.
 */
#include "table/gui/tools_play_host.h"

#include "table/pockets.h"
#include "table/sparkle.h"
#include "table/weight.h"

// The leading :: selects the free function; without it the method would call itself.
void OToolsPlayHost::updatePocketJigsNum(OMyWin &pocket) { ::updatePocketJigsNum(pocket); }

void OToolsPlayHost::updateWinScrollSize(OMyWin &win) { ::updateWinScrollSize(win); }

bool OToolsPlayHost::isJigInWeightGroup(int32_t jig) { return pWeight && pWeight->isJigInWeightGroup(jig); }

void OToolsPlayHost::setWeightGroupFirst()
{
    if (pWeight)
        pWeight->setWeightGroupFirst();
}

bool OToolsPlayHost::isWeightVisible() { return pWeight && pWeight->bVisible; }

void OToolsPlayHost::setStarAt(POINT at, uint8_t win)
{
    if (pStar)
        pStar->setAt(at, win);
}
