// The form kit: the builders with which every dialog makes its window and its
// controls in code. Rectangles are laid out from the top-left corner of the
// control's parent, which is also how Qt places child widgets, so a
// rectangle's L, T, W, H become the widget's geometry unchanged.
//
// Builders set no title or text: captions come from each dialog's
// translateForm or from the caller. Fonts are sized in pixels so that texts
// fit the frames they were laid out for.
#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QSlider>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>

#include "foundations/types.h"

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

// Key equivalents of buttons: Return and Escape.
inline const QString kKeyReturn = QStringLiteral("\r");
inline const QString kKeyEscape = QStringLiteral("\033");

// Modifier codes of key equivalents, as in the mouse schemes: Shift 1,
// Option (Alt) 2, Control (Meta) 4, Command (Ctrl) 8.
inline constexpr int kModShift = 1, kModOption = 2, kModControl = 4, kModCommand = 8;

// A dialog window of the kit: a titled window without close, minimise or
// maximise controls, kept (not deleted) when it is hidden so that it can be
// shown again. Key presses that no control takes go to the buttons' key
// equivalents; Escape and the window manager's close request act as the
// button whose key equivalent is Escape, and do nothing when there is none.
// Modal runs use exec() and end with done(code); a modal session is
// beginModalSession / endModalSession.
class OFormWindow : public QDialog {
    Q_OBJECT
public:
    OFormWindow(int w, int h, bool resizable, int minW, int minH);

    // Clicks the enabled, shown button whose key equivalent the key press is;
    // false when there is none.
    bool performKeyEquivalent(const QKeyEvent *event);
    // The enabled, shown button with this key equivalent and modifier codes, or null.
    QAbstractButton *buttonForKey(const QString &key, int modifiers = 0) const;

    // Escape: the Escape button when there is one, else nothing.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};

// The widget frame of a top-left rectangle: (L, T, W, H).
QRect rectToFrame(const TMyRect &rect);

// The font of that pixel size: the menu font for "menu", the application font
// for "system", the label font for any other name (the dialogs pass "label").
QFont fontNamed(const std::string &name, int size);
// Sets a text control's font (fontNamed) and text colour (0x00BBGGRR) for
// its enabled state; disabled, it shows the style's disabled text colour.
void setFontAndColor(QWidget *field, const std::string &fontName, int fontSize, uint32_t colour);

// Sets a caption, the text of a label, push button, check box or radio
// button or the title of a titled box, and fits it into the control's frame,
// which never changes: a text too wide or too high for the room the control
// leaves it is drawn in a smaller font, one pixel at a time down to
// minPixelSize (0: four fifths of the size the control was laid out with),
// and a text that still does not fit is cut short with an ellipsis and shown
// whole in the control's tool tip. Every caption starts again from the font
// the control was laid out with.
void setCaption(QWidget *control, const QString &text, int minPixelSize = 0);
// The whole caption last given to setCaption, also while the control shows
// it cut short; the control's own text when setCaption never set one.
QString captionOf(const QWidget *control);

// A picture of the resource folder by name: the file itself when the name has
// an extension, else the first of name + .png, .tif, .tiff, .gif, .jpg, .bmp
// (letter case of the name ignored on disk). A null pixmap when none exists.
QPixmap appImageNamed(const std::string &name);

// Gives a button a key equivalent: kKeyReturn (also the keypad's Enter),
// kKeyEscape, or one character ("n", "E": letter case counts, as Shift makes
// it); modifiers are modifier codes. An empty key removes it.
void setKeyEquivalent(QAbstractButton *button, const QString &key, int modifiers = 0);

// A text label: no frame, no background, not editable or selectable, the
// font, colour and alignment given. A frame high enough for two lines of the
// font wraps long texts at its width; a one-line frame never wraps (a second
// line would be cut off above and below), setCaption fits its text instead.
// The colour is the enabled label's: a disabled label greys like every
// other disabled control.
QLabel *makeLabel(QWidget *parent, const std::string &fontName, int fontSize, uint32_t colour,
                  const TMyRect &rect, Qt::Alignment alignment);
// An editable, selectable text field with a frame and background.
QLineEdit *makeEdit(QWidget *parent, const std::string &fontName, int fontSize, uint32_t colour,
                    const TMyRect &rect, Qt::Alignment alignment);
// A push button. kind 1: key equivalent Return; kind 0: Escape; any other
// kind: none. bDefault: the window's default button with the initial focus.
// action runs on every click (mouse, key or key equivalent).
QPushButton *makeButton(QWidget *parent, int kind, bool bDefault, const TMyRect &rect,
                        std::function<void()> action);
// A borderless button that shows the named application image at its own
// size, unscaled; no action (the caller connects one where it needs one).
QPushButton *makeImageButton(QWidget *parent, const std::string &imageName, const TMyRect &rect);
// A check box; action runs when the player toggles it.
QCheckBox *makeCheckBox(QWidget *parent, const std::string &fontName, int fontSize, const TMyRect &rect,
                        std::function<void()> action);
// A radio button; action runs when the player presses it. Radio buttons with
// one parent exclude each other; put them in a QButtonGroup for tags.
QRadioButton *makeRadioButton(QWidget *parent, const std::string &fontName, int fontSize, const TMyRect &rect,
                              std::function<void()> action);
// A combo box that only offers its items (not editable), label font 13,
// seven items visible; action runs when the player chooses an item.
QComboBox *makeComboBox(QWidget *parent, const TMyRect &rect, const QStringList &items = {},
                        std::function<void()> action = {});
// A separator line: horizontal when the rectangle is wider than high, else vertical.
QFrame *makeSeparator(QWidget *parent, const TMyRect &rect);
// A slider from minValue to maxValue with tickCount tick marks; with two or
// more ticks it takes only the tick marks' values. Horizontal when the
// rectangle is at least as wide as high. bContinuous: action runs while the
// knob is dragged; otherwise when it is let go. action runs only for the
// player's changes, not for setValue.
QSlider *makeSlider(QWidget *parent, int minValue, int maxValue, int tickCount, const TMyRect &rect,
                    QSlider::TickPosition tickPosition, bool bContinuous, std::function<void()> action);
// The same settings on a slider the caller made (a slider that draws itself),
// which is placed in parent and returned.
QSlider *makeCellSlider(QWidget *parent, int minValue, int maxValue, int tickCount,
                        QSlider::TickPosition tickPosition, const TMyRect &rect, bool bContinuous,
                        std::function<void()> action, QSlider *slider);
// A tab view with pageCount pages (widgets named "item0", "item1", ...); tab
// labels in the font given, truncated when they do not fit.
QTabWidget *makeTabView(QWidget *parent, const std::string &fontName, int fontSize, const TMyRect &rect,
                        int pageCount);
// A titled box; controls placed in it are laid out from its top-left corner.
QGroupBox *makeGroupBox(QWidget *parent, const std::string &fontName, int fontSize, const TMyRect &rect);
// An image view: the picture centred and unscaled; bFramed draws a sunken frame.
QLabel *makeImageView(QWidget *parent, const TMyRect &rect, bool bFramed);
// A determinate bar, minimum 0, maximum 100, value 0, without a text.
QProgressBar *makeProgressBar(QWidget *parent, const TMyRect &rect);

// A fixed-size dialog window with a client area of w x h.
OFormWindow *makeFormWindow(int w, int h);
// A resizable one, no smaller than minW x minH.
OFormWindow *makeResizableFormWindow(int w, int h, int minW, int minH);

// A menu item with the title, the named application image (none for ""), a
// key equivalent ("" for none; an upper-case letter implies Shift) with
// modifier codes, enabled; action on trigger when given; added to menu when
// one is given. Returned; owned by the menu, else by the caller.
QAction *addMenuItem(QMenu *menu, const QString &title, const std::string &imageName, const QString &keyEquivalent,
                     int modifiers, std::function<void()> action);
// Adds a separator; nothing when menu is null.
void addMenuSeparator(QMenu *menu);

// Shows a window as a modal session: application-modal, raised and painted,
// while the caller goes on. endModalSession hides it.
void beginModalSession(QWidget *window);
void endModalSession(QWidget *window);
