// The mouse state machine behind the main view under Xvfb: mouse and wheel
// events sent to the view carry, drop and turn pieces of a small game.
#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "table/mouse.h"
#include "tests/support/synthetic_grid.h"
#include "tests/table/gui/view_fixture.h"

namespace {

constexpr int kViewW = 400, kViewH = 300;

class MouseView : public PlayViewTest {
protected:
    void SetUp() override
    {
        setUpView(kViewW, kViewH);
        connectMouseMachine();
        rCurMA = kDefaultMouseSchema;

        makeSyntheticGrid(TSyntheticGrid{.cols = 2, .rows = 1, .rotate = true});
        setTableSize(rCurJigOpt.ImageW, rCurJigOpt.ImageH);
        clearPlayState();
        arJigs[0].x = 40;
        arJigs[0].y = 40;
        arJigs[1].x = 200;
        arJigs[1].y = 150;
        sortJigs(false);
        names->bOpen = true;
        bAppStarted = 1;
        // The first frame after start-up fits the sides to the view.
        bRedrawLevel = kRedrawScene;
        view->grabFramebuffer();
        ASSERT_EQ(getWinByIndex(MW_SIDE0)->mrWin.W, kViewW);
    }

    void TearDown() override
    {
        pDragWin->clear();
        rCurMA = kDefaultMouseSchema;
        PlayViewTest::TearDown();
    }

    void send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held,
              Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent e(type, QPointF(p), view->mapToGlobal(QPointF(p)), button, held, mods);
        QApplication::sendEvent(view.get(), &e);
    }
    void wheel(QPoint p, int delta)
    {
        QWheelEvent e(QPointF(p), view->mapToGlobal(QPointF(p)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.get(), &e);
    }

    // A view point over the middle of piece i's cell (rotation 0 or 2 keeps
    // the middle of the square cell where it is).
    static QPoint onPiece(int32_t i)
    {
        const TJig &j = arJigs[size_t(i)];
        const OMyWin &w = *getWinByIndex(j.win);
        return QPoint(w.mrClient.L - w.iScrollL + j.x + j.shownW / 2, w.mrClient.T - w.iScrollT + j.y + j.shownH / 2);
    }
};

TEST_F(MouseView, DraggingMovesAPieceAndTheWheelAndCtrlClickTurnIt)
{
    const QPoint p = onPiece(1);
    send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(bDragState, 1);
    EXPECT_EQ(iActiveJig, 1);
    send(QEvent::MouseMove, p + QPoint(-30, -20), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, p + QPoint(-60, -40), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, p + QPoint(-60, -40), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(arJigs[1].x, 140);
    EXPECT_EQ(arJigs[1].y, 110);
    EXPECT_EQ(bDragState, 0);
    EXPECT_EQ(bBusy, 0);

    // A notch away from the user turns clockwise, towards counter-clockwise.
    const QPoint q = onPiece(1);
    wheel(q, -120);
    EXPECT_EQ(arJigs[1].rot, 1);
    wheel(q, 120);
    wheel(q, 120);
    EXPECT_EQ(arJigs[1].rot, 3);
    // Ctrl plays Command's part: Ctrl with the right button turns clockwise.
    send(QEvent::MouseButtonPress, onPiece(1), Qt::RightButton, Qt::RightButton, Qt::ControlModifier);
    send(QEvent::MouseButtonRelease, onPiece(1), Qt::RightButton, Qt::NoButton, Qt::ControlModifier);
    EXPECT_EQ(arJigs[1].rot, 0);
    EXPECT_EQ(arJigs[1].win, MW_SIDE0);
    // With turning by the wheel off the wheel does nothing.
    rCurMA.bRotWheel = 0;
    wheel(onPiece(1), -120);
    EXPECT_EQ(arJigs[1].rot, 0);

    // The right button alone sends the piece to the other side on its release.
    send(QEvent::MouseButtonPress, onPiece(1), Qt::RightButton, Qt::RightButton);
    const QPoint r = onPiece(1);
    send(QEvent::MouseButtonRelease, r, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(arJigs[1].win, MW_SIDE1);
    EXPECT_EQ(arJigs[0].win, MW_SIDE0);
}

} // namespace
