/*
 * Presents the facts about the game in play in a modal dialog. runInfoCommand stops when no game
 * is open; otherwise initForm builds the widgets, translateForm sets the fixed captions and
 * fillInfo the values, and showForm blocks until the dialog closes. The texts come from
 * makeInfoText and the picture from the shared nsiThumb, both read before the dialog appears.
 */
#include "app/gui/info_form.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/gui/game_files_gui.h"
#include "app/gui/main_form.h"
#include "app/info_text.h"
#include "foundations/file_names.h"
#include "foundations/gui/form_kit.h"
#include "foundations/gui/lang_gui.h"
#include "foundations/utils.h"
#include "table/play_globals.h"

namespace {

// The outer size of the thumbnail view; fillInfo takes the frame off to get the room for the
// picture.
constexpr int kThumbW = 272, kThumbH = 208;

QString qs(const std::string &s) { return QString::fromStdString(s); }

} // namespace

MCInfo::MCInfo() = default;

// Defined here because the header merely declares OFormWindow, and deleting it needs the full
// type. The child widgets go with the window.
MCInfo::~MCInfo() { delete o_Window.data(); }

void MCInfo::initForm()
{
    o_Window = makeFormWindow(600, 450);
    QWidget *c = o_Window;
    o_Thumb = makeImageView(c, myRect(20, 20, kThumbW, kThumbH), true);
    o_Desc = new QPlainTextEdit(c);
    o_Desc->setGeometry(rectToFrame(myRect(23, 236, 266, 192)));
    o_Desc->setReadOnly(true);
    // Has to follow setReadOnly, which picks interaction flags of its own; this adds selection by
    // keyboard.
    o_Desc->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    o_Desc->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    o_Desc->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    o_Desc->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    o_Desc->document()->setDocumentMargin(8);
    QFont f(QStringLiteral("Helvetica"));
    f.setPixelSize(16);
    o_Desc->setFont(f);
    o_Desc->setFocusPolicy(Qt::ClickFocus);

    // One line of the right-hand column with its top edge at T; text wider than 264 is cut off,
    // not wrapped.
    auto label = [&](int T) {
        QLabel *l = makeLabel(c, "label", 14, 0, myRect(316, T, 264, 18), Qt::AlignLeft | Qt::AlignVCenter);
        // Names come from files, some downloaded: never read as markup.
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(false);
        return l;
    };
    o_JigCap = label(20);
    o_Jig0 = label(46);
    o_Jig1 = label(78);
    o_Line1 = makeSeparator(c, myRect(316, 110, 264, 5));
    o_PieceNum = label(129);
    o_UnsolvedNum = label(161);
    o_SolvedPercent = label(193);
    o_Line2 = makeSeparator(c, myRect(316, 225, 264, 5));
    o_Shapes = label(244);
    o_Border = label(276);
    o_Rotate = label(308);
    o_ButClose = makeButton(c, 0, true, myRect(484, 406, 96, 32), [this] { o_Window->done(0); });
    // Both calls use the widgets without null checks, so they come after the last one is made.
    translateForm();
    fillInfo();
}

void MCInfo::translateForm()
{
    o_Window->setWindowTitle(langText("Info_FormCaption"));
    setCaption(o_ButClose, langText("B_Close"));
    setCaption(o_JigCap, langText("L_JigCap"));
}

void MCInfo::fillInfo()
{
    const TInfoText t = makeInfoText();
    setCaption(o_PieceNum, qs(t.sPieceNum));
    setCaption(o_UnsolvedNum, qs(t.sUnsolvedNum));
    setCaption(o_SolvedPercent, qs(t.sSolvedPercent));
    setCaption(o_Rotate, qs(t.sRotate));
    setCaption(o_Border, qs(t.sBorder));
    setCaption(o_Shapes, qs(t.sShapes));
    setCaption(o_Jig0, qs(t.sJig0));
    setCaption(o_Jig1, qs(t.sJig1));
    o_Desc->setPlainText(qs(t.sDesc));
    // The thumbnail, scaled down proportionally when it is larger than the view.
    const int room = 2 * o_Thumb->frameWidth();
    QImage img = pFileNames && pFileNames->bOpen ? nsiThumb : QImage();
    // With a frame width of 1 the room is 270 x 206, so a 540 x 300 picture shrinks to 270 x 150.
    // Smaller pictures keep their size, and nsiThumb is not altered, as img is a separate QImage
    // value.
    if (!img.isNull() && (img.width() > kThumbW - room || img.height() > kThumbH - room))
        img = img.scaled(kThumbW - room, kThumbH - room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    o_Thumb->setPixmap(img.isNull() ? QPixmap() : QPixmap::fromImage(img));
}

void MCInfo::showForm()
{
    if (!o_Window)
        return;
    // Without a main window the active window serves; if there is neither, the dialog is not
    // moved.
    if (QWidget *parent = pMainWindow ? static_cast<QWidget *>(pMainWindow) : QApplication::activeWindow())
        o_Window->move(parent->frameGeometry().center() - o_Window->rect().center());
    o_Window->exec();
    o_Window->hide();
}

void runInfoCommand()
{
    if (!pFileNames || !pFileNames->bOpen)
        return;
    MCInfo form;
    form.initForm();
    form.showForm();
}
