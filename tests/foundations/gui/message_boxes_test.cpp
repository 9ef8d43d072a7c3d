/*
 * Opens the real modal message boxes and answers them with simulated keys and clicks, checking the
 * number returned, the captions and the icon. A box blocks its caller, so runAnswered starts a
 * timer first; the box's own event loop then fires it, and the timer finds the box and acts on it.
 * The fixture installs the boxes before each test and removes the host afterwards. With no
 * language set, captions are their lookup keys, which is why buttons are found by names such as
 * B_No.
 */
#include "foundations/gui/message_boxes.h"

#include "foundations/lang.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs `box` while a timer waits for the modal message box and acts on it.
// A box still open two seconds after the act is ended without an answer.
int runAnswered(const std::function<int()> &box, const std::function<void(QMessageBox *)> &act,
                QStringList *captions = nullptr)
{
    QTimer timer;
    int ticks = 0;
    bool acted = false;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *mb = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Until the box is up there is nothing to answer, and these ticks are not counted.
        if (!mb)
            return;
        if (!acted) {
            // Set before act runs, so that a timeout arriving while act handles events cannot act
            // a second time.
            acted = true;
            if (captions) {
                QList<QPushButton *> bs = mb->findChildren<QPushButton *>();
                // findChildren gives no screen order, so the buttons are sorted by their left
                // edge.
                std::sort(bs.begin(), bs.end(), [](auto *a, auto *b) { return a->x() < b->x(); });
                for (auto *b : bs)
                    captions->append(b->text());
            }
            act(mb);
        } else if (++ticks > 100) {
            // At 20 ms a tick, the 101st tick after the act ends the box. The call then returns
            // and the test can fail instead of hanging.
            mb->done(0);
        }
    });
    timer.start(20);
    return box();
}

QPushButton *buttonTitled(QMessageBox *mb, const QString &title)
{
    for (auto *b : mb->findChildren<QPushButton *>())
        if (b->text() == title)
            return b;
    return nullptr;
}

std::function<void(QMessageBox *)> key(Qt::Key k)
{
    // The key goes to the box and not to a button, so the box's own key handling is what gets
    // tested.
    return [k](QMessageBox *mb) { QTest::keyClick(mb, k); };
}

std::function<void(QMessageBox *)> click(const char *title)
{
    return [title](QMessageBox *mb) {
        // If no button has this title nothing is clicked, and the timer ends the box later.
        if (QPushButton *b = buttonTitled(mb, QString::fromUtf8(title)))
            QTest::mouseClick(b, Qt::LeftButton);
    };
}

class MessageBoxes : public ::testing::Test {
protected:
    void SetUp() override { installMessageBoxes(); }
    // Takes the host away again, so later tests do not open real boxes.
    void TearDown() override { setUiHost(nullptr); }
};

TEST_F(MessageBoxes, QuestionsAnswerByTheButtonOrKeyChosen)
{
    struct Case {
        const char *name;
        int (*ask)(const std::string &);
        std::function<void(QMessageBox *)> act;
        // The answer is the button's position from 1. Escape gives the last button, so 2 with two
        // buttons and 3 with three.
        int expected;
    };
    const Case cases[] = {
        {"YesNo Return", askYesNo, key(Qt::Key_Return), 1},
        {"YesNo Escape", askYesNo, key(Qt::Key_Escape), 2},
        {"YesNo click No", askYesNo, click("B_No"), 2},
        {"YesNo click Yes", askYesNo, click("B_Yes"), 1},
        {"YesNoCancel Return", askYesNoCancel, key(Qt::Key_Return), 1},
        {"YesNoCancel n", askYesNoCancel, key(Qt::Key_N), 2},
        {"YesNoCancel Escape", askYesNoCancel, key(Qt::Key_Escape), 3},
        {"YesNoCancel click No", askYesNoCancel, click("B_No"), 2},
        {"YesNoCancel click Cancel", askYesNoCancel, click("B_Cancel"), 3},
        {"OkCancel Return", askOkCancel, key(Qt::Key_Return), 1},
        {"OkCancel Escape", askOkCancel, key(Qt::Key_Escape), 2},
        {"OkCancel click Cancel", askOkCancel, click("B_Cancel"), 2},
        {"OkCancel click Ok", askOkCancel, click("B_Ok"), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runAnswered([&] { return c.ask("Question?"); }, c.act), c.expected);
        // A box left open would be the one the next runAnswered finds.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(MessageBoxes, CaptionsAreLookedUpAndShownInArgumentOrder)
{
    // Without a language every caption is its key; with one, a key missing
    // from it still shows as itself.
    OLangP lang;
    lang.setDict(TLangDict{{"B_Yes", "Ja"}, {"B_Cancel", "Abbrechen"}});
    struct Case {
        OLangP *lang;
        int (*ask)(const std::string &);
        QStringList captions;
    };
    const Case cases[] = {
        {nullptr, askYesNo, {"B_Yes", "B_No"}},
        {nullptr, askYesNoCancel, {"B_Yes", "B_No", "B_Cancel"}},
        {nullptr, askOkCancel, {"B_Ok", "B_Cancel"}},
        {&lang, askYesNoCancel, {"Ja", "B_No", "Abbrechen"}},
        {&lang, askOkCancel, {"B_Ok", "Abbrechen"}},
    };
    // The language is a local, so the global pointer is put back before it goes.
    OLangP *const before = pLang;
    for (const Case &c : cases) {
        pLang = c.lang;
        QStringList shown;
        // Only the captions matter here; Escape just closes the box.
        runAnswered([&] { return c.ask("q"); }, key(Qt::Key_Escape), &shown);
        EXPECT_EQ(shown, c.captions);
    }
    pLang = before;
}

TEST_F(MessageBoxes, ReturnAnswersTheFirstButtonEvenWhenAnotherHasFocus)
{
    const int r = runAnswered([] { return askYesNoCancel("q"); }, [](QMessageBox *mb) {
        // Qt would normally let Return press the focused button, which would give 3 here.
        buttonTitled(mb, "B_Cancel")->setFocus();
        QTest::keyClick(mb, Qt::Key_Return);
    });
    EXPECT_EQ(r, 1);
    // A shifted "N" is not the No button's key.
    const int shifted = runAnswered([] { return askYesNoCancel("q"); }, [](QMessageBox *mb) {
        QTest::keyClick(mb, Qt::Key_N, Qt::ShiftModifier);
        // The box should still be open, and Escape then gives 3. Had the shifted key answered, the
        // result would be 2.
        if (mb->isVisible())
            QTest::keyClick(mb, Qt::Key_Escape);
    });
    EXPECT_EQ(shifted, 3);
}

TEST_F(MessageBoxes, MessageIsAWarningWithOneUntranslatedOkButton)
{
    QStringList shown;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    runAnswered(
        [] {
            showMessage("PaintError: Ind = 3\nsecond line");
            // showMessage gives no answer, so a fixed value satisfies runAnswered.
            return 0;
        },
        [&](QMessageBox *mb) {
            icon = mb->icon();
            text = mb->text();
            QTest::keyClick(mb, Qt::Key_Return);
        },
        &shown);
    // The caption is not the key B_Ok, although no language is set: this one is not looked up.
    EXPECT_EQ(shown, QStringList{"OK"});
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(text, "PaintError: Ind = 3\nsecond line");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MessageBoxes, AskButtonsLeavesOutMissingTitlesAndCountsTheButtonsShown)
{
    QStringList shown;
    // Each title is followed by its key, here "a" and the escape character. A null title leaves
    // its button out.
    const int r = runAnswered(
        [] { return askButtons("q", "First", "a", QString(), QString(), "Third", "\033"); },
        [](QMessageBox *mb) { QTest::keyClick(mb, Qt::Key_A); }, &shown);
    EXPECT_EQ(shown, (QStringList{"First", "Third"}));
    EXPECT_EQ(r, 1);
    // With the second title left out, the second button shown gives 2.
    const int second = runAnswered([] { return askButtons("q", "First", "a", QString(), QString(), "Third", "\033"); },
                                   key(Qt::Key_Escape));
    // "Third" is the third title passed but the second button shown, so callers that leave titles
    // out must count only the buttons they show.
    EXPECT_EQ(second, 2);
    const int alone = runAnswered([] { return askButtons("q", QString(), QString(), QString(), QString(), "Only", "\033"); },
                                  key(Qt::Key_Escape));
    // For the same reason a lone button gives 1, even when it is passed in the last place.
    EXPECT_EQ(alone, 1);
}

} // namespace
