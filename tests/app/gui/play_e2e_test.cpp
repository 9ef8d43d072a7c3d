// The player's road from a fresh start: the open dialog lists the shipped
// jigsaws, Return and Return start the preselected one, two pieces are
// dragged together and join, Save As writes a named game, Quit asks nothing,
// and the next start offers the game under Open Recent and resumes it with
// every piece where it was. Keys and mouse events go to the widgets as the
// player's would.
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>

#include "app/game_files.h"
#include "app/gui/app_delegate.h"
#include "app/gui/file_flows.h"
#include "app/gui/main_form.h"
#include "app/last_files.h"
#include "builder/jig_options.h"
#include "builder/pieces.h"
#include "foundations/file_names.h"
#include "foundations/gui/form_kit.h"
#include "foundations/gui/lang_gui.h"
#include "library/gui/open_form.h"
#include "modal_helper.h"
#include "started_app.h"
#include "table/app_state.h"
#include "table/autosave_state.h"
#include "table/gui/main_view.h"
#include "table/piece_ops.h"
#include "table/play_globals.h"
#include "table/windows.h"
#include "tests/support/scripted_boxes.h"

namespace fs = std::filesystem;

namespace {

struct PieceState {
    int32_t x, y, group;
    uint8_t win, rot;
    bool operator==(const PieceState &) const = default;
};

std::vector<PieceState> pieces()
{
    std::vector<PieceState> out;
    for (int32_t i = 0; i < rCurJigOpt.TotalTileNum; ++i) {
        const TJig &j = arJigs[size_t(i)];
        out.push_back({j.x, j.y, j.group, j.win, j.rot});
    }
    return out;
}

void sendMouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held)
{
    QWidget *view = pMainView;
    QMouseEvent e(type, QPointF(p), view->mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(view, &e);
}

// The view point over the middle of piece i's cell (no rotation).
QPoint onPiece(int32_t i)
{
    const TJig &j = arJigs[size_t(i)];
    const OMyWin &w = *getWinByIndex(j.win);
    return QPoint(w.mrClient.L - w.iScrollL + j.x + (j.cell.x - j.mask.x) + j.cell.w / 2,
                  w.mrClient.T - w.iScrollT + j.y + (j.cell.y - j.mask.y) + j.cell.h / 2);
}

// Drags a piece that can be picked onto its place beside a neighbour; the pair joined.
bool dragTwoPiecesTogether()
{
    const QRect view = pMainView->rect().adjusted(10, 10, -10, -10);
    for (int32_t b = 0; b < rCurJigOpt.TotalTileNum; ++b) {
        const QPoint from = onPiece(b);
        if (!view.contains(from) || jigAtPoint(from.x(), from.y()) != b)
            continue;
        for (int16_t a : arJigs[size_t(b)].neighbours) {
            if (a < 0 || arJigs[size_t(a)].win != arJigs[size_t(b)].win)
                continue;
            const TJig &A = arJigs[size_t(a)], &B = arJigs[size_t(b)];
            const QPoint delta(A.x + (B.mask.x - A.mask.x) - B.x, A.y + (B.mask.y - A.mask.y) - B.y);
            const QPoint to = from + delta;
            if (!view.contains(to))
                continue;
            sendMouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
            sendMouse(QEvent::MouseMove, from + delta / 2, Qt::NoButton, Qt::LeftButton);
            sendMouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
            sendMouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
            return arJigs[size_t(a)].group == arJigs[size_t(b)].group;
        }
    }
    return false;
}

class PlayerRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        bSkipStartupOpen = false;
        const std::string data = dataFolderPath();
        std::error_code ec;
        fs::remove_all(data, ec);
    }
    void TearDown() override
    {
        bSkipStartupOpen = true;
        bAppStarted = 0;
        bBusy = 0;
    }
    // A start whose open dialog is handed to act.
    void start(MCAppDelegate &delegate, const std::function<void(QWidget *)> &act)
    {
        delegate.loadInterface();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pMainWindow, 30000));
        // The splash comes and goes first: the open dialog is waited for.
        bool acted = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget *w = QApplication::activeModalWidget();
            if (acted || !pOpenForm || w != pOpenForm->o_Window || !w->isVisible())
                return;
            acted = true;
            act(w);
        });
        poll.start();
        delegate.applicationDidFinishLaunching();
        poll.stop();
        EXPECT_TRUE(acted);
        EXPECT_EQ(bAppStarted, 1);
    }
    ScriptedBoxes boxes;
};

TEST_F(PlayerRoad, StartPlaySaveQuitAndResume)
{
    std::string saved;
    std::vector<PieceState> before;
    {
        MCAppDelegate delegate;
        start(delegate, [&](QWidget *dialog) {
            const OThumbList &jigs = pOpenForm->o_JigsScrollView->list;
            ASSERT_EQ(jigs.count(), 12u);
            EXPECT_EQ(jigs.arListThumbs[0]->sDisplayName, "Aqua");
            EXPECT_EQ(pOpenForm->selectedPage(), pOpenForm->p_PageJigs);
            QTest::keyClick(dialog, Qt::Key_Return);
            ASSERT_EQ(pOpenForm->selectedPage(), pOpenForm->p_PageLevel);
            // Few pieces of the classic grid, so that the test can see them.
            QTest::mouseClick(pOpenForm->o_ShapeBut[4], Qt::LeftButton);
            QTest::keyClick(pOpenForm->o_SizeSlider, Qt::Key_End);
            EXPECT_EQ(rOpenJigOpt.Level, 13);
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        ASSERT_TRUE(pFileNames->bOpen);
        EXPECT_EQ(pFileNames->sJigName, "Aqua");
        EXPECT_EQ(rCurJigOpt.ShapeStyle, 4);
        EXPECT_FALSE(pOpenForm->o_Window->isVisible());
        pMainView->grabFramebuffer();  // the sides take the view's size

        pMainWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(pMainWindow, 30000));
        ASSERT_TRUE(dragTwoPiecesTogether());
        EXPECT_TRUE(pAutosave->bNeedSave);

        EXPECT_TRUE(withModal([] { QTest::keyClick(pMainWindow, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); },
                              [&](QWidget *) {
                                  EXPECT_EQ(iOpenFormStyle, 2);
                                  QLineEdit *name = pOpenForm->o_FileName;
                                  EXPECT_EQ(pOpenForm->o_Window->focusWidget(), name);
                                  QTest::keyClicks(name, QStringLiteral("Road test"));
                                  QTest::keyClick(name, Qt::Key_Return);
                              }));
        saved = pFileNames->sJigsPath + "/Road test.svm";
        EXPECT_EQ(pFileNames->sSolve, saved);
        ASSERT_TRUE(fs::exists(saved));
        EXPECT_FALSE(pAutosave->bNeedSave);
        before = pieces();

        pMainWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(pMainWindow, 30000));
        QTest::keyClick(pMainWindow, Qt::Key_Q, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.terminated(); }, 30000));
        EXPECT_TRUE(boxes.said.empty()) << boxes.said[0];
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    bAppStarted = 0;
    bBusy = 0;

    MCAppDelegate delegate;
    start(delegate, [&](QWidget *dialog) {
        // The game is preselected on its page; this time the player leaves the dialog.
        EXPECT_EQ(pOpenForm->selectedPage(), pOpenForm->p_PageGames);
        EXPECT_EQ(sOpenFileName, saved);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(pFileNames->bOpen);
    QAction *recent = arMainMenuItems[10];
    ASSERT_NE(recent, nullptr);
    EXPECT_TRUE(recent->isVisible());
    EXPECT_EQ(recent->text(), QStringLiteral("1. Road test.svm"));
    recent->trigger();  // a recent saved game opens without the dialog
    ASSERT_TRUE(pFileNames->bOpen);
    EXPECT_EQ(pFileNames->sSolve, saved);
    EXPECT_TRUE(pieces() == before);
    EXPECT_TRUE(delegate.applicationShouldTerminate());
    EXPECT_TRUE(boxes.said.empty());
}

// A seed typed into the new-puzzle page cuts the same puzzle every time.
class TypedSeed : public StartedApp {};

TEST_F(TypedSeed, GivesTheSameCutTwice)
{
    ASSERT_NE(pOpenForm, nullptr);
    QTest::mouseClick(pOpenForm->o_SeedButton, Qt::LeftButton);
    QTest::keyClicks(pOpenForm->o_SeedText, QStringLiteral(" 42 "));
    auto cut = [] {
        const std::string path = pFileNames->sDistJigsPath + "Garden.tlv";
        rOpenJigOpt = rDefJigOpt;
        rOpenJigOpt.Level = 12;
        EXPECT_TRUE(readJigHeader(path, false) && calcLevelFields(rOpenJigOpt) && newGameFromJig(path));
        std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t *>(arJigs.data()),
                                   reinterpret_cast<const uint8_t *>(arJigs.data() + arJigs.size()));
        return bytes;
    };
    const std::vector<uint8_t> first = cut();
    EXPECT_EQ(rCurJigOpt.GameSeed, 42);
    EXPECT_EQ(cut(), first);
    EXPECT_EQ(pOpenForm->o_SeedText->text(), QStringLiteral("42"));
    // Without the seed switch a new game draws its own seed.
    QTest::mouseClick(pOpenForm->o_SeedButton, Qt::LeftButton);
    int32_t seed;
    EXPECT_FALSE(pOpenForm->getSeed(seed));
}

} // namespace
