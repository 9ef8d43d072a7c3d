// The message box and the question boxes on screen. Core code and the GUI
// both call showMessage, askYesNo, askYesNoCancel and askOkCancel
// (foundations/interaction.h); installMessageBoxes makes them show these boxes.
#pragma once

#include <QString>

#include "foundations/interaction.h"

// A modal question box with the text and up to three buttons, added in
// argument order for every title that is not null; each button gets its key
// equivalent (kKeyReturn, kKeyEscape, a plain character, or null for none).
// Returns 1 for the first button, 2 for the second, 3 for anything else.
int askButtons(const QString &text, const QString &title1, const QString &key1, const QString &title2,
               const QString &key2, const QString &title3, const QString &key3);

// The boxes of the GUI: a warning with one "OK" button for messages, and the
// question boxes with the captions "B_Yes", "B_No", "B_Ok", "B_Cancel".
class OMessageBoxes : public OUiHost {
public:
    void showMessage(const std::string &text) override;
    int askYesNo(const std::string &text) override;
    int askYesNoCancel(const std::string &text) override;
    int askOkCancel(const std::string &text) override;
};

// Routes the boxes of the whole program to OMessageBoxes.
void installMessageBoxes();
