// The open/save dialog: the one dialog through which the player chooses what
// to play and where to save. Three pages (the jigsaw files of the data
// folder, its saved games with a name field, and the level page with the
// options of a new puzzle) and the buttons OK, Cancel and Extra. Style 1 opens
// a jigsaw file (as a new puzzle) or a saved game, style 2 chooses the name
// under which the game in play is saved. A run is prepared by setFormStyle
// and made by runModal: 0 cancelled, 1 a path chosen (sOpenFileName), 2 the
// player asked for the download dialog.
//
// Built once at start-up (createOpenForm) and kept between runs; its grids,
// name field, page and options keep their state.
#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSlider>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "foundations/image.h"
#include "library/gui/open_grid.h"

class OFormWindow;
class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
struct TJigOpt;

// A picture in a grey-bezel frame, centred, scaled down proportionally when
// it is larger than the frame's inside (never enlarged).
class OFitImageView : public QFrame {
    Q_OBJECT
public:
    explicit OFitImageView(QWidget *parent);
    void setImage(const QImage &image);
    const QImage &image() const { return p_Image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage p_Image;
};

// An option button of the level page: a named image on a square bezel; the
// chosen state ("bordered") is a highlighted border, read back by the handlers.
class OOptionButton : public QAbstractButton {
    Q_OBJECT
public:
    OOptionButton(const std::string &imageName, QWidget *parent);
    bool bordered() const { return p_bBordered; }
    void setBordered(bool on);
    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap p_Image;
    bool p_bBordered = false;
};

// The seed switch: a push button titled "Seed" that draws nothing while
// transparent, and still takes clicks then.
class OSeedButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit OSeedButton(QWidget *parent);
    bool transparent() const { return p_bTransparent; }
    void setTransparent(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool p_bTransparent = true;
};

// The level slider, drawn with a rounded knob (blue while enabled, grey while
// disabled), a thin bar and a tick mark for every level.
class OSizeSliderCell : public QSlider {
    Q_OBJECT
public:
    explicit OSizeSliderCell(QWidget *parent = nullptr);
    // The knob's colour as drawn now.
    QColor knobColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class MCOpen : public QObject, public OOpenGridListener {
    Q_OBJECT
public:
    MCOpen();
    ~MCOpen() override;

    OFormWindow *o_Window = nullptr;
    QPushButton *o_ButOk = nullptr, *o_ButCancel = nullptr, *o_ButExtra = nullptr;
    QTabWidget *o_Pages = nullptr;
    QWidget *p_PageJigs = nullptr, *p_PageGames = nullptr, *p_PageLevel = nullptr;
    MCOpenScrollView *o_JigsScrollView = nullptr;
    MCOpenScrollView *o_GamesScrollView = nullptr;
    QLabel *o_FileNameCap = nullptr;
    QLineEdit *o_FileName = nullptr;

    // The level page.
    QWidget *o_LevelsView = nullptr;
    OFitImageView *o_PreviewThumb = nullptr;
    QLabel *o_Comment = nullptr;
    OSeedButton *o_SeedButton = nullptr;
    QLineEdit *o_SeedText = nullptr;
    QGroupBox *o_SizeBox = nullptr;
    QWidget *o_SizeImageView = nullptr;
    QLabel *o_SizeImage = nullptr;
    OSizeSliderCell *o_SizeSlider = nullptr;
    QGroupBox *o_ShapesBox = nullptr;
    std::array<OOptionButton *, 7> o_ShapeBut{};
    QLabel *o_BorderCap = nullptr;
    std::array<OOptionButton *, 2> o_BorderBut{};
    QLabel *o_MixCap = nullptr;
    std::array<OOptionButton *, 2> o_MixBut{};
    QLabel *o_RotateCap = nullptr;
    OOptionButton *o_Rotate = nullptr;
    QLabel *o_FitCap = nullptr;
    OOptionButton *o_Fit = nullptr;
    OMyImagePtr p_miPieceSize;
    QImage p_nsiShapeBkg, p_nsiShapeMasks;

    // What the dialog shows: 0 nothing, 1 a jigsaw file (options editable),
    // 2 a saved game (options read-only).
    uint8_t p_bFilePreview = 0;

    QMenu *o_MenuJigs = nullptr, *o_MenuGames = nullptr;
    QAction *o_MenuJigsDel = nullptr, *o_MenuJigsDelAll = nullptr;
    QAction *o_MenuGamesDel = nullptr, *o_MenuGamesDelAll = nullptr;
    MCOpenScrollView *p_MenuScrollView = nullptr;
    std::shared_ptr<OListThumb> p_MenuSelThumb;

    // Builds the dialog (once).
    void initForm();
    // The texts of the current language.
    void translateForm();
    // Places the controls of one page.
    void layoutTab(QWidget *page);

    void setFileName(const std::string &name);
    // The path the name field stands for ("" for an empty field); the field
    // is rewritten with the name it was reduced to.
    std::string GetFileNameFromText();

    bool tabView_shouldSelectTabViewItem(QWidget *page) const;
    void tabView_didSelectTabViewItem(QWidget *page);
    QWidget *selectedPage() const;
    void selectPage(QWidget *page);

    // Prepares a run in style 1 (open) or 2 (choose a save name).
    void setFormStyle(int32_t style);
    // Runs the dialog modally and hides it; the result code.
    int runModal();

    void setComment(const std::string &text, bool visible);
    void setCompVisible(bool visible);

    void checkAndOpenFile();
    // Asks before a file is replaced, then ends the run with the path.
    void checkAndSaveFile(const std::string &path);
    // Shows the file the name field names; whether OK ends up enabled.
    bool checkAndShowFile();

    void menuDelete(QAction *item);
    void checkDistJigs();

    void butOkPressed();
    void butCancelPressed();
    void butExtraPressed();

    // The level page.
    void fromOptToComps(const TJigOpt &o);
    bool ShowPieceNum();
    void redrawPieceSize();
    void drawPieceSize(OMyImage &img, int32_t tileS, int32_t shape);
    void setChoiseEnable(bool on);
    uint8_t GetSelBorder() const;
    void sliderMoved();
    void shapePressed(int32_t tag);
    void borderPressed(int32_t tag);
    void mixPressed(int32_t tag);
    void rotatePressed();
    void fitPressed();
    void seedButtonPressed();
    // The typed seed: false while the seed switch is transparent or the field
    // is blank; else the field's integer, and the field is trimmed.
    bool getSeed(int32_t &seed);

    // OOpenGridListener.
    bool openGridActed(MCOpenScrollView &grid, OListThumb &entry) override;
    void openGridDoubleClicked(MCOpenScrollView &grid) override;
    QMenu *showPopupMenu(MCOpenScrollView &grid, const std::shared_ptr<OListThumb> &entry) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLevelPage();
    void layoutWindow();
    void setOkTitle(const char *key);
    void setOkEnabled(bool on);
    // Style 2: OK follows the name field (validation stays in OK).
    void updateSaveOk();
    void rescanJigs();
    void rescanGames();
    void setSizeBoxTitle(int32_t pieces);
};

extern MCOpen *pOpenForm;
extern uint8_t bOpenFormReady;
extern int32_t iOpenFormStyle;
extern std::string sOpenFileName;

// Makes the dialog and builds it; frees it.
void createOpenForm();
void freeOpenForm();
