// Play windows: layout, sizing, scrolling, hit tests, activation and the
// window set.
#include <cstdlib>
#include <map>

#include "builder/jig_options.h"
#include "foundations/file_names.h"
#include "win_test_support.h"

namespace {

using PlayWins = PlayWinsTest;

TEST_F(PlayWins, TheSetStartsAsCreated)
{
    ASSERT_EQ(arWins.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(win(i).bIndex, i);
        EXPECT_EQ(getWinAtZ(i), &win(i));
        EXPECT_EQ(win(i).bType, i < 2 ? WT_SIDE : i < 6 ? WT_POCKET : WT_THUMB);
        EXPECT_EQ(win(i).bVisible, i < 2);
        EXPECT_EQ(win(i).bDrawBkgColor, i < 6);
    }
    EXPECT_EQ(win(0).MenuItem, 19);
    EXPECT_EQ(win(1).ToolbarButton, 8);
    EXPECT_EQ(win(4).MenuItem, 33);
    EXPECT_EQ(win(5).ToolbarButton, 12);
    EXPECT_RECT(win(3).mrWin, 50, 50, 100, 104); // client raised to 78 high
    EXPECT_EQ(win(2).lBkgColor, 0x989898);
    EXPECT_EQ(win(2).rgbBkgColor.green, 0x98);
    EXPECT_EQ(win(2).asCaption, "MM_PocketsPocket0"); // no language loaded: the key
    EXPECT_EQ(win(6).asCaption, "Thumbnail");
    EXPECT_EQ(getWinByIndex(7), nullptr);
    EXPECT_EQ(getWinByIndex(-1), nullptr);
    EXPECT_EQ(getWinAtZ(7), nullptr);
}

TEST_F(PlayWins, TypesSetFrameLimitsAndButtons)
{
    OMyWin glass(myRect(0, 0, 240, 240), WT_GLASS);
    struct Case {
        OMyWin *w;
        int32_t border, caption, minClient;
        bool scrolls, resize, moveByClient, prop;
        bool close, zoom, scrollButtons;
    };
    const Case cases[] = {
        {&win(0), 0, 0, 78, true, false, false, false, false, false, true},
        {&win(2), 4, 18, 78, true, true, false, false, true, false, true},
        {&win(6), 4, 18, 20, false, true, true, true, true, false, false},
        {&glass, 0, 0, 20, false, false, false, false, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.w->bType));
        const OMyWin &w = *c.w;
        EXPECT_EQ(w.iBorderS, c.border);
        EXPECT_EQ(w.iCaptionS, c.caption);
        EXPECT_EQ(w.iWinClientDW, 2 * c.border);
        EXPECT_EQ(w.iWinClientDH, c.caption + 2 * c.border);
        EXPECT_EQ(w.iMinClientW, c.minClient);
        EXPECT_EQ(w.iMinWinH, c.minClient + c.caption + 2 * c.border);
        EXPECT_EQ(w.bEnableScrolling, c.scrolls);
        EXPECT_EQ(w.bEnableDragAndResize, c.resize);
        EXPECT_EQ(w.bEnableDragAndMoveClient, c.moveByClient);
        EXPECT_EQ(w.bPropResize, c.prop);
        EXPECT_EQ(w.mbClose.BW > 0, c.close);
        EXPECT_EQ(w.mbZoom2.BW > 0, c.zoom);
        EXPECT_EQ(w.mbHorThumb.BW > 0, c.scrollButtons);
        const uint8_t codes[9] = {26, 27, 28, 21, 22, 20, 24, 25, 23};
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(w.arButtons[k].bOverAction, codes[k]);
    }
    EXPECT_EQ(glass.iHandS, 93);
    EXPECT_EQ(glass.iHandMinOfs, 38);
    EXPECT_RECT(glass.mrSrcHand[3], 96, 96, 93, 93);
    EXPECT_RECT(glass.mrDestHand[1], 240 - 93, 0, 93, 93);
    // Glass buttons centred in 46 x 44 boxes at the top corners; both zooms share one place.
    EXPECT_RECT(glass.mbClose.MR, 16, 15, 14, 14);
    EXPECT_RECT(glass.mbZoom2.MR, 239 - (9 + 27) + 1, 8, 27, 27);
    EXPECT_RECT(glass.mbZoom3.MR, 239 - (9 + 27) + 1, 8, 27, 27);
    EXPECT_RECT(glass.mrResizeSq, 239 - 25, 239 - 24, 21, 21);
}

TEST_F(PlayWins, ThumbnailLimitsAndFirstSize)
{
    struct Case {
        int32_t pw, ph;
        int32_t maxW, maxH, minW, minH, clientW, clientH;
    };
    const Case cases[] = {
        {800, 600, 400, 300, 53, 40, 200, 150},
        {600, 800, 300, 400, 40, 53, 150, 200},
        {1600, 400, 800, 200, 160, 40, 400, 100},
        {100, 100, 50, 50, 40, 40, 40, 40}, // the first size is raised to the minimum
        {1, 1, 1, 1, 40, 40, 1, 1},         // too small to halve: a client of one pixel
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.pw) + "x" + std::to_string(c.ph));
        setupThumbWin(c.pw, c.ph);
        const OMyWin &t = win(MW_THUMB);
        EXPECT_EQ(t.iMaxClientW, c.maxW);
        EXPECT_EQ(t.iMaxClientH, c.maxH);
        EXPECT_EQ(t.iMinClientW, c.minW);
        EXPECT_EQ(t.iMinClientH, c.minH);
        EXPECT_EQ(t.iMaxWinW, c.maxW + 8);
        EXPECT_EQ(t.mrClient.W, c.clientW);
        EXPECT_EQ(t.mrClient.H, c.clientH);
        EXPECT_EQ(t.mrWin.W, c.clientW + 8);
        EXPECT_EQ(t.mrWin.H, c.clientH + 26);
    }
}

TEST_F(PlayWins, ProportionalSizeOfTheThumbnail)
{
    setupThumbWin(800, 600); // client 53..400 x 40..300, proportional
    const OMyWin &t = win(MW_THUMB);
    struct Case {
        bool client;
        SIZE in;
        bool widthChanged;
        SIZE out;
    };
    const Case cases[] = {
        {true, {300, 10}, true, {300, 225}},
        {true, {10, 120}, false, {160, 120}},
        {true, {900, 900}, true, {400, 300}},
        {true, {10, 10}, true, {53, 39}}, // proportion may break the derived axis's limit
        {false, {308, 10}, true, {308, 225 + 26}},
    };
    for (const Case &c : cases) {
        const SIZE s = t.calcPropSizeByClientSize(c.client, c.in, c.widthChanged);
        EXPECT_EQ(s.cx, c.out.cx) << c.in.cx << "x" << c.in.cy;
        EXPECT_EQ(s.cy, c.out.cy) << c.in.cx << "x" << c.in.cy;
    }
}

TEST_F(PlayWins, SideBarsThumbsAndCorner)
{
    // Client 1200 x 683 of a table 1600 x 2000: both bars; the track between
    // the arrows is 1166 long, the thumb 1166 * 1200 / 1600 = 874.
    OMyWin &s = sideWithTable(1217, 700, 1600, 2000);
    EXPECT_TRUE(s.bHorScrollVisible);
    EXPECT_TRUE(s.bVerScrollVisible);
    EXPECT_RECT(s.mrClient, 0, 0, 1200, 683);
    EXPECT_RECT(s.mbHorLeft.MR, 0, 683, 17, 17);
    EXPECT_RECT(s.mbHorRight.MR, 1183, 683, 17, 17);
    EXPECT_RECT(s.mrHorScroll, 17, 683, 1166, 17);
    EXPECT_RECT(s.mbHorThumb.MR, 17, 683, 874, 17);
    EXPECT_RECT(s.mbVerUp.MR, 1200, 0, 17, 17);
    EXPECT_RECT(s.mbVerDown.MR, 1200, 666, 17, 17);
    EXPECT_RECT(s.mrVerScroll, 1200, 17, 17, 649);
    EXPECT_RECT(s.mbVerThumb.MR, 1200, 17, 17, 649 * 683 / 2000);
    EXPECT_RECT(s.mrScrollsCorner, 1200, 683, 17, 17);
    EXPECT_EQ(s.mrResizeSq.L, -1); // sides have no resize corner of their own
    EXPECT_EQ(s.mrWin.W, 1217);    // the bars take their room from the client
    // At offset 400 the thumb starts 400 * 1166 / 1600 = 291 into the track.
    s.iScrollL = 400;
    s.resizeNoClient();
    EXPECT_EQ(s.mbHorThumb.MR.L, 17 + 291);

    // A huge table: the thumb is 12 long and, at the end, ends on the track's last pixel.
    OMyWin &big = sideWithTable(400, 300, 100000, 100000);
    EXPECT_EQ(big.mbHorThumb.MR.W, 12);
    EXPECT_EQ(big.mbVerThumb.MR.H, 12);
    big.iScrollL = 100000 - big.mrClient.W;
    big.move();
    EXPECT_EQ(big.mbHorThumb.MR.R, big.mrHorScroll.R);

    // Content no larger than the client: no bars, offsets 0.
    OMyWin &small = sideWithTable(1024, 768, 1024, 768);
    EXPECT_FALSE(small.bHorScrollVisible || small.bVerScrollVisible);
    EXPECT_FALSE(small.mbHorThumb.bVisible || small.mbVerUp.bVisible);
    EXPECT_RECT(small.mrClient, 0, 0, 1024, 768);
    EXPECT_EQ(small.mrScrollsCorner.L, -1);
}

TEST_F(PlayWins, ArrowsAndThumbsScroll)
{
    OMyWin &s = sideWithTable(1217, 700, 1600, 2000);
    struct Step {
        uint8_t action;
        POINT p;
        int32_t scrollL, thumbL;
    };
    // Arrows step by a tenth of the content and stop at the ends; the thumb
    // is dragged inside the track and sets the offset from its place.
    const Step steps[] = {
        {WA_RIGHT, {0, 0}, 160, 17 + 160 * 1166 / 1600},
        {WA_RIGHT, {0, 0}, 320, 17 + 320 * 1166 / 1600},
        {WA_RIGHT, {0, 0}, 400, 17 + 400 * 1166 / 1600},
        {WA_RIGHT, {0, 0}, 400, 17 + 400 * 1166 / 1600},
        {WA_LEFT, {0, 0}, 240, 17 + 240 * 1166 / 1600},
        {WA_LEFT, {0, 0}, 80, 17 + 80 * 1166 / 1600},
        {WA_LEFT, {0, 0}, 0, 17},
        {WA_HTHUMB, {200, 0}, (200 - 17) * 1600 / 1166, 200},
        {WA_HTHUMB, {-50, 0}, 0, 17},
        {WA_HTHUMB, {5000, 0}, 400, 1183 - 874},
        {WA_DRAGSCROLL, {100, 0}, (100 - 17) * 1600 / 1166, 100},
        {WA_UP, {0, 0}, (100 - 17) * 1600 / 1166, 100}, // vertical actions leave x alone
    };
    for (const Step &st : steps) {
        s.scroll(st.p, st.action);
        EXPECT_EQ(s.iScrollL, st.scrollL) << int(st.action) << " at " << st.p.x;
        EXPECT_EQ(s.mbHorThumb.MR.L, st.thumbL) << int(st.action) << " at " << st.p.x;
        EXPECT_EQ(s.mbHorThumb.MR.T, 683);
    }
    // Vertically: the step is 200, the end 2000 - 683.
    for (int k = 0; k < 7; ++k)
        s.scroll({0, 0}, WA_DOWN);
    EXPECT_EQ(s.iScrollT, 2000 - 683);
    s.scroll({0, 17 + 10}, WA_VTHUMB);
    EXPECT_EQ(s.iScrollT, 10 * 2000 / 649);
    // A window without bars does not scroll.
    OMyWin &p = win(2);
    p.scroll({50, 50}, WA_DRAGSCROLL);
    p.scroll({50, 50}, WA_RIGHT);
    EXPECT_EQ(p.iScrollL, 0);
}

TEST_F(PlayWins, ResizingKeepsLimitsAndOffsets)
{
    OMyWin &p = win(2);
    p.setMrWin(myRect(10, 20, 100, 100));
    p.resizeWithClient(true, makeSize(10, 10));
    EXPECT_RECT(p.mrWin, 10, 20, 86, 104);
    EXPECT_RECT(p.mrClient, 14, 42, 78, 78);
    p.iMaxClientW = 150;
    p.resizeWithClient(true, makeSize(400, 90));
    EXPECT_RECT(p.mrClient, 14, 42, 150, 90);

    // A bar that comes or goes resets its axis's offset; an offset whose end
    // passes the content is pulled back.
    p.iMaxClientW = 0;
    p.iMaxScrollW = p.iMaxScrollH = 300;
    p.resizeWithClient(true, makeSize(200, 200));
    ASSERT_TRUE(p.bHorScrollVisible && p.bVerScrollVisible);
    EXPECT_EQ(p.mrClient.W, 183);
    EXPECT_EQ(p.mrWin.W, 208);
    p.iScrollL = 50;
    p.iScrollT = 40;
    p.resizeWithClient(true, makeSize(400, 150));
    EXPECT_FALSE(p.bHorScrollVisible);
    EXPECT_EQ(p.iScrollL, 0);
    EXPECT_EQ(p.iScrollT, 40);
    p.iScrollT = 250;
    p.resizeNoClient();
    EXPECT_EQ(p.iScrollT, 300 - 150);
    // An offset beyond a content smaller than the client starts the content
    // at the client's edge instead of going negative.
    p.iMaxScrollW = p.iMaxScrollH = 100;
    p.resizeWithClient(true, makeSize(200, 200));
    p.iScrollL = 50;
    p.iScrollT = -30;
    p.resizeNoClient();
    EXPECT_EQ(p.iScrollL, 0);
    EXPECT_EQ(p.iScrollT, 0);

    // resizeNoCheck keeps the outer size even below the limits.
    p.iMaxScrollW = p.iMaxScrollH = 0;
    p.setMrWin(myRect(0, 0, 40, 40));
    p.resizeNoCheck();
    EXPECT_RECT(p.mrWin, 0, 0, 40, 40);
    EXPECT_RECT(p.mrClient, 4, 22, 32, 14);
    // changeLT moves without resizing.
    p.changeLT({7, 9});
    EXPECT_RECT(p.mrWin, 7, 9, 40, 40);
}

TEST_F(PlayWins, HitTestOfAPocket)
{
    OMyWin &p = win(3);
    p.setVisible(true);
    p.setMrWin(myRect(100, 100, 200, 150)); // R 299, B 249
    p.resizeNoClient();
    struct Case {
        POINT pt;
        uint8_t code;
        bool frame;
    };
    const Case cases[] = {
        {{200, 110}, WA_NONE, true},   // caption band: the frame test tells
        {{100, 100}, WA_CLOSE, true},  // close button, left-top corner
        {{119, 119}, WA_CLOSE, true},
        {{120, 119}, WA_NONE, true},
        {{200, 200}, WA_NONE, false},  // client
        {{290, 240}, WA_RESIZE, false}, // resize corner inside the client
        {{299, 249}, WA_RESIZE, true},
        {{278, 229}, WA_NONE, false},
        {{102, 200}, WA_NONE, true},   // left border
        {{99, 200}, WA_NONE, false},   // outside
        {{300, 249}, WA_NONE, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.pt.x) + "," + std::to_string(c.pt.y));
        EXPECT_EQ(p.updateOverActionWithMousePos(c.pt, false), c.code);
        EXPECT_EQ(p.hasMouseOnFrame(c.pt), c.frame);
    }
    // A press highlights and presses the button hit; the next test clears it.
    EXPECT_EQ(p.updateOverActionWithMousePos({105, 105}, true), WA_CLOSE);
    EXPECT_TRUE(p.mbClose.bHigh && p.mbClose.bDown);
    EXPECT_EQ(p.curButton, &p.mbClose);
    EXPECT_EQ(p.updateOverActionWithMousePos({200, 200}, false), WA_NONE);
    EXPECT_FALSE(p.mbClose.bHigh || p.mbClose.bDown);
    EXPECT_EQ(p.curButton, nullptr);
    p.setVisible(false);
    EXPECT_EQ(p.updateOverActionWithMousePos({105, 105}, true), WA_NONE);
}

TEST_F(PlayWins, HitTestOfASidesBars)
{
    OMyWin &s = sideWithTable(1217, 700, 1600, 2000);
    s.iScrollL = 200;
    s.iScrollT = 1000;
    s.resizeNoClient();
    const TMyRect th = s.mbHorThumb.MR, tv = s.mbVerThumb.MR;
    struct Case {
        POINT pt;
        uint8_t code;
        bool button;
    };
    const Case cases[] = {
        {{5, 690}, WA_LEFT, true},
        {{th.L - 1, 690}, WA_LEFT, false}, // track left of the thumb
        {{th.L, 690}, WA_HTHUMB, true},
        {{th.R + 1, 690}, WA_RIGHT, false},
        {{1190, 690}, WA_RIGHT, true},
        {{1205, 5}, WA_UP, true},
        {{1205, tv.T - 1}, WA_UP, false},
        {{1205, tv.T + 3}, WA_VTHUMB, true},
        {{1205, tv.B + 1}, WA_DOWN, false},
        {{1205, 670}, WA_DOWN, true},
        {{1210, 690}, WA_RESIZE, false}, // a side's scroll corner
        {{600, 300}, WA_NONE, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.pt.x) + "," + std::to_string(c.pt.y));
        EXPECT_EQ(s.updateOverActionWithMousePos(c.pt, false), c.code);
        EXPECT_EQ(s.curButton != nullptr, c.button); // the tracks highlight nothing
        EXPECT_EQ(s.isMouseOnScrollControls(c.pt), c.code != WA_NONE);
    }
    // No gaps: every pixel of both bars and the corner answers something.
    for (int32_t x = 0; x < 1217; ++x)
        for (int32_t y = 683; y < 700; ++y)
            ASSERT_NE(s.updateOverActionWithMousePos({x, y}, false), WA_NONE) << x << "," << y;
    for (int32_t y = 0; y < 700; ++y)
        for (int32_t x = 1200; x < 1217; ++x)
            ASSERT_NE(s.updateOverActionWithMousePos({x, y}, false), WA_NONE) << x << "," << y;
}

TEST_F(PlayWins, GlassResizeCornerAndHands)
{
    auto glass = std::make_shared<OMyWin>(myRect(100, 100, 240, 240), WT_GLASS);
    glass->bVisible = true;
    const TMyRect sq = glass->mrResizeSq; // the lower-right half of it counts, diagonal included
    EXPECT_EQ(glass->updateOverActionWithMousePos({sq.L + 10, sq.T + 10}, false), WA_NONE);
    EXPECT_EQ(glass->updateOverActionWithMousePos({sq.L + 10, sq.T + 11}, false), WA_RESIZE);
    EXPECT_EQ(glass->updateOverActionWithMousePos({sq.R, sq.B}, false), WA_RESIZE);
    EXPECT_EQ(glass->updateOverActionWithMousePos({120, 118}, false), WA_CLOSE);
    EXPECT_EQ(glass->updateOverActionWithMousePos({220, 220}, false), WA_NONE);

    // Frame: the hands where the skin is solid, never inside the lens.
    miGlassSkin = neutralSkinImage(TSkinKind::Glass);
    bool inLens = false;
    rWinHooks.isInGlassLens = [&](POINT) { return inLens; };
    EXPECT_TRUE(glass->hasMouseOnFrame({105, 160}));  // left arm of the top-left hand
    EXPECT_FALSE(glass->hasMouseOnFrame({160, 160})); // transparent inside of that hand
    EXPECT_TRUE(glass->hasMouseOnFrame({334, 279}));  // right arm of the bottom-right hand
    EXPECT_FALSE(glass->hasMouseOnFrame({220, 220})); // no hand there
    inLens = true;
    EXPECT_FALSE(glass->hasMouseOnFrame({105, 160}));
    inLens = false;
    miGlassSkin.reset(); // without a skin the whole hand square is frame
    EXPECT_TRUE(glass->hasMouseOnFrame({160, 160}));
}

TEST_F(PlayWins, ActivationAndZOrder)
{
    pGlassWin = std::make_shared<OMyWin>(myRect(0, 0, 240, 240), WT_GLASS);
    setActiveWin(pGlassWin.get());
    EXPECT_TRUE(pGlassWin->bActive && pGlassWin->mbClose.bActive);

    // Sides never move up nor become active by moveToFront.
    win(1).moveToFront();
    EXPECT_EQ(getWinAtZ(1), &win(1));
    EXPECT_EQ(pActiveWin, pGlassWin.get());

    const int before = translated;
    win(3).moveToFront();
    EXPECT_EQ(getWinAtZ(6), &win(3));
    EXPECT_EQ(getWinAtZ(3), &win(4));
    EXPECT_EQ(pActiveWin, &win(3));
    EXPECT_TRUE(win(3).bActive && win(3).mbHorLeft.bActive);
    EXPECT_FALSE(pGlassWin->bActive || pGlassWin->mbClose.bActive);
    EXPECT_EQ(translated, before + 1);

    // Showing does not activate; hiding the active pocket activates the
    // current table window.
    win(3).setVisible(true);
    win(4).setVisible(true);
    EXPECT_EQ(pActiveWin, &win(3));
    EXPECT_FALSE(win(4).bActive);
    curWin = &win(0);
    win(3).setVisible(false);
    EXPECT_FALSE(win(3).bActive);
    EXPECT_EQ(pActiveWin, &win(0));
    EXPECT_TRUE(win(0).bActive);
    // Hiding a hidden window changes nothing.
    curWin = &win(1);
    win(5).setVisible(false);
    EXPECT_EQ(pActiveWin, &win(0));
    setActiveWin(nullptr);
    EXPECT_EQ(pActiveWin, nullptr);
    EXPECT_FALSE(win(0).bActive);
}

TEST_F(PlayWins, SwitchingSides)
{
    std::map<int32_t, bool> menu;
    std::map<int32_t, std::string> toolbar;
    std::vector<int> calls;
    rWinHooks.setMenuItemState = [&](int32_t item, bool on) { menu[item] = on; };
    rWinHooks.setToolbarItemImage = [&](int32_t item, const std::string &name) { toolbar[item] = name; };
    rWinHooks.setRedrawLevel = [&](uint8_t level) { calls.push_back(100 + level); };
    rWinHooks.carryToSide = [&](uint8_t s) { calls.push_back(200 + s); };
    rWinHooks.refreshPlayView = [&] { calls.push_back(300); };
    curWin = &win(0);
    for (int s : {1, 0}) {
        SCOPED_TRACE(s);
        calls.clear();
        switchSide(s);
        EXPECT_EQ(iCurSide, s);
        EXPECT_TRUE(win(s).bVisible);
        EXPECT_FALSE(win(1 - s).bVisible);
        EXPECT_EQ(pActiveWin, &win(s));
        EXPECT_EQ(menu[19 + s], true);
        EXPECT_EQ(menu[20 - s], false);
        EXPECT_EQ(toolbar[7], s == 0 ? "tb_side1-sel.png" : "tb_side1.png");
        EXPECT_EQ(toolbar[8], s == 1 ? "tb_side2-sel.png" : "tb_side2.png");
        EXPECT_EQ(calls, (std::vector<int>{101, 200 + s, 300}));
    }
}

TEST_F(PlayWins, TableSizeAndViewSizeFitTheSides)
{
    const int32_t savedW = iMaxMainViewW, savedH = iMaxMainViewH;
    iMaxMainViewW = 1200;
    iMaxMainViewH = 900;
    view = {1100, 800};
    resizePlayWins();
    EXPECT_RECT(win(0).mrWin, 0, 0, 1100, 800);
    EXPECT_RECT(win(1).mrWin, 0, 0, 1100, 800);
    win(0).iScrollL = 30;
    setTableSize(1600, 800);
    EXPECT_EQ(iTableW, 1600);
    EXPECT_EQ(iTableH, 900);
    EXPECT_EQ(win(0).iMaxScrollW, 1600);
    EXPECT_EQ(win(0).iMaxScrollH, 900);
    EXPECT_EQ(win(0).iScrollL, 0);
    EXPECT_TRUE(win(0).bHorScrollVisible && win(0).bVerScrollVisible);
    EXPECT_TRUE(win(1).bHorScrollVisible && win(1).bVerScrollVisible);
    EXPECT_EQ(str(win(1).mbHorThumb.MR), str(win(0).mbHorThumb.MR));

    // keepWinsInView follows a view resize only while a game is open.
    int kept = 0;
    rWinHooks.keepWinsInView = [&] { ++kept; };
    // The names object makes the data folder: keep it in the test's folder.
    setenv("XDG_DATA_HOME", ::testing::TempDir().c_str(), 1);
    OFileNames names("/nonexistent");
    OFileNames *savedNames = pFileNames;
    pFileNames = &names;
    resizePlayWins();
    EXPECT_EQ(kept, 0);
    names.bOpen = true;
    resizePlayWins();
    EXPECT_EQ(kept, 1);
    pFileNames = savedNames;
    iMaxMainViewW = savedW;
    iMaxMainViewH = savedH;
}

TEST_F(PlayWins, SideOneFollowsSideZeroWhenCopying)
{
    OMyWin &s0 = sideWithTable(1217, 700, 1600, 2000);
    OMyWin &s1 = win(1);
    s0.scroll({0, 0}, WA_RIGHT);
    s0.scroll({0, 300}, WA_VTHUMB);
    s0.mbHorThumb.bHigh = true;
    s1.copyBoundsFrom(s0);
    EXPECT_EQ(str(s1.mrWin), str(s0.mrWin));
    EXPECT_EQ(str(s1.mrClient), str(s0.mrClient));
    EXPECT_EQ(str(s1.mrHorScroll), str(s0.mrHorScroll));
    EXPECT_EQ(str(s1.mrVerScroll), str(s0.mrVerScroll));
    EXPECT_EQ(str(s1.mrScrollsCorner), str(s0.mrScrollsCorner));
    EXPECT_EQ(s1.iScrollL, s0.iScrollL);
    EXPECT_EQ(s1.iScrollT, s0.iScrollT);
    EXPECT_EQ(s1.iMaxScrollH, 2000);
    EXPECT_TRUE(s1.bHorScrollVisible && s1.bVerScrollVisible);
    for (int k = 3; k < 9; ++k)
        EXPECT_EQ(str(s1.arButtons[k].MR), str(s0.arButtons[k].MR)) << k;
    EXPECT_TRUE(s1.mbHorThumb.bHigh);
    EXPECT_EQ(s1.bIndex, 1);
}

TEST_F(PlayWins, CountingGroups)
{
    EXPECT_EQ(win(2).countJigs(true), 0);
    allocJigs(5);
    // groups 0 {0, 1} in pocket 2, 1 {2} on side 0, 2 {3, 4} in pocket 2
    const int32_t group[5] = {0, 0, 1, 2, 2};
    const uint8_t where[5] = {2, 2, 0, 2, 2};
    for (int i = 0; i < 5; ++i) {
        arJigs[i].group = group[i];
        arJigs[i].win = where[i];
    }
    arJigOrder.assign({{0, 0}, {0, 1}, {1, 2}, {2, 3}, {2, 4}});
    EXPECT_EQ(win(2).countJigs(true), 2);
    EXPECT_EQ(win(0).countJigs(true), 1);
    EXPECT_EQ(win(1).countJigs(true), 0);
    for (int i = 0; i < 5; ++i)
        arJigs[i].win = 3;
    arJigOrder.assign({{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}});
    EXPECT_EQ(win(3).countJigs(false), 1);
    freeJigs();
}

} // namespace
