// The start-up splash, the About box and the Credits box: small windows of
// fixed content, made when needed and freed right after use.
//
// The splash and the About box are one class, MCAbout: in splash mode a
// borderless window shaped by its picture, floating above the others and
// shown as a modal session while start-up goes on; in dialog mode a titled
// modal box that a click anywhere or Return closes.
#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>

class OFormWindow;
class QLabel;
class QPushButton;

// The splash's window: borderless, with a clear background, above normal
// windows, so that only the picture shows. Its shape follows the picture's
// opaque pixels (setShape), so that it keeps the picture's outline also
// where no compositor draws the clear background.
class MCAboutSplashWindow : public QWidget {
    Q_OBJECT
public:
    explicit MCAboutSplashWindow(const QRect &contentRect);
    // Limits the window to the opaque pixels of the picture (no limit for a
    // null picture).
    void setShape(const QPixmap &picture);
};

class MCAbout {
public:
    MCAbout() = default;
    ~MCAbout();
    MCAbout(const MCAbout &) = delete;
    MCAbout &operator=(const MCAbout &) = delete;

    // Builds the 370 x 320 box: the picture, the five text lines and the
    // transparent button over the whole box.
    void initForm(bool isSplash);
    // Splash: begins the modal session and returns at once. Dialog: runs the
    // box modally and hides it when the run ends; returns the run's code
    // (0 in splash mode).
    int showForm();
    // Ends the splash's session and closes the splash; nothing without a session.
    void hideForm();
    void freeForm();
    void butOkPressed();
    // The web-site line's action; like the line in the box, it is connected
    // to nothing, so it never runs from a click.
    void labelHomePressed();

    MCAboutSplashWindow *o_SplashWindow = nullptr;
    OFormWindow *o_DialogWindow = nullptr;
    QWidget *refWindow = nullptr;
    QLabel *o_Image = nullptr;
    QLabel *o_Version = nullptr;
    QLabel *o_Author = nullptr;
    QLabel *o_Home = nullptr;
    QLabel *o_Email = nullptr;
    QLabel *o_Date = nullptr;
    QPushButton *o_ButOk = nullptr;
    bool p_IsSplash = false;
    QPointer<QWidget> p_SplashSession; // the window of the running session, null when none
};

class MCCredits {
public:
    MCCredits() = default;
    ~MCCredits();
    MCCredits(const MCCredits &) = delete;
    MCCredits &operator=(const MCCredits &) = delete;

    void initForm();
    // Runs the box modally, hides it when the run ends; returns the run's code.
    int showForm();
    void freeForm();
    void translateForm();
    void butOkPressed();

    OFormWindow *o_Window = nullptr;
    QLabel *o_Thanks = nullptr;
    QLabel *o_Names = nullptr;
    QPushButton *o_ButOk = nullptr;
};

// The fixed lines of the About box, top to bottom, and the Credits line.
extern const char *const kAboutLines[5];
extern const char *const kCreditsLine;
// The picture's file name in the resource folder.
extern const char *const kAboutPictureFile;

// The splash pause in seconds from the value of the user default
// "NSWindowResizeTime": a number of seconds, 0 when it is absent or not a
// number, and never more than kMaxSplashPause, so a stray value cannot hold
// start-up for long.
inline constexpr double kMaxSplashPause = 5.0;
double splashPauseSeconds(const QVariant &value);
// The user default "NSWindowResizeTime" of the application's settings.
QVariant splashPauseSetting();
// Waits that long with the splash on the screen. Events other than the
// player's input are served meanwhile, so the splash is drawn and the window
// system sees a live program.
void splashPause(double seconds);

// Makes the splash, shows it and pauses (splashPauseSeconds of the user
// default); the caller keeps the object until hideSplash.
MCAbout *showSplash();
// Hides and frees the splash; null does nothing.
void hideSplash(MCAbout *about);
// The About box, from opening to release.
void showAboutBox();
// The Credits box, from opening to release.
void showCreditsBox();
