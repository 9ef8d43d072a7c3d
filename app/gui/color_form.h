// The background dialog: a palette, a colour field, the default grey and,
// for all windows, the eight background pictures. Every choice shows on the
// table at once; the command keeps or undoes it by the dialog's result.
// Made for one use and released afterwards.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "app/color_logic.h"

class MCColor;
class OFormWindow;
class QLabel;
class QPushButton;

// One pane of the dialog (a pane number of color_logic.h).
class MCColorView : public QWidget {
    Q_OBJECT
public:
    MCColorView(MCColor *form, int32_t pane, QWidget *parent);
    int32_t FPane;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    MCColor *p_ColorForm;
};

class MCColor {
public:
    MCColor();
    ~MCColor();

    // Builds the dialog for the background value of its target: scr -1 all
    // table windows (with bSamples the pictures are offered), 0..5 one.
    void initForm(int32_t value, bool bSamples, const QString &caption, int32_t scr);
    // Centres and runs the dialog modally: 1 OK, 0 Cancel.
    int showForm();
    void translateForm();

    int32_t curColor() const { return choice_ ? choice_->FCurColor : 0; }
    OFormWindow *window() const { return o_Window; }
    OColorChoice *choice() const { return choice_.get(); }
    MCColorView *pane(int32_t n) const;

    void paneDrawRect(MCColorView *view, int32_t pane, QPainter &p);
    void paneMouseDown(int32_t pane, int32_t x, int32_t y);
    // The mouse over the colour field at (x, y), or off it (bInside false).
    void paneMouseMove(int32_t x, int32_t y, bool bInside);

    QPointer<OFormWindow> o_Window;
    QPushButton *o_ButOk = nullptr, *o_ButCancel = nullptr;
    QLabel *o_PalCap = nullptr, *o_GammaCap = nullptr, *o_DefColCap = nullptr, *o_SelColCap = nullptr,
           *o_BkgPicCap = nullptr;
    MCColorView *o_Pal = nullptr, *o_Gamma = nullptr, *o_DefCol = nullptr, *o_SelCol = nullptr,
                *o_PointCol = nullptr, *o_BkgPic = nullptr;

private:
    // Shows the marks of the current value: panes redrawn, the current-colour pane shown or hidden.
    void marksChanged();
    std::unique_ptr<OColorChoice> choice_;
    bool FCanDraw = false;
};

// The background commands (run with the busy mark held and no selection):
// all table windows, or the current table window (never the thumbnail window
// or the glass). They keep a copy, run the dialog and undo every change on
// Cancel; OK marks the game modified. The dialog is titled as the command's
// menu item.
void runBkgAllCommand();
void runBkgCurCommand();
