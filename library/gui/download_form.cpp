/*
 * Builds the download dialog and connects its grid, its buttons and the running download. It
 * serves as the grid's listener and as the download's view: a click and the download's progress
 * both arrive in selectThumb, and the buttons call pDnProc. showForm and hideForm enclose one
 * modal session, and what the session leaves behind (the first jigsaw received, a switched source)
 * is dealt with in hideForm. The form must be initialised before anything calls it as a view,
 * since these methods use the controls without a check.
 */
#include "library/gui/download_form.h"

#include <QComboBox>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "app/settings.h"
#include "builder/jig_options.h"
#include "foundations/file_names.h"
#include "foundations/gui/form_kit.h"
#include "foundations/interaction.h"
#include "foundations/lang.h"
#include "foundations/utils.h"
#include "library/gui/library_host.h"
#include "library/gui/open_form.h"
#include "table/piece_ops.h"
#include "table/play_globals.h"

MCDownload *pDownloadForm = nullptr;

namespace {

// The client size the controls are laid out for.
constexpr int kFormW = 815, kFormH = 590;

// The rectangles of the layout at kFormW x kFormH; all but the grid keep
// their distance to the top and right edges.
const TMyRect kThumbCapRect = myRect(523, 20, 272, 19);
const TMyRect kThumbRect = myRect(523, 44, 272, 208);
const TMyRect kProgressRect = myRect(524, 257, 270, 20);
const TMyRect kModeCapRect = myRect(523, 294, 272, 19);
const TMyRect kModeRect = myRect(524, 319, 270, 26);
const TMyRect kDownloadRect = myRect(523, 363, 128, 43);
const TMyRect kStopRect = myRect(667, 363, 128, 43);
const TMyRect kExitRect = myRect(523, 466, 128, 43);

// An image that cannot be loaded is no error: the button then shows its caption alone.
QPushButton *makeDnButton(QWidget *parent, int kind, const TMyRect &rect, const std::string &image,
                          std::function<void()> action)
{
    QPushButton *b = makeButton(parent, kind, false, rect, std::move(action));
    b->setFont(fontNamed("label", 14));
    if (!image.empty()) {
        const QPixmap pix = appImageNamed(image);
        if (!pix.isNull()) {
            b->setIcon(QIcon(pix));
            b->setIconSize(pix.size());
        }
    }
    return b;
}

} // namespace

MCDownload::MCDownload() = default;

MCDownload::~MCDownload()
{
    // The loader is stopped before the entries it works on are freed. Deleting the window then
    // deletes the grid and the controls, which are its children.
    if (o_ScrollView) {
        o_ScrollView->stopLoader();
        o_ScrollView->list.freeListThumbs();
    }
    delete o_Window;
}

void MCDownload::initForm()
{
    resetDnInfo();
    o_Window = makeResizableFormWindow(kFormW, kFormH, 600, 550);
    o_Window->installEventFilter(this);

    o_ScrollView = new MCDnScrollView(o_Window);
    o_ScrollView->setGeometry(20, 20, kFormW - 332, kFormH - 40);
    o_ScrollView->listener = this;
    o_View = static_cast<MCDnView *>(o_ScrollView->viewport());

    o_ThumbCap = makeLabel(o_Window, "label", 15, 0, kThumbCapRect, Qt::AlignLeft | Qt::AlignVCenter);
    o_Thumb = new OFitImageView(o_Window);
    o_Thumb->setGeometry(rectToFrame(kThumbRect));
    o_Progress = makeProgressBar(o_Window, kProgressRect);
    o_ModeCap = makeLabel(o_Window, "label", 15, 0, kModeCapRect, Qt::AlignLeft | Qt::AlignVCenter);
    // The items stand in the order of TDnMode, because butDownloadPressed passes the index on as
    // the mode. These texts are replaced in translateForm.
    o_Mode = makeComboBox(o_Window, kModeRect, {"Selected", "New", "All"});
    o_Mode->setCurrentIndex(DN_MODE_NEW);
    o_ButDownload = makeDnButton(o_Window, 2, kDownloadRect, "dn-download", [this] { butDownloadPressed(); });
    o_ButStop = makeDnButton(o_Window, 2, kStopRect, "dn-stop", [this] { butStopPressed(); });
    // Escape and the window manager's close request act as Close, so every
    // way out goes through hideForm (and none while Close is disabled).
    o_ButExit = makeDnButton(o_Window, 0, kExitRect, "", [this] { butExitPressed(); });

    p_nsiCheckmark = QImage(QString::fromStdString(pFileNames->sResourcePath + "/dn-gull.png"));
    updateConnectComps(false);
    // updateConnectComps has just enabled Download; it goes off again until there is an entry to
    // show.
    o_ButDownload->setEnabled(false);
    o_ButStop->setEnabled(false);

    // Four fifths of the main view, but no less than the minimum size: a view of 1000 x 700 gives
    // 800 x 560.
    o_Window->resize(std::max(iMaxMainViewW * 4 / 5, 600), std::max(iMaxMainViewH * 4 / 5, 550));
    // A hidden window gets its resize event only when it is shown, so the first layout is done by
    // hand.
    layoutControls();
}

bool MCDownload::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == o_Window && event->type() == QEvent::Resize)
        layoutControls();
    return QObject::eventFilter(watched, event);
}

void MCDownload::layoutControls()
{
    const int w = o_Window->width(), h = o_Window->height();
    o_ScrollView->setGeometry(20, 20, std::max(0, w - 332), std::max(0, h - 40));
    // The right column moves with the right edge. At a width of 1015, dx is 200: the picture
    // starts at 723 and the grid, 683 wide from 20, ends at 703, which keeps the gap of 20. In a
    // window narrower than kFormW dx is negative and the column moves left.
    const int dx = w - kFormW;
    auto place = [dx](QWidget *c, const TMyRect &r) { c->setGeometry(r.L + dx, r.T, r.W, r.H); };
    place(o_ThumbCap, kThumbCapRect);
    place(o_Thumb, kThumbRect);
    place(o_Progress, kProgressRect);
    place(o_ModeCap, kModeCapRect);
    place(o_Mode, kModeRect);
    place(o_ButDownload, kDownloadRect);
    place(o_ButStop, kStopRect);
    place(o_ButExit, kExitRect);
}

void MCDownload::translateForm()
{
    if (!o_Window)
        return;
    o_Window->setWindowTitle(QString::fromStdString(getLangText("Download_FormCaption")));
    setCaption(o_ButDownload, QString::fromStdString(getLangText("B_Download")));
    setCaption(o_ButStop, QString::fromStdString(getLangText("B_Stop")));
    setCaption(o_ButExit, QString::fromStdString(getLangText("B_Close")));
    setCaption(o_ModeCap, QString::fromStdString(getLangText("L_DownMode")));
    // The chosen mode is kept across the change of texts.
    const int sel = o_Mode->currentIndex();
    for (int i = 0; i < 3 && i < o_Mode->count(); ++i)
        o_Mode->setItemText(i, QString::fromStdString(getLangText(langKey("CB_DownMode%d", i))));
    o_Mode->setCurrentIndex(sel);
}

void MCDownload::loadThumbs()
{
    o_ScrollView->updateListThumbs();
    o_ScrollView->resizeListView();
    o_ScrollView->redrawAll();
}

void MCDownload::showForm(bool)
{
    // A second call while the dialog is open must not reset the state of the running session.
    if (p_Session)
        return;
    resetDnInfo();
    if (o_Mode->currentIndex() < 0)
        o_Mode->setCurrentIndex(DN_MODE_NEW);
    loadThumbs();
    p_SettingsChanged = false;
    // Blanked so that hideForm offers only a jigsaw that arrived in this session.
    pFileNames->setSFirstDownloadJig("");
    pDnProc->bStopDn = false;
    updateConnectComps(false);
    bBusy = 1;
    // Set before the session begins, because hideForm does nothing without it.
    p_Session = true;
    beginModalSession(o_Window);
}

void MCDownload::hideForm()
{
    if (!p_Session)
        return;
    // Close is disabled during a download, but a call from elsewhere can still get here; the
    // request is then cancelled before the session ends.
    if (pDnProc->isDownloading) {
        pDnProc->bStopDn = true;
        pDnProc->stopDownloading(true);
    }
    o_ScrollView->stopLoader();
    p_Session = false;
    endModalSession(o_Window);
    // Copied and asked about only after the modal session has ended, so the question and the
    // opened jigsaw do not appear under the dialog's session.
    const std::string first = pFileNames->sFirstDownloadJig;
    if (!isBlankString(first) && askOkCancel(getLangTextML("Q_OpenFirstJigsaw")) == 1) {
        if (bHasSelection)
            unselectJigs();
        libraryHost().askOpenFile(first, false);
    }
    // The settings are written only when the player switched the source.
    if (p_SettingsChanged)
        writeSettings();
    bBusy = 0;
}

void MCDownload::butDownloadPressed()
{
    // An index of -1, with no mode chosen, is answered by buildDnQueue with ListEmpty.
    pDnProc->startDownload(o_Mode->currentIndex(), o_ScrollView->list.arListThumbs, o_ScrollView->list.pSelThumb);
}

void MCDownload::butStopPressed()
{
    // Set before the stop, so that a response handler still to run ends the download instead of
    // asking for the next file.
    pDnProc->bStopDn = true;
    pDnProc->stopDownloading(true);
}

void MCDownload::butExitPressed()
{
    hideForm();
}

void MCDownload::selectThumb(const ODnListThumbPtr &entry)
{
    // Without an entry or its thumbnail file the preview, the selection and the Download button
    // stay as they are.
    if (!entry || !fileExists(entry->sThumbAbsPath))
        return;
    o_Thumb->setImage(QImage(QString::fromStdString(entry->sThumbAbsPath)));
    setCaption(o_ThumbCap, QString::fromStdString(entry->sDisplayName));
    // The grid shows the entry: a click chose it, or the download is at it.
    o_ScrollView->select(entry);
    o_ScrollView->scrollSelectionToVisible();
    // While a download runs, Download stays off (a press would do nothing).
    if (!pDnProc || !pDnProc->isDownloading)
        o_ButDownload->setEnabled(true);
}

void MCDownload::updateConnectComps(bool bConnected)
{
    o_ButDownload->setEnabled(!bConnected);
    o_ButExit->setEnabled(!bConnected);
    o_Mode->setEnabled(!bConnected);
    o_ButStop->setEnabled(bConnected);
    // Both the start and the end of a download pass here, so a busy bar never outlasts its
    // request.
    progressReset();
}

void MCDownload::progressReset()
{
    // The range is set again as well, because progressSet may have left it at 0 to 0, which Qt
    // shows as a busy bar.
    o_Progress->setRange(0, 100);
    o_Progress->setValue(0);
}

void MCDownload::progressSet(double percent)
{
    if (percent < 0) {
        // The server gave no length: a busy bar.
        o_Progress->setRange(0, 0);
        return;
    }
    o_Progress->setRange(0, 100);
    // The cap covers a body longer than its announced length; fractions are cut off, so 45.9 shows
    // as 45.
    o_Progress->setValue(static_cast<int>(std::min(100.0, percent)));
}

void MCDownload::thumbsChanged()
{
    o_ScrollView->redrawAll();
}

void MCDownload::sourceSwitched()
{
    p_SettingsChanged = true;
}

void createDownloadForm()
{
    if (pDownloadForm)
        return;
    pDownloadForm = new MCDownload;
    // pDnProc is still null while the form is set up, which is why selectThumb tests it.
    pDownloadForm->initForm();
    pDnProc = new ODnProc(pDownloadForm);
}

void freeDownloadForm()
{
    // The download goes first: it holds a plain pointer to the form, and a late reply would
    // otherwise call a deleted view.
    delete pDnProc;
    pDnProc = nullptr;
    delete pDownloadForm;
    pDownloadForm = nullptr;
}
