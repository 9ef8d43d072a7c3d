/*
 * Builds a modal dialog over the program's settings and carries values between its controls and
 * the globals. createOptionsForm makes the one form, but the action combos stay empty until
 * translateForm fills them, so that has to run before showForm. showForm copies the globals into
 * the controls, waits in exec, and writes back after butOkPressed has closed the window with 1;
 * Cancel therefore needs no undo. The mouse controls work through p_SelMA: a change by the player
 * reaches checkPlaySchemas, which rebuilds that scheme from the page and shows the matching scheme
 * item.
 */
#include "app/gui/options_form.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include "app/options_logic.h"
#include "app/settings.h"
#include "builder/piece_images.h"
#include "foundations/file_names.h"
#include "foundations/gui/form_kit.h"
#include "foundations/gui/gui_utils.h"
#include "foundations/gui/image_qt.h"
#include "foundations/gui/lang_gui.h"
#include "foundations/interaction.h"
#include "foundations/lang.h"
#include "foundations/utils.h"
#include "table/autosave_state.h"
#include "table/play_globals.h"

MCOptions *pOptionsForm = nullptr;

namespace {

// Shared by the image view and makeEmbossPreview, so the preview is made at the size of its frame.
constexpr int kPreviewW = 107, kPreviewH = 128;

TMyRect r(int L, int T, int W, int H) { return myRect(L, T, W, H); }

QString qs(const std::string &s) { return QString::fromStdString(s); }

} // namespace

MCOptions::MCOptions() = default;

MCOptions::~MCOptions()
{
    // The QPointer turns null if the window was destroyed elsewhere, and the delete then does
    // nothing. Deleting the window takes its child controls along, so the plain control pointers
    // need no delete of their own.
    delete o_Window.data();
}

void MCOptions::initForm()
{
    // A second call would build another window and lose the pointer to the first.
    if (built_)
        return;
    built_ = true;
    o_Window = makeFormWindow(726, 520);
    QWidget *content = o_Window;

    o_Pages = makeTabView(content, "label", 15, r(13, 8, 700, 463), 6);
    // The index ties a page to its caption: the tabs array in translateForm lists its keys in this
    // same order, so a page moved here has to move there too.
    p_PageAutosave = o_Pages->widget(0);
    p_PageSound = o_Pages->widget(1);
    p_PagePlay = o_Pages->widget(2);
    p_PageVisual = o_Pages->widget(3);
    p_PageLang = o_Pages->widget(4);
    p_PageDn = o_Pages->widget(5);
    // The page area: the tab view less its frame and its tab bar.
    const int frame = 2;
    // This gives 700 - 4 = 696, so the separator and the language list, at Wp - 34, are 662 wide
    // and keep 17 free on both sides.
    const int Wp = 700 - 2 * frame;
    // The tab bar's height depends on the font and style and is therefore asked for. The language
    // list takes Hp - 59: 43 above it for the caption and 16 below.
    const int Hp = 463 - o_Pages->tabBar()->sizeHint().height() - 2 * frame;

    // Autosave.
    o_AutoSave = makeCheckBox(p_PageAutosave, "label", 15, r(17, 16, 260, 19), {});
    o_AutoInterval = makeLabel(p_PageAutosave, "label", 15, 0, r(17, 63, 350, 19), Qt::AlignLeft | Qt::AlignVCenter);
    // QSlider clamps to its range, so a stored interval outside 1 to 60 minutes is loaded as the
    // nearer end.
    o_AutoSlider = makeSlider(p_PageAutosave, 1, 60, 60, r(18, 88, 348, 25), QSlider::TicksBelow, true,
                              [this] { autoInterval_UpdateCap(); });

    // Sound.
    o_SoundIcon = makeImageButton(p_PageSound, "opt-sound", r(17, 16, 32, 32));
    o_SoundPlay = makeCheckBox(p_PageSound, "label", 15, r(57, 22, 200, 19), {});

    // Play. The player's choices come through `activated` and `clicked`
    // only; the dialog's own settings of these controls send nothing, so the
    // controls never feed back into each other.
    QWidget *pp = p_PagePlay;
    // One handler can serve all these combos and check boxes because checkPlaySchemas reads the
    // whole page again and need not know which control changed.
    auto changed = [this] { PlayControlChangedVal(); };
    o_PlayModesCap = makeLabel(pp, "label", 15, 0, r(17, 16, 212, 19), Qt::AlignLeft | Qt::AlignVCenter);
    o_PlayModes = makeComboBox(pp, r(17, 41, 309, 26));
    // QComboBox sends activated even when the item already shown is picked, so choosing a preset
    // again loads it again.
    connect(o_PlayModes, &QComboBox::activated, this, [this](int item) { playModesChosen(item); });
    o_PlayRotCWIcon = makeImageButton(pp, "opt-rotate-cw", r(17, 92, 64, 48));
    o_PlayRotCWCap = makeLabel(pp, "label", 15, 0, r(86, 92, 240, 19), Qt::AlignLeft | Qt::AlignVCenter);
    o_PlayRotCWCombo = makeComboBox(pp, r(89, 117, 237, 26), {}, changed);
    o_PlayRotCCWIcon = makeImageButton(pp, "opt-rotate-ccw", r(17, 165, 64, 48));
    o_PlayRotCCWCap = makeLabel(pp, "label", 15, 0, r(86, 165, 240, 19), Qt::AlignLeft | Qt::AlignVCenter);
    o_PlayRotCCWCombo = makeComboBox(pp, r(89, 190, 237, 26), {}, changed);
    o_PlayRotWheelIcon = makeImageButton(pp, "opt-wheel", r(17, 238, 64, 48));
    o_PlayRotWheel = makeCheckBox(pp, "label", 15, r(89, 252, 237, 19), changed);
    o_PlayMoveOWIcon = makeImageButton(pp, "opt-move-ow", r(350, 92, 64, 48));
    o_PlayMoveOWCap = makeLabel(pp, "label", 15, 0, r(419, 92, 240, 19), Qt::AlignLeft | Qt::AlignVCenter);
    o_PlayMoveOWCombo = makeComboBox(pp, r(422, 117, 237, 26), {}, changed);
    o_PlaySingleWinIcon = makeImageButton(pp, "opt-single-win", r(350, 165, 64, 48));
    o_PlaySingleWin = makeCheckBox(pp, "label", 15, r(422, 179, 237, 19), changed);
    o_PlayClickToDrag = makeCheckBox(pp, "label", 15, r(422, 252, 237, 19), changed);
    o_StuckKoefSep = makeSeparator(pp, r(17, 311, Wp - 34, 5));
    o_StuckKoefIcon = makeImageButton(pp, "opt-stuck", r(17, 331, 64, 48));
    o_StuckKoefCap = makeLabel(pp, "label", 15, 0, r(86, 331, 381, 19), Qt::AlignLeft | Qt::AlignVCenter);
    // The slider's number is the setting itself, 10 to 30, with no scaling on loading or on OK.
    o_StuckKoefSlider = makeSlider(pp, 10, 30, 21, r(86, 354, 352, 25), QSlider::TicksBelow, true,
                                   [this] { stuckKoef_UpdateCap(); });

    // Visual.
    QWidget *pv = p_PageVisual;
    o_VisualEmbossCap = makeLabel(pv, "label", 15, 0, r(17, 16, 303, 19), Qt::AlignLeft | Qt::AlignVCenter);
    // Each button's id is its style number, so checkedId can be used directly as the style; it is
    // -1 while no button is checked.
    o_VisualEmbossMatrix = new QButtonGroup(this);
    o_VisualEmbossMatrix->setExclusive(true);
    for (int i = 0; i < 4; ++i) {
        o_VisualEmbossBut[size_t(i)] =
            makeRadioButton(pv, "label", 15, r(20, 44 + 31 * i, 160, 29), [this] { RadioEmbossPressed(); });
        o_VisualEmbossMatrix->addButton(o_VisualEmbossBut[size_t(i)], i);
    }
    o_VisualEmbossImage = makeImageView(pv, r(212, 41, kPreviewW, kPreviewH), true);
    o_VisualShowJoinIcon = makeImageButton(pv, "opt-star", r(17, 259, 64, 48));
    o_VisualShowJoin = makeCheckBox(pv, "label", 15, r(89, 273, 300, 19), {});

    // Language.
    o_LangCap = makeLabel(p_PageLang, "label", 15, 0, r(14, 16, 430, 19), Qt::AlignLeft | Qt::AlignVCenter);
    o_LangList = new QTableWidget(0, 2, p_PageLang);
    o_LangList->setGeometry(rectToFrame(r(17, 43, Wp - 34, Hp - 59)));
    o_LangList->horizontalHeader()->hide();
    o_LangList->verticalHeader()->hide();
    o_LangList->verticalHeader()->setDefaultSectionSize(44);
    o_LangList->setColumnWidth(0, 90);
    o_LangList->setColumnWidth(1, 200);
    o_LangList->setShowGrid(false);
    // One selected row at most: showForm takes the first selected row as the chosen language.
    o_LangList->setSelectionMode(QAbstractItemView::SingleSelection);
    o_LangList->setSelectionBehavior(QAbstractItemView::SelectRows);
    o_LangList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    o_LangList->setIconSize(QSize(80, 40));

    // Download source.
    o_DnSrcCap = makeLabel(p_PageDn, "label", 15, 0, r(17, 16, 400, 19), Qt::AlignLeft | Qt::AlignVCenter);
    QStringList hosts;
    // The items keep the order of arDnSources, because showForm uses the combo's index to look the
    // source up again.
    for (const std::string &h : arDnSources)
        hosts << qs(h);
    o_DnSrc = makeComboBox(p_PageDn, r(17, 41, 400, 26), hosts);

    // Buttons: OK left of Cancel.
    o_ButOk = makeButton(content, 1, true, r(473, 476, 120, 32), [this] { butOkPressed(); });
    o_ButCancel = makeButton(content, 0, false, r(593, 476, 120, 32), [this] { butCancelPressed(); });

    o_Pages->setCurrentWidget(p_PageAutosave);
    // The sliders update their captions when they move, so the first captions have to be set by
    // hand.
    autoInterval_UpdateCap();
    stuckKoef_UpdateCap();
    // Loaded once and kept, since every preview is made afresh from it. pFileNames has to exist by
    // now, as it is used without a test.
    p_miEmbossSrc = newImageFromFile(pFileNames->sResourcePath + "/opt_emboss.png", true);
    reloadLangList();
}

// The selection is kept by position, not by text, so it survives a change of language. An index
// past the end of a shorter list becomes -1, no selection.
void MCOptions::reloadCombo(QComboBox *c, const QStringList &items)
{
    const QSignalBlocker block(c);
    // Read before clear, which resets the index. Adding items to an empty combo can select the
    // first one, so the kept index is set again afterwards even when it was -1.
    const int keep = c->currentIndex();
    c->clear();
    c->addItems(items);
    c->setCurrentIndex(keep < items.size() ? keep : -1);
}

void MCOptions::translateForm()
{
    if (!o_Window)
        return;
    o_Window->setWindowTitle(langText("Opt_FormCaption"));
    const char *const tabs[6] = {"TS_AutoSave", "TS_Sound", "TS_Play", "TS_Visual", "TS_Lang", "TS_Dn"};
    for (int i = 0; i < 6; ++i)
        o_Pages->setTabText(i, langText(tabs[i]));
    setCaption(o_AutoSave, langText("CB_AutoSave"));
    // The stored interval goes first, because the slider may still hold a position from a
    // cancelled run.
    setCaption(o_AutoInterval, qs(autoIntervalCaption(pAutosave ? pAutosave->iIntervalMin : o_AutoSlider->value())));
    setCaption(o_SoundPlay, langText("CB_SoundPlay"));
    setCaption(o_PlayModesCap, langText("L_PlayModes"));
    QStringList schemas;
    // The keys run from CB_PlayModes0 to CB_PlayModes2. Items 0 and 1 stand for the entries of
    // arPresetMA, which playModesChosen relies on; item 2 is the custom one.
    for (int i = 0; i < 3; ++i)
        schemas << (sSchemas[size_t(i)] = qs(getLangText(langKey("CB_PlayModes%d", i))));
    reloadCombo(o_PlayModes, schemas);
    setCaption(o_PlayRotCWCap, langText("L_PlayRotCW"));
    setCaption(o_PlayRotCCWCap, langText("L_PlayRotCCW"));
    setCaption(o_PlayRotWheel, langText("CB_PlayRotWheel"));
    setCaption(o_PlayMoveOWCap, langText("L_PlayMoveOW"));
    QStringList actions;
    // The three action combos share this list. sMAChoises has nine places, so kMAChoiceNum must
    // not grow past nine without it.
    for (int i = 0; i < kMAChoiceNum; ++i)
        actions << (sMAChoises[size_t(i)] = qs(getLangText(langKey("Key%d", i))));
    reloadCombo(o_PlayRotCWCombo, actions);
    reloadCombo(o_PlayRotCCWCombo, actions);
    reloadCombo(o_PlayMoveOWCombo, actions);
    setCaption(o_PlaySingleWin, langText("CB_PlaySingleWin"));
    setCaption(o_PlayClickToDrag, langText("CB_PlayClickToDrag"));
    setCaption(o_StuckKoefCap, qs(langFormat(getLangText("L_StuckKoef"), iStuckKoef)));
    setCaption(o_VisualEmbossCap, langText("GB_VisualEmboss"));
    for (int i = 0; i < 4; ++i)
        setCaption(o_VisualEmbossBut[size_t(i)], qs(getLangText(langKey("RB_VisualEmboss%d", i))));
    setCaption(o_VisualShowJoin, langText("CB_VisualShowJoin"));
    setCaption(o_LangCap, langText("L_LangListCap"));
    setCaption(o_DnSrcCap, langText("L_DnSrcCap"));
    setCaption(o_ButOk, langText("B_Ok"));
    setCaption(o_ButCancel, langText("B_Cancel"));
}

void MCOptions::autoInterval_UpdateCap()
{
    setCaption(o_AutoInterval, qs(autoIntervalCaption(o_AutoSlider->value())));
}

// Reads the slider and not iStuckKoef, so the caption follows a drag before OK has stored
// anything.
void MCOptions::stuckKoef_UpdateCap()
{
    setCaption(o_StuckKoefCap, qs(langFormat(getLangText("L_StuckKoef"), o_StuckKoefSlider->value())));
}

void MCOptions::schemaToCombos(const MOUSE_SCHEMA &s, bool bClear)
{
    // Before translateForm the combos have no items and an index could not be shown.
    if (o_PlayRotCCWCombo->count() < 1)
        return;
    const TPlayPage page = schemaToPage(s);
    QComboBox *const combos[3] = {o_PlayRotCWCombo, o_PlayRotCCWCombo, o_PlayMoveOWCombo};
    const int items[3] = {page.iRotCW, page.iRotCCW, page.iMoveOW};
    for (int k = 0; k < 3; ++k) {
        const QSignalBlocker block(combos[k]);
        // A negative item means that the action is not among the choices. With bClear the combo is
        // then emptied; without it the old selection remains, so a preset changes just the combos
        // it can express.
        if (items[k] >= 0 || bClear)
            combos[k]->setCurrentIndex(items[k]);
    }
    // setChecked sends no clicked signal, so these calls do not start checkPlaySchemas halfway;
    // the caller runs it once the page is complete.
    o_PlaySingleWin->setChecked(page.bSingleWin);
    o_PlayClickToDrag->setChecked(page.bClickToDrag);
    o_PlayRotWheel->setChecked(page.bRotWheel);
}

void MCOptions::checkPlaySchemas()
{
    TPlayPage page;
    page.iRotCW = o_PlayRotCWCombo->currentIndex();
    page.iRotCCW = o_PlayRotCCWCombo->currentIndex();
    page.iMoveOW = o_PlayMoveOWCombo->currentIndex();
    page.bSingleWin = o_PlaySingleWin->isChecked();
    page.bClickToDrag = o_PlayClickToDrag->isChecked();
    page.bRotWheel = o_PlayRotWheel->isChecked();
    // The old p_SelMA goes in as the base, so that an action whose combo shows nothing (index -1)
    // can be carried over. p_SelMA must therefore hold a valid scheme before the first call, which
    // showForm sees to.
    p_SelMA = pageToSchema(page, p_SelMA);
    {
        // The scheme item is a result here, not a choice, and is set without signals.
        const QSignalBlocker block(o_PlayModes);
        o_PlayModes->setCurrentIndex(schemaItem(p_SelMA, arPresetMA[0], arPresetMA[1]));
    }
    // Taken from the scheme just rebuilt, so it has to follow pageToSchema. With single-window
    // play on, the other-side action is greyed out but keeps its selection.
    const bool both = p_SelMA.bSingleWin == 0;
    o_PlayMoveOWIcon->setEnabled(both);
    o_PlayMoveOWCap->setEnabled(both);
    o_PlayMoveOWCombo->setEnabled(both);
}

void MCOptions::PlayControlChangedVal() { checkPlaySchemas(); }

void MCOptions::playModesChosen(int item)
{
    // For item 2 the controls stay as they are, and checkPlaySchemas then sets the scheme item
    // anew from them, whatever was picked.
    if (item == 0 || item == 1)
        schemaToCombos(arPresetMA[size_t(item)], false);
    checkPlaySchemas();
}

void MCOptions::updateEmbossImage(int style)
{
    // A one-by-one image takes the place of the source if opt_emboss.png was not loaded, so the
    // preview call has an image to work on.
    OMyImagePtr none = newImageAlpha(1, 1, true);
    p_miEmbossRes = makeEmbossPreview(p_miEmbossSrc ? *p_miEmbossSrc : *none, style, kPreviewW, kPreviewH);
    o_VisualEmbossImage->setPixmap(QPixmap::fromImage(copyNSImage(*p_miEmbossRes)));
    o_VisualEmbossImage->update();
}

void MCOptions::RadioEmbossPressed()
{
    // The id is -1 when no button is checked, and the preview is then left alone.
    const int id = o_VisualEmbossMatrix->checkedId();
    if (id >= 0)
        updateEmbossImage(id);
}

// Row i shows arLangDesc[i], and showForm turns the selected row back into a language by that
// index. If the installed languages change, the list has to be filled again before the dialog is
// shown.
void MCOptions::reloadLangList()
{
    // Setting the count to zero deletes the old items and flag labels, which the table owns; the
    // new ones below pass to it in the same way.
    o_LangList->setRowCount(0);
    if (!pLang)
        return;
    const auto &langs = pLang->arLangDesc;
    o_LangList->setRowCount(int(langs.size()));
    for (int i = 0; i < int(langs.size()); ++i) {
        auto *flag = new QLabel;
        flag->setAlignment(Qt::AlignCenter);
        const QImage img = langFlagImage(langs[size_t(i)]);
        if (!img.isNull())
            flag->setPixmap(QPixmap::fromImage(img));
        o_LangList->setCellWidget(i, 0, flag);
        auto *name = new QTableWidgetItem(qs(langs[size_t(i)].sName));
        name->setFont(fontNamed("label", 15));
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        o_LangList->setItem(i, 1, name);
        // The flag is a widget laid over the cell. This empty item beneath it carries flags that
        // allow selection but no editing.
        auto *blank = new QTableWidgetItem;
        blank->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        o_LangList->setItem(i, 0, blank);
    }
}

int MCOptions::showForm()
{
    // Every control is loaded anew on each run, because the form outlives the dialog and still
    // holds what a cancelled run left behind.
    if (!o_Window)
        return 0;
    // Centre on the main window's screen.
    if (QWidget *parent = QApplication::activeWindow()) {
        const QRect g = parent->frameGeometry();
        o_Window->move(g.center() - o_Window->rect().center());
    }
    const int interval = pAutosave ? pAutosave->iIntervalMin : 10;
    o_AutoSlider->setValue(interval);
    setCaption(o_AutoInterval, qs(autoIntervalCaption(interval)));
    o_AutoSave->setChecked(pAutosave && pAutosave->bEnabled);
    o_SoundPlay->setChecked(bPlaySound != 0);

    // The page starts from the scheme in use, so that an action the nine
    // choices do not hold is kept as it is.
    p_SelMA = rCurMA;
    schemaToCombos(rCurMA, true);
    checkPlaySchemas();

    o_StuckKoefSlider->setValue(iStuckKoef);
    stuckKoef_UpdateCap();

    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while all four are cleared.
    o_VisualEmbossMatrix->setExclusive(false);
    for (QRadioButton *b : o_VisualEmbossBut)
        b->setChecked(false);
    o_VisualEmbossMatrix->setExclusive(true);
    // A style above 3 has no button. None is checked then, checkedId gives -1 on OK, and recut
    // stays false.
    if (bEmbossStyle <= 3)
        o_VisualEmbossBut[bEmbossStyle]->setChecked(true);
    updateEmbossImage(bEmbossStyle);
    o_VisualShowJoin->setChecked(bShowJoin != 0);

    if (pLang)
        for (int i = 0; i < int(pLang->arLangDesc.size()); ++i)
            if (compareNoCase(pLang->arLangDesc[size_t(i)].sName, pLang->sCurLang) == 0) {
                o_LangList->selectRow(i);
                break;
            }
    {
        const QSignalBlocker block(o_DnSrc);
        o_DnSrc->setCurrentIndex(getDnSrcIndex(sDnSrc));
    }

    const int result = o_Window->exec();
    o_Window->hide();
    // Closing the window in any way but OK gives another result, and the settings stay untouched.
    if (result != 1)
        return 0;

    waitRunLoop(0.1);
    // Brings p_SelMA up to date with the page before it is copied into the choice.
    checkPlaySchemas();
    TOptionsChoice c;
    c.iAutoIntervalMin = o_AutoSlider->value();
    c.bAutoEnabled = o_AutoSave->isChecked();
    c.bPlaySound = o_SoundPlay->isChecked();
    c.ma = p_SelMA;
    c.iStuckKoef = o_StuckKoefSlider->value();
    c.iEmbossStyle = o_VisualEmbossMatrix->checkedId();
    c.bShowJoin = o_VisualShowJoin->isChecked();
    {
        // A recut of a large game takes a moment.
        const bool recut = c.iEmbossStyle >= 0 && c.iEmbossStyle != bEmbossStyle;
        // recut is worked out before applyOptions, which may change bEmbossStyle, and is used for
        // both calls: override cursors stack, so one set needs exactly one restore.
        if (recut)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        applyOptions(c);
        if (recut)
            QApplication::restoreOverrideCursor();
    }

    const QModelIndexList rows = o_LangList->selectionModel()->selectedRows();
    // With no row selected the language stays as it is.
    if (pLang && !rows.isEmpty() && rows.first().row() < int(pLang->arLangDesc.size()))
        switchLanguage(pLang->arLangDesc[size_t(rows.first().row())].sName);
    const int dn = o_DnSrc->currentIndex();
    // An index of -1, no source selected, leaves sDnSrc alone.
    if (dn >= 0 && dn < int(arDnSources.size()))
        sDnSrc = arDnSources[size_t(dn)];
    return 1;
}

void MCOptions::butOkPressed()
{
    // The check works on the combo indices before the window closes. If it fails, the dialog stays
    // open on the play page, so the player can correct the choice without losing the others.
    if (playActionsDiffer(o_PlayRotCWCombo->currentIndex(), o_PlayRotCCWCombo->currentIndex(),
                          o_PlayMoveOWCombo->currentIndex())) {
        o_Window->done(1);
        return;
    }
    showMessage(getLangTextML("MS_KeysMustBeDiff"));
    o_Pages->setCurrentWidget(p_PagePlay);
}

void MCOptions::butCancelPressed() { o_Window->done(0); }

void createOptionsForm()
{
    // A repeated call keeps the existing form.
    if (pOptionsForm)
        return;
    pOptionsForm = new MCOptions;
    pOptionsForm->initForm();
}

void freeOptionsForm()
{
    delete pOptionsForm;
    // Cleared so that runOptionsCommand does nothing from here on and createOptionsForm can build
    // a new form.
    pOptionsForm = nullptr;
}

void runOptionsCommand()
{
    if (!pOptionsForm)
        return;
    // After Cancel nothing has changed, so neither the file nor the table is touched.
    if (pOptionsForm->showForm() != 0) {
        writeSettings();
        bRedrawLevel = 1;
    }
}
