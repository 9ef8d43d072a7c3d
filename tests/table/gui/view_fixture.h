// The main view for a GUI test of the play table: shown at a size with its
// frame timer stopped, the play windows made and side 0 shown; everything the
// view, the game and the windows set is put back when the test ends.
#pragma once

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "table/app_state.h"
#include "builder/jig_options.h"
#include "builder/piece_images.h"
#include "builder/pieces.h"
#include "foundations/file_names.h"
#include "table/gui/main_view.h"
#include "table/gui/win_draw.h"
#include "table/piece_ops.h"
#include "table/play_host.h"
#include "table/view_input.h"
#include "table/view_state.h"
#include "table/win_skin.h"
#include "table/windows.h"

inline void waitUntil(const std::function<bool()> &ready, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!ready() && t.elapsed() < ms)
        QTest::qWait(5);
}

inline std::unique_ptr<MCMainView> makeView(int w, int h, QWidget *parent = nullptr)
{
    auto v = std::make_unique<MCMainView>(parent);
    v->stopFrameTimer();
    v->resize(w, h);
    v->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(v.get()));
    waitUntil([&] { return v->context() != nullptr; });
    return v;
}

class PlayViewTest : public ::testing::Test {
protected:
    std::unique_ptr<OFileNames> names;
    std::unique_ptr<MCMainView> view;

    void setUpView(int w, int h)
    {
        names = std::make_unique<OFileNames>(TOLVA_SOURCE_RESOURCES);
        pFileNames = names.get();
        view = makeView(w, h);
        ASSERT_TRUE(view->context());
        initWinDrawing();
        initWinSkin();
        createPlayWins();
        switchSide(0);
    }

    void TearDown() override
    {
        bAppStarted = 0;
        bRedrawLevel = kRedrawNone;
        clearPlayState();
        freeJigs();
        miPicture.reset();
        freePlayWins();
        pActiveWin = nullptr;
        view.reset();
        setPlayHost(nullptr);
        setPieceImageUploader(nullptr);
        setPieceImageStream(nullptr);
        setWinPainter(nullptr);
        rWinHooks = TWinSetHooks{};
        rMouseHandlers = defaultMouseHandlers();
        pFileNames = nullptr;
        names.reset();
        rCurJigOpt = TJigOpt{};
    }
};
