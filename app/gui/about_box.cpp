#include "app/gui/about_box.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QWindow>
#include <cmath>

#include "foundations/file_names.h"
#include "foundations/gui/form_kit.h"
#include "foundations/gui/gui_utils.h"
#include "foundations/gui/lang_gui.h"
#include "foundations/utils.h"

const char *const kAboutLines[5] = {
    "Mac Version 1.6",
    "By the Tolva Jigsaw Yemora team",
    "tolva-jigsaw.example",
    "contact@tolva-jigsaw.example",
    "October 6, 2024",
};
const char *const kCreditsLine = "Pictures: the artists of Debian's desktop themes";
const char *const kAboutPictureFile = "about_yem.gif";

namespace {

constexpr int kAboutW = 370, kAboutH = 320;

// Places a window in the middle of the screen it is on (the primary screen
// before it was shown).
void centreWindow(QWidget *w)
{
    const QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect r = w->frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    w->move(r.topLeft());
}

// The white glow under the box's lines. The offset is one pixel right and one
// up, as the lines' shadow falls in the box's unflipped coordinates.
void addGlow(QLabel *label)
{
    auto *glow = new QGraphicsDropShadowEffect(label);
    glow->setColor(Qt::white);
    glow->setOffset(1, -1);
    glow->setBlurRadius(2);
    label->setGraphicsEffect(glow);
}

} // namespace

// ---------------------------------------------------------------------------

MCAboutSplashWindow::MCAboutSplashWindow(const QRect &contentRect)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setGeometry(contentRect);
}

void MCAboutSplashWindow::setShape(const QPixmap &picture)
{
    if (picture.isNull() || !picture.hasAlpha()) {
        clearMask();
        return;
    }
    setMask(picture.mask());
}

// ---------------------------------------------------------------------------

MCAbout::~MCAbout()
{
    freeForm();
}

void MCAbout::initForm(bool isSplash)
{
    freeForm();
    p_IsSplash = isSplash;
    p_SplashSession = nullptr;

    const QRect content(0, 0, kAboutW, kAboutH);
    if (isSplash) {
        o_SplashWindow = new MCAboutSplashWindow(content);
        refWindow = o_SplashWindow;
    } else {
        o_DialogWindow = makeFormWindow(kAboutW, kAboutH);
        refWindow = o_DialogWindow;
    }

    // The picture comes from the resource folder itself: the file names do
    // not exist yet when the splash shows, and both use the same lookup.
    const QPixmap picture(QString::fromStdString(resourceFolderPath() + "/" + kAboutPictureFile));
    o_Image = new QLabel(refWindow);
    o_Image->setGeometry(content);
    o_Image->setAlignment(Qt::AlignCenter);
    if (!picture.isNull())
        o_Image->setPixmap(picture);
    if (o_SplashWindow)
        o_SplashWindow->setShape(picture);

    QLabel **lines[5] = {&o_Version, &o_Author, &o_Home, &o_Email, &o_Date};
    for (int i = 0; i < 5; ++i) {
        QLabel *l = makeLabel(refWindow, "menu", 16, 0x000000, myRect(17, 119 + 32 * i, 336, 19), Qt::AlignCenter);
        setCaption(l, QString::fromUtf8(kAboutLines[i]));
        addGlow(l);
        *lines[i] = l;
    }

    // A transparent button over the whole box: a click anywhere, or Return,
    // presses it.
    o_ButOk = makeButton(refWindow, 1, true, myRect(0, 0, kAboutW, kAboutH), [this] { butOkPressed(); });
    o_ButOk->setFlat(true);
    o_ButOk->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; background: transparent; color: transparent; padding: 0; }"));
    o_ButOk->setText(QStringLiteral("OK"));
}

int MCAbout::showForm()
{
    if (!refWindow)
        return 0;
    centreWindow(refWindow);
    if (p_IsSplash) {
        beginModalSession(o_SplashWindow);
        p_SplashSession = o_SplashWindow;
        // The start-up holds the event loop for a while after this: the
        // splash is painted as soon as it is on the screen, not when the loop
        // next runs (until then it would show as an unpainted silhouette).
        QElapsedTimer clock;
        clock.start();
        while (o_SplashWindow->windowHandle() && !o_SplashWindow->windowHandle()->isExposed() &&
               clock.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        o_SplashWindow->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return 0;
    }
    const int code = o_DialogWindow->exec();
    o_DialogWindow->hide();
    return code;
}

void MCAbout::hideForm()
{
    if (!p_SplashSession)
        return;
    QWidget *w = p_SplashSession;
    p_SplashSession = nullptr;
    endModalSession(w);
    w->close();
}

void MCAbout::freeForm()
{
    // The controls are children of the window and go with it.
    o_Image = o_Version = o_Author = o_Home = o_Email = o_Date = nullptr;
    o_ButOk = nullptr;
    delete o_SplashWindow;
    o_SplashWindow = nullptr;
    delete o_DialogWindow;
    o_DialogWindow = nullptr;
    refWindow = nullptr;
    p_SplashSession = nullptr;
}

void MCAbout::butOkPressed()
{
    if (!p_IsSplash && o_DialogWindow)
        o_DialogWindow->done(1);
}

void MCAbout::labelHomePressed()
{
    // The web links (and with them the home page) are opened by the settings'
    // site-page function; the line has no target, so nothing is done here.
}

// ---------------------------------------------------------------------------

MCCredits::~MCCredits()
{
    freeForm();
}

void MCCredits::initForm()
{
    freeForm();
    o_Window = makeFormWindow(336, 176);
    o_Thanks = makeLabel(o_Window, "menu", 18, 0xFF8000, myRect(20, 20, 296, 22), Qt::AlignCenter);
    o_Names = makeLabel(o_Window, "menu", 15, 0x000000, myRect(20, 70, 296, 22), Qt::AlignCenter);
    // The line stays one line inside its label: its font shrinks until it fits
    // (the fonts of this system may run wider than the box was drawn for).
    setCaption(o_Names, QString::fromUtf8(kCreditsLine), 9);
    o_ButOk = makeButton(o_Window, 1, true, myRect(113, 124, 110, 32), [this] { butOkPressed(); });
    translateForm();
}

int MCCredits::showForm()
{
    if (!o_Window)
        return 0;
    centreWindow(o_Window);
    const int code = o_Window->exec();
    o_Window->hide();
    return code;
}

void MCCredits::freeForm()
{
    o_Thanks = o_Names = nullptr;
    o_ButOk = nullptr;
    delete o_Window;
    o_Window = nullptr;
}

void MCCredits::translateForm()
{
    if (!o_Window)
        return;
    o_Window->setWindowTitle(langText("Credits_FormCaption"));
    setCaption(o_Thanks, langText("L_Thanks"));
    setCaption(o_ButOk, langText("B_Ok"));
}

void MCCredits::butOkPressed()
{
    if (o_Window)
        o_Window->done(1);
}

// ---------------------------------------------------------------------------

double splashPauseSeconds(const QVariant &value)
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok || !std::isfinite(d) || d <= 0)
        return 0;
    return std::min(d, kMaxSplashPause);
}

QVariant splashPauseSetting()
{
    QSettings settings(QStringLiteral("Tolva"), QString::fromUtf8(kAppTitle));
    return settings.value(QStringLiteral("NSWindowResizeTime"));
}

void splashPause(double seconds)
{
    const double t0 = nowTime();
    while (nowTime() - t0 < seconds)
        waitRunLoop(std::min(0.05, seconds - (nowTime() - t0)));
}

MCAbout *showSplash()
{
    auto *about = new MCAbout;
    about->initForm(true);
    about->showForm();
    splashPause(splashPauseSeconds(splashPauseSetting()));
    return about;
}

void hideSplash(MCAbout *about)
{
    if (!about)
        return;
    about->hideForm();
    about->freeForm();
    delete about;
}

void showAboutBox()
{
    MCAbout about;
    about.initForm(false);
    about.showForm();
    about.freeForm();
}

void showCreditsBox()
{
    MCCredits credits;
    credits.initForm();
    credits.showForm();
    credits.freeForm();
}
