/*
 * Takes the game from launch to exit. loadInterface has to run first, because the start-up returns
 * at once without a form. The start-up then builds the dialogs behind the splash, reads the
 * settings and ends in the open flow. The Quit command and a closed main window both lead to
 * terminate, which asks applicationShouldTerminate and stops the event loop only when that returns
 * true. startingUp_ and terminated_ keep these paths from overlapping.
 */
#include "app/gui/app_delegate.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include "table/app_state.h"
#include "app/gui/about_box.h"
#include "app/gui/file_flows.h"
#include "app/gui/help_form.h"
#include "app/gui/library_host_gui.h"
#include "app/gui/language.h"
#include "app/gui/options_form.h"
#include "library/gui/download_form.h"
#include "app/settings.h"
#include "app/gui/main_form.h"
#include "foundations/file_names.h"
#include "foundations/gui/lang_gui.h"
#include "foundations/gui/progress.h"
#include "foundations/utils.h"
#include "library/gui/open_form.h"
#include "table/play_globals.h"

MCAppDelegate *pAppDelegate = nullptr;

MCAppDelegate::MCAppDelegate()
{
    pAppDelegate = this;
    // Qt reports other state changes here too, such as losing the focus, so hidden_ lets
    // applicationDidUnhide run only after a real hide.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationHidden) {
            hidden_ = true;
            applicationDidHide();
        } else if (hidden_) {
            hidden_ = false;
            applicationDidUnhide();
        }
    });
}

MCAppDelegate::~MCAppDelegate()
{
    // An event loop that ended another way still frees what the game holds.
    if (!terminated_ && form_ && !startingUp_) {
        // Unlike applicationShouldTerminate, this path neither asks about unsaved changes nor
        // writes the settings.
        bBusy = 1;
        freeHelpForm();
        freeOptionsForm();
        freeProgressForm();
        freeDownloadForm();
        freeOpenForm();
        form_->releaseForm();
        terminated_ = true;
    }
    delete form_.data();
    if (pAppDelegate == this)
        pAppDelegate = nullptr;
}

void MCAppDelegate::loadInterface()
{
    if (form_)
        return;
    form_ = new MCMainForm;
    form_->waitForView();
}

void MCAppDelegate::applicationDidFinishLaunching()
{
    if (!form_ || startingUp_ || bAppStarted)
        return;
    startingUp_ = true;
    readOSVersion();
    readScreenScale();
    const double t0 = nowTime();
    MCAbout *splash = showSplash();

    form_->initForm();
    // Temporary files of saves that a crash or a kill stopped.
    removeStaleReplaceFiles(pFileNames->sJigsPath);
    installLibraryHost();
    createOpenForm();
    createDownloadForm();
    createProgressForm();
    createOptionsForm();
    createHelpForm();

    // The settings load the interface language, which retitles the menus,
    // the toolbar, the play windows and the dialogs made above.
    installLanguageLoader();
    if (!hasUrlOpener())
        setUrlOpener([](const std::string &url) {
            QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
        });
    readSettings();

    bAppStarted = 1;
    form_->redrawRect();
    // Waits only for the rest of the minimum, counted from before the splash: after 1.4 s of work
    // 0.6 s remain, and after 3 s the argument is -1 and the loop in splashPause does not run.
    splashPause(kMinStartSeconds - (nowTime() - t0));
    hideSplash(splash);
    startingUp_ = false;

    // Every start ends in the open dialog, once quit and close can work.
    startupOpenFlow();
}

bool MCAppDelegate::applicationShouldTerminate()
{
    if (terminated_)
        return true;
    if (startingUp_)
        return false;
    // Cancelling the save question clears this mark again; otherwise it stays set while the forms
    // are freed.
    bBusy = 1;
    if (!askSaveChanges()) {
        bBusy = 0;
        return false;
    }
    writeSettings();
    freeHelpForm();
    freeOptionsForm();
    freeProgressForm();
    freeDownloadForm();
    freeOpenForm();
    if (form_)
        form_->releaseForm();
    // From here on a second call returns true at once, and the destructor does not free the forms
    // again.
    terminated_ = true;
    return true;
}

void MCAppDelegate::applicationDidHide() {}

void MCAppDelegate::applicationDidUnhide()
{
    bRedrawLevel = 1;
}

void MCAppDelegate::lastWindowClosed()
{
    if (!applicationShouldTerminateAfterLastWindowClosed())
        return;
    // After the window has gone from the screen.
    QMetaObject::invokeMethod(this, [this] {
        // A cancelled shutdown leaves terminated_ false, and so does a close during the start-up,
        // which terminate ignores; in both cases the window is shown again.
        terminate();
        if (!terminated_ && pMainWindow)
            pMainWindow->show();
    }, Qt::QueuedConnection);
}

void MCAppDelegate::terminate()
{
    if (!canTerminate())
        return;
    if (applicationShouldTerminate())
        QCoreApplication::quit();
}

void terminateApplication()
{
    if (pAppDelegate)
        pAppDelegate->terminate();
}
