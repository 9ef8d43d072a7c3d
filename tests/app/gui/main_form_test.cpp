/*
 * Takes the application through its whole life: start behind the splash, a window with numbered
 * menus and toolbar, a small game, autosave ticks, modal boxes and the shutdown. The StartedGame
 * fixture counts the GL objects between loading the interface and finishing the launch, and the
 * first test counts again with a game open and after the shutdown to see that nothing is left
 * behind. Tests about ending or delaying the application create their own delegate. The
 * application state lives in globals, so bAppStarted and bBusy must be reset between runs.
 */
#include "app/gui/main_form.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <filesystem>
#include <gtest/gtest.h>

#include "table/app_state.h"
#include "app/game_files.h"
#include "builder/jig_options.h"
#include "builder/pieces.h"
#include "app/gui/about_box.h"
#include "app/gui/app_delegate.h"
#include "foundations/file_names.h"
#include "foundations/gui/lang_gui.h"
#include "foundations/utils.h"
#include "modal_helper.h"
#include "table/autosave_state.h"
#include "table/gui/jig_draw.h"
#include "table/gui/main_view.h"
#include "table/gui/scene.h"
#include "table/piece_ops.h"
#include "table/play_globals.h"
#include "table/windows.h"

namespace {

// Live GL objects of the view's context: textures and render buffers of its
// share group, frame buffers of the context itself.
struct GLCounts {
    int textures = 0, framebuffers = 0, renderbuffers = 0;
};

// Counts by asking about each name in turn, since GL has no call that lists live objects. A name
// counts only once it has been bound, and names of 8192 and above are not seen, so the numbers
// serve for comparing one moment with another.
GLCounts countGL(QOpenGLWidget *view)
{
    GLCounts n;
    // The glIs functions answer for the current context only, so the view's context must be made
    // current first.
    view->makeCurrent();
    QOpenGLFunctions *f = view->context()->functions();
    // Starts at 1, because 0 never names an object.
    for (GLuint name = 1; name < 8192; ++name) {
        n.textures += f->glIsTexture(name) ? 1 : 0;
        n.framebuffers += f->glIsFramebuffer(name) ? 1 : 0;
        n.renderbuffers += f->glIsRenderbuffer(name) ? 1 : 0;
    }
    view->doneCurrent();
    return n;
}

// The menu items by number with the names of their objects ("" = no item;
// a menu's item carries the menu's name).
const char *const kMenuItemNames[kMainMenuItemNum] = {
    "o_MenuApp", "o_MenuAppAbout", "o_MenuAppOptions", "o_MenuAppHide", "o_MenuAppHideOthers",
    "o_MenuAppShowAll", "o_MenuAppQuit", "o_MenuFile", "o_MenuFileOpen", "o_MenuFileOpenRecent",
    "o_MenuFileLast0", "o_MenuFileLast1", "o_MenuFileLast2", "o_MenuFileLast3", "o_MenuFileSave",
    "o_MenuFileSaveAs", "o_MenuFileSaveSolvedImage", "o_MenuFileDownload", "o_MenuGame", "o_MenuGameSide0",
    "o_MenuGameSide1", "o_MenuGameThumb", "o_MenuGameBkgAll", "o_MenuGameBkgCur", "o_MenuGameInfo",
    "o_MenuGameSelectAll", "o_MenuGameArrangeJigs", "o_MenuGameGatherLostJigs", "o_MenuGameGlass",
    "o_MenuGameWeight", "o_MenuPockets", "o_MenuPocketsPocket0", "o_MenuPocketsPocket1",
    "o_MenuPocketsPocket2", "o_MenuPocketsPocket3", "o_MenuPocketsTile", "o_MenuPocketsCascade", "", "", "",
    "o_MenuHelp", "o_MenuHelpCont", "o_MenuHelpQuick", "o_MenuHelpSiteHome", "o_MenuHelpGameHome",
    "o_MenuHelpReport", "o_MenuHelpCredits",
};
// The position is the button's number, so the order here must follow the toolbar's numbering.
const char *const kToolbarNames[kToolbarItemNum] = {
    "TB_BUT_OPEN",    "TB_BUT_SAVE",    "TB_BUT_DOWNLOAD", "TB_BUT_BKG_ALL", "TB_BUT_BKG_CUR",
    "TB_BUT_THUMB",   "TB_BUT_INFO",    "TB_BUT_SIDE0",    "TB_BUT_SIDE1",   "TB_BUT_POCKET0",
    "TB_BUT_POCKET1", "TB_BUT_POCKET2", "TB_BUT_POCKET3",  "TB_BUT_SELECT",  "TB_BUT_ARRANGE",
    "TB_BUT_GLASS",   "TB_BUT_WEIGHT",  "TB_BUT_OPTIONS",  "TB_BUT_HELP",
};

// An action that opens a submenu is known by the menu's name, which is how kMenuItemNames lists
// it.
QString itemName(QAction *a)
{
    return a->menu() ? a->menu()->objectName() : a->objectName();
}

// The menu that holds an item, searched from the menu bar down.
QMenu *menuHolding(QMenuBar *bar, QAction *item)
{
    // Looks into the bar's menus and one level of submenus below them. Null means either that the
    // item sits on the bar itself or that it was not found, so callers must tell the two apart.
    for (QAction *top : bar->actions()) {
        if (top == item)
            return nullptr;
        QMenu *m = top->menu();
        if (!m)
            continue;
        for (QAction *a : m->actions()) {
            if (a == item)
                return m;
            if (a->menu() && a->menu()->actions().contains(item))
                return a->menu();
        }
    }
    return nullptr;
}

// Opens a shipped jigsaw as a new game of few pieces.
bool openSmallGame()
{
    const std::string path = pFileNames->sDistJigsPath + "Ladybird.tlv";
    rOpenJigOpt = TJigOpt{};
    rOpenJigOpt.Level = 13;
    rOpenJigOpt.ShapeStyle = 4;
    rOpenJigOpt.FitToScreen = 1;
    // Each step needs the one before, and the chain stops at the first that fails. The last term
    // makes sure a game is really open, not only that the calls succeeded.
    return readJigHeader(path, false) && calcLevelFields(rOpenJigOpt) && newGameFromJig(path) &&
           pFileNames->bOpen;
}

// Splits the start in two, so the GL objects can be counted when the window is up but the launch
// has not yet been finished. A test may shut the application down itself; TearDown then only
// releases what remains.
class StartedGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A shutdown leaves bBusy at 1, so an earlier test in the process could otherwise affect
        // this start.
        bAppStarted = 0;
        bBusy = 0;
        delegate = std::make_unique<MCAppDelegate>();
        delegate->loadInterface();
        ASSERT_NE(pMainView, nullptr);
        ASSERT_TRUE(pMainView->context() && pMainView->context()->isValid());
        view = pMainView;
        // The window's own composing texture comes with its first showing.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pMainWindow));
        // Paints and handles waiting events now. Objects made by the first showing would otherwise
        // be missing from the count and look like leaks afterwards.
        pMainWindow->repaint();
        QApplication::processEvents();
        before = countGL(view);
        QElapsedTimer t;
        // Only the second half of the start is timed, the half that shows the splash. elapsed()
        // gives milliseconds, hence the division.
        t.start();
        delegate->applicationDidFinishLaunching();
        startSeconds = t.elapsed() / 1000.0;
    }
    void TearDown() override
    {
        if (!delegate->terminated())
            delegate->applicationShouldTerminate();
        delegate.reset();
        // Objects released with deleteLater go only when their event is delivered. No event loop
        // runs between tests, so the events are sent here by hand.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bAppStarted = 0;
        bBusy = 0;
    }

    std::unique_ptr<MCAppDelegate> delegate;
    // Turns null by itself when the widget is destroyed, which lets a test see the moment the view
    // goes.
    QPointer<QOpenGLWidget> view;
    // The GL objects present before the launch was finished, the base line for the later counts.
    GLCounts before;
    double startSeconds = 0;
};

// The order matters: the state after the start, then a game to create textures and buffers, then
// the shutdown, and a last count while the view still exists.
TEST_F(StartedGame, ReachesTheMainFormAfterTwoSecondsAndShutsDownWithoutLeavingGLObjects)
{
    EXPECT_GE(startSeconds, kMinStartSeconds);
    EXPECT_EQ(bAppStarted, 1);
    ASSERT_NE(pMainForm, nullptr);
    EXPECT_TRUE(pMainWindow->isVisible());
    EXPECT_EQ(pMainWindow->windowTitle(), QStringLiteral(" [*]"));
    EXPECT_EQ(pMainWindow->palette().color(QPalette::Window), QColor(0xC8, 0xC8, 0xC8));
    // The splash has to be gone altogether; a hidden one would still be among the top level
    // widgets.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<MCAboutSplashWindow *>(w), nullptr) << "the splash is still there";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_NE(pFileNames, nullptr);
    ASSERT_NE(pAutosave, nullptr);
    EXPECT_FALSE(pAutosave->bNeedSave);
    EXPECT_EQ(arWins.size(), size_t(kPlayWinCount));
    EXPECT_EQ(iCurSide, 0);
    // Items 19 and 20 are the two sides of the table, so their check marks must agree with
    // iCurSide.
    EXPECT_TRUE(arMainMenuItems[19]->isChecked());
    EXPECT_FALSE(arMainMenuItems[20]->isChecked());
    ASSERT_NE(pMainForm->autosaveTimer(), nullptr);
    EXPECT_EQ(pMainForm->autosaveTimer()->interval(), 5000);
    EXPECT_TRUE(pMainForm->autosaveTimer()->isActive());
    EXPECT_FALSE(pMainForm->autosaveTimer()->isSingleShot());

    // A resize of the window asks for one redraw at the next window update.
    pMainView->stopFrameTimer();
    // The frame timer is stopped and the level starts from 0, so the 1 found below comes from the
    // resize and not from a running frame.
    bRedrawLevel = 0;
    pMainWindow->resize(pMainWindow->width() - 40, pMainWindow->height() - 30);
    EXPECT_EQ(bWinResized, 1);
    // Runs the event loop until the window update has taken up the resize. The cast gives both
    // sides the same type, which the macro needs.
    QTRY_COMPARE(bWinResized, uint8_t(0));
    EXPECT_EQ(bRedrawLevel, 1);
    pMainView->startFrameTimer();

    // With a game on the table: its picture and piece textures go too.
    ASSERT_TRUE(openSmallGame());
    EXPECT_GT(rCurJigOpt.TotalTileNum, 0);
    const GLCounts started = countGL(view);
    // The picture's texture and the piece atlas's pages.
    EXPECT_GE(started.textures, before.textures + 1 + jigAtlasPageCount());
    EXPECT_GE(jigAtlasPageCount(), 1);
    EXPECT_EQ(started.framebuffers, before.framebuffers + 2); // the two scene buffers
    EXPECT_NE(rSceneFB.fbo, 0u);
    EXPECT_NE(rMoveFB.fbo, 0u);

    ASSERT_TRUE(delegate->applicationShouldTerminate());
    // The busy flag stays set after the shutdown, which is why each run here clears it afterwards.
    EXPECT_EQ(bBusy, 1);
    EXPECT_EQ(pMainForm, nullptr);
    EXPECT_EQ(pFileNames, nullptr);
    EXPECT_EQ(pAutosave, nullptr);
    EXPECT_TRUE(arWins.empty());
    ASSERT_TRUE(view); // the window goes only with the form's deferred release
    // Counted before the deferred release, since the view and its context are needed for asking.
    const GLCounts after = countGL(view);
    // Fewer objects than before the launch are fine; only a surplus would mean that something was
    // left behind.
    EXPECT_LE(after.textures, before.textures);
    EXPECT_LE(after.framebuffers, before.framebuffers);
    EXPECT_LE(after.renderbuffers, before.renderbuffers);
    // Delivers the pending release of the form, and the window with its view goes along; the
    // guarded pointer then reads null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view);
}

// Checks the registry from both ends: each number leads to the expected object, and that object
// can be found from the menu bar.
TEST_F(StartedGame, MenuRegistryHoldsEveryNumberedItemOfTheMenuBar)
{
    for (int n = 0; n < kMainMenuItemNum; ++n) {
        SCOPED_TRACE(n);
        const QString name = QString::fromUtf8(kMenuItemNames[n]);
        // Numbers 37 to 39 are unused, and their entries must be null and not point to some other
        // item.
        if (name.isEmpty()) {
            EXPECT_EQ(arMainMenuItems[n], nullptr);
            continue;
        }
        ASSERT_NE(arMainMenuItems[n], nullptr);
        QAction *item = arMainMenuItems[n];
        EXPECT_EQ(itemName(item), name);
        // These five numbers are the menus on the bar itself. They are sought there directly,
        // because menuHolding returns null for them.
        const bool isBarMenu = n == 0 || n == 7 || n == 18 || n == 30 || n == 40;
        if (isBarMenu)
            EXPECT_TRUE(pMainForm->o_MainMenu->actions().contains(item));
        else
            EXPECT_NE(menuHolding(pMainForm->o_MainMenu, item), nullptr);
        // The retitler reaches the item through its number.
        setMenuItemTitle(n, "MM_Probe");
        // The probe key has no translation, and a missing key is shown as it stands, so the title
        // must be the key.
        EXPECT_EQ(item->text(), QStringLiteral("MM_Probe"));
    }
    // The data of a recent file slot and of a pocket item counts from 0 within its group: item 12
    // carries 2, and so does item 33. With no recent files yet, the four slots are hidden.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(arMainMenuItems[10 + k]->data().toInt(), k);
        EXPECT_FALSE(arMainMenuItems[10 + k]->isVisible());
        EXPECT_EQ(arMainMenuItems[31 + k]->data().toInt(), k);
    }
    const char *menus[kMainMenuNum] = {"o_MenuApp", "o_MenuFile", "o_MenuGame", "o_MenuPockets", "o_MenuHelp"};
    const QList<QAction *> bar = pMainForm->o_MainMenu->actions();
    ASSERT_EQ(bar.size(), kMainMenuNum);
    for (int i = 0; i < kMainMenuNum; ++i) {
        ASSERT_NE(arMainMenus[i], nullptr);
        EXPECT_EQ(arMainMenus[i]->objectName(), QString::fromUtf8(menus[i]));
        // The bar's order must match arMainMenus, as menus are retitled by that index.
        EXPECT_EQ(bar[i]->menu(), arMainMenus[i]);
    }

    // The toolbar holds the 19 buttons in number order, each tagged and
    // labelled with its number.
    QList<QAction *> shown;
    // Separators are actions too, and would shift the positions that are compared with the
    // numbers.
    for (QAction *a : pMainForm->MainToolBar->actions())
        if (!a->isSeparator())
            shown.push_back(a);
    ASSERT_EQ(shown.size(), kToolbarItemNum);
    for (int n = 0; n < kToolbarItemNum; ++n) {
        SCOPED_TRACE(n);
        ASSERT_NE(arToolbarItems[n], nullptr);
        EXPECT_EQ(shown[n], arToolbarItems[n]);
        EXPECT_EQ(arToolbarItems[n]->objectName(), QString::fromUtf8(kToolbarNames[n]));
        // The data is the number a shared handler can read from the button; the text is only a
        // label, and the tip is set separately.
        EXPECT_EQ(arToolbarItems[n]->data().toInt(), n);
        EXPECT_EQ(arToolbarItems[n]->text(), QString::number(n));
        setToolbarItemTip(n, "TB_Probe");
        EXPECT_EQ(arToolbarItems[n]->toolTip(), QStringLiteral("TB_Probe"));
    }
    EXPECT_FALSE(pMainForm->MainToolBar->isMovable());
}

// Sets up a save that is due at once, then blocks it in three ways, one after another. Only with
// all of them gone may the tick write the file, which shows that the blocks and not the clock held
// it back.
TEST_F(StartedGame, AutosaveTickSavesOnlyWhenDueAndNoModalWindowOrMenuIsUp)
{
    std::filesystem::create_directories(pFileNames->sJigsPath);
    ASSERT_TRUE(openSmallGame());
    setGameModified();
    pAutosave->bEnabled = true;
    // With no interval and a start time of 0, any present time is late enough.
    pAutosave->dtInterval = 0;
    pAutosave->dtStart = 0;
    const std::string autosaved = pFileNames->sAutoSaved;
    // A file already there would make the later checks for its absence, and for its creation,
    // meaningless.
    ASSERT_FALSE(fileExists(autosaved));
    // A blocked tick must neither write nor restart the interval: dtStart stays 0, so the save
    // remains due.
    auto unchanged = [&] { return pAutosave->dtStart == 0 && !fileExists(autosaved); };

    // A modal dialog is up.
    QDialog dialog;
    withModal([&] { dialog.exec(); },
              [&](QWidget *) {
                  // The tick is called directly from inside the dialog's event loop, so the dialog
                  // is certain to be up. Closing it with done() lets exec() return.
                  pMainForm->AutoSaveTimer();
                  dialog.done(0);
              });
    EXPECT_TRUE(unchanged());

    // A menu is open.
    QMenu menu;
    menu.addAction(QStringLiteral("item"));
    menu.popup(QPoint(10, 10));
    // popup() returns at once, so the test waits until the menu really counts as open before the
    // tick.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 30000));
    pMainForm->AutoSaveTimer();
    EXPECT_TRUE(unchanged());
    menu.close();
    // The menu must be gone first; otherwise it, and not bBusy, could be what stops the next tick.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 30000));

    // A command runs.
    bBusy = 1;
    pMainForm->AutoSaveTimer();
    EXPECT_TRUE(unchanged());
    bBusy = 0;

    // Taken just before the tick, so a dtStart not earlier than this shows that the interval was
    // restarted by the save.
    const double t0 = nowTime();
    pMainForm->AutoSaveTimer();
    EXPECT_GE(pAutosave->dtStart, t0);
    EXPECT_TRUE(fileExists(autosaved));
    EXPECT_FALSE(pAutosave->bNeedAutoSave);
}

TEST_F(StartedGame, AboutAndCreditsOpenFromTheirMenuItemsAndClose)
{
    ASSERT_TRUE(arMainMenuItems[1]->isEnabled());
    ASSERT_TRUE(arMainMenuItems[46]->isEnabled());
    QString aboutTitle;
    // trigger() returns only when the box is closed, so the click and the key press have to come
    // from the function that runs while it is up.
    EXPECT_TRUE(withModal([] { arMainMenuItems[1]->trigger(); },
                          [&](QWidget *w) {
                              EXPECT_EQ(w->size(), QSize(370, 320));
                              // The click goes to the child at that point, as a real one would,
                              // since the picture or text covers the box.
                              QTest::mouseClick(w->childAt(QPoint(30, 30)), Qt::LeftButton);
                          }));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(withModal([] { arMainMenuItems[46]->trigger(); },
                          [&](QWidget *w) {
                              EXPECT_EQ(w->size(), QSize(336, 176));
                              QTest::keyClick(w, Qt::Key_Return);
                          }));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Made for each use and freed afterwards.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w != pMainWindow && w->isWindow() && qobject_cast<QDialog *>(w));
}

// Closing the main window and the Quit command both end in the shutdown.
TEST(Shutdown, ByClosingTheMainWindowOrByQuit)
{
    // Both are plain functions, so the same checks run for the window's close button and for menu
    // item 6, Quit.
    const std::function<void()> ways[] = {
        [] { EXPECT_TRUE(pMainWindow->close()); },
        [] { arMainMenuItems[6]->trigger(); },
    };
    for (const auto &quit : ways) {
        MCAppDelegate delegate;
        delegate.loadInterface();
        delegate.applicationDidFinishLaunching();
        ASSERT_NE(pMainForm, nullptr);
        quit();
        // The way out may be completed from the event loop, so the test waits for the delegate and
        // not just for the call to return.
        ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.terminated(); }, 30000));
        EXPECT_EQ(pMainForm, nullptr);
        // Ready for the second way, which starts the application anew in the same process.
        bAppStarted = 0;
        bBusy = 0;
    }
}

// A stray value of the splash pause holds the start-up for a few seconds at
// most.
TEST(StartUp, SplashPauseSettingIsBounded)
{
    QSettings settings(QStringLiteral("Tolva"), QString::fromUtf8(kAppTitle));
    // Taken as seconds, this value would hold the splash for more than 30 years.
    settings.setValue(QStringLiteral("NSWindowResizeTime"), 1e9);
    // Written out now, so that a separate settings object reads the new value.
    settings.sync();
    // Checks the bound on the value alone, before the real start below checks it on the clock.
    EXPECT_DOUBLE_EQ(splashPauseSeconds(splashPauseSetting()), kMaxSplashPause);
    MCAppDelegate delegate;
    delegate.loadInterface();
    QElapsedTimer t;
    t.start();
    delegate.applicationDidFinishLaunching();
    const double seconds = t.elapsed() / 1000.0;
    EXPECT_GE(seconds, kMaxSplashPause);
    // The pause is cut to the bound but not dropped, so the start takes at least that long. The 30
    // seconds on top leave room for loading on a slow machine.
    EXPECT_LT(seconds, kMaxSplashPause + 30);
    EXPECT_EQ(bAppStarted, 1);
    EXPECT_TRUE(delegate.applicationShouldTerminate());
    // The setting is stored for the user and outlives the process, so leaving it would slow every
    // later start down to the bound.
    settings.remove(QStringLiteral("NSWindowResizeTime"));
    bAppStarted = 0;
    bBusy = 0;
}

} // namespace
