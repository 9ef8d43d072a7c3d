/*
 * Builds the main window, numbers its menu items and toolbar buttons, and leads both to the same
 * command methods, which ask canRun before they act. The constructor sets the global pointers;
 * initForm then makes the play objects and needs the view's drawing context, which waitForView
 * waits for. MCMainWindow passes its window events on to the form. Two timers run beside them, one
 * for the autosave and one for the enabling rules. releaseForm undoes initForm in an order that
 * stops the timers first, and schedules the form's own deletion.
 */
#include "app/gui/main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QMenuBar>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QScreen>
#include <QSoundEffect>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWindow>
#include <algorithm>

#include "table/app_state.h"
#include "app/game_files.h"
#include "app/gui/game_files_gui.h"
#include "app/gui/help_form.h"
#include "app/gui/system_report_gui.h"
#include "app/gui/about_box.h"
#include "app/gui/color_form.h"
#include "app/gui/info_form.h"
#include "app/gui/options_form.h"
#include "library/gui/download_form.h"
#include "app/commands.h"
#include "app/gui/file_flows.h"
#include "app/last_files.h"
#include "app/settings.h"
#include "library/gui/thumb_grid.h"
#include "app/gui/app_delegate.h"
#include "app/gui/play_host_gui.h"
#include "builder/knobs.h"
#include "builder/piece_images.h"
#include "builder/pieces.h"
#include "foundations/file_names.h"
#include "foundations/interaction.h"
#include "foundations/gui/form_kit.h"
#include "foundations/gui/gl_context.h"
#include "foundations/gui/gl_textures.h"
#include "foundations/gui/gui_utils.h"
#include "foundations/gui/lang_gui.h"
#include "foundations/lang.h"
#include "foundations/log.h"
#include "foundations/utils.h"
#include "library/gui/thumb_grid.h"
#include "table/autosave_state.h"
#include "table/mouse.h"
#include "table/gui/jig_draw.h"
#include "table/gui/main_view.h"
#include "table/gui/scene.h"
#include "table/gui/sounds.h"
#include "table/gui/tools_draw.h"
#include "table/gui/win_draw.h"
#include "table/piece_ops.h"
#include "table/play_globals.h"
#include "table/play_picture.h"
#include "table/play_tools.h"
#include "table/pockets.h"
#include "table/weight.h"
#include "table/windows.h"
#include "ui_main_window.h"

// The three pointers are set together in awakeFromNib and go back to null in releaseForm, or in
// the destructor when the form was not released before.
MCMainForm *pMainForm = nullptr;
MCMainWindow *pMainWindow = nullptr;
MCMainView *pMainView = nullptr;
uint8_t bWinResized = 0;
QSoundEffect *iSoundSet = nullptr;
QSoundEffect *iSoundWin = nullptr;

namespace {

// The images of the toolbar buttons by number.
constexpr const char *kToolbarImages[kToolbarItemNum] = {
    "tb_open.png",   "tb_save.png",         "tb_download.png",     "tb_bkg.png",
    "tb_bkg_cur.png", "tb_thumb.png",       "tb_info.png",         "tb_side1.png",
    "tb_side2.png",  "tb_pocket_empty.png", "tb_pocket_empty.png", "tb_pocket_empty.png",
    "tb_pocket_empty.png", "tb_select.png", "tb_arrange.png",      "tb_glass.png",
    "tb_weight.png", "tb_options.png",      "tb_help.png",
};

// A sound of the resource folder; null (and one line in the log) when its
// file is missing or unusable.
QSoundEffect *loadSound(const std::string &name)
{
    // Needs pFileNames, so initForm loads the sounds after making it. The name "set" becomes the
    // resource path followed by "/set.wav".
    return createSystemSound(pFileNames->sResourcePath + "/" + name + ".wav");
}

} // namespace

void setMainWindowTitle(const std::string &title)
{
    // Qt replaces the [*] by its mark for unsaved changes while the window is flagged as modified,
    // and otherwise shows nothing there. Without a window the title is dropped.
    if (pMainWindow)
        pMainWindow->setWindowTitle(QString::fromStdString(title) + QStringLiteral("[*]"));
}

// ---------------------------------------------------------------------------

namespace {

// The window manager restores a window in several steps (its state, then its
// geometry and frame): the frame is fitted once they have been still this
// long, or this long after the restore at the latest.
constexpr int kRestoreSettleMs = 100;
constexpr double kRestoreLatestSeconds = 1.0;

} // namespace

// The timer is a child of the window and goes with it. It is not started here: changeEvent starts
// it when a restore begins.
MCMainWindow::MCMainWindow(MCMainForm *form) : form_(form)
{
    restoreFit_ = new QTimer(this);
    // Single shot, and start() on a running timer begins its wait anew, so a series of moves and
    // resizes ends in one call of fitFrameToScreen.
    restoreFit_->setSingleShot(true);
    restoreFit_->setInterval(kRestoreSettleMs);
    connect(restoreFit_, &QTimer::timeout, this, &MCMainWindow::fitFrameToScreen);
}

void MCMainWindow::fitFrameToScreen()
{
    // The state is tested again because the user may have maximised or minimised the window during
    // the wait.
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    const QScreen *s = screen();
    if (!s)
        return;
    const QRect avail = s->availableGeometry();
    const QRect frame = frameGeometry();
    if (avail.contains(frame))
        return;
    // The widths of the title bar and borders are the gaps between frame and inner area. The right
    // and bottom edges of both QRects are inclusive, so plain differences are exact: a frame top
    // at 0 and an inner top at 30 give a top margin of 30.
    const QRect inner = geometry();
    const QMargins around(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                          frame.bottom() - inner.bottom());
    // The size is cut before the position is clamped, otherwise the upper bound could fall below
    // the lower one, which std::clamp does not allow. With an available width of 1920 from 0, a
    // frame 2000 wide becomes 1920, and both bounds are then 0.
    QRect fitted(frame.topLeft(), frame.size().boundedTo(avail.size()));
    fitted.moveLeft(std::clamp(fitted.left(), avail.left(), avail.right() + 1 - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), avail.top(), avail.bottom() + 1 - fitted.height()));
    // setGeometry takes the inner area, so the frame's margins come off again. The resulting move
    // and resize events do not start another fit, since the single-shot timer has already stopped.
    setGeometry(fitted.marginsRemoved(around));
}

void MCMainWindow::closeUnasked()
{
    // close() calls closeEvent before it returns, so the flag has to be up just for the length of
    // this call.
    closingUnasked_ = true;
    close();
    closingUnasked_ = false;
}

void MCMainWindow::closeEvent(QCloseEvent *event)
{
    // This way out skips both the question and lastWindowClosed.
    if (closingUnasked_) {
        event->accept();
        return;
    }
    // Ignoring the event keeps the window open, for instance when the user backs out of the
    // question about unsaved changes.
    if (!form_->windowShouldClose()) {
        event->ignore();
        return;
    }
    event->accept();
    if (pAppDelegate)
        pAppDelegate->lastWindowClosed();
}

void MCMainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    form_->windowDidResize();
    // Extends a wait that is already running and does not begin one, so ordinary resizing by the
    // user is left alone. Restored at 0 s with events at 0.05 and 0.12 s, the window is fitted at
    // about 0.22 s. Events later than one second after the restore no longer extend the wait, so a
    // window that keeps moving is fitted too.
    if (restoreFit_->isActive() && nowTime() - restoreStart_ < kRestoreLatestSeconds)
        restoreFit_->start();
}

void MCMainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // Same rule as in resizeEvent: a window manager may move the window without resizing it, and
    // that also counts as not yet settled.
    if (restoreFit_->isActive() && nowTime() - restoreStart_ < kRestoreLatestSeconds)
        restoreFit_->start();
}

void MCMainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Qt delivers WindowStateChange as a QWindowStateChangeEvent, which carries the old state; the
    // new one is read from the window itself.
    const auto *e = static_cast<QWindowStateChangeEvent *>(event);
    const bool was = e->oldState() & Qt::WindowMinimized;
    const bool is = windowState() & Qt::WindowMinimized;
    if (is && !was)
        form_->windowDidMiniaturize();
    else if (was && !is)
        form_->windowDidDeminiaturize();
    // Restored from the screen-filling states: the window manager gives the
    // window the geometry it had before, which awakeFromNib set for the inner
    // area, not the frame, so the title bar would lie above the screen.
    const Qt::WindowStates filling = Qt::WindowMaximized | Qt::WindowFullScreen;
    // Minimising a maximised window also leaves the old state with a filling bit, but it is no
    // restore, so a new state with the minimised bit is left out.
    if ((e->oldState() & filling) && !(windowState() & (filling | Qt::WindowMinimized))) {
        restoreStart_ = nowTime();
        restoreFit_->start();
    }
}

// ---------------------------------------------------------------------------

MCMainForm::MCMainForm() : ui(std::make_unique<Ui::MainWindow>())
{
    // The window has no parent and is deleted by the form's destructor. The view, toolbar and menu
    // bar pointers below are borrowed from it.
    MainWindow = new MCMainWindow(this);
    ui->setupUi(MainWindow);
    MainView = ui->MainView;
    MainToolBar = ui->MainToolBar;
    o_MainMenu = ui->o_MainMenu;
    // The buttons show their pictures from the first frame on, never their
    // labels, at the size they are drawn at (32 x 32): the toolbar has its
    // final height before the window is placed and the largest view is fixed.
    MainToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    MainToolBar->setIconSize(QSize(32, 32));
    // Works on the toolbar's own action list, because arToolbarItems is filled later, in initForm.
    setToolbarImages();
    awakeFromNib();
}

MCMainForm::~MCMainForm()
{
    // After releaseForm the globals are already null and this is skipped; the test also keeps the
    // pointers of another form, should one have taken over.
    if (pMainForm == this) {
        pMainForm = nullptr;
        pMainWindow = nullptr;
        pMainView = nullptr;
    }
    // Takes the view, the toolbar and the restore timer along, as they are children of the window.
    delete MainWindow;
}

void MCMainForm::redrawRect()
{
    if (MainView)
        MainView->drawRect();
}

void MCMainForm::awakeFromNib()
{
    // The flag stays set for the life of the form, so a second call cannot reset the geometry of a
    // window already placed.
    if (awoken_)
        return;
    awoken_ = true;
    pMainForm = this;
    pMainWindow = MainWindow;
    pMainView = MainView;
    // The window fills the screen's visible area.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        MainWindow->setGeometry(screen->availableGeometry());
    QPalette pal = MainWindow->palette();
    pal.setColor(QPalette::Window, colorFromRGB(0xC8C8C8));
    MainWindow->setPalette(pal);
}

bool MCMainForm::waitForView()
{
    // Maximised, a window manager fits the whole frame (title bar and
    // borders) into the screen's available area; without one the window
    // keeps the geometry awakeFromNib gave it, which is that area.
    if (!MainWindow->isVisible())
        MainWindow->showMaximized();
    // Events are served in steps of 10 ms until the view has a valid context, for at most 5
    // seconds. Without a context the method still goes on to the placement and reports false at
    // the end.
    const double t0 = nowTime();
    auto ready = [this] { return MainView->context() && MainView->context()->isValid(); };
    while (!ready() && nowTime() - t0 < 5.0)
        waitRunLoop(0.01);
    if (!ready())
        logLine("main view: no OpenGL context; the table cannot be drawn");
    waitForPlacement();
    // The view's first context fixed the largest view before the window was
    // placed: the window manager had not yet added its title bar.
    MainView->fixMaxViewSize();
    return ready();
}

void MCMainForm::waitForPlacement()
{
    // A window manager maps a window once it has placed it, so the window is
    // exposed only then (without one, at once). Some place it again just
    // after: the geometry is taken once it has been still for a moment.
    const double t0 = nowTime();
    // The clock t0 covers both loops of this method, so waiting for exposure and for a still
    // geometry take about 3 seconds together, not each.
    QWindow *w = MainWindow->windowHandle();
    while (w && !w->isExposed() && nowTime() - t0 < 3.0)
        waitRunLoop(0.01);
    // The first fix limited the view; the placed window may give it more room.
    MainView->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QRect frame = MainWindow->frameGeometry();
    QSize view = MainView->size();
    // The time of the last change. Each new frame or view size sets it forward: with changes at
    // 0.05 and 0.12 s the loop ends at about 0.22 s. The view size is watched too, since it can
    // change while the frame stays the same.
    double still = nowTime();
    while (nowTime() - still < 0.1 && nowTime() - t0 < 3.0) {
        waitRunLoop(0.01);
        if (MainWindow->frameGeometry() != frame || MainView->size() != view) {
            frame = MainWindow->frameGeometry();
            view = MainView->size();
            still = nowTime();
        }
    }
}

void MCMainForm::publishMenuItems()
{
    // The position in this list is the item's number, used by connectCommands, canRun,
    // validateCommands and the literal numbers in the command methods. Inserting a line shifts all
    // that follow, so those numbers must move with it. The three null entries hold 37 to 39 free,
    // which keeps Help at 40; code that walks the array must allow for null.
    const std::array<QAction *, kMainMenuItemNum> items = {
        ui->o_MenuApp->menuAction(),
        ui->o_MenuAppAbout,
        ui->o_MenuAppOptions,
        ui->o_MenuAppHide,
        ui->o_MenuAppHideOthers,
        ui->o_MenuAppShowAll,
        ui->o_MenuAppQuit,
        ui->o_MenuFile->menuAction(),
        ui->o_MenuFileOpen,
        ui->o_MenuFileOpenRecent->menuAction(),
        ui->o_MenuFileLast0,
        ui->o_MenuFileLast1,
        ui->o_MenuFileLast2,
        ui->o_MenuFileLast3,
        ui->o_MenuFileSave,
        ui->o_MenuFileSaveAs,
        ui->o_MenuFileSaveSolvedImage,
        ui->o_MenuFileDownload,
        ui->o_MenuGame->menuAction(),
        ui->o_MenuGameSide0,
        ui->o_MenuGameSide1,
        ui->o_MenuGameThumb,
        ui->o_MenuGameBkgAll,
        ui->o_MenuGameBkgCur,
        ui->o_MenuGameInfo,
        ui->o_MenuGameSelectAll,
        ui->o_MenuGameArrangeJigs,
        ui->o_MenuGameGatherLostJigs,
        ui->o_MenuGameGlass,
        ui->o_MenuGameWeight,
        ui->o_MenuPockets->menuAction(),
        ui->o_MenuPocketsPocket0,
        ui->o_MenuPocketsPocket1,
        ui->o_MenuPocketsPocket2,
        ui->o_MenuPocketsPocket3,
        ui->o_MenuPocketsTile,
        ui->o_MenuPocketsCascade,
        nullptr,
        nullptr,
        nullptr,
        ui->o_MenuHelp->menuAction(),
        ui->o_MenuHelpCont,
        ui->o_MenuHelpQuick,
        ui->o_MenuHelpSiteHome,
        ui->o_MenuHelpGameHome,
        ui->o_MenuHelpReport,
        ui->o_MenuHelpCredits,
    };
    for (int i = 0; i < kMainMenuItemNum; ++i)
        arMainMenuItems[i] = items[i];
    // Tags: the recent files and the pockets by position.
    for (int k = 0; k < 4; ++k) {
        // The recent files lie at 10 to 13 and the pockets at 31 to 34, so the tag is the distance
        // from the first of the group: item 33 gets tag 2.
        arMainMenuItems[10 + k]->setData(k);
        arMainMenuItems[31 + k]->setData(k);
        // The recent-file items show only once the list has that many entries.
        arMainMenuItems[10 + k]->setVisible(false);
    }

    const std::array<QMenu *, kMainMenuNum> menus = {ui->o_MenuApp, ui->o_MenuFile, ui->o_MenuGame,
                                                     ui->o_MenuPockets, ui->o_MenuHelp};
    for (int i = 0; i < kMainMenuNum; ++i)
        arMainMenus[i] = menus[i];

    // The same order as kToolbarImages, since setToolbarImages gives out its pictures by position.
    // The four pocket buttons are 9 to 12.
    const std::array<QAction *, kToolbarItemNum> buttons = {
        ui->TB_BUT_OPEN,    ui->TB_BUT_SAVE,    ui->TB_BUT_DOWNLOAD, ui->TB_BUT_BKG_ALL, ui->TB_BUT_BKG_CUR,
        ui->TB_BUT_THUMB,   ui->TB_BUT_INFO,    ui->TB_BUT_SIDE0,    ui->TB_BUT_SIDE1,   ui->TB_BUT_POCKET0,
        ui->TB_BUT_POCKET1, ui->TB_BUT_POCKET2, ui->TB_BUT_POCKET3,  ui->TB_BUT_SELECT,  ui->TB_BUT_ARRANGE,
        ui->TB_BUT_GLASS,   ui->TB_BUT_WEIGHT,  ui->TB_BUT_OPTIONS,  ui->TB_BUT_HELP,
    };
    for (int n = 0; n < kToolbarItemNum; ++n) {
        QAction *b = buttons[n];
        b->setData(n);
        b->setText(QString::number(n));
        arToolbarItems[n] = b;
    }
}

void MCMainForm::setToolbarImages()
{
    // Counts buttons without separators. The number moves on even when a picture cannot be loaded,
    // so a missing file leaves one button without its icon and the later ones keep their own.
    int n = 0;
    for (QAction *a : MainToolBar->actions()) {
        if (a->isSeparator() || n >= kToolbarItemNum)
            continue;
        const QPixmap pix = appImageNamed(kToolbarImages[n++]);
        if (!pix.isNull())
            a->setIcon(QIcon(pix));
    }
}

void MCMainForm::connectCommands()
{
    // Every command, from its menu item and from its toolbar button; the
    // items are enabled again after each one.
    auto command = [this](QAction *a, auto method) {
        // Empty slots are passed over. The form is the context object of the connection, so Qt
        // drops the connection when the form is deleted.
        if (a)
            connect(a, &QAction::triggered, this, [this, method] {
                (this->*method)();
                // Harmless should the command have led to releaseForm: initialised_ is then false
                // and validateCommands returns at once, while deleteLater keeps the form itself
                // alive until the event loop runs again.
                validateCommands();
            });
    };
    auto tagged = [this](QAction *a, void (MCMainForm::*method)(int), int tag) {
        if (a)
            connect(a, &QAction::triggered, this, [this, method, tag] {
                (this->*method)(tag);
                validateCommands();
            });
    };
    command(arMainMenuItems[1], &MCMainForm::MenuAppAbout);
    command(arMainMenuItems[2], &MCMainForm::MenuAppOptions);
    command(arMainMenuItems[3], &MCMainForm::MenuAppHide);
    command(arMainMenuItems[6], &MCMainForm::MenuAppQuit);
    command(arMainMenuItems[8], &MCMainForm::MenuFileOpen);
    // One pass wires the recent file, the pocket item and the pocket button of the same position.
    // For k = 2 these are the third recent file, item 33 and button 11, the last two with the same
    // method and tag.
    for (int k = 0; k < 4; ++k) {
        tagged(arMainMenuItems[kMenuItemLast0 + k], &MCMainForm::MenuFileLast, k);
        tagged(arMainMenuItems[31 + k], &MCMainForm::MenuPocketsPocket, k);
        tagged(arToolbarItems[9 + k], &MCMainForm::MenuPocketsPocket, k);
    }
    command(arMainMenuItems[14], &MCMainForm::MenuFileSave);
    command(arMainMenuItems[15], &MCMainForm::MenuFileSaveAs);
    command(arMainMenuItems[17], &MCMainForm::MenuFileDownload);
    command(arMainMenuItems[19], &MCMainForm::MenuGameSide0);
    command(arMainMenuItems[20], &MCMainForm::MenuGameSide1);
    command(arMainMenuItems[21], &MCMainForm::MenuGameThumb);
    command(arMainMenuItems[22], &MCMainForm::MenuGameBkgAll);
    command(arMainMenuItems[23], &MCMainForm::MenuGameBkgCur);
    command(arMainMenuItems[24], &MCMainForm::MenuGameInfo);
    command(arMainMenuItems[25], &MCMainForm::MenuGameSelectAll);
    command(arMainMenuItems[26], &MCMainForm::MenuGameArrangeJigs);
    command(arMainMenuItems[27], &MCMainForm::MenuGameGatherLostJigs);
    command(arMainMenuItems[28], &MCMainForm::MenuGameGlass);
    command(arMainMenuItems[29], &MCMainForm::MenuGameWeight);
    command(arMainMenuItems[35], &MCMainForm::MenuPocketsTile);
    command(arMainMenuItems[36], &MCMainForm::MenuPocketsCascade);
    command(arMainMenuItems[41], &MCMainForm::MenuHelpCont);
    command(arMainMenuItems[42], &MCMainForm::MenuHelpQuick);
    command(arMainMenuItems[43], &MCMainForm::MenuHelpHomeSite);
    command(arMainMenuItems[44], &MCMainForm::MenuHelpHomePage);
    command(arMainMenuItems[45], &MCMainForm::MenuHelpSystemReport);
    command(arMainMenuItems[46], &MCMainForm::MenuHelpCredits);

    command(arToolbarItems[0], &MCMainForm::MenuFileOpen);
    command(arToolbarItems[1], &MCMainForm::MenuFileSave);
    command(arToolbarItems[2], &MCMainForm::MenuFileDownload);
    command(arToolbarItems[3], &MCMainForm::MenuGameBkgAll);
    command(arToolbarItems[4], &MCMainForm::MenuGameBkgCur);
    command(arToolbarItems[5], &MCMainForm::MenuGameThumb);
    command(arToolbarItems[6], &MCMainForm::MenuGameInfo);
    command(arToolbarItems[7], &MCMainForm::MenuGameSide0);
    command(arToolbarItems[8], &MCMainForm::MenuGameSide1);
    command(arToolbarItems[13], &MCMainForm::MenuGameSelectAll);
    command(arToolbarItems[14], &MCMainForm::MenuGameArrangeJigs);
    command(arToolbarItems[15], &MCMainForm::MenuGameGlass);
    command(arToolbarItems[16], &MCMainForm::MenuGameWeight);
    command(arToolbarItems[17], &MCMainForm::MenuAppOptions);
    command(arToolbarItems[18], &MCMainForm::MenuHelpCont);

    // A menu shows its items as they are now.
    for (const QPointer<QMenu> &m : arMainMenus)
        if (m)
            connect(m, &QMenu::aboutToShow, this, &MCMainForm::validateCommands);
    // The recent-files submenu is not among arMainMenus, so it needs a connection of its own.
    if (QAction *recent = arMainMenuItems[9]; recent && recent->menu())
        connect(recent->menu(), &QMenu::aboutToShow, this, &MCMainForm::validateCommands);
    // The rules run here before initForm has made the file names, the recent list and the play
    // windows.
    validateCommands();
}

bool MCMainForm::canRun(int item) const
{
    // Works out the state anew at each call and does not rely on whether the item looks enabled,
    // which may be up to a timer tick old.
    return commandEnabled(item, commandState());
}

void MCMainForm::validateCommands()
{
    if (!initialised_)
        return;
    // One snapshot serves items and buttons, so both follow the same state within a pass.
    const TCommandState s = commandState();
    // Items that open a menu are left out and stay as they are; the rules apply to the commands
    // inside them.
    for (int n = 0; n < kMainMenuItemNum; ++n)
        if (QAction *a = arMainMenuItems[n]; a && !a->menu())
            a->setEnabled(commandEnabled(n, s));
    for (int n = 0; n < kToolbarItemNum; ++n)
        if (QAction *a = arToolbarItems[n])
            a->setEnabled(toolbarCommandEnabled(n, s));
    // Qt flips a checkable item before its command runs; the marks follow the table.
    auto mark = [](int item, bool on) {
        // setChecked does not emit triggered, so setting a mark cannot run the command again.
        // Choosing the side already shown makes Qt clear its mark, and this puts it back.
        if (QAction *a = arMainMenuItems[item]; a && a->isCheckable())
            a->setChecked(on);
    };
    mark(19, iCurSide == 0);
    mark(20, iCurSide == 1);
    for (int k = 0; k < 4; ++k)
        if (const OMyWin *p = getWinByIndex(MW_POCKET + k))
            mark(31 + k, p->bVisible);
    mark(kMenuItemWeight, pWeight && pWeight->isPinning());
}

void MCMainForm::initForm()
{
    if (initialised_)
        return;
    // Set before the rest, because connectCommands ends in validateCommands, which does nothing
    // while the flag is false.
    initialised_ = true;

    setMainWindowTitle(" ");
    publishMenuItems();
    connectCommands();
    // Called with a position in the recent list and its title; i must be 0 to 3, as it is added to
    // the number of the first recent item without a check.
    pLastFiles = new OLastFiles([](int32_t i, const std::string &title) {
        QAction *a = arMainMenuItems[kMenuItemLast0 + i];
        if (!a)
            return;
        // A single & in a menu text marks a shortcut letter, so it is doubled to be shown: "Cats &
        // Dogs" is passed as "Cats && Dogs".
        a->setText(QString::fromStdString(title).replace(QLatin1Char('&'), QLatin1String("&&")));
        a->setVisible(true);
        a->setEnabled(true);
    });
    setupToolbar();

    // Comes first of the three: pLang is built from it, and the knob glyphs and sounds below take
    // their folder from it.
    pFileNames = new OFileNames();
    pAutosave = new OAutosaveP();
    pLang = new OLangP(*pFileNames);
    installGameFilesHost();

    mdInfoText = infoTextAttrs();
    mdCaptionText = captionTextAttrs();
    mdThumbText = thumbTextAttrs();

    // Textures and frame buffers are made in the view's context.
    MainView->makeCurrentContext();
    GLCurrent gl;

    initWinDrawing();
    initWinSkin();
    miKnobGlyphs = newImageFromFile(pFileNames->sResourcePath + "/" + kKnobGlyphFile, false);
    createPlayTools();
    initToolsDrawing();

    // Takes the whole screen, not the available area used for placing the window. Without a screen
    // the two sizes keep their values.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        iScreenW = screen->geometry().width();
        iScreenH = screen->geometry().height();
    }

    createSceneBuffers();

    bRedrawLevel = 1;
    createPlayWins();
    // The windows call back into the piece operations (carrying to a side,
    // refreshing the view) and into the mouse machine (keeping them in view).
    connectPieceOpsToWindows();
    connectMouseMachine();
    // Making the item checkable matters beyond this call: the marks in validateCommands pass over
    // items that are not. Numbers out of range and empty slots are ignored.
    rWinHooks.setMenuItemState = [](int32_t item, bool on) {
        if (item < 0 || item >= kMainMenuItemNum || !arMainMenuItems[item])
            return;
        arMainMenuItems[item]->setCheckable(true);
        arMainMenuItems[item]->setChecked(on);
    };
    rWinHooks.setToolbarItemImage = [](int32_t button, const std::string &image) {
        if (button < 0 || button >= kToolbarItemNum || !arToolbarItems[button])
            return;
        // A picture that cannot be loaded leaves the button's present icon in place.
        const QPixmap pix = appImageNamed(image);
        if (!pix.isNull())
            arToolbarItems[button]->setIcon(QIcon(pix));
    };
    pDragWin->clear();
    createGlass();
    installPlayHost();
    switchSide(0);

    iSoundSet = loadSound("set");
    iSoundWin = loadSound("win");

    // Cleared after the steps above, so whatever they set while building the table does not count
    // as a change to be saved.
    pAutosave->bNeedSave = false;
    pAutosave->bNeedAutoSave = false;
    // Made without a parent, because the shared pointer in pAutosave owns it. The deleter casts
    // back to QTimer, since the pointer is held as void. autosaveTimer_ is a borrowed copy and
    // must be nulled when that owner lets go.
    autosaveTimer_ = new QTimer;
    autosaveTimer_->setInterval(5000);
    connect(autosaveTimer_, &QTimer::timeout, this, &MCMainForm::AutoSaveTimer);
    pAutosave->Timer = std::shared_ptr<void>(autosaveTimer_, [](void *p) { delete static_cast<QTimer *>(p); });
    autosaveTimer_->start();

    // Items and buttons follow the state of play also between commands (a
    // shortcut or a toolbar click must meet its rule).
    validateTimer_ = new QTimer(this);
    // Four times a second, so an item can lag behind the play by about a quarter second; the
    // canRun test in each command covers that gap.
    validateTimer_->setInterval(250);
    connect(validateTimer_, &QTimer::timeout, this, &MCMainForm::validateCommands);
    validateTimer_->start();
    validateCommands();
}

void MCMainForm::releaseForm()
{
    if (!initialised_)
        return;
    // Lowered first, so a validateCommands call during the release returns before it reads objects
    // that are being freed.
    initialised_ = false;

    // Both timers end before anything else is freed: the autosave tick uses pAutosave and
    // pFileNames, which are deleted further down.
    if (pAutosave)
        pAutosave->Timer.reset();
    autosaveTimer_ = nullptr;
    delete validateTimer_;
    validateTimer_ = nullptr;

    // Textures and buffers are freed while the view and its context still exist; the window goes
    // last.
    GLCurrent gl;
    freeJigs();
    freeJigAtlas();
    miSrcPicture.reset();
    miPicture.reset();
    miPieceMap.reset();
    miNewPieceMap.reset();
    miThumb.reset();
    miKnobGlyphs.reset();
    miWinSkin.reset();
    miPreview.reset();
    freeSceneBuffers();
    nsiThumb = QImage();
    sJigText.clear();
    freeToolsDrawing();
    freePlayTools();
    pDragWin->clear();
    removePlayHost();
    // The hooks are taken away before the play windows are freed, so these can no longer reach the
    // menu items and buttons through them.
    rWinHooks.setMenuItemState = nullptr;
    rWinHooks.setToolbarItemImage = nullptr;
    freePlayWins();

    setGameFilesHost(nullptr);
    delete pFileNames;
    pFileNames = nullptr;
    delete pLastFiles;
    pLastFiles = nullptr;
    delete pAutosave;
    pAutosave = nullptr;
    delete pLang;
    pLang = nullptr;
    mdCaptionText = TTextAttrs{};
    mdThumbText = TTextAttrs{};
    mdInfoText = TTextAttrs{};
    mdThumbText = TTextAttrs{};

    disposeSystemSound(iSoundSet);
    disposeSystemSound(iSoundWin);

    for (auto &a : arMainMenuItems)
        a = nullptr;
    for (auto &a : arToolbarItems)
        a = nullptr;
    for (auto &m : arMainMenus)
        m = nullptr;

    // The window, its view and the view's context go with the form.
    MainView->stopFrameTimer();
    MainWindow->hide();
    pMainView = nullptr;
    pMainWindow = nullptr;
    pMainForm = nullptr;
    // Deletion waits for the event loop, so a caller still inside one of the form's methods can
    // return first. The destructor then deletes the window hidden above.
    deleteLater();
}

namespace {

// Commands that work on pieces start from no selection.
void deselect()
{
    if (bHasSelection)
        unselectJigs();
}

} // namespace

// Commands that run a dialog built elsewhere.

void MCMainForm::MenuAppOptions()
{
    if (!canRun(2))
        return;
    runOptionsCommand();
}

void MCMainForm::MenuFileOpen()
{
    if (!canRun(8))
        return;
    TBusyScope busy;
    deselect();
    askOpenFile("", false);
}

void MCMainForm::MenuFileLast(int tag)
{
    // The tag is checked against the list as well as against the rule, since the list may hold
    // fewer than four files.
    if (!canRun(kMenuItemLast0 + tag) || !pLastFiles || tag < 0 || tag >= pLastFiles->filesCount())
        return;
    TBusyScope busy;
    // A string of its own, so the path stays valid should the open flow reorder the recent list.
    const std::string path = pLastFiles->fileAt(tag);
    askOpenFile(path, true);
}

void MCMainForm::MenuFileSave()
{
    if (!canRun(14))
        return;
    TBusyScope busy;
    deselect();
    // The autosave file is never taken as the game's own file.
    if (compareNoCase(pFileNames->sSolve, pFileNames->sAutoSaved) == 0)
        pFileNames->sSolve.clear();
    // A blank name, also one just cleared above, goes through the dialog for a new name, where
    // just the result 1 counts as saved.
    const bool saved = isBlankString(pFileNames->sSolve) ? saveSolveFileAs() == 1
                                                         : saveSolveFile(pFileNames->sSolve, false);
    // Read after saving, because the name was blank before the dialog. A failed or cancelled save
    // leaves the recent list alone.
    if (saved)
        noteRecentFile(pFileNames->sSolve);
}

void MCMainForm::MenuFileSaveAs()
{
    if (!canRun(15))
        return;
    TBusyScope busy;
    deselect();
    if (saveSolveFileAs() == 1)
        noteRecentFile(pFileNames->sSolve);
}

void MCMainForm::MenuFileDownload()
{
    if (!canRun(17) || !pDownloadForm)
        return;
    // A modal session: the dialog holds the busy byte from here until it closes.
    pDownloadForm->showForm(false);
}

void MCMainForm::MenuGameBkgAll()
{
    if (!canRun(22))
        return;
    TBusyScope busy;
    deselect();
    runBkgAllCommand();
}

void MCMainForm::MenuGameBkgCur()
{
    if (!canRun(23))
        return;
    TBusyScope busy;
    deselect();
    runBkgCurCommand();
}

void MCMainForm::MenuGameInfo()
{
    if (!canRun(24))
        return;
    TBusyScope busy;
    runInfoCommand();
}

void MCMainForm::MenuHelpCont()
{
    if (canRun(41))
        showHelpPage();
}

void MCMainForm::MenuHelpQuick()
{
    if (canRun(42))
        showHelpPage("quick");
}

void MCMainForm::MenuHelpSystemReport()
{
    if (canRun(45))
        writeSystemReport(std::nullopt, true);
}

// Commands of this form.

void MCMainForm::MenuAppAbout()
{
    if (canRun(1))
        showAboutBox();
}

void MCMainForm::MenuAppHide()
{
    if (canRun(3))
        MainWindow->showMinimized();
}

void MCMainForm::MenuAppQuit()
{
    if (canRun(6))
        terminateApplication();
}

void MCMainForm::MenuGameSide0()
{
    if (canRun(19))
        switchSide(0);
}

void MCMainForm::MenuGameSide1()
{
    if (canRun(20))
        switchSide(1);
}

void MCMainForm::MenuGameThumb()
{
    if (canRun(21))
        toggleThumbWin();
}

void MCMainForm::MenuGameSelectAll()
{
    if (!canRun(25))
        return;
    // The old selection is dropped first, so selectJigs starts from none.
    deselect();
    selectJigs(true);
}

void MCMainForm::MenuGameArrangeJigs()
{
    if (canRun(26))
        arrangeJigs();
}

void MCMainForm::MenuGameGatherLostJigs()
{
    // The rule is asked again after the question, because the timers go on while the dialog is
    // open and the game's state may differ by the time of the answer.
    if (!canRun(27) || askYesNo(getLangTextML("Q_GatherLostJigs")) != 1 || !canRun(27))
        return;
    gatherLostJigsToSide0();
}

void MCMainForm::MenuGameGlass()
{
    if (canRun(28))
        toggleGlassWin();
}

void MCMainForm::MenuGameWeight()
{
    if (!canRun(kMenuItemWeight))
        return;
    // The command may come from the menu or the toolbar, so the pointer can be outside the view,
    // with a negative y for example. The view's size goes along for working out the drop point.
    const QPoint p = MainView->mapFromGlobal(QCursor::pos());
    weightCommand(weightDropPoint(p.x(), p.y(), MainView->width(), MainView->height()));
}

void MCMainForm::MenuPocketsPocket(int tag)
{
    // The tag's range is tested before the rule: a tag of 4 would otherwise ask about item 35,
    // which is Tile.
    if (tag < 0 || tag >= 4 || !canRun(31 + tag))
        return;
    if (OMyWin *p = getWinByIndex(MW_POCKET + tag))
        setPocketVisible(*p, !p->bVisible);
    refreshPlayView();
}

void MCMainForm::MenuPocketsTile()
{
    if (canRun(35))
        arrangePockets(false);
}

void MCMainForm::MenuPocketsCascade()
{
    if (canRun(36))
        arrangePockets(true);
}

void MCMainForm::MenuHelpHomeSite()
{
    if (canRun(43))
        openSitePage("");
}

void MCMainForm::MenuHelpHomePage()
{
    if (canRun(44))
        openSitePage(getHomePageName());
}

void MCMainForm::MenuHelpCredits()
{
    if (canRun(46))
        showCreditsBox();
}

void MCMainForm::setupToolbar()
{
    MainToolBar->setMovable(false);
    MainToolBar->setFloatable(false);
    // Qt offers this action in the window's context menu, where it would hide the toolbar;
    // disabled, it cannot.
    MainToolBar->toggleViewAction()->setEnabled(false);
}

bool MCMainForm::windowShouldClose()
{
    // Not while the start-up runs or after the shutdown.
    if (pAppDelegate && !pAppDelegate->canTerminate())
        return false;
    // The busy byte is up while the question is open and down again before the answer is returned.
    bBusy = 1;
    const int r = askSaveChanges();
    // Answer 1 lets the window close, so nothing counts as unsaved from here on. Any other answer
    // keeps both the flag and the window.
    if (r == 1 && pAutosave)
        pAutosave->bNeedSave = false;
    bBusy = 0;
    return r == 1;
}

void MCMainForm::windowDidUpdate()
{
    // Several resizes may queue several calls; the first finds the flag set and asks for one
    // redraw, the others find it 0 and do nothing.
    if (bWinResized) {
        bRedrawLevel = 1;
        bWinResized = 0;
    }
}

void MCMainForm::windowDidResize()
{
    bWinResized = 1;
    // The next window update turns it into a redraw.
    QMetaObject::invokeMethod(this, &MCMainForm::windowDidUpdate, Qt::QueuedConnection);
}

void MCMainForm::windowDidMiniaturize() {}

void MCMainForm::windowDidDeminiaturize()
{
    bRedrawLevel = 1;
}

void MCMainForm::AutoSaveTimer()
{
    // Qt's timers also fire inside modal runs and while a menu is open; the
    // autosave waits until they are over.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    // One reading of the clock serves both the test and the new start time.
    const double now = nowTime();
    if (!isAutosaveDue(now))
        return;
    // Set before saving and whatever its result, so a failed autosave does not leave the old start
    // time behind.
    pAutosave->dtStart = now;
    saveSolveFile(pFileNames->sAutoSaved, true);
}
