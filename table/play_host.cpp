/*
 * Routes the piece operations' outward calls through one replaceable host, whose base methods do
 * nothing or answer false.
 */
#include "table/play_host.h"

namespace {
OPlayHost headlessHost;
OPlayHost *currentHost = nullptr;
}  // namespace

// The fallback is chosen on each call, so installing null takes effect at once.
OPlayHost &playHost() { return currentHost ? *currentHost : headlessHost; }
// Only the pointer is stored, so the installed host must outlive its use here.
void setPlayHost(OPlayHost *host) { currentHost = host; }

void OPlayHost::updatePocketJigsNum(OMyWin &) {}
void OPlayHost::updateWinScrollSize(OMyWin &) {}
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
