// The play table's host in the running game: the view's host (scene, redraw,
// piece drawing) and the tools' (pockets, weight, sparkle) with what the piece
// operations ask of the main form, the two sounds and the window's edited mark.
#pragma once

#include "table/gui/tools_play_host.h"

class MCPlayHost : public OToolsPlayHost {
public:
    void playSound(TPlaySound sound) override;
    void setDocumentEdited(bool edited) override;
};

// Installs the one host (initForm) and puts the view's own back (releaseForm).
void installPlayHost();
void removePlayHost();
