// The options dialog: six pages (autosave, sound, the mouse controls with the
// join tolerance, the look of the pieces, the interface language, the
// download source) over the settings globals, with OK and Cancel. One
// instance, made at start-up and freed at quit; the Options command runs it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>

#include "foundations/image.h"
#include "table/mouse.h"

class OFormWindow;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QTableWidget;
class QTabWidget;
class QWidget;

class MCOptions : public QObject {
    Q_OBJECT
public:
    MCOptions();
    ~MCOptions() override;

    // Builds the window and every control.
    void initForm();
    // Sets every caption from the language.
    void translateForm();
    // Loads the controls from the settings, runs the dialog modally and, on
    // OK, applies the controls; 1 for OK, 0 for Cancel.
    int showForm();

    void butOkPressed();
    void butCancelPressed();
    void autoInterval_UpdateCap();
    void stuckKoef_UpdateCap();
    // Shows a scheme on the play page; with bClear an action outside the
    // nine choices shows no item, without it that choice stays as it was.
    void schemaToCombos(const MOUSE_SCHEMA &s, bool bClear);
    // Reads the play page into p_SelMA, shows the scheme item it matches and
    // enables the other-side controls only with both sides in use.
    void checkPlaySchemas();
    void PlayControlChangedVal();
    // The player chose a scheme item: a preset is shown; custom loads nothing.
    void playModesChosen(int item);
    void updateEmbossImage(int style);
    void RadioEmbossPressed();
    // Fills the language list from the installed languages.
    void reloadLangList();

    QPointer<OFormWindow> o_Window;
    QPushButton *o_ButOk = nullptr, *o_ButCancel = nullptr;
    QTabWidget *o_Pages = nullptr;
    QCheckBox *o_AutoSave = nullptr;
    QLabel *o_AutoInterval = nullptr;
    QSlider *o_AutoSlider = nullptr;
    QPushButton *o_SoundIcon = nullptr;
    QCheckBox *o_SoundPlay = nullptr;
    QLabel *o_PlayModesCap = nullptr;
    QComboBox *o_PlayModes = nullptr;
    QPushButton *o_PlayRotCWIcon = nullptr;
    QLabel *o_PlayRotCWCap = nullptr;
    QComboBox *o_PlayRotCWCombo = nullptr;
    QPushButton *o_PlayRotCCWIcon = nullptr;
    QLabel *o_PlayRotCCWCap = nullptr;
    QComboBox *o_PlayRotCCWCombo = nullptr;
    QPushButton *o_PlayRotWheelIcon = nullptr;
    QCheckBox *o_PlayRotWheel = nullptr;
    QPushButton *o_PlayMoveOWIcon = nullptr;
    QLabel *o_PlayMoveOWCap = nullptr;
    QComboBox *o_PlayMoveOWCombo = nullptr;
    QPushButton *o_PlaySingleWinIcon = nullptr;
    QCheckBox *o_PlaySingleWin = nullptr;
    QCheckBox *o_PlayClickToDrag = nullptr;
    QFrame *o_StuckKoefSep = nullptr;
    QPushButton *o_StuckKoefIcon = nullptr;
    QLabel *o_StuckKoefCap = nullptr;
    QSlider *o_StuckKoefSlider = nullptr;
    QLabel *o_VisualEmbossCap = nullptr;
    QButtonGroup *o_VisualEmbossMatrix = nullptr;
    std::array<QRadioButton *, 4> o_VisualEmbossBut{};
    QLabel *o_VisualEmbossImage = nullptr;
    QPushButton *o_VisualShowJoinIcon = nullptr;
    QCheckBox *o_VisualShowJoin = nullptr;
    QLabel *o_LangCap = nullptr;
    QTableWidget *o_LangList = nullptr;
    QLabel *o_DnSrcCap = nullptr;
    QComboBox *o_DnSrc = nullptr;
    QWidget *p_PageAutosave = nullptr, *p_PageSound = nullptr, *p_PagePlay = nullptr, *p_PageVisual = nullptr,
            *p_PageLang = nullptr, *p_PageDn = nullptr;
    MOUSE_SCHEMA p_SelMA{};
    OMyImagePtr p_miEmbossSrc, p_miEmbossRes;
    std::array<QString, 3> sSchemas;
    std::array<QString, 9> sMAChoises;

private:
    // Refills a combo's items, keeping its selection, without signals.
    static void reloadCombo(QComboBox *c, const QStringList &items);
    bool built_ = false;
};

// The one options dialog; null before createOptionsForm and after freeOptionsForm.
extern MCOptions *pOptionsForm;
void createOptionsForm();
void freeOptionsForm();

// The Options command: runs the dialog; after OK the settings file is
// written and the table drawn again.
void runOptionsCommand();
