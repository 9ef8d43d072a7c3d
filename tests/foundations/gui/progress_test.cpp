/*
 * Drives the progress window through pProgressForm, the pointer used for showing, stepping and
 * hiding, and inspects the widgets through progressWindow(). A session runs from showBar through
 * incPos or updateBar to hideBar, and the window is application-modal in between, although showBar
 * returns at once. The tests fix the position arithmetic, the caption's layout, and what happens
 * to keys, close requests and clicks that arrive during a session. The two that need real
 * window-system events use the X11 helpers and do without them elsewhere.
 */
#include "foundations/gui/progress.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "foundations/gui/form_kit.h"
#include "x11_events.h"

namespace {

// Gives each test a freshly made form. A test stopped by a failed assertion may leave the bar up,
// so TearDown hides it before freeing the form; otherwise its modal session could reach into the
// next test.
class Progress : public ::testing::Test {
protected:
    void SetUp() override { createProgressForm(); }
    void TearDown() override
    {
        if (MCProgress *p = progressWindow(); p && p->isShown())
            p->hideBar();
        freeProgressForm();
    }
    // Valid only while the form exists: after freeProgressForm() the pointer behind it is null
    // until createProgressForm() runs again.
    MCProgress &bar() { return *progressWindow(); }
};

TEST_F(Progress, WindowIsBuiltWithItsCaptionAndBarAndInstalled)
{
    ASSERT_NE(progressWindow(), nullptr);
    EXPECT_EQ(pProgressForm, progressWindow());
    EXPECT_EQ(bar().o_Window()->size(), QSize(346, 81));
    EXPECT_EQ(bar().o_Label()->geometry(), QRect(17, 20, 310, 19));
    EXPECT_EQ(bar().o_Label()->font().pixelSize(), 14);
    EXPECT_EQ(bar().o_Progress()->geometry(), QRect(18, 45, 310, 20));
    EXPECT_FALSE(bar().o_Window()->isVisible());
    // Making it again replaces it; freeing it leaves the bare bar in place.
    createProgressForm();
    EXPECT_EQ(pProgressForm, progressWindow());
    freeProgressForm();
    EXPECT_EQ(progressWindow(), nullptr);
    ASSERT_NE(pProgressForm, nullptr);
    // With the window freed, a step still has to work, so code that reports progress needs no
    // check for a window.
    pProgressForm->incPos(1);
    createProgressForm();
}

TEST_F(Progress, BarRunsToItsMaximumAsAModalSessionAndHides)
{
    struct Case {
        std::string caption;
        double max;
        int steps;
    };
    // The last case takes 9 steps towards a maximum of 7, so the position has to stop at 7 instead
    // of reaching 9. The cases share one form, so each showBar also has to clear what the one
    // before left.
    const Case cases[] = {{"Prog_OpenJig", 14, 14}, {"Prog_SaveSolve", 4, 4}, {"Prog_OpenJig", 7, 9}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.max);
        pProgressForm->showBar(c.caption, c.max);
        EXPECT_TRUE(bar().o_Window()->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), bar().o_Window());
        EXPECT_EQ(bar().o_Label()->text(), QString::fromStdString(c.caption));
        EXPECT_EQ(bar().p_iResult, 1);
        EXPECT_EQ(bar().o_Progress()->value(), 0);
        for (int i = 0; i < c.steps; ++i)
            pProgressForm->incPos(1);
        EXPECT_EQ(pProgressForm->pos(), c.max);
        // The widget's range need not equal the caller's maximum, so a full bar is checked against
        // the widget's own maximum.
        EXPECT_EQ(bar().o_Progress()->value(), bar().o_Progress()->maximum());
        pProgressForm->hideBar();
        EXPECT_FALSE(bar().o_Window()->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(Progress, BuilderGoesBackWithUpdateBarAndShownBarRestarts)
{
    pProgressForm->showBar("Prog_OpenJig", 14);
    for (int i = 0; i < 6; ++i)
        pProgressForm->incPos(1);
    const int p = int(pProgressForm->pos());
    pProgressForm->incPos(1);
    pProgressForm->incPos(1);
    // The position goes from 6 to 8 and is then set back to 6: updateBar takes an absolute
    // position, not a step.
    pProgressForm->updateBar(p);
    EXPECT_EQ(pProgressForm->pos(), 6);
    // Checks value / maximum = 6 / 14 without dividing. With a widget maximum of 1400, for
    // instance, the value would have to be 600, as 600 * 14 = 1400 * 6.
    EXPECT_EQ(bar().o_Progress()->value() * 14, bar().o_Progress()->maximum() * 6);
    // An unbalanced second show restarts the bar; one hide ends the session.
    pProgressForm->showBar("Prog_SaveSolve", 4);
    EXPECT_EQ(pProgressForm->pos(), 0);
    pProgressForm->hideBar();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Hiding a bar that is already hidden must do no harm.
    pProgressForm->hideBar();
    // A zero maximum gives an empty bar, not a busy indicator.
    pProgressForm->showBar("Prog_SaveSolve", 0);
    pProgressForm->incPos(1);
    EXPECT_EQ(pProgressForm->pos(), 0);
    // QProgressBar turns into a busy indicator when its minimum and maximum are both 0, so the
    // widget's range has to stay positive here.
    EXPECT_GT(bar().o_Progress()->maximum(), 0);
    EXPECT_EQ(bar().o_Progress()->value(), 0);
    pProgressForm->hideBar();
}

// The caption takes the width of the text it shows; a caption longer than
// the window is fitted between the window's margins instead of running past
// its edge.
TEST_F(Progress, CaptionFitsItsTextWhileTheWindowKeepsItsSize)
{
    const std::string longCaption(80, 'W');
    for (const std::string &caption : {std::string("Go"), std::string("Prog_OpenJig"), longCaption}) {
        SCOPED_TRACE(caption);
        pProgressForm->showBar(caption, 4);
        const QLabel *label = bar().o_Label();
        // Measures the text the label really shows, which for the long caption is not the text
        // passed in.
        const int textW = label->fontMetrics().horizontalAdvance(label->text());
        EXPECT_GE(label->width(), textW);
        EXPECT_LT(label->width(), textW + 40);
        // QRect::right() is left + width - 1, so a label starting at 17 may be at most 313 wide to
        // end at 329.
        EXPECT_LE(label->geometry().right(), 346 - 17);
        // The short captions must appear unchanged, and the long one must have been altered to
        // fit.
        EXPECT_EQ(label->text() == QString::fromStdString(caption), caption != longCaption);
        EXPECT_EQ(label->pos(), QPoint(17, 20));
        EXPECT_EQ(bar().o_Window()->size(), QSize(346, 81));
        pProgressForm->hideBar();
    }
}

TEST_F(Progress, EscapeAndCloseRequestsLeaveTheBarUp)
{
    pProgressForm->showBar("Prog_OpenJig", 14);
    QTest::keyClick(bar().o_Window(), Qt::Key_Escape);
    pProgressForm->incPos(1);
    EXPECT_TRUE(bar().o_Window()->isVisible());
    if (const x11::Xcb x = x11::xcb()) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar().o_Window()));
        x11::sendCloseRequest(x, bar().o_Window());
        // Steps of 0 leave the position alone but give the bar fifty chances to react to the close
        // request; processEvents then delivers whatever is still queued.
        for (int i = 0; i < 50; ++i)
            pProgressForm->incPos(0);
        QCoreApplication::processEvents();
        EXPECT_TRUE(bar().o_Window()->isVisible());
    }
    EXPECT_EQ(QApplication::activeModalWidget(), bar().o_Window());
    pProgressForm->hideBar();
    EXPECT_FALSE(bar().o_Window()->isVisible());
}

TEST_F(Progress, PlayerInputWaitsUntilTheBarIsHidden)
{
    const x11::Xcb x = x11::xcb();
    if (!x)
        GTEST_SKIP() << "needs the X11 platform";
    QWidget other;
    other.setGeometry(700, 500, 200, 80);
    auto *button = new QPushButton("Open", &other);
    button->setGeometry(0, 0, 200, 80);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    other.show();
    // The other window must be on screen before the bar appears, so that the click has a real
    // target.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));

    pProgressForm->showBar("Prog_OpenJig", 14);
    // The click goes through the X server and the helper waits until the server has handled it, so
    // it is already on its way while the steps below run.
    x11::sendClick(x, button, QPoint(100, 40));
    // Forty steps of 0.25 make 10 of 14, so the session is still short of its end when the clicks
    // are counted.
    for (int i = 0; i < 40; ++i)
        pProgressForm->incPos(0.25);
    EXPECT_EQ(clicks, 0);
    pProgressForm->hideBar();
    // Held, not lost: once the session has ended the click reaches its window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicks > 0; }, 30000));
    // The held click must arrive once, not be delivered again.
    EXPECT_EQ(clicks, 1);
}

} // namespace
