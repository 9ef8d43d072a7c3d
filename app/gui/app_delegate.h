// The application's delegate: start-up and shutdown of the game, in the
// order the rest of the program relies on.
#pragma once

#include <QObject>
#include <QPointer>

class MCMainForm;

class MCAppDelegate : public QObject {
    Q_OBJECT
public:
    MCAppDelegate();
    ~MCAppDelegate() override;

    // Loads the interface file (the main form with its window, view and
    // menus) and shows the main window with its view ready to draw.
    void loadInterface();

    // The start-up: splash, main form, dialogs, then the open flow. A start
    // takes at least kMinStartSeconds from the splash to its end.
    void applicationDidFinishLaunching();
    // The shutdown: true when the application may end now (it has then
    // freed everything), false when the player cancelled.
    bool applicationShouldTerminate();
    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }
    void applicationDidHide();
    void applicationDidUnhide();

    // Whether a quit may start: not while the start-up runs, not twice.
    bool canTerminate() const { return !startingUp_ && !terminated_; }
    // The main window was closed: the application ends, unless its shutdown
    // is cancelled, and then the window comes back.
    void lastWindowClosed();
    // The platform's terminate action: the shutdown, then the event loop ends.
    void terminate();
    bool terminated() const { return terminated_; }

private:
    QPointer<MCMainForm> form_;
    bool startingUp_ = false;
    bool terminated_ = false;
    bool hidden_ = false;
};

inline constexpr double kMinStartSeconds = 2.0;

// The one delegate, set while it exists.
extern MCAppDelegate *pAppDelegate;

// The Quit command: the delegate's terminate action.
void terminateApplication();
