/*
 * Builds the controls of the game's dialogs from plain rectangles, fonts and callbacks, and gives
 * those dialogs their own keyboard handling. The builders configure a parentless widget, then hand
 * it to place, which makes the parent its owner and shows it. Key equivalents and captions are
 * kept as dynamic properties on the widgets, so ordinary Qt classes can carry them:
 * setKeyEquivalent writes what OFormWindow looks up on a key press, and setCaption writes what
 * captionOf returns. A control needs its final font and size before its first caption, because the
 * caption is measured against both.
 */
#include "foundations/gui/form_kit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "foundations/file_names.h"
#include "foundations/gui/gui_utils.h"

namespace {

// Written by setKeyEquivalent and read by OFormWindow. A button without a key has neither property
// set.
const char *const kKeyProperty = "tolvaKeyEquivalent";
const char *const kKeyModsProperty = "tolvaKeyModifiers";

// The modifier codes of a key press, Shift left out: it is carried by the
// letter case of the typed character.
int modifierCodesOf(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers m = event->modifiers();
    int codes = 0;
    if (m & Qt::AltModifier)
        codes |= kModOption;
    // The Meta key stands for Control and Ctrl for Command. keySequenceFor uses the same pairing,
    // so a button and a menu item given the same codes answer to the same keys.
    if (m & Qt::MetaModifier)
        codes |= kModControl;
    if (m & Qt::ControlModifier)
        codes |= kModCommand;
    return codes;
}

// The modifiers must match exactly: a key stored without modifiers does not answer while Ctrl, Alt
// or Meta is held.
bool keyMatches(const QKeyEvent *event, const QString &key, int modifiers)
{
    if (key.isEmpty() || modifierCodesOf(event) != modifiers)
        return false;
    // The keypad's Enter counts as Return.
    if (key == kKeyReturn)
        return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (key == kKeyEscape)
        return event->key() == Qt::Key_Escape;
    // Without modifiers the typed text decides, so the letter case matters: Shift+A types "A",
    // which matches the key "A" but not "a".
    if (modifiers == 0)
        return event->text() == key;
    // With Control, Alt or Meta held the typed text is a control character:
    // compare the key itself and the Shift state instead.
    const QChar c = key.at(0);
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    // Qt's codes for Latin letters are those of the capitals, hence toUpper. With Ctrl held, "s"
    // matches Ctrl+S and "S" needs Ctrl+Shift+S. For a digit or sign the Shift state is ignored,
    // since it has no case.
    return event->key() == int(c.toUpper().unicode()) && (!c.isLetter() || shift == c.isUpper());
}

// The menu counterpart of keyMatches: it turns the same key and modifier codes into a Qt shortcut.
// An empty key gives an empty sequence, which means no shortcut.
QKeySequence keySequenceFor(const QString &key, int modifiers)
{
    if (key.isEmpty())
        return {};
    int combo = 0;
    if (modifiers & kModShift)
        combo |= Qt::SHIFT;
    if (modifiers & kModOption)
        combo |= Qt::ALT;
    if (modifiers & kModControl)
        combo |= Qt::META;
    if (modifiers & kModCommand)
        combo |= Qt::CTRL;
    if (key == kKeyReturn)
        return QKeySequence(combo | Qt::Key_Return);
    if (key == kKeyEscape)
        return QKeySequence(combo | Qt::Key_Escape);
    const QChar c = key.at(0);
    // A capital implies Shift, as in keyMatches: "S" with kModCommand becomes Ctrl+Shift+S, while
    // "s" becomes Ctrl+S.
    if (c.isLetter() && c.isUpper())
        combo |= Qt::SHIFT;
    return QKeySequence(combo | int(c.toUpper().unicode()));
}

void place(QWidget *w, QWidget *parent, const TMyRect &rect)
{
    // setParent comes first because the geometry is relative to the parent, and show comes last
    // because changing the parent hides a widget.
    w->setParent(parent);
    w->setGeometry(rectToFrame(rect));
    w->show();
}

void connectClicked(QAbstractButton *b, std::function<void()> action)
{
    // An empty function is not connected, as calling it would throw. The button is also the
    // connection's context, so the action cannot be called after the button is gone.
    if (action)
        QObject::connect(b, &QAbstractButton::clicked, b, [action = std::move(action)] { action(); });
}

// The tick-mark rule of the sliders: with two or more ticks only the ticks'
// values are taken; the action runs for the player's changes only.
void setupSlider(QSlider *s, int minValue, int maxValue, int tickCount, QSlider::TickPosition tickPosition,
                 const TMyRect &rect, bool bContinuous, std::function<void()> action)
{
    s->setOrientation(rect.W >= rect.H ? Qt::Horizontal : Qt::Vertical);
    s->setRange(minValue, maxValue);
    s->setTickPosition(tickCount > 0 ? tickPosition : QSlider::NoTicks);
    // Without tracking, valueChanged comes when the handle is released and not during the drag, so
    // the action waits for the release too.
    s->setTracking(bContinuous);
    // The distance between two ticks, kept as a fraction so that rounding errors do not add up: 0
    // to 10 with 4 ticks gives 3.33. Zero means that there is no snapping.
    const double span = tickCount >= 2 ? double(maxValue - minValue) / (tickCount - 1) : 0.0;
    // A span below 1 could round to a step of 0, which would leave the arrow keys without effect;
    // the step is therefore at least 1.
    const int step = span >= 1 ? int(std::lround(span)) : 1;
    s->setSingleStep(step);
    s->setPageStep(step);
    s->setTickInterval(step);
    // Moves a value to the nearest tick. With 0 to 10 and 4 ticks the stops are 0, 3, 7 and 10: an
    // arrow key takes 3 to 6, 6 / 3.33 rounds to tick 2, and tick 2 lies at 6.67, so the slider
    // lands on 7.
    auto snap = [minValue, maxValue, span](int v) {
        if (span <= 0)
            return v;
        const double i = std::round((v - minValue) / span);
        return std::clamp(int(std::lround(minValue + i * span)), minValue, maxValue);
    };
    // Shared by the two handlers and the timer below, which outlive this function.
    auto byPlayer = std::make_shared<bool>(false);
    // Every change the player makes goes through triggerAction, which signals
    // the action just before it sets the value; a change that did not come
    // about clears the mark on the next turn of the event loop.
    QObject::connect(s, &QAbstractSlider::actionTriggered, s, [s, byPlayer](int a) {
        if (a == QAbstractSlider::SliderNoAction)
            return;
        *byPlayer = true;
        // Example: an arrow key pressed at the end of the range signals an action but changes no
        // value. Were the mark left set, the program's next setValue would run the action as if
        // the player had moved the slider.
        QTimer::singleShot(0, s, [byPlayer] { *byPlayer = false; });
    });
    QObject::connect(s, &QAbstractSlider::valueChanged, s, [s, snap, byPlayer, action](int v) {
        const int snapped = snap(v);
        if (snapped != v) {
            // This setValue signals valueChanged again before it returns. The nested call finds a
            // value already on a tick and runs the action, so the outer call must return without
            // doing so. The mark stays set until the nested call uses it.
            s->setValue(snapped);
            return;
        }
        // The mark is cleared before the action runs, so a setValue made by the action itself does
        // not start it again.
        if (*byPlayer) {
            *byPlayer = false;
            if (action)
                action();
        }
    });
}

} // namespace

// ---------------------------------------------------------------------------

OFormWindow::OFormWindow(int w, int h, bool resizable, int minW, int minH)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    if (resizable) {
        setMinimumSize(minW, minH);
        // The starting size is raised to the minimum where it is smaller.
        resize(std::max(w, minW), std::max(h, minH));
    } else {
        setFixedSize(w, h);
    }
}

// Finds the first button at any depth that has this key and these modifiers and could be clicked
// now. Being visible is judged relative to the window, so buttons on a hidden tab page are passed
// over, while the window itself may still be hidden. The key must not be empty, because a button
// without a key reads as "".
QAbstractButton *OFormWindow::buttonForKey(const QString &key, int modifiers) const
{
    for (QAbstractButton *b : findChildren<QAbstractButton *>()) {
        if (b->property(kKeyProperty).toString() == key && b->property(kKeyModsProperty).toInt() == modifiers &&
            b->isEnabled() && b->isVisibleTo(this))
            return b;
    }
    return nullptr;
}

bool OFormWindow::performKeyEquivalent(const QKeyEvent *event)
{
    for (QAbstractButton *b : findChildren<QAbstractButton *>()) {
        const QVariant key = b->property(kKeyProperty);
        if (!key.isValid() || !b->isEnabled() || !b->isVisibleTo(this))
            continue;
        if (keyMatches(event, key.toString(), b->property(kKeyModsProperty).toInt())) {
            // The action may close the window or delete its controls, so the search ends here and
            // touches no further button.
            b->click();
            return true;
        }
    }
    return false;
}

// Replaces QDialog's own reject, which would hide the window. Here the button with the Escape key
// decides what happens; without an enabled and visible one the window stays open.
void OFormWindow::reject()
{
    if (QAbstractButton *b = buttonForKey(kKeyEscape))
        b->click();
}

// The buttons' keys are tried before QDialog's handling, in which Return clicks the default button
// and Escape calls reject. A key arrives here only if the control with the focus did not take it,
// so letters typed into an edit field do not click buttons.
void OFormWindow::keyPressEvent(QKeyEvent *event)
{
    if (performKeyEquivalent(event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void OFormWindow::closeEvent(QCloseEvent *event)
{
    // The window has no close control; a close request of the window manager
    // counts as Escape. The program's own close() simply hides the window.
    if (event->spontaneous()) {
        event->ignore();
        reject();
        return;
    }
    // QDialog::closeEvent is not called: it would call reject, and the program's own close() would
    // then click the Escape button.
    event->accept();
}

// ---------------------------------------------------------------------------

QRect rectToFrame(const TMyRect &rect)
{
    return QRect(rect.L, rect.T, rect.W, rect.H);
}

// Any name other than "menu" and "system" gives the label font. The size is in pixels; 0 or less
// keeps the size of the application's font.
QFont fontNamed(const std::string &name, int size)
{
    QFont f = name == "menu" ? QApplication::font("QMenu") : name == "system" ? QApplication::font()
                                                                               : QApplication::font("QLabel");
    if (size > 0)
        f.setPixelSize(size);
    return f;
}

void setFontAndColor(QWidget *field, const std::string &fontName, int fontSize, uint32_t colour)
{
    field->setFont(fontNamed(fontName, fontSize));
    QPalette pal = field->palette();
    const QColor c = colorFromRGB(colour);
    // The disabled group keeps the style's colours, so that a disabled
    // caption greys beside the controls it belongs to.
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        // Labels draw with WindowText and edit fields with Text, so setting both serves either
        // kind of control.
        pal.setColor(g, QPalette::WindowText, c);
        pal.setColor(g, QPalette::Text, c);
    }
    field->setPalette(pal);
}

namespace {

// The full text as given, the font from before any shrinking, and whether the present tool tip was
// put there by setCaption.
const char *const kCaptionProperty = "tolvaCaption";
const char *const kCaptionFontProperty = "tolvaCaptionFont";
const char *const kCaptionTipProperty = "tolvaCaptionTip";

QString shownCaption(const QWidget *w)
{
    if (auto *l = qobject_cast<const QLabel *>(w))
        return l->text();
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text();
    if (auto *g = qobject_cast<const QGroupBox *>(w))
        return g->title();
    return {};
}

void showCaption(QWidget *w, const QString &text)
{
    if (auto *l = qobject_cast<QLabel *>(w))
        l->setText(text);
    else if (auto *b = qobject_cast<QAbstractButton *>(w))
        b->setText(text);
    else if (auto *g = qobject_cast<QGroupBox *>(w))
        g->setTitle(text);
}

// Whether a text fits the room the control leaves for its caption when it
// is drawn in font f: the label's contents, a check box's or radio button's
// text area beside its indicator, a push button's contents less the style's
// button margin and the icon beside the text, a titled box's width less the
// title's inset on either side.
bool captionFits(const QWidget *w, const QFont &f, const QString &text)
{
    const QFontMetrics fm(f);
    QStyle *style = w->style();
    if (auto *l = qobject_cast<const QLabel *>(w)) {
        const int m = l->margin();
        const QRect room = l->contentsRect().adjusted(m, m, -m, -m);
        // Wrapped text is laid out at the room's width with practically unlimited height, which
        // yields the height it needs. The width is still compared below, since a single long word
        // can stick out of the room.
        const QSize need = l->wordWrap()
                               ? fm.boundingRect(QRect(0, 0, room.width(), 1 << 20), Qt::TextWordWrap, text).size()
                               : fm.size(0, text);
        return need.width() <= room.width() && need.height() <= room.height();
    }
    if (auto *g = qobject_cast<const QGroupBox *>(w)) {
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        // initFrom took the metrics of the control's present font; the font being tried is f.
        opt.fontMetrics = fm;
        opt.text = text;
        opt.textAlignment = g->alignment();
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect label = style->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        return fm.horizontalAdvance(text) <= g->width() - 2 * std::max(0, label.left());
    }
    // A control of another kind has no caption to measure and counts as fitting, so setCaption
    // neither shrinks nor cuts it.
    auto *b = qobject_cast<const QAbstractButton *>(w);
    if (!b)
        return true;
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.fontMetrics = fm;
    opt.text = text;
    // The "&" that marks a mnemonic is not drawn and must not count towards the width.
    const QSize need = fm.size(Qt::TextShowMnemonic, text);
    QRect room;
    if (qobject_cast<const QCheckBox *>(b)) {
        room = style->subElementRect(QStyle::SE_CheckBoxContents, &opt, b);
    } else if (qobject_cast<const QRadioButton *>(b)) {
        room = style->subElementRect(QStyle::SE_RadioButtonContents, &opt, b);
    } else {
        room = style->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, &opt, b);
        // An odd margin is split without losing a pixel: 5 becomes 2 on the left and 3 on the
        // right.
        room.adjust(margin / 2, 0, -(margin - margin / 2), 0);
        if (!b->icon().isNull())
            room.setWidth(room.width() - b->iconSize().width() - 4);
    }
    return need.width() <= room.width() && need.height() <= b->height();
}

QFont withPixelSize(QFont f, int px)
{
    f.setPixelSize(px);
    return f;
}

// The longest start of the text that fits with an ellipsis after it.
QString elidedCaption(const QWidget *w, const QFont &f, const QString &text)
{
    const QChar ellipsis(0x2026);
    // Binary search over the number of characters kept. Zero is never tested: if nothing fits, the
    // result is the bare ellipsis.
    int lo = 0, hi = int(text.size());
    while (lo < hi) {
        // Rounded up so that the search ends: with lo 3 and hi 4, rounding down would try 3 again
        // and again.
        const int mid = (lo + hi + 1) / 2;
        if (captionFits(w, f, text.left(mid).trimmed() + ellipsis))
            lo = mid;
        else
            hi = mid - 1;
    }
    return text.left(lo).trimmed() + ellipsis;
}

} // namespace

// Shows a text in the control, first shrinking the font pixel by pixel and then, at the smallest
// size allowed, cutting the text. The control must already have its size.
void setCaption(QWidget *control, const QString &text, int minPixelSize)
{
    if (!control)
        return;
    // The font of the first call is remembered, and later calls start from it. A short caption
    // after a long one thus returns to full size, but a font set on the control after the first
    // call is overridden.
    QVariant laidOut = control->property(kCaptionFontProperty);
    if (!laidOut.isValid()) {
        laidOut = control->font();
        control->setProperty(kCaptionFontProperty, laidOut);
    }
    const QFont base = laidOut.value<QFont>();
    control->setProperty(kCaptionProperty, text);

    const int basePx = QFontInfo(base).pixelSize();
    // Without a given minimum the floor is four fifths of the size, rounded up: 13 pixels give (52
    // + 4) / 5 = 11, so 13, 12 and 11 are tried. A given minimum above the base size is lowered to
    // it.
    const int floorPx = minPixelSize > 0 ? std::min(minPixelSize, basePx) : std::max(1, (basePx * 4 + 4) / 5);
    QFont f = base;
    for (int px = basePx; !captionFits(control, f, text) && px > floorPx;)
        f = withPixelSize(base, --px);
    QString shown = text;
    if (!captionFits(control, f, text))
        shown = elidedCaption(control, f, text);
    if (control->font() != f)
        control->setFont(f);
    showCaption(control, shown);

    // The tool tip shows a caption cut short; one the dialog set itself stays.
    const bool cut = shown != text;
    // When a caption that was cut is followed by one that fits, the recorded flag lets the old
    // tool tip be removed.
    if (cut || control->property(kCaptionTipProperty).toBool()) {
        control->setToolTip(cut ? text : QString());
        control->setProperty(kCaptionTipProperty, cut);
    }
}

// Gives the full text even where the control shows it cut. A control never passed to setCaption
// gives the text it shows.
QString captionOf(const QWidget *control)
{
    const QVariant v = control->property(kCaptionProperty);
    return v.isValid() ? v.toString() : shownCaption(control);
}

QPixmap appImageNamed(const std::string &name)
{
    static QHash<QString, QPixmap> cache;
    // The main form creates pFileNames; before that the folder is looked up directly. The folder
    // is part of the cache key, so a changed sResourcePath does not bring back pictures of the old
    // one.
    const QString folder =
        QString::fromStdString(pFileNames ? pFileNames->sResourcePath : resourceFolderPath());
    const QString qname = QString::fromStdString(name);
    const QString cacheKey = folder + QLatin1Char('\n') + qname;
    if (auto it = cache.constFind(cacheKey); it != cache.constEnd())
        return *it;
    QPixmap pix;
    // The name must be a plain file name; an empty one or one with a "/" gives a null pixmap.
    if (!qname.isEmpty() && !qname.contains(QLatin1Char('/'))) {
        QDir dir(folder);
        const bool hasExt = !QFileInfo(qname).suffix().isEmpty();
        const QStringList entries = dir.entryList(QDir::Files);
        static const QStringList exts = {"png", "tif", "tiff", "gif", "jpg", "bmp"};
        auto find = [&](const QString &want) {
            for (const QString &e : entries)
                if (e.compare(want, Qt::CaseInsensitive) == 0)
                    return e;
            return QString();
        };
        QString file;
        if (hasExt)
            file = find(qname);
        // Also reached when a name with an extension was not found, since a dot may belong to the
        // name itself. The order of exts decides between files that differ only in extension: png
        // wins over tif.
        for (int i = 0; file.isEmpty() && i < exts.size(); ++i)
            file = find(qname + QLatin1Char('.') + exts[i]);
        if (!file.isEmpty())
            pix.load(dir.filePath(file));
    }
    // A failed search is cached as a null pixmap too, so a file added later is not noticed while
    // the program runs.
    cache.insert(cacheKey, pix);
    return pix;
}

void setKeyEquivalent(QAbstractButton *button, const QString &key, int modifiers)
{
    if (key.isEmpty()) {
        // Setting an invalid QVariant removes the property, and performKeyEquivalent then skips
        // the button.
        button->setProperty(kKeyProperty, QVariant());
        button->setProperty(kKeyModsProperty, QVariant());
        return;
    }
    button->setProperty(kKeyProperty, key);
    button->setProperty(kKeyModsProperty, modifiers);
}

QLabel *makeLabel(QWidget *parent, const std::string &fontName, int fontSize, uint32_t colour, const TMyRect &rect,
                  Qt::Alignment alignment)
{
    auto *l = new QLabel;
    l->setFrameShape(QFrame::NoFrame);
    l->setAutoFillBackground(false);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    // Plain text keeps a caption containing "<" or "&" from being read as markup.
    l->setTextFormat(Qt::PlainText);
    setFontAndColor(l, fontName, fontSize, colour);
    const QFontMetrics fm(l->font());
    // Wraps only where the rectangle has room for two lines: with a height and line spacing of 16
    // pixels, from 32 pixels on.
    l->setWordWrap(rect.H >= fm.height() + fm.lineSpacing());
    // QLabel centres vertically by default; an alignment that names no vertical part is placed at
    // the top instead.
    l->setAlignment(alignment & Qt::AlignVertical_Mask ? alignment : alignment | Qt::AlignTop);
    place(l, parent, rect);
    return l;
}

QLineEdit *makeEdit(QWidget *parent, const std::string &fontName, int fontSize, uint32_t colour, const TMyRect &rect,
                    Qt::Alignment alignment)
{
    auto *e = new QLineEdit;
    e->setFrame(true);
    setFontAndColor(e, fontName, fontSize, colour);
    e->setAlignment(alignment);
    place(e, parent, rect);
    e->update();
    return e;
}

// Kind 1 answers to Return and kind 0 to Escape; other kinds get no key. bDefault is independent
// of this and sets the default mark and the focus.
QPushButton *makeButton(QWidget *parent, int kind, bool bDefault, const TMyRect &rect, std::function<void()> action)
{
    auto *b = new QPushButton;
    b->setAutoDefault(false);
    if (kind == 1)
        setKeyEquivalent(b, kKeyReturn);
    else if (kind == 0)
        setKeyEquivalent(b, kKeyEscape);
    place(b, parent, rect);
    // Done after place, because the default mark is registered with the dialog the button belongs
    // to.
    if (bDefault) {
        b->setDefault(true);
        b->setFocus();
    }
    connectClicked(b, std::move(action));
    return b;
}

QPushButton *makeImageButton(QWidget *parent, const std::string &imageName, const TMyRect &rect)
{
    auto *b = new QPushButton;
    b->setAutoDefault(false);
    b->setFlat(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; }"));
    const QPixmap pix = appImageNamed(imageName);
    if (!pix.isNull()) {
        b->setIcon(QIcon(pix));
        // In device-independent pixels, so the picture keeps its intended size on a
        // high-resolution screen; the style's default icon size could shrink it.
        b->setIconSize(pix.deviceIndependentSize().toSize());
    }
    place(b, parent, rect);
    return b;
}

QCheckBox *makeCheckBox(QWidget *parent, const std::string &fontName, int fontSize, const TMyRect &rect,
                        std::function<void()> action)
{
    auto *c = new QCheckBox;
    c->setFont(fontNamed(fontName, fontSize));
    place(c, parent, rect);
    connectClicked(c, std::move(action));
    return c;
}

QRadioButton *makeRadioButton(QWidget *parent, const std::string &fontName, int fontSize, const TMyRect &rect,
                              std::function<void()> action)
{
    auto *r = new QRadioButton;
    r->setFont(fontNamed(fontName, fontSize));
    place(r, parent, rect);
    connectClicked(r, std::move(action));
    return r;
}

QComboBox *makeComboBox(QWidget *parent, const TMyRect &rect, const QStringList &items, std::function<void()> action)
{
    auto *c = new QComboBox;
    c->setEditable(false);
    c->setFont(fontNamed("label", 13));
    c->setMaxVisibleItems(7);
    c->addItems(items);
    place(c, parent, rect);
    // activated is signalled for the player's choice, even of the item already shown, and not when
    // the program sets the index.
    if (action)
        QObject::connect(c, &QComboBox::activated, c, [action = std::move(action)](int) { action(); });
    return c;
}

QFrame *makeSeparator(QWidget *parent, const TMyRect &rect)
{
    auto *f = new QFrame;
    f->setFrameShape(rect.W > rect.H ? QFrame::HLine : QFrame::VLine);
    f->setFrameShadow(QFrame::Sunken);
    place(f, parent, rect);
    return f;
}

QSlider *makeSlider(QWidget *parent, int minValue, int maxValue, int tickCount, const TMyRect &rect,
                    QSlider::TickPosition tickPosition, bool bContinuous, std::function<void()> action)
{
    return makeCellSlider(parent, minValue, maxValue, tickCount, tickPosition, rect, bContinuous, std::move(action),
                          new QSlider);
}

// Takes a slider made by the caller, which may be a subclass with its own drawing, and passes its
// ownership to the parent. Setting the value afterwards from the program does not run the action.
QSlider *makeCellSlider(QWidget *parent, int minValue, int maxValue, int tickCount, QSlider::TickPosition tickPosition,
                        const TMyRect &rect, bool bContinuous, std::function<void()> action, QSlider *slider)
{
    setupSlider(slider, minValue, maxValue, tickCount, tickPosition, rect, bContinuous, std::move(action));
    place(slider, parent, rect);
    return slider;
}

QTabWidget *makeTabView(QWidget *parent, const std::string &fontName, int fontSize, const TMyRect &rect,
                        int pageCount)
{
    auto *t = new QTabWidget;
    t->tabBar()->setFont(fontNamed(fontName, fontSize));
    t->tabBar()->setElideMode(Qt::ElideRight);
    t->setDocumentMode(false);
    for (int i = 0; i < pageCount; ++i) {
        auto *page = new QWidget;
        // The pages start empty and untitled; the names "item0", "item1" and so on allow them to
        // be found with findChild.
        page->setObjectName(QStringLiteral("item%1").arg(i));
        t->addTab(page, QString());
    }
    place(t, parent, rect);
    return t;
}

QGroupBox *makeGroupBox(QWidget *parent, const std::string &fontName, int fontSize, const TMyRect &rect)
{
    auto *g = new QGroupBox;
    g->setFont(fontNamed(fontName, fontSize));
    place(g, parent, rect);
    return g;
}

QLabel *makeImageView(QWidget *parent, const TMyRect &rect, bool bFramed)
{
    auto *v = new QLabel;
    v->setAlignment(Qt::AlignCenter);
    v->setScaledContents(false);
    v->setFrameStyle(bFramed ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
    place(v, parent, rect);
    return v;
}

QProgressBar *makeProgressBar(QWidget *parent, const TMyRect &rect)
{
    auto *p = new QProgressBar;
    p->setOrientation(Qt::Horizontal);
    p->setRange(0, 100);
    p->setValue(0);
    p->setTextVisible(false);
    place(p, parent, rect);
    return p;
}

OFormWindow *makeFormWindow(int w, int h)
{
    return new OFormWindow(w, h, false, w, h);
}

OFormWindow *makeResizableFormWindow(int w, int h, int minW, int minH)
{
    return new OFormWindow(w, h, true, minW, minH);
}

QAction *addMenuItem(QMenu *menu, const QString &title, const std::string &imageName, const QString &keyEquivalent,
                     int modifiers, std::function<void()> action)
{
    // The menu owns the action. With a null menu the action has no parent and belongs to the
    // caller.
    auto *a = new QAction(title, menu);
    if (!imageName.empty()) {
        const QPixmap pix = appImageNamed(imageName);
        if (!pix.isNull())
            a->setIcon(QIcon(pix));
    }
    a->setShortcut(keySequenceFor(keyEquivalent, modifiers));
    a->setEnabled(true);
    if (action)
        QObject::connect(a, &QAction::triggered, a, [action = std::move(action)] { action(); });
    if (menu)
        menu->addAction(a);
    return a;
}

void addMenuSeparator(QMenu *menu)
{
    if (menu)
        menu->addSeparator();
}

// Returns at once instead of running an event loop of its own, so the caller goes on working while
// the window blocks input to the others. The session lasts until endModalSession.
void beginModalSession(QWidget *window)
{
    if (!window->isVisible()) {
        // The modality must be set before show, as a change has no effect on a visible window.
        window->setWindowModality(Qt::ApplicationModal);
        window->show();
    }
    window->raise();
    window->activateWindow();
    // Lets the window be drawn before the caller continues, while the player's clicks and keys
    // stay queued.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The window is hidden and not deleted, so it can be shown again by another beginModalSession.
void endModalSession(QWidget *window)
{
    window->hide();
}
