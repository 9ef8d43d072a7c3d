// The play table's host in the running game: what the piece operations ask
// of the main form (the immediate redraw, the two sounds, the window's
// edited mark) goes to the real window, view and sounds.
#pragma once

#include "table/play_host.h"

class MCPlayHost : public OPlayHost {
public:
    void redrawRect() override;
    void playSound(TPlaySound sound) override;
    void setDocumentEdited(bool edited) override;
};

// Installs the one host (initForm) and restores the headless one (releaseForm).
void installPlayHost();
void removePlayHost();
