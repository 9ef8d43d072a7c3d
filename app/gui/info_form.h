// The puzzle information dialog: the jigsaw's thumbnail and description,
// the names of the jigsaw and the saved game, the piece counts and the cut.
// Made for one use and released afterwards.
#pragma once

#include <QPointer>

class OFormWindow;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class MCInfo {
public:
    MCInfo();
    ~MCInfo();

    // Builds the dialog, sets its captions and fills it.
    void initForm();
    void translateForm();
    // Fills the texts and the thumbnail from the game in play.
    void fillInfo();
    // Centres and runs the dialog modally.
    void showForm();

    QPointer<OFormWindow> o_Window;
    QPushButton *o_ButClose = nullptr;
    QLabel *o_Thumb = nullptr;
    QPlainTextEdit *o_Desc = nullptr;
    QLabel *o_JigCap = nullptr, *o_Jig0 = nullptr, *o_Jig1 = nullptr, *o_PieceNum = nullptr,
           *o_UnsolvedNum = nullptr, *o_SolvedPercent = nullptr, *o_Shapes = nullptr, *o_Border = nullptr,
           *o_Rotate = nullptr;
    QFrame *o_Line1 = nullptr, *o_Line2 = nullptr;
};

// The information command: the dialog for the game in play (run with the busy mark held).
void runInfoCommand();
