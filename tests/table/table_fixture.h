// A headless play table for the piece-operation tests: a recording host with
// the seven play windows, a weight that can pin a group, and counters of what
// the operations asked of sounds, the sparkle, the scene and the message box.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/jig_options.h"
#include "builder/pieces.h"
#include "foundations/interaction.h"
#include "foundations/utils.h"
#include "table/autosave_state.h"
#include "table/piece_ops.h"
#include "table/play_globals.h"
#include "table/play_host.h"
#include "table/windows.h"
#include "tests/support/synthetic_grid.h"

class TRecordingHost : public OPlayHost {
public:
    struct Quad {
        int32_t jig, dx, dy, w, h, sx, sy;
        bool operator==(const Quad &) const = default;
    };

    int32_t pinnedJig = -1;  // the weight's piece, -1 none
    std::vector<POINT> stars;
    std::vector<uint8_t> starWins;
    std::vector<TPlaySound> sounds;
    std::vector<Quad> quads;
    std::vector<int32_t> scrollSizeUpdates;  // window indexes
    std::vector<int32_t> pocketCountUpdates;
    int32_t redraws = 0;

    bool isJigInWeightGroup(int32_t jig) override {
        return pinnedJig >= 0 && arJigs[size_t(jig)].group == arJigs[size_t(pinnedJig)].group;
    }
    // The pinned group becomes the lowest, the groups below it move up by one.
    void setWeightGroupFirst() override {
        if (pinnedJig < 0) return;
        const int32_t n = jigCount(), g = arJigs[size_t(pinnedJig)].group;
        for (int32_t k = 0; k < n; ++k) {
            TJig &j = arJigs[size_t(k)];
            if (j.group == g)
                j.group = 0;
            else if (j.group < g)
                ++j.group;
        }
        sortJigs(false);
    }
    void setStarAt(POINT at, uint8_t win) override {
        stars.push_back(at);
        starWins.push_back(win);
    }
    void playSound(TPlaySound s) override { sounds.push_back(s); }
    void redrawRect() override { ++redraws; }
    void drawJigTexture(int32_t jig, const OMyImage *, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t sx,
                        int32_t sy) override {
        quads.push_back(Quad{jig, dx, dy, w, h, sx, sy});
    }
    void updateWinScrollSize(OMyWin &w) override { scrollSizeUpdates.push_back(w.bIndex); }
    void updatePocketJigsNum(OMyWin &w) override { pocketCountUpdates.push_back(w.bIndex); }
};

class TCountingUi : public OUiHost {
public:
    std::vector<std::string> messages;
    void showMessage(const std::string &text) override { messages.push_back(text); }
};

// The play windows of a 1600 x 1000 view: the sides show a 2000 x 1400 table
// from (0, 0); the pockets and the thumbnail float at fixed places.
class TableTest : public ::testing::Test {
protected:
    static constexpr int32_t kViewW = 1600, kViewH = 1000, kTableW = 2000, kTableH = 1400;

    TRecordingHost host;
    TCountingUi ui;
    OAutosaveP autosave;

    void SetUp() override {
        setPlayHost(&host);
        setUiHost(&ui);
        pAutosave = &autosave;
        iViewW = kViewW;
        iViewH = kViewH;
        iMaxMainViewW = kViewW;
        iMaxMainViewH = kViewH;
        iTableW = kTableW;
        iTableH = kTableH;
        iStuckKoef = 12;
        bPlaySound = 1;
        bShowJoin = 1;
        createPlayWins();
        for (int32_t i = 0; i < kPlayWinCount; ++i) {
            OMyWin &w = *getWinByIndex(i);
            if (i <= MW_SIDE1) {
                w.mrClient = myRect(0, 0, kViewW, kViewH);
                w.iMaxScrollW = kTableW;
                w.iMaxScrollH = kTableH;
            } else if (i < MW_THUMB) {
                w.mrClient = myRect(1000 + 10 * i, 100 + 10 * i, 300, 300);
            } else {
                w.mrClient = myRect(4, 22, 200, 150);
            }
            w.iScrollL = w.iScrollT = 0;
        }
        rWinHooks.getCurWin = [] {
            return pActiveWin && pActiveWin->bType <= WT_POCKET ? pActiveWin : getWinByIndex(MW_SIDE0);
        };
        activate(MW_SIDE0);
        clearPlayState();
        // Most tests join pieces into one group without asking for the solved
        // check's centring; the tests of the check clear the play state.
        bSolved = 1;
    }

    void TearDown() override {
        setPlayHost(nullptr);
        setUiHost(nullptr);
        pAutosave = nullptr;
        freePlayWins();
        rWinHooks = TWinSetHooks{};
        freeJigs();
        rCurJigOpt = TJigOpt{};
    }

    static OMyWin &win(int32_t index) { return *getWinByIndex(index); }
    static void activate(int32_t index) { setActiveWin(getWinByIndex(index)); }
    static int32_t activeIndex() { return pActiveWin ? pActiveWin->bIndex : -1; }

    static TJig &jig(int32_t i) { return arJigs[size_t(i)]; }
    static void place(int32_t i, int32_t x, int32_t y) {
        jig(i).x = x;
        jig(i).y = y;
    }
    // Where piece q lies when joined to piece p (rotation 0).
    static POINT joinedTo(int32_t q, int32_t p) {
        return POINT{jig(p).x + jig(q).mask.x - jig(p).mask.x, jig(p).y + jig(q).mask.y - jig(p).mask.y};
    }
    static void joinGroups(std::initializer_list<int32_t> pieces) {
        int32_t g = *pieces.begin();
        for (int32_t i : pieces) jig(i).group = jig(g).group;
        sortJigs(false);
    }

    // A view point over the middle of piece i's cell, in its window.
    POINT viewPointOn(int32_t i) {
        const TJig &j = jig(i);
        int32_t u = j.cell.x - j.mask.x + j.cell.w / 2, v = j.cell.y - j.mask.y + j.cell.h / 2;
        int32_t w = j.mask.w, h = j.mask.h;
        for (int32_t r = 0; r < j.rot; ++r) {
            int32_t nu = h - 1 - v, nv = u;
            u = nu;
            v = nv;
            std::swap(w, h);
        }
        const OMyWin &g = win(j.win);
        return POINT{g.mrClient.L - g.iScrollL + j.x + u, g.mrClient.T - g.iScrollT + j.y + v};
    }

    // Drops piece i as the mouse-up handler does, after carrying it so that it
    // lies at (x, y) in its window.
    void dropAt(int32_t i, int32_t x, int32_t y) {
        iActiveJig = i;
        activate(jig(i).win);
        const POINT p = viewPointOn(i);
        startDragJig(p.x, p.y, false);
        dragJigs(p.x + x - jig(i).x, p.y + y - jig(i).y, nullptr, false);
        dropAndJoinJigs();
    }

    static bool isFrame(int32_t i, int32_t n) { return rCurJigOpt.BorderStyle == 1 && i == n - 1; }

    static bool allInOneGroup() {
        for (int32_t k = 0; k < jigCount(); ++k)
            if (jig(k).group != jig(0).group) return false;
        return true;
    }
};
