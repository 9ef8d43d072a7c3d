/*
 * Drives the dialog around one text, the name field: grid clicks write it, GetFileNameFromText
 * turns it into a path, checkAndShowFile previews that file and sets OK, and butOkPressed ends the
 * modal window with a result code. iOpenFormStyle decides how the same handlers behave when
 * opening and when saving, and sOpenFileName carries the chosen path out and into the next run.
 * initForm has to run before any other method that touches the controls, and setFormStyle before
 * each runModal.
 */
#include "library/gui/open_form.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include "app/game_files.h"
#include "builder/jig_options.h"
#include "builder/pieces.h"
#include "foundations/file_names.h"
#include "foundations/gui/form_kit.h"
#include "foundations/gui/image_qt.h"
#include "foundations/gui/lang_gui.h"
#include "foundations/interaction.h"
#include "foundations/lang.h"
#include "foundations/utils.h"
#include "library/gui/library_host.h"

MCOpen *pOpenForm = nullptr;
// Zero while initForm builds: page changes, page resizes and grid layout then do nothing, as their
// controls may not exist yet.
uint8_t bOpenFormReady = 0;
int32_t iOpenFormStyle = 1;
// Both result and starting point: setFormStyle picks the page from the path left here by the last
// run.
std::string sOpenFileName;

namespace {

// The window as laid out; controls keep their distance to its right and
// bottom edges when it grows.
constexpr int kBuildW = 788, kBuildH = 558, kMinW = 818, kMinH = 588;

QString qs(const std::string &s) { return QString::fromStdString(s); }

// Strips blanks and tabs at both ends only. For two blanks, "a b" and a tab, b is 2 and the last
// kept index 4, so 3 characters remain: "a b".
std::string trimSpaces(const std::string &s)
{
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

} // namespace

void createOpenForm()
{
    if (pOpenForm)
        return;
    pOpenForm = new MCOpen;
    pOpenForm->initForm();
}

void freeOpenForm()
{
    // The destructor also clears sOpenFileName and bOpenFormReady, so a dialog made later starts
    // without a remembered path.
    delete pOpenForm;
    pOpenForm = nullptr;
}

MCOpen::MCOpen() = default;

MCOpen::~MCOpen()
{
    // The grids are null if initForm never ran. Each loader is stopped before the list it serves
    // is emptied.
    if (o_JigsScrollView) {
        o_JigsScrollView->stopLoader();
        o_JigsScrollView->list.freeListThumbs();
    }
    if (o_GamesScrollView) {
        o_GamesScrollView->stopLoader();
        o_GamesScrollView->list.freeListThumbs();
    }
    p_MenuSelThumb.reset();
    // The menus were made without a parent, so deleting the window would not take them along.
    delete o_MenuJigs;
    delete o_MenuGames;
    delete o_Window;
    sOpenFileName.clear();
    bOpenFormReady = 0;
}

// ---------------------------------------------------------------------------
// Build

void MCOpen::initForm()
{
    if (o_Window)
        return;
    bOpenFormReady = 0;

    // The actions start without text, which translateForm supplies. Both menus report to
    // menuDelete, which tells the four commands apart by comparing action pointers.
    auto makeMenu = [this](const char *title, QAction *&del, QAction *&delAll) {
        auto *m = new QMenu(QString::fromUtf8(title));
        del = addMenuItem(m, QString(), "", QString(), 0, {});
        addMenuSeparator(m);
        delAll = addMenuItem(m, QString(), "", QString(), 0, {});
        connect(m, &QMenu::triggered, this, [this](QAction *a) { menuDelete(a); });
        return m;
    };
    o_MenuJigs = makeMenu("Jigs", o_MenuJigsDel, o_MenuJigsDelAll);
    o_MenuGames = makeMenu("Games", o_MenuGamesDel, o_MenuGamesDelAll);

    o_Window = makeResizableFormWindow(kBuildW, kBuildH, kMinW, kMinH);
    o_Window->resize(kBuildW, kBuildH);
    // From here a window resize calls layoutWindow, which bOpenFormReady does not hold back.
    // Nothing may resize the window until the pages and the three buttons below exist.
    o_Window->installEventFilter(this);

    // The page order is fixed: translateForm and setFormStyle address the tabs by number, 0
    // jigsaws, 1 games, 2 level.
    o_Pages = makeTabView(o_Window, "label", 13, myRect(13, 6, 764, 502), 3);
    p_PageJigs = o_Pages->widget(0);
    p_PageGames = o_Pages->widget(1);
    p_PageLevel = o_Pages->widget(2);
    for (QWidget *page : {p_PageJigs, p_PageGames, p_PageLevel})
        page->installEventFilter(this);
    // Qt reports -1 when no page is current; widget(-1) is then null, which the handler ignores.
    connect(o_Pages, &QTabWidget::currentChanged, this,
            [this](int i) { tabView_didSelectTabViewItem(o_Pages->widget(i)); });

    auto makeGrid = [this](int32_t page, QWidget *parent) {
        auto *g = new MCOpenScrollView(page, parent);
        g->listener = this;
        g->layoutAllowed = [] { return bOpenFormReady != 0; };
        return g;
    };
    o_JigsScrollView = makeGrid(0, p_PageJigs);
    o_GamesScrollView = makeGrid(1, p_PageGames);

    o_FileNameCap = makeLabel(p_PageGames, "label", 15, 0x000000, myRect(14, 0, 182, 19), Qt::AlignLeft | Qt::AlignVCenter);
    o_FileName = makeEdit(p_PageGames, "label", 15, 0x000000, myRect(228, 0, 255, 24), Qt::AlignLeft | Qt::AlignVCenter);
    // Fires for changes made by setFileName as well as for typing, so OK follows both.
    connect(o_FileName, &QLineEdit::textChanged, this, [this] { updateSaveOk(); });

    buildLevelPage();

    o_ButOk = makeButton(o_Window, 1, true, myRect(644, 514, 130, 32), [this] { butOkPressed(); });
    o_ButCancel = makeButton(o_Window, 0, false, myRect(504, 514, 140, 32), [this] { butCancelPressed(); });
    o_ButExtra = makeButton(o_Window, 2, false, myRect(254, 514, 250, 32), [this] { butExtraPressed(); });
    setKeyEquivalent(o_ButExtra, QStringLiteral("E"));
    // Paste and select-all need no buttons: the text fields have their keys.

    iOpenFormStyle = 1;
    // Starting options for a new puzzle. checkAndShowFile copies them into rOpenJigOpt before it
    // reads a jigsaw's header.
    rDefJigOpt.FitToScreen = 0;
    rDefJigOpt.Level = 5;
    rDefJigOpt.Rotate = 0;
    rDefJigOpt.BorderStyle = 0;
    rDefJigOpt.ShapeStyle = 0;
    rDefJigOpt.SpreadOut = 0;

    selectPage(p_PageJigs);

    // Before the scan, so that shipped jigsaws just copied into the data folder are listed at
    // once.
    checkDistJigs();
    rescanJigs();
    rescanGames();

    bOpenFormReady = 1;

    // Four fifths of the largest main view, but not below the minimum: a width of 1000 gives 800
    // and is raised to 818, while 1920 gives 1536.
    o_Window->resize(std::max(iMaxMainViewW * 4 / 5, kMinW), std::max(iMaxMainViewH * 4 / 5, kMinH));
    // Called directly because Qt holds back the resize event of a window that is not shown yet.
    layoutWindow();
}

// Works from the build size, not the previous size, so repeated resizes add up no error. At 888 x
// 608, dw is 100 and dh 50: the pages become 864 x 552 and OK moves to (744, 564).
void MCOpen::layoutWindow()
{
    const int dw = o_Window->width() - kBuildW, dh = o_Window->height() - kBuildH;
    o_Pages->setGeometry(13, 6, 764 + dw, 502 + dh);
    o_ButOk->move(644 + dw, 514 + dh);
    o_ButCancel->move(504 + dw, 514 + dh);
    o_ButExtra->move(254 + dw, 514 + dh);
}

bool MCOpen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == o_Window)
            layoutWindow();
        else if (bOpenFormReady && (watched == p_PageJigs || watched == p_PageGames || watched == p_PageLevel))
            layoutTab(static_cast<QWidget *>(watched));
    }
    // The event is only observed; the base class lets it through, so the widget still handles its
    // own resize.
    return QObject::eventFilter(watched, event);
}

void MCOpen::layoutTab(QWidget *page)
{
    const int CW = page->width(), CH = page->height();
    if (page == p_PageJigs) {
        o_JigsScrollView->setGeometry(17, 3, CW - 34, CH - 20);
    } else if (page == p_PageGames) {
        // Name row and grid share the height. With CH 480 the row starts at 447 and the grid ends
        // at 3 + 436 = 439, leaving 8 pixels between them.
        o_FileNameCap->setGeometry(14, CH - 33, 182, 19);
        o_FileName->setGeometry(228, CH - 33, 255, 24);
        o_GamesScrollView->setGeometry(17, 3, CW - 34, CH - 44);
    } else if (page == p_PageLevel) {
        o_LevelsView->move((CW - o_LevelsView->width()) / 2, (CH - o_LevelsView->height()) / 2);
    }
}

void MCOpen::translateForm()
{
    fromOptToComps(rDefJigOpt);
    o_Pages->setTabText(0, langText("TS_Jigs"));
    o_Pages->setTabText(1, langText("TS_Games"));
    o_Pages->setTabText(2, langText("TS_Level"));
    // A neutral caption that holds until a page change or a file check puts Next, Open or Save
    // there.
    setCaption(o_ButOk, langText("B_Ok"));
    setCaption(o_ButCancel, langText("B_Cancel"));
    setCaption(o_ButExtra, langText("B_Extra"));
    o_MenuGamesDel->setText(langText("PMI_GamesDel"));
    o_MenuGamesDelAll->setText(langText("PMI_GamesDelAll"));
    o_MenuJigsDel->setText(langText("PMI_JigsDel"));
    o_MenuJigsDelAll->setText(langText("PMI_JigsDelAll"));
    setCaption(o_FileNameCap, langText("L_FileNameCap"));
    setCaption(o_Comment, langText("L_Comment"));
}

// ---------------------------------------------------------------------------
// Name field, pages, styles

void MCOpen::setFileName(const std::string &name)
{
    o_FileName->setText(qs(name));
}

// More than a getter: the field is rewritten to the reduced name, which can fire textChanged. The
// style picks the reduction, and only saving involves the extension in it. If nothing is left of
// the name, the field stays as typed and the result is empty.
std::string MCOpen::GetFileNameFromText()
{
    const bool save = iOpenFormStyle == 2;
    const std::string text = o_FileName->text().toStdString();
    const std::string &ext = pFileNames->sSolveExt;
    const std::string name = save ? saveNameFromText(text, ext) : fileNameFromText(text);
    if (name.empty())
        return {};
    setFileName(save ? saveNameFieldText(name, ext) : name);
    return pathFromFileName(name, save, pFileNames->sJigsPath, ext);
}

QWidget *MCOpen::selectedPage() const
{
    return o_Pages->currentWidget();
}

void MCOpen::selectPage(QWidget *page)
{
    o_Pages->setCurrentWidget(page);
}

bool MCOpen::tabView_shouldSelectTabViewItem(QWidget *page) const
{
    return iOpenFormStyle == 1 || page == p_PageGames;
}

// Reached through the tab signal and by direct calls. Running twice for one change does no harm,
// since it only places controls and sets a caption.
void MCOpen::tabView_didSelectTabViewItem(QWidget *page)
{
    if (!bOpenFormReady || !page)
        return;
    layoutTab(page);
    if (iOpenFormStyle == 1)
        setOkTitle(page == p_PageJigs ? "B_Next" : "B_Open");
    else
        setOkTitle("B_Save");
}

void MCOpen::setOkTitle(const char *key)
{
    setCaption(o_ButOk, langText(key));
}

void MCOpen::setOkEnabled(bool on)
{
    o_ButOk->setEnabled(on);
}

// Does nothing when opening, where the verdict of checkAndShowFile must stand.
void MCOpen::updateSaveOk()
{
    if (iOpenFormStyle == 2)
        setOkEnabled(!isBlankString(o_FileName->text().toStdString()));
}

void MCOpen::rescanJigs()
{
    o_JigsScrollView->updateListThumbs(pFileNames->sJigsPath, pFileNames->sSetJigExt, sOpenFileName);
}

void MCOpen::rescanGames()
{
    o_GamesScrollView->updateListThumbs(pFileNames->sJigsPath, pFileNames->sSolveExt, sOpenFileName);
}

void MCOpen::setFormStyle(int32_t s)
{
    // With no remembered path, the first entry of the grid that belongs to the style is offered.
    // An empty grid leaves path and field alone.
    if (isBlankString(sOpenFileName)) {
        MCOpenScrollView *grid = s != 1 ? o_GamesScrollView : o_JigsScrollView;
        if (grid->list.hasListThumbs()) {
            sOpenFileName = grid->thumbAt(0)->sAbsPath;
            setFileName(lastPathPart(sOpenFileName));
        }
    }
    // Set before the tabs and the field are touched, because their handlers read the style.
    iOpenFormStyle = s;
    p_bFilePreview = 0;

    // The jigsaw and level pages can be chosen only when opening.
    o_Pages->setTabEnabled(0, s == 1);
    o_Pages->setTabEnabled(2, s == 1);
    QWidget *page;
    if (s != 1) {
        page = p_PageGames;
        o_ButExtra->hide();
    } else {
        // Opening resumes where the last path belongs: a saved game on the games page, a jigsaw
        // that still exists straight on its options, otherwise the jigsaw grid.
        if (pFileNames->isSavedGamePath(sOpenFileName))
            page = p_PageGames;
        else if (!arJigs.empty() && fileExists(sOpenFileName))
            page = p_PageLevel;
        else
            page = p_PageJigs;
        o_ButExtra->show();
    }
    selectPage(page);
    // The tab view signals only a real change of page, so a page that was already current needs
    // this call for its layout and OK caption.
    tabView_didSelectTabViewItem(page);
    setComment("", false);

    if (s == 2) {
        o_Window->setWindowTitle(langText("Cap_Save"));
        rescanGames();
        // Offers the title of the saved game in play, or that of its jigsaw when it has not been
        // saved under a name.
        setFileName(fileTitle(!pFileNames->sSolve.empty() ? pFileNames->sSolve : pFileNames->sJig));
        setSizeBoxTitle(rCurJigOpt.TotalTileNum);
        o_PreviewThumb->setImage(libraryHost().gameThumb());
        setChoiseEnable(false);
        setCompVisible(true);
        o_JigsScrollView->select(nullptr);
    } else {
        o_Window->setWindowTitle(langText("Cap_Load"));
        rescanJigs();
        rescanGames();
        if (!pFileNames->bOpen) {
            setChoiseEnable(false);
            setCompVisible(false);
        }
        checkAndShowFile();
    }
    o_FileName->setVisible(s != 1);
    o_FileNameCap->setVisible(s != 1);
    // Needed even after setFileName: Qt sends no textChanged when the new text equals the old one.
    updateSaveOk();
    // A name is typed over the one offered; opening starts at OK.
    if (s == 2) {
        o_FileName->setFocus();
        o_FileName->selectAll();
    } else {
        o_ButOk->setFocus();
    }
}

int MCOpen::runModal()
{
    // Over the middle of the main window.
    if (const QWidget *main = libraryHost().mainWindow(); main && main->isVisible()) {
        // The frame rectangle is used because move() places a window by its frame, title bar
        // included. Without a visible main window the dialog stays where it was.
        QRect r = o_Window->frameGeometry();
        r.moveCenter(main->frameGeometry().center());
        o_Window->move(r.topLeft());
    }
    const int r = o_Window->exec();
    o_Window->hide();
    // The loaders rest until the next run rescans.
    o_JigsScrollView->stopLoader();
    o_GamesScrollView->stopLoader();
    return r;
}

// Message and preview exclude each other, so an empty hidden comment is also the way to bring the
// preview back.
void MCOpen::setComment(const std::string &text, bool visible)
{
    setCaption(o_Comment, qs(text));
    o_Comment->setVisible(visible);
    o_PreviewThumb->setVisible(!visible);
}

// Only false has an effect, dropping the picture; callers passing true have already set one.
void MCOpen::setCompVisible(bool visible)
{
    if (!visible)
        o_PreviewThumb->setImage(QImage());
}

// ---------------------------------------------------------------------------
// File checks

bool MCOpen::checkAndShowFile()
{
    setOkEnabled(false);
    setComment("", false);
    const std::string path = GetFileNameFromText();
    bool ok = false;
    if (path.empty()) {
        updateSaveOk();
        return false;
    }
    if (!fileExists(path)) {
        setChoiseEnable(false);
        setCompVisible(false);
    } else if (pFileNames->isJigsawPath(path)) {
        // Reset before the header is read, so options of a file looked at earlier do not carry
        // over.
        rOpenJigOpt = rDefJigOpt;
        const bool read = readJigHeader(path, false);
        bool r = false;
        if (read) {
            o_PreviewThumb->setImage(miPreview ? copyNSImage(*miPreview) : QImage());
            p_bFilePreview = 1;
            fromOptToComps(rDefJigOpt);
            // A readable jigsaw is not enough: OK also needs ShowPieceNum to return true. For a
            // saved game below, its result is not used.
            r = ShowPieceNum();
            setCompVisible(true);
            setChoiseEnable(true);
        }
        // On the level page the next press of OK opens the puzzle, so the caption there is left
        // alone.
        if (selectedPage() != p_PageLevel)
            setOkTitle("B_Next");
        if (!read) {
            setComment(kInvalidJigsawText, true);
            setChoiseEnable(false);
            setCompVisible(false);
        }
        // A saved game whose header cannot be read fails this condition and ends in the invalid
        // branch, together with files of other kinds.
        ok = read && r;
    } else if (pFileNames->isSavedGamePath(path) && readSolveHeader(path, false)) {
        o_PreviewThumb->setImage(miPreview ? copyNSImage(*miPreview) : QImage());
        p_bFilePreview = 2;
        fromOptToComps(rOpenJigOpt);
        ShowPieceNum();
        setCompVisible(true);
        setChoiseEnable(false);
        if (selectedPage() != p_PageLevel)
            setOkTitle(iOpenFormStyle == 1 ? "B_Open" : "B_Save");
        ok = true;
    } else {
        setComment(kInvalidJigsawText, true);
        setChoiseEnable(false);
        setCompVisible(false);
    }
    setOkEnabled(ok);
    updateSaveOk();
    // Read back from the button, since updateSaveOk may have overruled ok.
    return o_ButOk->isEnabled();
}

// Looks for the file once more, as it can vanish after the check. The window closes with 1 only
// after sOpenFileName is set; otherwise the dialog stays up.
void MCOpen::checkAndOpenFile()
{
    const std::string path = GetFileNameFromText();
    if (fileExists(path)) {
        sOpenFileName = path;
        o_Window->done(1);
        return;
    }
    showMessage(langFormat(getLangTextML("MS_CantFindFile"), {o_FileName->text().toStdString()}));
}

void MCOpen::checkAndSaveFile(const std::string &path)
{
    if (path.empty())
        return;
    // A new name is taken without a question. For an existing file, any answer but 1 returns to
    // the dialog.
    if (fileExists(path) &&
        askOkCancel(langFormat(getLangTextML("Q_OverwriteFile"), {o_FileName->text().toStdString()})) != 1)
        return;
    sOpenFileName = path;
    o_Window->done(1);
}

void MCOpen::butOkPressed()
{
    const std::string text = trimSpaces(o_FileName->text().toStdString());
    o_FileName->setText(qs(text));
    // The first OK on a jigsaw only turns to the level page, and a second one there opens it. A
    // saved game brings its own options and skips that step. Just the typed extension is lowered,
    // so sSolveExt has to be lower case.
    if (iOpenFormStyle == 1 && selectedPage() != p_PageLevel) {
        if (asciiLower(pathExtensionOf(text)) != pFileNames->sSolveExt) {
            selectPage(p_PageLevel);
            tabView_didSelectTabViewItem(p_PageLevel);
            return;
        }
    }
    if (text.empty())
        return;
    if (iOpenFormStyle == 2) {
        const TSaveName n = checkSaveName(text, pFileNames->sJigsPath, pFileNames->sSolveExt, pFileNames->sAutoSaved);
        // Shown before the verdict, so a refusal message refers to the name now in the field.
        setFileName(n.fieldText);
        const char *refusal = nullptr;
        switch (n.check) {
        case TSaveNameCheck::Ok: break;
        case TSaveNameCheck::Empty: return;
        case TSaveNameCheck::NoName: refusal = "MS_EnterFileName"; break;
        case TSaveNameCheck::Invalid: refusal = "MS_InvalidFileName"; break;
        case TSaveNameCheck::DotName: refusal = "MS_DotFileName"; break;
        case TSaveNameCheck::TooLong: refusal = "MS_LongFileName"; break;
        case TSaveNameCheck::AutoSaved: refusal = "MS_AutoSavedName"; break;
        }
        if (refusal) {
            showMessage(getLangTextML(refusal));
            return;
        }
        // The path judged is the path written: the field is not read again.
        sOpenFileName = n.path;
        checkAndSaveFile(n.path);
        return;
    }
    // Reads the field again after trimming. The run ends only if the header check passes and the
    // file is still there.
    sOpenFileName = GetFileNameFromText();
    if (checkAndShowFile()) {
        checkAndOpenFile();
    }
}

void MCOpen::butCancelPressed()
{
    o_Window->done(0);
}

void MCOpen::butExtraPressed()
{
    o_Window->done(2);
}

// ---------------------------------------------------------------------------
// Grids, context menus, deleting, shipped jigsaws

bool MCOpen::openGridActed(MCOpenScrollView &grid, OListThumb &entry)
{
    MCOpenScrollView *other = &grid == o_JigsScrollView ? o_GamesScrollView : o_JigsScrollView;
    // At most one of the two grids keeps a selection, matching the single name field.
    other->list.pSelThumb.reset();
    if (!fileExists(entry.sAbsPath)) {
        // Gone since the last scan: the grid catches up and shows nothing.
        &grid == o_JigsScrollView ? rescanJigs() : rescanGames();
        // The rescan may have chosen an entry itself, so the selection is cleared afterwards. The
        // entry passed in is not used past the rescan, which may have dropped it.
        grid.list.pSelThumb.reset();
        grid.redrawAll();
        setFileName("");
        checkAndShowFile();
        return false;
    }
    setFileName(lastPathPart(entry.sAbsPath));
    checkAndShowFile();
    return true;
}

void MCOpen::openGridDoubleClicked(MCOpenScrollView &)
{
    // Acts on whatever name the field holds, with the same steps as the OK button.
    butOkPressed();
}

QMenu *MCOpen::showPopupMenu(MCOpenScrollView &grid, const std::shared_ptr<OListThumb> &entry)
{
    // Grid and entry are kept for menuDelete. The shared pointer keeps the entry alive while the
    // menu is open, even if the list changes. A click beside the thumbnails gives a null entry,
    // which disables the single delete only.
    p_MenuScrollView = &grid;
    p_MenuSelThumb = entry;
    const bool jigs = &grid == o_JigsScrollView;
    (jigs ? o_MenuJigsDel : o_MenuGamesDel)->setEnabled(entry != nullptr);
    (jigs ? o_MenuJigsDelAll : o_MenuGamesDelAll)->setEnabled(true);
    return jigs ? o_MenuJigs : o_MenuGames;
}

// Deletes files first and list entries second, so a file that resists stays listed. Each branch
// leaves in next the entry to select, and the common end shows it. Returning early on a declined
// question or a failed single delete leaves the selection untouched.
void MCOpen::menuDelete(QAction *item)
{
    MCOpenScrollView *grid = p_MenuScrollView;
    if (!grid)
        return;
    OThumbEntryPtr next;
    auto pathOf = [](const OThumbEntryPtr &e) { return static_cast<const OListThumb &>(*e).sAbsPath; };
    if ((item == o_MenuJigsDel || item == o_MenuGamesDel) && p_MenuSelThumb) {
        const std::string name = p_MenuSelThumb->sDisplayName;
        if (askOkCancel(langFormat(getLangTextML("Q_DeleteFile"), {name})) != 1)
            return;
        if (!deleteListedFile(p_MenuSelThumb->sAbsPath)) {
            showMessage(langFormat(getLangTextML("MS_CantDeleteFile"), {name}));
            return;
        }
        next = grid->list.deleteListThumb(p_MenuSelThumb.get());
        p_MenuSelThumb.reset();
    } else if (item == o_MenuGamesDelAll) {
        if (askOkCancel(getLangTextML("Q_DelAllGames")) != 1)
            return;
        // Takes entry 0 each time because the list shrinks. On the first failure the loop stops;
        // with three games and the second one locked, one is gone and two remain listed.
        while (grid->list.hasListThumbs()) {
            const OThumbEntryPtr first = grid->list.arListThumbs[0];
            if (!deleteListedFile(pathOf(first))) {
                showMessage(langFormat(getLangTextML("MS_CantDeleteFile"), {first->sDisplayName}));
                break;
            }
            next = grid->list.deleteListThumb(first.get());
        }
    } else if (item == o_MenuJigsDelAll) {
        if (askOkCancel(getLangTextML("Q_DelAllJigs")) != 1)
            return;
        // The list is left unchanged while it is being walked. The rescan below rebuilds it from
        // the folder, so a jigsaw that could not be deleted shows up again.
        for (const OThumbEntryPtr &e : grid->list.arListThumbs)
            deleteFile(pathOf(e));
        // Deleting all jigsaws brings the shipped ones back, ready for the rescan to list.
        checkDistJigs();
        o_JigsScrollView->list.freeListThumbs();
        o_JigsScrollView->updateListThumbs(pFileNames->sJigsPath, pFileNames->sSetJigExt, "");
        if (o_JigsScrollView->list.hasListThumbs())
            next = o_JigsScrollView->list.arListThumbs[0];
    }
    grid->list.pSelThumb = next;
    grid->resizeListView();
    grid->redrawAll();
    // With nothing to select, the field is emptied and the check that follows finds no path.
    setFileName(next ? lastPathPart(pathOf(next)) : std::string());
    checkAndShowFile();
}

// Changes only the folder; both callers rescan the jigsaw grid afterwards.
void MCOpen::checkDistJigs()
{
    copyMissingDistJigs(pFileNames->sDistJigsPath, pFileNames->sJigsPath, pFileNames->sSetJigExt);
}
