/*
 * Tests the start-up pause, the splash, the About box and the credits box on real Qt windows. The
 * two dialogs block inside showForm, so their tests hand that call to withModal with a callback
 * that clicks or types in the open window, then check the code that came back. The splash does not
 * block: showSplash returns a form that the test inspects and later passes to hideSplash.
 * shownShare compares a window's own drawing with the screen, which tells whether a message box is
 * really visible over the splash.
 */
#include "app/gui/about_box.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cmath>
#include <QFontMetrics>
#include <gtest/gtest.h>
#include <limits>

#include "foundations/gui/form_kit.h"
#include "foundations/gui/message_boxes.h"
#include "modal_helper.h"
#include "tests/support/window_manager.h"

namespace {

TEST(SplashPause, SecondsFromTheUserDefault)
{
    struct Case {
        QVariant value;
        double seconds;
    };
    // A missing value, text that is no number, a negative number, NaN and infinity give 0, while a
    // finite value above the limit is cut to kMaxSplashPause. So 1e9 and infinity end differently.
    const Case cases[] = {
        {QVariant(), 0},
        {QVariant(0.2), 0.2},
        {QVariant(QStringLiteral("0.2")), 0.2},
        {QVariant(QStringLiteral("abc")), 0},
        {QVariant(-1.0), 0},
        {QVariant(1e9), kMaxSplashPause},
        {QVariant(std::numeric_limits<double>::quiet_NaN()), 0},
        {QVariant(std::numeric_limits<double>::infinity()), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        EXPECT_DOUBLE_EQ(splashPauseSeconds(c.value), c.seconds);
    }
}

TEST(SplashPause, WaitsAsLongAsAsked)
{
    QElapsedTimer t;
    t.start();
    splashPause(0);
    EXPECT_LT(t.elapsed(), 1000); // no pause; the bound leaves room for a loaded machine
    t.restart();
    splashPause(0.2);
    // elapsed() counts whole milliseconds, so a pause of 0.2 s may read 199 instead of 200.
    EXPECT_GE(t.elapsed(), 199);
}

// The About box closes with 1 on a click anywhere in it and on Return.
TEST(AboutBox, ClickAnywhereOrReturnCloses)
{
    // The window is 370 by 320, so the first and third points lie just inside opposite corners.
    // The other two fall on text lines: the second line covers y 151 to 169 and the third 183 to
    // 201.
    const QPoint clicks[] = {{2, 2}, {185, 160}, {367, 317}, {185, 200}};
    for (const QPoint &at : clicks) {
        SCOPED_TRACE(at.x());
        MCAbout about;
        about.initForm(false);
        int code = -1;
        ASSERT_TRUE(withModal([&] { code = about.showForm(); },
                              [&](QWidget *w) {
                                  // mouseClick delivers to the widget it is given, whatever lies
                                  // over it. childAt first finds the topmost child at the point,
                                  // so a label standing above the button fails the test.
                                  QWidget *target = w->childAt(at);
                                  ASSERT_EQ(target, about.o_ButOk);
                                  QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(w, at));
                              }));
        EXPECT_EQ(code, 1);
        EXPECT_FALSE(about.o_DialogWindow->isVisible());
    }
    MCAbout about;
    about.initForm(false);
    int code = -1;
    withModal([&] { code = about.showForm(); }, [](QWidget *w) { QTest::keyClick(w, Qt::Key_Return); });
    EXPECT_EQ(code, 1);
}

TEST(AboutBox, HoldsThePictureAndTheFiveFixedLines)
{
    MCAbout about;
    about.initForm(false);
    EXPECT_EQ(about.refWindow, about.o_DialogWindow);
    EXPECT_EQ(about.o_DialogWindow->size(), QSize(370, 320));
    ASSERT_FALSE(about.o_Image->pixmap().isNull());
    EXPECT_EQ(about.o_Image->pixmap().size(), QSize(370, 320));
    QLabel *lines[] = {about.o_Version, about.o_Author, about.o_Home, about.o_Email, about.o_Date};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i]->geometry(), QRect(17, 119 + 32 * i, 336, 19));
        EXPECT_EQ(lines[i]->text(), QString::fromUtf8(kAboutLines[i]));
        EXPECT_EQ(lines[i]->font().pixelSize(), 16);
    }
    EXPECT_EQ(about.o_ButOk->geometry(), QRect(0, 0, 370, 320));
    // hideForm without a splash session does nothing.
    about.hideForm();
    EXPECT_NE(about.o_DialogWindow, nullptr);
}

TEST(Splash, ShowsShapedAsAModalSessionIgnoresClicksAndHides)
{
    MCAbout *splash = showSplash();
    ASSERT_NE(splash, nullptr);
    // QPointer turns null when the widget is destroyed, so the checks after hideSplash can tell a
    // freed window from a hidden one.
    QPointer<QWidget> w = splash->o_SplashWindow;
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(splash->p_SplashSession, w);
    EXPECT_EQ(QApplication::activeModalWidget(), w);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    // Shaped by the picture: the corners outside the piece are not part of it.
    EXPECT_FALSE(w->mask().isEmpty());
    EXPECT_FALSE(w->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(w->mask().contains(QPoint(185, 160)));

    // The click goes straight to the button that closes the About box. Events are run before the
    // check, so a close that was only queued would show up too.
    QTest::mouseClick(splash->o_ButOk, Qt::LeftButton, {}, QPoint(185, 160));
    QTest::keyClick(w, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(w->isVisible());

    hideSplash(splash);
    QApplication::processEvents();
    EXPECT_FALSE(w); // closed and freed
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The share of a window's pixels that the screen shows as the window draws
// them (0 where the window is hidden under another).
double shownShare(QWidget *w)
{
    const QImage own = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    const QImage screen =
        w->screen()->grabWindow(0, at.x(), at.y(), w->width(), w->height()).toImage().convertToFormat(QImage::Format_RGB32);
    // Images of different sizes cannot be compared pixel by pixel, and a null one would make the
    // final division 0 by 0.
    if (screen.size() != own.size() || own.isNull())
        return 0;
    qint64 same = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x) {
            const QRgb a = own.pixel(x, y), b = screen.pixel(x, y);
            // A pixel counts when its three channel differences add up to less than 24, which lets
            // slight colour changes pass. A grey of 200 against 207 gives 21 and counts; against
            // 208 it gives 24 and does not.
            same += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) < 24;
        }
    return double(same) / (double(own.width()) * own.height());
}

// A message during start-up (a missing language file, say) shows above the
// splash, which stays above the other windows, so that it can be read.
TEST(Splash, AMessageShownWhileItIsUpStandsAboveIt)
{
    tolva_test::TestWindowManager wm;
    if (!wm.ready())
        GTEST_SKIP() << "no window manager (openbox) on the test display";
    MCAbout *splash = showSplash();
    ASSERT_NE(splash, nullptr);
    OMessageBoxes boxes;
    const std::function<void()> shows[] = {
        [&] { boxes.showMessage("Could not find language file '/nowhere/english.lng' !"); },
        [&] { boxes.askYesNo("A question while the splash is up?"); },
    };
    for (const auto &show : shows) {
        double share = 0;
        ASSERT_TRUE(withModal(show, [&](QWidget *box) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
            // The splash and the box overlap: both stand in the screen's middle.
            EXPECT_TRUE(box->frameGeometry().intersects(splash->o_SplashWindow->frameGeometry()));
            QElapsedTimer t;
            t.start();
            // Measures again every 50 ms for up to 3 s, so a slow repaint only delays the test.
            // share keeps the last measurement, which is checked once the box has closed.
            while ((share = shownShare(box)) < 0.95 && t.elapsed() < 3000)
                QTest::qWait(50);
            // done(0) ends the dialog whichever buttons it has, so one callback serves both the
            // message and the question.
            static_cast<QDialog *>(box)->done(0);
        }));
        EXPECT_GE(share, 0.95);
    }
    hideSplash(splash);
}

TEST(CreditsBox, OkOrReturnClosesWithBlueHeadingAndBlackLine)
{
    MCCredits credits;
    credits.initForm();
    EXPECT_EQ(credits.o_Window->size(), QSize(336, 176));
    EXPECT_EQ(credits.o_Thanks->palette().color(QPalette::WindowText), QColor(0, 128, 255));
    EXPECT_EQ(credits.o_Names->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    EXPECT_EQ(credits.o_Names->text(), QString::fromUtf8(kCreditsLine));
    // The line is not cut: one line, as wide as its label at most.
    const QFontMetrics fm(credits.o_Names->font());
    EXPECT_LE(fm.horizontalAdvance(credits.o_Names->text()), credits.o_Names->width());
    EXPECT_LE(fm.height(), credits.o_Names->height());
    EXPECT_EQ(credits.o_ButOk->geometry(), QRect(113, 124, 110, 32));
    // Without a loaded language the captions are their keys.
    EXPECT_EQ(credits.o_Window->windowTitle(), QStringLiteral("Credits_FormCaption"));
    EXPECT_EQ(credits.o_Thanks->text(), QStringLiteral("L_Thanks"));
    EXPECT_EQ(credits.o_ButOk->text(), QStringLiteral("B_Ok"));

    // Both closers act on the same form, so the second round also shows that showForm works again
    // after a close.
    const std::function<void(QWidget *)> closers[] = {
        [&](QWidget *) { QTest::mouseClick(credits.o_ButOk, Qt::LeftButton); },
        [](QWidget *w) { QTest::keyClick(w, Qt::Key_Return); },
    };
    for (const auto &close : closers) {
        int code = -1;
        ASSERT_TRUE(withModal([&] { code = credits.showForm(); }, close));
        EXPECT_EQ(code, 1);
        EXPECT_FALSE(credits.o_Window->isVisible());
    }
}

} // namespace
