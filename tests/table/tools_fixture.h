// The play table with its tools in place: the pockets, the weight and the
// sparkle answer the piece operations through a host that forwards to them,
// the menu and toolbar calls are recorded, and a small dictionary names the
// pockets.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundations/file_names.h"
#include "foundations/lang.h"
#include "table/backgrounds.h"
#include "table/pockets.h"
#include "table/sparkle.h"
#include "table/tools_ui.h"
#include "table/weight.h"
#include "tests/table/table_fixture.h"

class TToolsHost : public TRecordingHost {
public:
    std::vector<int32_t> scenes;                 // updateScene modes
    std::vector<std::pair<TSceneBuf, int32_t>> renders;

    void updatePocketJigsNum(OMyWin &w) override { ::updatePocketJigsNum(w); }
    void updateWinScrollSize(OMyWin &w) override { ::updateWinScrollSize(w); }
    bool isJigInWeightGroup(int32_t jig) override { return pWeight && pWeight->isJigInWeightGroup(jig); }
    void setWeightGroupFirst() override {
        if (pWeight) pWeight->setWeightGroupFirst();
    }
    bool isWeightVisible() override { return pWeight && pWeight->bVisible; }
    void setStarAt(POINT at, uint8_t win) override {
        TRecordingHost::setStarAt(at, win);
        if (pStar) pStar->setAt(at, win);
    }
    void updateScene(int32_t mode) override { scenes.push_back(mode); }
    void renderScene(TSceneBuf buf, int32_t mode) override { renders.emplace_back(buf, mode); }
};

class ToolsTest : public TableTest {
protected:
    TToolsHost tools;
    OFileNames names{TOLVA_SOURCE_RESOURCES};
    OLangP lang{names};
    std::map<int32_t, bool> menuState;
    std::map<int32_t, std::string> menuTitle, toolbarImage, toolbarTip;

    void SetUp() override {
        TableTest::SetUp();
        setPlayHost(&tools);
        names.bOpen = true;
        pFileNames = &names;
        lang.setDict(TLangDict{{"MM_PocketsPocket0", "Pocket 1"},
                               {"MM_PocketsPocket1", "Pocket 2"},
                               {"MM_PocketsPocket2", "Pocket 3"},
                               {"MM_PocketsPocket3", "Pocket 4"},
                               {"Pocket_Jigs_1", "(1 group)"},
                               {"Pocket_Jigs_2", "(2 groups)"},
                               {"Pocket_Jigs_9", "(nine)"},
                               {"Pocket_Jigs_M", "(%d groups)"}});
        pLang = &lang;
        connectPocketsToWindows();
        for (int32_t i = 0; i < kBkgWinCount; ++i) setBkgWinValue(i, kBkgPicGrey);
        rWinHooks.setMenuItemState = [this](int32_t item, bool on) { menuState[item] = on; };
        rWinHooks.setToolbarItemImage = [this](int32_t item, const std::string &name) { toolbarImage[item] = name; };
        rToolsUiHooks.setMenuItemTitle = [this](int32_t item, const std::string &key) { menuTitle[item] = key; };
        rToolsUiHooks.setToolbarItemTip = [this](int32_t item, const std::string &key) { toolbarTip[item] = key; };
    }

    void TearDown() override {
        pLang = nullptr;
        pFileNames = nullptr;
        pWeight = nullptr;
        pStar = nullptr;
        rToolsUiHooks = TToolsUiHooks{};
        freeBkgPicture();
        for (int32_t i = 0; i < kBkgWinCount; ++i) setBkgWinValue(i, kBkgPicGrey);
        TableTest::TearDown();
    }

    // Carries piece i's group into window w and drops it there, its grabbed
    // pixel at the view point p (no join: the pieces lie far apart).
    void carryInto(int32_t i, int32_t w, POINT p) {
        iActiveJig = i;
        activate(jig(i).win);
        const POINT from = viewPointOn(i);
        startDragJig(from.x, from.y, false);
        dragJigs(p.x, p.y, &win(w), false);
        dropAndJoinJigs();
    }
};
