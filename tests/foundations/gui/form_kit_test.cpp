/*
 * Builds forms with the form kit's factory functions and checks them from outside, by geometry,
 * key presses, close requests, slider moves, and drawn pixels. The factories take a parent, a
 * rectangle and in many cases an action, and the tests record in counters or string lists which
 * actions ran. A recurring rule is that an action runs for the player's input and not for a value
 * the program sets. Tests that need focus, real clicks or window system events show the window and
 * wait until it is exposed before going on. Top-level windows are held by the test, and the
 * controls belong to their parent widget.
 */
#include "foundations/gui/form_kit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "foundations/utils.h"
#include "x11_events.h"

namespace {

TEST(FormKit, ControlsLandAtTheirTopLeftRectangles)
{
    // The unique_ptr owns only the window. Controls made below are children of it or of a tab
    // page, and Qt deletes them with their parent.
    std::unique_ptr<OFormWindow> win(makeFormWindow(726, 520));
    QTabWidget *tabs = makeTabView(win.get(), "label", 15, myRect(13, 8, 700, 463), 6);
    ASSERT_EQ(tabs->count(), 6);
    QWidget *page = tabs->widget(3);
    // Pages are named by their index counted from 0, so widget(3) is "item3".
    EXPECT_EQ(page->objectName(), "item3");
    struct Case {
        const char *name;
        QWidget *parent;
        TMyRect rect;
        // Each factory has its own parameter list. The lambdas reduce them to parent and
        // rectangle, so that one loop can check them in the same way.
        std::function<QWidget *(QWidget *, const TMyRect &)> make;
    };
    const Case cases[] = {
        {"label", win.get(), myRect(17, 20, 310, 19),
         [](QWidget *p, const TMyRect &r) { return makeLabel(p, "label", 14, 0, r, Qt::AlignLeft); }},
        {"edit", page, myRect(10, 20, 100, 50),
         [](QWidget *p, const TMyRect &r) { return makeEdit(p, "label", 15, 0, r, Qt::AlignLeft); }},
        {"button", win.get(), myRect(473, 476, 120, 32),
         [](QWidget *p, const TMyRect &r) { return makeButton(p, 1, true, r, {}); }},
        {"image button", page, myRect(20, 30, 48, 48),
         [](QWidget *p, const TMyRect &r) { return makeImageButton(p, "no-such-image", r); }},
        {"check box", page, myRect(17, 150, 500, 24),
         [](QWidget *p, const TMyRect &r) { return makeCheckBox(p, "label", 15, r, {}); }},
        {"radio button", page, myRect(20, 44, 160, 29),
         [](QWidget *p, const TMyRect &r) { return makeRadioButton(p, "label", 15, r, {}); }},
        {"combo box", page, myRect(89, 117, 237, 26),
         [](QWidget *p, const TMyRect &r) { return makeComboBox(p, r); }},
        {"separator", page, myRect(17, 340, 640, 5), [](QWidget *p, const TMyRect &r) { return makeSeparator(p, r); }},
        {"slider", page, myRect(86, 354, 352, 25),
         [](QWidget *p, const TMyRect &r) {
             return makeSlider(p, 10, 30, 21, r, QSlider::TicksBelow, true, {});
         }},
        {"cell slider", win.get(), myRect(14, 200, 30, 150),
         [](QWidget *p, const TMyRect &r) {
             return makeCellSlider(p, 0, 13, 14, QSlider::TicksRight, r, true, {}, new QSlider);
         }},
        {"group box", page, myRect(300, 10, 200, 150),
         [](QWidget *p, const TMyRect &r) { return makeGroupBox(p, "label", 13, r); }},
        {"image view", page, myRect(212, 41, 107, 128),
         [](QWidget *p, const TMyRect &r) { return makeImageView(p, r, true); }},
        {"progress bar", win.get(), myRect(18, 45, 310, 20),
         [](QWidget *p, const TMyRect &r) { return makeProgressBar(p, r); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *w = c.make(c.parent, c.rect);
        EXPECT_EQ(w->parentWidget(), c.parent);
        // The rectangle is compared with the widget's own geometry, which Qt measures from the
        // parent's top left corner, with y growing downwards.
        EXPECT_EQ(w->geometry(), QRect(c.rect.L, c.rect.T, c.rect.W, c.rect.H));
    }
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
    EXPECT_EQ(win->size(), QSize(726, 520));
    EXPECT_EQ(tabs->geometry(), QRect(13, 8, 700, 463));
    // The children keep their frames once the window is laid out and shown.
    EXPECT_EQ(page->findChild<QComboBox *>()->geometry(), QRect(89, 117, 237, 26));
}

TEST(FormKit, ControlSettings)
{
    QWidget parent;
    // The first text argument names a font, not a caption, which is why the label's text is still
    // empty below. Colours keep red in the lowest byte: 0x0000FF is red and becomes QColor(255, 0,
    // 0).
    QLabel *label = makeLabel(&parent, "label", 14, 0x0000FF, myRect(0, 0, 100, 20), Qt::AlignRight);
    EXPECT_EQ(label->font().pixelSize(), 14);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(label->alignment() & Qt::AlignRight);
    EXPECT_EQ(label->textInteractionFlags(), Qt::NoTextInteraction);
    EXPECT_EQ(label->text(), QString());

    QLineEdit *edit = makeEdit(&parent, "label", 15, 0x00FF00, myRect(0, 0, 100, 20), Qt::AlignLeft);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_TRUE(edit->hasFrame());
    EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(0, 255, 0));

    QComboBox *combo = makeComboBox(&parent, myRect(0, 0, 100, 26), {"Selected", "New", "All"});
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->maxVisibleItems(), 7);
    EXPECT_EQ(combo->font().pixelSize(), 13);
    EXPECT_EQ(combo->count(), 3);

    // The longer side picks the direction: 100 x 2 gives a horizontal line and 2 x 100 a vertical
    // one. The sliders below follow the same rule.
    EXPECT_EQ(makeSeparator(&parent, myRect(0, 0, 100, 2))->frameShape(), QFrame::HLine);
    EXPECT_EQ(makeSeparator(&parent, myRect(0, 0, 2, 100))->frameShape(), QFrame::VLine);
    EXPECT_EQ(makeSlider(&parent, 1, 60, 60, myRect(0, 0, 348, 25), QSlider::TicksBelow, true, {})->orientation(),
              Qt::Horizontal);
    EXPECT_EQ(makeSlider(&parent, 0, 13, 14, myRect(0, 0, 25, 300), QSlider::TicksRight, true, {})->orientation(),
              Qt::Vertical);

    QProgressBar *bar = makeProgressBar(&parent, myRect(0, 0, 100, 20));
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 0);

    EXPECT_EQ(fontNamed("menu", 12).pixelSize(), 12);
    EXPECT_EQ(fontNamed("system", 11).pixelSize(), 11);
    // An unknown name yields a null pixmap and no error, so a caller that needs the picture has to
    // test for it.
    EXPECT_TRUE(appImageNamed("no-such-image").isNull());
    // Application images: by name without extension, letter case ignored on disk.
    const QPixmap flag = appImageNamed("Lang_Flag_Custom");
    ASSERT_FALSE(flag.isNull());
    // An extension in the name is accepted and ignored, so this finds the same picture as the call
    // above.
    EXPECT_EQ(appImageNamed("lang_flag_custom.bmp").size(), flag.size());
    QPushButton *pic = makeImageButton(&parent, "lang_flag_custom", myRect(0, 0, 64, 64));
    EXPECT_EQ(pic->iconSize(), flag.size());
    EXPECT_TRUE(pic->isFlat());
}

TEST(FormKit, FormWindowsHaveNoCloseControlAndKeepTheirSize)
{
    std::unique_ptr<OFormWindow> fixed(makeFormWindow(346, 81));
    EXPECT_EQ(fixed->size(), QSize(346, 81));
    // Equal minimum and maximum sizes are what keep the player from resizing the window.
    EXPECT_EQ(fixed->minimumSize(), fixed->maximumSize());
    EXPECT_FALSE(fixed->windowFlags() & Qt::WindowCloseButtonHint);
    // The window must survive being closed, because its owner holds it in a unique_ptr. With this
    // attribute set, Qt would delete it on close and the owner would delete it again.
    EXPECT_FALSE(fixed->testAttribute(Qt::WA_DeleteOnClose));
    // The first pair is the starting size and the second the minimum. 788 x 558 lies below the
    // minimum of 818 x 588, so the window opens at the minimum.
    std::unique_ptr<OFormWindow> sizable(makeResizableFormWindow(788, 558, 818, 588));
    EXPECT_EQ(sizable->minimumSize(), QSize(818, 588));
    EXPECT_EQ(sizable->size(), QSize(818, 588));
    sizable->resize(1000, 700);
    EXPECT_EQ(sizable->size(), QSize(1000, 700));
}

// A window with an edit field, OK (Return), Cancel (Escape) and Extra ("E").
struct Form {
    // Declared first because members are initialised in order and the controls below need win as
    // their parent.
    std::unique_ptr<OFormWindow> win{makeFormWindow(400, 200)};
    QLineEdit *edit = makeEdit(win.get(), "label", 15, 0, myRect(10, 10, 200, 24), Qt::AlignLeft);
    // Collects the names of the pressed buttons in order. The button actions reach it through the
    // captured this, so a Form must stay where it was built.
    QStringList pressed;
    // The second argument ties a button to a key: 1 answers to Return and 0 to Escape. The 2 given
    // to extra brings no key, so it gets "E" by a separate call in the constructor.
    QPushButton *ok = makeButton(win.get(), 1, true, myRect(270, 160, 120, 32), [this] { pressed << "ok"; });
    QPushButton *cancel = makeButton(win.get(), 0, false, myRect(150, 160, 120, 32), [this] { pressed << "cancel"; });
    QPushButton *extra = makeButton(win.get(), 2, false, myRect(10, 160, 120, 32), [this] { pressed << "extra"; });
    Form()
    {
        setKeyEquivalent(extra, "E");
        win->move(50, 50);
        win->show();
        // The ASSERT macros of GoogleTest return from a void function and can't be used in a
        // constructor, so a failure is recorded here without leaving.
        if (!QTest::qWaitForWindowExposed(win.get()))
            ADD_FAILURE() << "form window not exposed";
        edit->setFocus();
    }
};

TEST(FormKit, KeyEquivalentsPressTheirButtonsFromAnyFocusedControl)
{
    // Keys go to the control that has the focus and reach the window when it
    // does not take them.
    struct Case {
        const char *name;
        // Picks the control that receives the key. Two cases also change the form here, by
        // disabling OK or hiding Cancel, before the key is sent.
        std::function<QWidget *(Form &)> target;
        std::function<void(QWidget *)> press;
        QStringList expected;
        QString editText;
    };
    auto key = [](Qt::Key k, Qt::KeyboardModifiers m = {}) {
        return [k, m](QWidget *w) { QTest::keyClick(w, k, m); };
    };
    // Sends a character instead of a key code, so that upper and lower case differ. The cases show
    // that "E" presses its button and "e" does not.
    auto typed = [](char c) { return [c](QWidget *w) { QTest::keyClick(w, c); }; };
    auto edit = [](Form &f) -> QWidget * { return f.edit; };
    auto ok = [](Form &f) -> QWidget * { return f.ok; };
    // The field consumes letters, so "E" typed there becomes text and presses nothing. Return and
    // Escape are passed on to the window, which presses the matching button only if it is enabled
    // and visible.
    const Case cases[] = {
        {"Return in the field", edit, key(Qt::Key_Return), {"ok"}, ""},
        {"keypad Enter", edit, key(Qt::Key_Enter, Qt::KeypadModifier), {"ok"}, ""},
        {"Escape in the field", edit, key(Qt::Key_Escape), {"cancel"}, ""},
        {"Escape on a button", ok, key(Qt::Key_Escape), {"cancel"}, ""},
        {"E on a button", ok, typed('E'), {"extra"}, ""},
        {"e on a button", ok, typed('e'), {}, ""},
        {"E typed into the field", edit, typed('E'), {}, "E"},
        {"Return on a disabled OK", [](Form &f) -> QWidget * { f.ok->setEnabled(false); return f.edit; },
         key(Qt::Key_Return), {}, ""},
        {"Escape on a hidden Cancel", [](Form &f) -> QWidget * { f.cancel->hide(); return f.edit; },
         key(Qt::Key_Escape), {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new form for each case, because some cases disable or hide a button and the list of
        // presses would carry over.
        Form f;
        c.press(c.target(f));
        EXPECT_EQ(f.pressed, c.expected);
        EXPECT_EQ(f.edit->text(), c.editText);
        // Pressing a button runs its action and nothing more; the window stays open unless the
        // action itself closes it.
        EXPECT_TRUE(f.win->isVisible());
    }
}

TEST(FormKit, ModalRunEndsWithTheCodeOfTheButtonAction)
{
    std::unique_ptr<OFormWindow> win(makeFormWindow(300, 100));
    OFormWindow *w = win.get();
    makeButton(w, 1, true, myRect(170, 60, 120, 32), [w] { w->done(1); });
    makeButton(w, 0, false, myRect(50, 60, 120, 32), [w] { w->done(0); });
    // The same window is run twice, first cancelled and then accepted, so a result left over from
    // the first run would show up in the second.
    for (auto [key, code] : {std::pair{Qt::Key_Escape, 0}, std::pair{Qt::Key_Return, 1}}) {
        // exec() does not return until the dialog ends, so the key press has to be scheduled
        // beforehand; the timer fires inside the event loop that exec() runs. The capture is
        // written key = key because a structured binding can't be captured by its plain name
        // before C++20.
        QTimer::singleShot(50, [key = key] {
            if (QWidget *m = QApplication::activeModalWidget())
                QTest::keyClick(m, key);
        });
        EXPECT_EQ(w->exec(), code);
        EXPECT_FALSE(w->isVisible());
    }
}

// Counts the close events of the window system that reach a window.
struct CloseEventSpy : QObject {
    explicit CloseEventSpy(QWidget *w) { w->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        // An event is spontaneous when it comes from the window system. A call of close() by the
        // program creates one that is not, so it stays out of the count.
        if (e->type() == QEvent::Close && e->spontaneous())
            ++spontaneous;
        // False lets the event travel on to the window, so the spy does not change the behaviour
        // it observes.
        return false;
    }
    int spontaneous = 0;
};

TEST(FormKit, CloseRequestsActAsEscape)
{
    // The close request is sent through the X11 connection, so on another platform the test is
    // skipped.
    const x11::Xcb x = x11::xcb();
    if (!x)
        GTEST_SKIP() << "needs the X11 platform";
    for (bool withEscapeButton : {true, false}) {
        SCOPED_TRACE(withEscapeButton);
        std::unique_ptr<OFormWindow> win(makeFormWindow(300, 100));
        int cancelled = 0;
        if (withEscapeButton)
            makeButton(win.get(), 0, false, myRect(50, 60, 120, 32), [&] { ++cancelled; });
        win->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
        CloseEventSpy spy(win.get());
        x11::sendCloseRequest(x, win.get());
        // The request comes back through the X server and the event loop, so its arrival has to be
        // waited for. The checks that follow would otherwise look too early.
        ASSERT_TRUE(QTest::qWaitFor([&] { return spy.spontaneous > 0; }, 30000)) << "no close request arrived";
        EXPECT_EQ(spy.spontaneous, 1);
        // With a button on Escape, the request runs that button's action once. Without one it has
        // no effect. In both cases the window stays visible, since this action doesn't close it.
        EXPECT_EQ(cancelled, withEscapeButton ? 1 : 0);
        EXPECT_TRUE(win->isVisible());
        // The program's own close hides the window, which stays for the next use.
        win->close();
        EXPECT_FALSE(win->isVisible());
        EXPECT_EQ(cancelled, withEscapeButton ? 1 : 0);
    }
}

TEST(FormKit, SlidersTakeTickValuesAndRunTheirActionForThePlayerOnly)
{
    QWidget parent;
    int runs = 0;
    // Five ticks from 0 to 20 lie (20 - 0) / (5 - 1) = 5 apart, so the slider can rest on 0, 5,
    // 10, 15 and 20. A value of 7 goes to 5 and 8 goes to 10.
    QSlider *s = makeSlider(&parent, 0, 20, 5, myRect(0, 0, 200, 25), QSlider::TicksBelow, true, [&] { ++runs; });
    s->setValue(7);
    EXPECT_EQ(s->value(), 5);
    s->setValue(8);
    EXPECT_EQ(s->value(), 10);
    EXPECT_EQ(runs, 0);
    // triggerAction takes the path of the player's keyboard and wheel input, so the action runs,
    // unlike after setValue. A single step is one whole tick, from 10 to 15.
    s->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(s->value(), 15);
    EXPECT_EQ(runs, 1);
    s->triggerAction(QAbstractSlider::SliderToMaximum);
    s->triggerAction(QAbstractSlider::SliderSingleStepAdd); // already at the end: no change
    EXPECT_EQ(runs, 2);
    // Lets the event loop run once, so that the next setValue is seen to count as the program's
    // own even after earlier input by the player.
    QTest::qWait(1);
    s->setValue(0);
    EXPECT_EQ(runs, 2);
    // A drag lands on the nearest tick.
    s->setSliderDown(true);
    s->setSliderPosition(12);
    s->setSliderDown(false);
    EXPECT_EQ(s->value(), 10);
    // The whole drag adds one run, although it consists of a press, a move and a release.
    EXPECT_EQ(runs, 3);

    int moved = 0;
    // Sixty ticks from 1 to 60 are 59 / 59 = 1 apart, so each whole number is a tick. The false
    // asks for the action only when the drag ends: moving to 30 leaves the count at 0, and letting
    // go makes it 1.
    QSlider *lazy = makeSlider(&parent, 1, 60, 60, myRect(0, 30, 348, 25), QSlider::TicksBelow, false, [&] { ++moved; });
    lazy->setSliderDown(true);
    lazy->setSliderPosition(30);
    EXPECT_EQ(moved, 0);
    lazy->setSliderDown(false);
    EXPECT_EQ(lazy->value(), 30);
    EXPECT_EQ(moved, 1);
}

TEST(FormKit, ActionsRunForClicksOfButtonsChecksAndCombos)
{
    QWidget parent;
    QStringList ran;
    QCheckBox *check = makeCheckBox(&parent, "label", 15, myRect(0, 0, 200, 24), [&] { ran << "check"; });
    QRadioButton *radio = makeRadioButton(&parent, "label", 15, myRect(0, 30, 200, 24), [&] { ran << "radio"; });
    QComboBox *combo =
        makeComboBox(&parent, myRect(0, 60, 200, 26), {"a", "b"}, [&] { ran << "combo"; });
    // mouseClick aims at the middle of the widget. The texts give the two boxes something to be
    // hit there, since they don't react over their whole frame.
    check->setText("CB_SoundPlay");
    radio->setText("RB_VisualEmboss0");
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QTest::mouseClick(check, Qt::LeftButton);
    QTest::mouseClick(radio, Qt::LeftButton);
    combo->setCurrentIndex(1); // the program's own choice runs nothing
    // Qt emits activated only for a choice by the user, so emitting it by hand stands in for a
    // pick from the open list.
    emit combo->activated(0);
    EXPECT_TRUE(check->isChecked());
    EXPECT_TRUE(radio->isChecked());
    EXPECT_EQ(ran, (QStringList{"check", "radio", "combo"}));
}

TEST(FormKit, MenuItemsMapKeyEquivalentsAndModifierCodes)
{
    QMenu menu;
    struct Case {
        QString key;
        int mods;
        QKeySequence expected;
    };
    // An upper case letter brings Shift with it: "S" with kModCommand becomes Ctrl+Shift+S, while
    // "o" stays Ctrl+O. kModControl maps to Qt's META and kModCommand to CTRL, so the two must not
    // be mixed up. An empty key gives no shortcut.
    const Case cases[] = {
        {"", 0, QKeySequence()},
        {"o", kModCommand, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"S", kModCommand, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {"a", kModOption | kModControl, QKeySequence(Qt::ALT | Qt::META | Qt::Key_A)},
        {"\r", 0, QKeySequence(Qt::Key_Return)},
    };
    for (const Case &c : cases) {
        // An empty action is allowed and leaves the item enabled.
        QAction *a = addMenuItem(&menu, "item", "", c.key, c.mods, {});
        EXPECT_EQ(a->shortcut(), c.expected) << c.key.toStdString();
        EXPECT_TRUE(a->isEnabled());
    }
    int triggered = 0;
    QAction *del = addMenuItem(&menu, "PMI_JigsDel", "", "", 0, [&] { ++triggered; });
    addMenuSeparator(&menu);
    addMenuSeparator(nullptr);
    del->trigger();
    EXPECT_EQ(triggered, 1);
    // Five cases, the delete item and one separator make 7. The separator added to a null menu
    // leaves no trace.
    ASSERT_EQ(menu.actions().size(), int(std::size(cases)) + 2);
    EXPECT_TRUE(menu.actions().back()->isSeparator());
    // Without a menu the action has no parent to delete it, so the caller becomes its owner.
    std::unique_ptr<QAction> loose(addMenuItem(nullptr, "loose", "", "", 0, {}));
    EXPECT_EQ(loose->text(), "loose");
}

// The caption a control shows: a label's or button's text, a box's title.
QString shownCaption(const QWidget *w)
{
    // Reads the caption through Qt's property system, which spares a cast for each control class.
    // A group box keeps its caption in "title", the other kinds in "text".
    return w->property(qobject_cast<const QGroupBox *>(w) ? "title" : "text").toString();
}

// QFontInfo reports the size of the font really used for drawing, whereas QFont reports the size
// asked for.
int pixelSizeOf(const QWidget *w) { return QFontInfo(w->font()).pixelSize(); }

// A caption that fits keeps the control's font; one a little too wide for
// its frame is drawn smaller; one far too wide is cut short with an ellipsis
// at the smallest size and shown whole in the tool tip; the next caption
// starts again from the control's own font. The frame never changes.
TEST(FormKit, CaptionsShrinkThenEndInAnEllipsisInsideTheirFrames)
{
    QWidget parent;
    const QString text = QStringLiteral("An den Bildschirm anpassen");
    const QChar ellipsis(0x2026);
    using Make = std::function<QWidget *(const TMyRect &)>;
    // Each entry builds a fresh control whose own font is 15 pixels high. makeButton takes no
    // font, so the two button entries set it afterwards.
    const std::pair<const char *, Make> kinds[] = {
        {"label", [&](const TMyRect &r) { return makeLabel(&parent, "label", 15, 0, r, Qt::AlignCenter); }},
        {"check box", [&](const TMyRect &r) { return makeCheckBox(&parent, "label", 15, r, {}); }},
        {"radio button", [&](const TMyRect &r) { return makeRadioButton(&parent, "label", 15, r, {}); }},
        {"push button",
         [&](const TMyRect &r) {
             QPushButton *b = makeButton(&parent, 2, false, r, {});
             b->setFont(fontNamed("label", 15));
             return b;
         }},
        {"push button with an icon",
         [&](const TMyRect &r) {
             QPushButton *b = makeButton(&parent, 2, false, r, {});
             b->setFont(fontNamed("label", 15));
             b->setIcon(QIcon(appImageNamed("lang_flag_custom")));
             b->setIconSize(QSize(28, 28));
             return b;
         }},
        {"titled box", [&](const TMyRect &r) { return makeGroupBox(&parent, "label", 15, r); }},
    };
    for (const auto &[name, make] : kinds) {
        SCOPED_TRACE(name);
        // The narrowest frame that shows the text whole at the control's size.
        QWidget *probe = make(myRect(0, 0, 400, 30));
        // Narrows the probe pixel by pixel. The loop tries fit - 1 and stops when the font shrinks
        // or the text is cut, so fit remains the last width that worked. Measuring it this way
        // leaves room for each kind's indicator, icon or border without knowing their sizes.
        int fit = 400;
        for (; fit > 1; --fit) {
            probe->resize(fit - 1, 30);
            setCaption(probe, text);
            if (pixelSizeOf(probe) != 15 || shownCaption(probe) != text)
                break;
        }
        // Makes sure the search ended at a plausible width: the frame has to be at least as wide
        // as the text itself.
        ASSERT_GT(fit, QFontMetrics(fontNamed("label", 15)).horizontalAdvance(text) - 1);

        QWidget *w = make(myRect(5, 6, fit, 30));
        setCaption(w, text);
        EXPECT_EQ(pixelSizeOf(w), 15);
        EXPECT_EQ(shownCaption(w), text);

        // Nine tenths of the fitting width is only a little too narrow, so a font between 12 and
        // 14 pixels is enough. The text stays whole and needs no tool tip.
        w->resize(fit * 9 / 10, 30);
        setCaption(w, text);
        EXPECT_LT(pixelSizeOf(w), 15);
        EXPECT_GE(pixelSizeOf(w), 12);
        EXPECT_EQ(shownCaption(w), text);
        EXPECT_TRUE(w->toolTip().isEmpty());

        w->resize(fit / 3, 30);
        setCaption(w, text);
        EXPECT_EQ(pixelSizeOf(w), 12);
        const QString cut = shownCaption(w);
        EXPECT_TRUE(cut.endsWith(ellipsis)) << cut.toStdString();
        // chopped(1) takes off the ellipsis; what remains must be the start of the full text.
        EXPECT_TRUE(text.startsWith(cut.chopped(1))) << cut.toStdString();
        EXPECT_GT(cut.size(), 3);
        EXPECT_EQ(w->toolTip(), text);
        // captionOf returns the full text even while the control shows a cut one, so code that
        // needs the caption should not read the control's own text.
        EXPECT_EQ(captionOf(w), text);
        EXPECT_EQ(w->geometry(), QRect(5, 6, fit / 3, 30));

        // The same control goes back to 15 pixels and loses the tool tip, so neither the reduced
        // font nor the tip of the previous caption sticks.
        setCaption(w, QStringLiteral("OK"));
        EXPECT_EQ(pixelSizeOf(w), 15);
        EXPECT_EQ(shownCaption(w), "OK");
        EXPECT_TRUE(w->toolTip().isEmpty());
    }
    // A tool tip the dialog gave a control stays while its caption fits.
    QPushButton *tipped = makeButton(&parent, 2, false, myRect(0, 0, 200, 32), {});
    tipped->setToolTip("own tip");
    setCaption(tipped, "Close");
    EXPECT_EQ(tipped->toolTip(), "own tip");
    // A smallest size of the caller's own.
    QLabel *names = makeLabel(&parent, "menu", 15, 0, myRect(0, 0, 120, 22), Qt::AlignCenter);
    // The third argument replaces the default lower limit of 12 pixels, so the text may shrink to
    // 9 before it is cut.
    setCaption(names, text, 9);
    EXPECT_LE(pixelSizeOf(names), 12);
    EXPECT_GE(pixelSizeOf(names), 9);
}

// A one-line frame never wraps its text into a second line, which it would
// cut off above and below; a frame two lines high wraps.
TEST(FormKit, OnlyLabelsTwoLinesHighWrap)
{
    QWidget parent;
    const QString text = QStringLiteral("Save every 60 minutes while a game is open");
    // At a font size of 15 pixels a frame of 19 has room for one line and one of 40 for two. The
    // first therefore cuts its text, while the second wraps it and keeps the full size.
    QLabel *oneLine = makeLabel(&parent, "label", 15, 0, myRect(0, 0, 150, 19), Qt::AlignLeft);
    QLabel *twoLines = makeLabel(&parent, "label", 15, 0, myRect(0, 0, 220, 40), Qt::AlignLeft);
    setCaption(oneLine, text);
    setCaption(twoLines, text);
    EXPECT_FALSE(oneLine->wordWrap());
    EXPECT_TRUE(oneLine->text().endsWith(QChar(0x2026)));
    EXPECT_TRUE(twoLines->wordWrap());
    EXPECT_EQ(twoLines->text(), text);
    EXPECT_EQ(pixelSizeOf(twoLines), 15);
}

// The darkest pixel of a widget as drawn: its text.
int darkestGrey(QWidget *w)
{
    // grab() draws the widget into a pixmap, so the colours are those really painted, with the
    // disabled state applied, and not those the palette promises.
    const QImage img = w->grab().toImage();
    // Starts at white, the highest grey value, so any darker pixel replaces it.
    int darkest = 255;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            darkest = std::min(darkest, qGray(img.pixel(x, y)));
    return darkest;
}

// A disabled caption greys like the controls beside it; enabled, it shows
// its own colour.
TEST(FormKit, DisabledCaptionsGrey)
{
    QWidget parent;
    QLabel *label = makeLabel(&parent, "label", 15, 0x000000, myRect(0, 0, 240, 19), Qt::AlignLeft);
    setCaption(label, "Move to the other side:");
    QCheckBox *check = makeCheckBox(&parent, "label", 15, myRect(0, 30, 240, 19), {});
    setCaption(check, "Move to the other side:");
    // The enabled, black caption has to be measured before the label is disabled; it shows that
    // the text is drawn at all and gives the grey below something to differ from.
    EXPECT_LT(darkestGrey(label), 40);
    label->setEnabled(false);
    check->setEnabled(false);
    const int greyed = darkestGrey(label);
    EXPECT_GT(greyed, 80);
    // As grey as a disabled check box's caption.
    EXPECT_NEAR(greyed, darkestGrey(check), 40);
    // Disabling must not overwrite the label's own colour: the active palette entry is still
    // black, ready for when the label is enabled again.
    EXPECT_EQ(label->palette().color(QPalette::Active, QPalette::WindowText), QColor(0, 0, 0));
}

} // namespace
