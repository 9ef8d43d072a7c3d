/*
 * Builds and runs the dialog that picks a background, and holds the two commands that open it.
 * Each MCColorView passes its painting and mouse events on to MCColor, so the panes keep nothing
 * but their number. MCColor hands clicks and moves to its OColorChoice, which holds the current
 * value and the marks, and whose callbacks repaint the panes and the main form. runBkgCommand
 * reads the present value, runs one dialog inside runBkgChoice and refreshes the play view
 * afterwards.
 */
#include "app/gui/color_form.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "app/gui/main_form.h"
#include "foundations/file_names.h"
#include "foundations/gui/form_kit.h"
#include "foundations/gui/lang_gui.h"
#include "foundations/utils.h"
#include "table/backgrounds.h"
#include "table/game_state.h"
#include "table/gui/bkg_images.h"
#include "table/piece_ops.h"
#include "table/play_globals.h"
#include "table/pockets.h"

namespace {

// The lowest byte is red: 0xFF8000 gives red 0, green 128, blue 255.
QColor qcolor(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
QRect qrect(const TMyRect &r) { return QRect(r.L, r.T, r.W, r.H); }

// A one-pixel outline inside the rectangle.
void frameColorRect(QPainter &p, int32_t colour, const TMyRect &r)
{
    const QColor c = qcolor(colour);
    p.fillRect(QRect(r.L, r.T, r.W, 1), c);
    // The far edges lie at T + H - 1 and L + W - 1, still inside the rectangle: a pane 30 high
    // starting at 0 gets its lines in rows 0 and 29.
    p.fillRect(QRect(r.L, r.T + r.H - 1, r.W, 1), c);
    p.fillRect(QRect(r.L, r.T, 1, r.H), c);
    p.fillRect(QRect(r.L + r.W - 1, r.T, 1, r.H), c);
}

void fillColorRect(QPainter &p, int32_t colour, const TMyRect &r) { p.fillRect(qrect(r), qcolor(colour)); }

TMyRect widened(TMyRect r)
{
    shiftMyRectEdges(r, -3, -3, 3, 3);
    return r;
}

} // namespace

MCColorView::MCColorView(MCColor *form, int32_t pane, QWidget *parent)
    : QWidget(parent), FPane(pane), p_ColorForm(form)
{
    // The panes do not cover their whole area when they paint (the selected-colour pane draws
    // nothing for a picture code), so Qt must go on providing the background behind them.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Without tracking, Qt sends moves only while a button is held, and the point colour would not
    // follow a free mouse.
    if (pane == kPaneGamma)
        setMouseTracking(true);
}

void MCColorView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p_ColorForm->paneDrawRect(this, FPane, p);
}

void MCColorView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        p_ColorForm->paneMouseDown(FPane, int32_t(event->position().x()), int32_t(event->position().y()));
}

void MCColorView::mouseMoveEvent(QMouseEvent *event)
{
    if (FPane == kPaneGamma) {
        const int32_t x = int32_t(event->position().x()), y = int32_t(event->position().y());
        // While a button is held Qt keeps sending moves to this pane even when the mouse is beyond
        // its edge, so the position is tested here and leaveEvent alone is not enough.
        p_ColorForm->paneMouseMove(x, y, rect().contains(x, y));
    }
}

void MCColorView::leaveEvent(QEvent *)
{
    if (FPane == kPaneGamma)
        p_ColorForm->paneMouseMove(0, 0, false);
}

MCColor::MCColor() = default;

MCColor::~MCColor()
{
    // The panes are children of the window and point back to this form, so they go first, while
    // choice_ still exists. If the window is already gone, the QPointer is null and the delete
    // does nothing.
    delete o_Window.data();
    freeColorFormImages();
}

MCColorView *MCColor::pane(int32_t n) const
{
    // The position in this array is the pane number, so the order must match the kPane constants.
    // The last entry is null in a dialog without pictures, and callers have to check for it.
    MCColorView *const panes[6] = {o_Pal, o_Gamma, o_DefCol, o_SelCol, o_PointCol, o_BkgPic};
    return n >= 0 && n < 6 ? panes[n] : nullptr;
}

void MCColor::initForm(int32_t value, bool bSamples, const QString &caption, int32_t scr)
{
    // Holds back paneDrawRect until the panes, images and captions are ready.
    FCanDraw = false;
    choice_ = std::make_unique<OColorChoice>(value, bSamples, scr);
    const int T = bSamples ? 459 : 356;
    // T is the top of the buttons. They are 32 high, so 12 pixels stay free below them: the dialog
    // is 503 high with the pictures and 400 without.
    const int H = T + 44;
    o_Window = makeFormWindow(595, H);
    o_Window->setWindowTitle(caption);
    QWidget *c = o_Window;
    auto label = [&](const TMyRect &r) { return makeLabel(c, "label", 15, 0, r, Qt::AlignLeft | Qt::AlignVCenter); };
    auto paneAt = [&](int32_t n, const TMyRect &r) {
        auto *v = new MCColorView(this, n, c);
        v->setGeometry(rectToFrame(r));
        return v;
    };
    o_PalCap = label(myRect(20, 6, 232, 19));
    o_Pal = paneAt(kPanePalette, myRect(20, 33, 232, 176));
    o_GammaCap = label(myRect(276, 6, 300, 19));
    o_Gamma = paneAt(kPaneGamma, myRect(276, 33, 300, 300));
    o_DefColCap = label(myRect(20, 227, 180, 19));
    o_DefCol = paneAt(kPaneDefault, myRect(216, 227, 36, 36));
    o_SelColCap = label(myRect(20, 276, 180, 19));
    o_SelCol = paneAt(kPaneSelected, myRect(20, 303, 112, 30));
    o_PointCol = paneAt(kPanePoint, myRect(140, 303, 112, 30));
    if (bSamples) {
        o_BkgPicCap = label(myRect(20, 347, 544, 19));
        o_BkgPic = paneAt(kPanePictures, myRect(20, 374, 544, 62));
    }
    o_ButOk = makeButton(c, 1, true, myRect(341, T, 120, 32), [this] { o_Window->done(1); });
    o_ButCancel = makeButton(c, 0, false, myRect(461, T, 120, 32), [this] { o_Window->done(0); });

    // Connected only after the panes are made, since marksChanged uses o_SelCol without a null
    // check, and before updateAllPalettes, so that a change reported there reaches the panes.
    choice_->onMarksChanged = [this] { marksChanged(); };
    choice_->onApplied = [] {
        if (pMainForm)
            pMainForm->redrawRect();
    };
    loadColorFormImages();
    translateForm();
    FCanDraw = true;
    choice_->updateAllPalettes(false);
}

void MCColor::translateForm()
{
    setCaption(o_ButOk, langText("B_Ok"));
    setCaption(o_ButCancel, langText("B_Cancel"));
    setCaption(o_PalCap, langText("L_PalCap"));
    setCaption(o_GammaCap, langText("L_GammaCap"));
    setCaption(o_DefColCap, langText("L_DefColCap"));
    setCaption(o_SelColCap, langText("L_SelColCap"));
    if (o_BkgPicCap)
        setCaption(o_BkgPicCap, langText("L_BkgPicsCap"));
}

int MCColor::showForm()
{
    if (!o_Window)
        return 0;
    if (QWidget *parent = pMainWindow ? static_cast<QWidget *>(pMainWindow) : QApplication::activeWindow())
        o_Window->move(parent->frameGeometry().center() - o_Window->rect().center());
    const int r = o_Window->exec();
    o_Window->hide();
    // Only the OK button's code 1 counts as OK; any other way of ending the run gives 0, which the
    // command treats as Cancel.
    return r == 1 ? 1 : 0;
}

void MCColor::marksChanged()
{
    if (!choice_)
        return;
    o_SelCol->setVisible(choice_->marks.bSelColShown);
    for (int32_t n = 0; n < 6; ++n)
        if (MCColorView *v = pane(n))
            v->update();
}

void MCColor::paneDrawRect(MCColorView *view, int32_t pane, QPainter &p)
{
    if (!FCanDraw || !choice_)
        return;
    const OColorChoice &c = *choice_;
    const TMyRect frame = myRect(0, 0, view->width(), view->height());
    switch (pane) {
    case kPanePalette:
        frameColorRect(p, 0x808080, frame);
        for (int32_t i = 0; i < kPalColorNum; ++i) {
            // The mark is painted first and the cell over it, which leaves the mark as a border;
            // in the other order it would hide the cell's colour.
            if (i == c.marks.iPalSelInd)
                fillColorRect(p, palMarkColor(i), widened(palCell(i)));
            fillColorRect(p, PalColors[size_t(i)], palCell(i));
        }
        break;
    case kPaneGamma:
        if (!pGammaImage.isNull())
            p.drawImage(QPoint(0, 0), pGammaImage);
        // A mark of zero width means that no point of the field is selected.
        if (c.marks.mrGammaSel.W > 0)
            frameColorRect(p, 0, c.marks.mrGammaSel);
        break;
    case kPaneDefault:
        frameColorRect(p, 0x808080, frame);
        if (c.marks.iDefColSelInd == 0)
            fillColorRect(p, 0, widened(defColCell()));
        fillColorRect(p, kDefBkgColor, defColCell());
        break;
    case kPaneSelected:
        // A picture code is no colour: code 10 would be painted as an almost black red of 10.
        if (!isBkgPicCode(c.FCurColor))
            fillColorRect(p, c.FCurColor, frame);
        break;
    case kPanePoint:
        fillColorRect(p, c.FPointColor, frame);
        break;
    case kPanePictures:
        frameColorRect(p, 0x808080, frame);
        for (int32_t i = 0; i < kBkgPicCount; ++i) {
            if (i == c.marks.iBkgPicsSelInd)
                fillColorRect(p, 0, widened(bkgPicCell(i)));
            const QImage &s = arBkgPicSamples[size_t(i)];
            if (!s.isNull())
                p.drawImage(qrect(bkgPicCell(i)), s, QRect(0, 0, 63, 50));
        }
        break;
    default:
        break;
    }
}

void MCColor::paneMouseDown(int32_t pane, int32_t x, int32_t y)
{
    if (!choice_)
        return;
    choice_->paneMouseDown(pane, x, y);
    if (pane == kPaneGamma)
        o_PointCol->update();
}

void MCColor::paneMouseMove(int32_t x, int32_t y, bool bInside)
{
    if (!choice_)
        return;
    // Off the field there is no point colour to show, so its pane is hidden and the coordinates
    // are ignored; leaveEvent can therefore pass 0, 0.
    if (!bInside) {
        if (o_PointCol->isVisible())
            o_PointCol->hide();
        return;
    }
    if (!o_PointCol->isVisible())
        o_PointCol->show();
    choice_->pointAt(x, y);
    o_PointCol->update();
}

namespace {

// The title of a menu item as the player reads it ("&&" stands for "&"),
// without the dots that say the item opens a dialog.
QString menuTitle(int item)
{
    QAction *a = item >= 0 && item < kMainMenuItemNum ? arMainMenuItems[size_t(item)].data() : nullptr;
    if (!a)
        return {};
    QString t = a->text().replace(QStringLiteral("&&"), QStringLiteral("&")).trimmed();
    // Tries three full stops, then the single ellipsis character. The second trim removes a space
    // before the dots: "A && B ..." ends as "A & B".
    for (const QString &dots : {QStringLiteral("..."), QStringLiteral("\u2026")})
        if (t.endsWith(dots))
            t = t.chopped(dots.size()).trimmed();
    return t;
}

void runBkgCommand(int32_t scr, int menuItem)
{
    if (!pFileNames || !pFileNames->bOpen)
        return;
    // Read before the dialog opens, because its choices change the stored values at once.
    const int32_t value = scr < 0 ? int32_t(rBkgColors.All) : bkgWinValue(scr);
    // The form lives only inside this function, so the window and its images are already freed
    // when runBkgChoice receives the result.
    runBkgChoice(scr, [&] {
        MCColor form;
        form.initForm(value, scr < 0, menuTitle(menuItem), scr);
        return form.showForm();
    });
    refreshPlayView();
}

} // namespace

// The target -1 also turns on the picture pane, because scr < 0 is passed on as bSamples.
void runBkgAllCommand() { runBkgCommand(-1, 22); }

void runBkgCurCommand()
{
    OMyWin *w = getCurWin();
    // Windows numbered from kBkgWinCount upwards have no background of their own to read or
    // change, so the command does nothing for them, nor without a current window.
    if (!w || w->bIndex >= kBkgWinCount)
        return;
    runBkgCommand(w->bIndex, kMenuItemBkgCur);
}
