// The help viewer: one panel for the whole run (pHelpForm) that shows the
// help pages of the interface language. It is an ordinary window beside the
// game, not a modal dialog: the game goes on while it is shown.
#pragma once

#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>
#include <optional>
#include <string>

#include <QPushButton>

// The page view: a text browser that keeps its own history and text size,
// follows links inside the help folders only, hands http and https links to
// the web-link opener and shows a short built-in page in place of a help
// page that is not installed.
class MCHelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit MCHelpBrowser(QWidget *parent);
    // The language folder; links may lead into any of its help folders (the
    // folders named "<language>-help"), so that pages of an earlier language
    // still in the history keep working links.
    void setLanguageFolder(const QString &folder) { langFolder_ = folder; }
    // What a link does: follow it here, hand it to the opener, or nothing.
    enum class LinkAction { Follow, OpenOutside, Ignore };
    LinkAction linkAction(const QUrl &resolved) const;

    QVariant loadResource(int type, const QUrl &name) override;

    // The text shown for a page that is not there, in the interface language.
    static QString missingPageHtml(const QString &path);

private:
    void followLink(const QUrl &link);
    QString langFolder_;
};

// The panel: closing it (its close box) only hides it.
class MCHelpPanel : public QWidget {
    Q_OBJECT
public:
    explicit MCHelpPanel(QWidget *parent);

    // The button that Escape presses.
    void setCloseButton(QPushButton *button) { closeButton_ = button; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Escape, and Return that no control took (a focused link takes it),
    // press the close button.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPointer<QPushButton> closeButton_;
};

class MCHelp2 {
public:
    MCHelp2() = default;
    ~MCHelp2();
    MCHelp2(const MCHelp2 &) = delete;
    MCHelp2 &operator=(const MCHelp2 &) = delete;

    // Builds the panel: the page view below a bar of five buttons (contents,
    // back, forward, smaller and larger text), the hidden close button with
    // Escape; placed over the right third of the main window when there is
    // one. Not shown.
    void initForm();
    // The buttons' tool tips; while the panel is shown, the contents page
    // again, now in the current language.
    void translateForm();
    // Brings the panel to the front and gives it the keyboard.
    void showForm();
    // Hides the panel; it keeps its page and history.
    void hideForm();
    bool isShown() const;
    void butClosePressed();
    void butContentsPressed();
    // Shows the help page at this file path.
    void loadStringUrl(const std::string &path);
    void loadURL(const QUrl &url);
    void setURLToLoad(const QUrl &url) { URLToLoad = url; }

    QPointer<MCHelpPanel> o_Window;
    MCHelpBrowser *webView = nullptr;
    QPushButton *o_ButBack = nullptr;
    QPushButton *o_ButForward = nullptr;
    QPushButton *o_ButClose = nullptr;
    QPushButton *o_ButContents = nullptr;
    QPushButton *o_ButFontInc = nullptr;
    QPushButton *o_ButFontDec = nullptr;
    QUrl URLToLoad;
};

extern MCHelp2 *pHelpForm;

// Shows a help page of the current language: the contents page for an
// absent or empty name, else the page of that name.
void showHelpPage(const std::optional<std::string> &page = std::nullopt);
// Makes the one panel (replacing an earlier one) and builds it.
void createHelpForm();
// Frees the panel.
void freeHelpForm();
