// The main window controller: the main window, its play view, menu bar and
// toolbar from the interface file (main_window.ui), the life cycle of the
// long-lived objects of the play table (initForm, releaseForm), the
// immediate redraw, the window's delegate and the autosave timer.
#pragma once

#include <QMainWindow>
#include <QObject>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

class QMenuBar;
class QSoundEffect;
class QTimer;
class QToolBar;
class MCMainForm;
class MCMainView;
namespace Ui {
class MainWindow;
}

// The main window: hands its close, resize and minimise notices to the
// main form's delegate methods. Restored from maximised (or full screen), it
// keeps its whole frame, title bar included, on the screen.
class MCMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MCMainWindow(MCMainForm *form);
    // Closes without asking (the shutdown has already asked).
    void closeUnasked();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Moves and shrinks the window, when it is neither maximised nor full
    // screen, so that its frame lies in the screen's available area.
    void fitFrameToScreen();

    MCMainForm *form_;
    bool closingUnasked_ = false;
    // Runs fitFrameToScreen once the window manager's restore has settled.
    QTimer *restoreFit_ = nullptr;
    double restoreStart_ = 0;
};

class MCMainForm : public QObject {
    Q_OBJECT
public:
    // Loads the interface file: the main window with its view, menu bar and
    // toolbar; then awakeFromNib.
    MCMainForm();
    ~MCMainForm() override;

    // Outlets. The menu items are published by number (arMainMenuItems).
    MCMainWindow *MainWindow = nullptr;
    MCMainView *MainView = nullptr;
    QToolBar *MainToolBar = nullptr;
    QMenuBar *o_MainMenu = nullptr;

    // Draws the main view at once, outside its frame timer.
    void redrawRect();
    // Sets the globals and the window's frame and colour; runs once.
    void awakeFromNib();
    // Shows the main window maximised and waits (serving no input) until the
    // view has its drawing context and the window is placed, at most a few
    // seconds; then fixes the largest view from the placed view. False when
    // the view got no context.
    bool waitForView();
    // Makes the long-lived objects; once, by the start-up.
    void initForm();
    // Frees them and lets go of the window; once, by the shutdown.
    void releaseForm();

    // Menu and toolbar commands. Each checks its own enabling rule first, so
    // a shortcut that fires before the items were updated does nothing.
    void MenuAppOptions();
    void MenuAppAbout();
    void MenuAppHide();
    void MenuAppQuit();
    void MenuFileOpen();
    void MenuFileLast(int tag);
    void MenuFileSave();
    void MenuFileSaveAs();
    void MenuFileDownload();
    void MenuGameSide0();
    void MenuGameSide1();
    void MenuGameThumb();
    void MenuGameSelectAll();
    void MenuGameArrangeJigs();
    void MenuGameGatherLostJigs();
    void MenuGameInfo();
    void MenuGameBkgAll();
    void MenuGameBkgCur();
    void MenuGameGlass();
    void MenuGameWeight();
    void MenuPocketsPocket(int tag);
    void MenuPocketsTile();
    void MenuPocketsCascade();
    void MenuHelpCont();
    void MenuHelpQuick();
    void MenuHelpHomeSite();
    void MenuHelpHomePage();
    void MenuHelpSystemReport();
    void MenuHelpCredits();

    // Enables the menu items and toolbar buttons by their rules
    // (app/commands.h) and sets the check marks of the sides, pockets and
    // weight; run when a menu opens, after every command and on a slow tick.
    void validateCommands();

    // The toolbar stays as the interface file lays it out.
    void setupToolbar();

    // Window delegate.
    bool windowShouldClose();
    void windowDidUpdate();
    void windowDidResize();
    void windowDidMiniaturize();
    void windowDidDeminiaturize();

    // Every 5 seconds: the autosave when one is due and no modal dialog,
    // popup or menu is up.
    void AutoSaveTimer();

    // The autosave timer while the form is initialised, else null.
    QTimer *autosaveTimer() const { return autosaveTimer_; }

private:
    // Waits (serving no input) until the window manager has placed the shown
    // window and its geometry has settled, at most a few seconds.
    void waitForPlacement();
    void publishMenuItems();
    // The toolbar buttons' pictures, in button order.
    void setToolbarImages();
    void connectCommands();
    // Whether menu item `item` (and the button that shares its command) can run now.
    bool canRun(int item) const;

    std::unique_ptr<Ui::MainWindow> ui;
    QTimer *autosaveTimer_ = nullptr;
    QTimer *validateTimer_ = nullptr;
    bool awoken_ = false;
    bool initialised_ = false;
};

extern MCMainForm *pMainForm;
extern MCMainWindow *pMainWindow;
extern MCMainView *pMainView;

// Set by the window's resize, turned into a redraw on the next window update.
extern uint8_t bWinResized;

// The join and win sounds of the resources "set" and "win" (.wav); null when
// the file is missing (then nothing plays).
extern QSoundEffect *iSoundSet;
extern QSoundEffect *iSoundWin;

// The main window's title: the text, with the mark that shows unsaved changes.
void setMainWindowTitle(const std::string &title);
