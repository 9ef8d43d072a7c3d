// The GUI's play host with the play table's tools: what the piece operations
// ask of the pockets (counts, captions, scroll extents), the weight and the
// sparkle goes to them (table/pockets.h, table/weight.h, table/sparkle.h);
// the scene, redraw and piece drawing stay the view's.
#pragma once

#include "table/gui/gui_play_host.h"

class OToolsPlayHost : public OGuiPlayHost {
public:
    void updatePocketJigsNum(OMyWin &pocket) override;
    void updateWinScrollSize(OMyWin &win) override;
    bool isJigInWeightGroup(int32_t jig) override;
    void setWeightGroupFirst() override;
    bool isWeightVisible() override;
    void setStarAt(POINT at, uint8_t win) override;
};
