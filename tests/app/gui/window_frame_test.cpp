// The main window as a window manager frames it: the largest view is the view
// of the maximised window as the window manager placed it, so a table fitted
// to the screen needs no scrolling; a window restored from maximised keeps its
// whole frame, title bar included, on the screen.
#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

#include "app/game_files.h"
#include "app/gui/main_form.h"
#include "builder/jig_options.h"
#include "builder/pieces.h"
#include "foundations/file_names.h"
#include "table/gui/main_view.h"
#include "table/gui/scene.h"
#include "table/piece_ops.h"
#include "table/play_globals.h"
#include "table/windows.h"
#include "tests/app/gui/started_app.h"
#include "tests/support/window_manager.h"

namespace {

class FramedApp : public StartedApp {
protected:
    void SetUp() override
    {
        wm = std::make_unique<tolva_test::TestWindowManager>();
        if (!wm->ready())
            GTEST_SKIP() << "no window manager (openbox) on the test display";
        // As in a fresh program: no view size is known before the start-up.
        iViewW = iViewH = 0;
        StartedApp::SetUp();
    }
    void TearDown() override
    {
        if (delegate)
            StartedApp::TearDown();
        wm.reset();
    }

    std::unique_ptr<tolva_test::TestWindowManager> wm;
};

// The screen's area that windows may take.
QRect availableArea()
{
    return pMainWindow->screen()->availableGeometry();
}

TEST_F(FramedApp, TheLargestViewIsTheMaximisedViewSoAFittedTableNeedsNoScrolling)
{
    ASSERT_TRUE(pMainWindow->isMaximized());
    ASSERT_GT(pMainWindow->windowHandle()->frameMargins().top(), 0) << "the window has a title bar";
    EXPECT_TRUE(availableArea().contains(pMainWindow->frameGeometry()));
    EXPECT_EQ(QSize(iMaxMainViewW, iMaxMainViewH), pMainView->size());
    EXPECT_EQ(QSize(rMoveFB.W, rMoveFB.H), pMainView->size());
    EXPECT_EQ(QSize(rSceneFB.W, rSceneFB.H), pMainView->size());

    // A picture with a frame, fitted to the screen.
    rOpenJigOpt = TJigOpt{};
    rOpenJigOpt.Level = 13;
    rOpenJigOpt.ShapeStyle = 4;
    rOpenJigOpt.BorderStyle = 1;
    rOpenJigOpt.FitToScreen = 1;
    const std::string path = pFileNames->sDistJigsPath + "Ladybird.tlv";
    ASSERT_TRUE(readJigHeader(path, false) && calcLevelFields(rOpenJigOpt) && newGameFromJig(path));
    QApplication::processEvents();

    const OMyWin &side = *getWinByIndex(MW_SIDE0);
    EXPECT_FALSE(side.bVerScrollVisible);
    EXPECT_FALSE(side.bHorScrollVisible);
    EXPECT_EQ(side.mrClient.W, pMainView->width());
    EXPECT_EQ(side.mrClient.H, pMainView->height());
    // The whole frame piece, its right strip too, lies in the view.
    const TJig &frame = arJigs[size_t(jigCount() - 1)];
    EXPECT_GE(frame.x, 0);
    EXPECT_GE(frame.y, 0);
    EXPECT_LE(frame.x + frame.shownW, side.mrClient.W);
    EXPECT_LE(frame.y + frame.shownH, side.mrClient.H);
}

TEST_F(FramedApp, ARestoredWindowKeepsItsWholeFrameOnTheScreen)
{
    ASSERT_TRUE(pMainWindow->isMaximized());
    const QSize maximisedView = pMainView->size();
    // The window manager restores the window, as from its title bar's button.
    pMainWindow->showNormal();
    QTRY_VERIFY_WITH_TIMEOUT(!pMainWindow->isMaximized(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(pMainWindow->windowHandle()->frameMargins().top() > 0 &&
                                 availableArea().contains(pMainWindow->frameGeometry()),
                             5000);
    // And it stays so once the window manager is done.
    QTest::qWait(300);
    const QRect frame = pMainWindow->frameGeometry();
    EXPECT_TRUE(availableArea().contains(frame)) << frame.x() << ", " << frame.y() << " " << frame.width() << " x "
                                                 << frame.height();
    EXPECT_FALSE(pMainWindow->isMaximized());
    EXPECT_LE(pMainView->width(), maximisedView.width());
    EXPECT_LE(pMainView->height(), maximisedView.height());
}

} // namespace
