#include "table/play_host.h"

namespace {
OPlayHost headlessHost;
OPlayHost *currentHost = nullptr;

bool isHandle(TPlayWin win) { return win >= 0 && win <= kGlassWin; }
}  // namespace

OPlayHost &playHost() { return currentHost ? *currentHost : headlessHost; }
void setPlayHost(OPlayHost *host) { currentHost = host; }

OPlayHost::OPlayHost() = default;

TPlayWin OPlayHost::activeWin() { return p_Active; }

bool OPlayHost::winGeom(TPlayWin win, TPlayWinGeom &geom) {
    if (!isHandle(win) || !p_bHasWin[win]) return false;
    geom = p_Wins[win];
    return true;
}

void OPlayHost::setActiveWin(TPlayWin win) { p_Active = isHandle(win) && p_bHasWin[win] ? win : kNoWin; }

void OPlayHost::moveToFront(TPlayWin) {}

TPlayWin OPlayHost::getCurWin() {
    if (p_Active >= 0 && p_Active < MW_THUMB && p_bHasWin[p_Active] && isPieceWinType(p_Wins[p_Active].bType))
        return p_Active;
    if (p_bHasWin[MW_SIDE0] && p_Wins[MW_SIDE0].bVisible) return MW_SIDE0;
    return MW_SIDE1;
}

void OPlayHost::updatePocketJigsNum(TPlayWin) {}
void OPlayHost::updateWinScrollSize(TPlayWin) {}
bool OPlayHost::isJigInWeightGroup(int32_t) { return false; }
void OPlayHost::setWeightGroupFirst() {}
bool OPlayHost::isWeightVisible() { return false; }
void OPlayHost::setStarAt(POINT, uint8_t) {}
void OPlayHost::updateScene(int32_t) {}
void OPlayHost::renderScene(TSceneBuf, int32_t) {}
void OPlayHost::redrawRect() {}
void OPlayHost::playSound(TPlaySound) {}
void OPlayHost::setDocumentEdited(bool) {}
void OPlayHost::drawJigTexture(int32_t, const OMyImage *, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}

void OPlayHost::setWinGeom(TPlayWin win, const TPlayWinGeom &geom) {
    if (!isHandle(win)) return;
    p_Wins[win] = geom;
    p_bHasWin[win] = true;
}

TPlayWinGeom *OPlayHost::headlessWin(TPlayWin win) { return isHandle(win) && p_bHasWin[win] ? &p_Wins[win] : nullptr; }
