#include "foundations/gui/message_boxes.h"

#include <QApplication>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>

#include "foundations/gui/form_kit.h"
#include "foundations/gui/lang_gui.h"

namespace {

void giveKey(QMessageBox &box, QPushButton *b, const QString &key)
{
    // Push buttons in a dialog are auto-default, which lets Return press the focused one; with
    // that off, Return belongs to the button given kKeyReturn.
    b->setAutoDefault(false);
    if (key.isEmpty())
        return;
    // The two named keys are matched as whole strings and become box roles; another key is parsed
    // as a shortcut.
    if (key == kKeyReturn)
        box.setDefaultButton(b);
    else if (key == kKeyEscape)
        box.setEscapeButton(b);
    else
        b->setShortcut(QKeySequence(key));
}

// A box stands above the program's windows that stay above the others (the
// start-up splash), or it would show under them and could not be read.
void standAboveTopWindows(QMessageBox &box)
{
    for (const QWidget *w : QApplication::topLevelWidgets())
        if (w != &box && w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint)) {
            box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
            return;
        }
}

} // namespace

int askButtons(const QString &text, const QString &title1, const QString &key1, const QString &title2,
               const QString &key2, const QString &title3, const QString &key3)
{
    QMessageBox box;
    box.setIcon(QMessageBox::Information);
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    // One role for all buttons, so that the platform's button order does not
    // move them: they stand in the order given. The result counts the buttons
    // shown: 1 for the first, 2 for the second, 3 for anything else (a third
    // button, or the box closed), whichever titles were left out.
    QPushButton *shown[3] = {nullptr, nullptr, nullptr};
    int count = 0;
    const QString *titles[3] = {&title1, &title2, &title3};
    const QString *keys[3] = {&key1, &key2, &key3};
    for (int i = 0; i < 3; ++i) {
        if (titles[i]->isNull())
            continue;
        shown[count] = box.addButton(*titles[i], QMessageBox::ActionRole);
        giveKey(box, shown[count], *keys[i]);
        ++count;
    }
    standAboveTopWindows(box);
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    if (clicked && clicked == shown[0])
        return 1;
    if (clicked && clicked == shown[1])
        return 2;
    return 3;
}

void OMessageBoxes::showMessage(const std::string &text)
{
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setText(QString::fromStdString(text));
    box.setTextFormat(Qt::PlainText);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    standAboveTopWindows(box);
    box.exec();
}

int OMessageBoxes::askYesNo(const std::string &text)
{
    return askButtons(QString::fromStdString(text), langText("B_Yes"), kKeyReturn, langText("B_No"),
                      kKeyEscape, QString(), QString());
}

int OMessageBoxes::askYesNoCancel(const std::string &text)
{
    // Cancel is the third button, so pressing it and closing the box both give 3.
    return askButtons(QString::fromStdString(text), langText("B_Yes"), kKeyReturn, langText("B_No"),
                      QStringLiteral("n"), langText("B_Cancel"), kKeyEscape);
}

int OMessageBoxes::askOkCancel(const std::string &text)
{
    return askButtons(QString::fromStdString(text), langText("B_Ok"), kKeyReturn, langText("B_Cancel"),
                      kKeyEscape, QString(), QString());
}

void installMessageBoxes()
{
    // The host is passed by address, so the object is static and outlives this call; a second call
    // installs the same one.
    static OMessageBoxes boxes;
    setUiHost(&boxes);
}
