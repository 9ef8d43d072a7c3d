/*
 * Keeps a help viewer beside the game and decides which page it may show. showHelpPage hands the
 * current language folder to the page view, has the page's file path loaded and then brings the
 * panel up; the contents button and a language change take the same path. A clicked link goes
 * through followLink, which resolves it and lets linkAction choose between following, opening
 * outside and ignoring. Page loads pass through loadResource, which can put a substitute text in
 * place of a missing file. pHelpForm is the shared handle: createHelpForm must have run first,
 * otherwise showHelpPage returns without doing anything.
 */
#include "app/gui/help_form.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextDocument>

#include "app/gui/main_form.h"
#include "app/help_paths.h"
#include "app/settings.h"
#include "foundations/gui/form_kit.h"
#include "foundations/gui/lang_gui.h"
#include "foundations/lang.h"
#include "foundations/log.h"
#include "foundations/utils.h"

MCHelp2 *pHelpForm = nullptr;

namespace {

// The panel's content as laid out: 480 x 490, the page view below a 42-pixel
// button bar.
constexpr int kPanelW = 480, kPanelH = 490, kBarH = 42;
// Small enough for a narrow main window, large enough for the button bar.
constexpr int kPanelMinW = 260, kPanelMinH = 160;

// An image button of the bar: a push button with a bezel showing the image.
QPushButton *makeBarButton(QWidget *parent, const std::string &image, const TMyRect &rect,
                           std::function<void()> action)
{
    QPushButton *b = makeImageButton(parent, image, rect);
    b->setFlat(false);
    b->setStyleSheet(QString());
    // The button is also the connection's context object, so the connection and the stored action
    // go away with the button.
    QObject::connect(b, &QPushButton::clicked, b, [action = std::move(action)] { action(); });
    return b;
}

// A web page of a help link, opened in the player's browser.
void openHelpWebLink(const QUrl &url)
{
    // Full encoding turns spaces and non-ASCII characters into percent escapes, so the opener gets
    // plain ASCII text.
    openURL(url.toString(QUrl::FullyEncoded).toStdString());
}

} // namespace

// ---------------------------------------------------------------------------

MCHelpBrowser::MCHelpBrowser(QWidget *parent) : QTextBrowser(parent)
{
    // Links are followed here, after the check of where they lead.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &MCHelpBrowser::followLink);
}

// Expects a link already resolved against the current page; a relative one has no scheme, is no
// local file and is ignored. The language folder must be an absolute path, because the link's path
// is made absolute before the two are compared.
MCHelpBrowser::LinkAction MCHelpBrowser::linkAction(const QUrl &resolved) const
{
    const QString scheme = resolved.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return resolved.host().isEmpty() ? LinkAction::Ignore : LinkAction::OpenOutside;
    if (!resolved.isLocalFile() || langFolder_.isEmpty())
        return LinkAction::Ignore;
    // Cleaning removes ".." steps before the prefix test: /g/lang/a-help/../../x.html becomes
    // /g/x.html and no longer starts with /g/lang/. The slash added to the root keeps a neighbour
    // such as /g/lang2 from matching.
    const QString path = QDir::cleanPath(QFileInfo(resolved.toLocalFile()).absoluteFilePath());
    const QString root = QDir::cleanPath(langFolder_) + QLatin1Char('/');
    if (!path.startsWith(root))
        return LinkAction::Ignore;
    // <language>-help/<page>: a help folder directly in the language folder.
    const QStringList parts = path.mid(root.size()).split(QLatin1Char('/'));
    // With root /g/lang/, the path /g/lang/german-help/a.html splits into "german-help" and
    // "a.html" and is followed. /g/lang/english.lng gives a single part and is ignored.
    const bool inHelpFolder = parts.size() >= 2 && parts.front().endsWith(QLatin1String("-help"), Qt::CaseInsensitive);
    return inHelpFolder ? LinkAction::Follow : LinkAction::Ignore;
}

void MCHelpBrowser::followLink(const QUrl &link)
{
    // A link that is just "#part" becomes the current page's URL with that fragment. linkAction
    // then judges the page's own path, since toLocalFile leaves the fragment out.
    const QUrl resolved = source().resolved(link);
    switch (linkAction(resolved)) {
    case LinkAction::Follow:
        // setSource also enters the page in the browser's history, which the back and forward
        // buttons walk.
        setSource(resolved);
        break;
    case LinkAction::OpenOutside:
        openHelpWebLink(resolved);
        break;
    case LinkAction::Ignore:
        logLine("help: link not followed: " + resolved.toString().toStdString());
        break;
    }
}

// Images and style sheets also arrive here, with other types, and go to the base class even when
// missing. A folder counts as a missing page, because isFile is false for it. The substitute is
// returned as the content of the requested URL, so the history treats it like a normal page.
QVariant MCHelpBrowser::loadResource(int type, const QUrl &name)
{
    if ((type == QTextDocument::HtmlResource || type == QTextDocument::UnknownResource) && name.isLocalFile() &&
        !QFileInfo(name.toLocalFile()).isFile())
        return missingPageHtml(name.toLocalFile());
    return QTextBrowser::loadResource(type, name);
}

QString MCHelpBrowser::missingPageHtml(const QString &path)
{
    // The values are escaped so that "&" or "<" in a path shows as typed. They go in through one
    // arg() call, so a "%1" inside a path is not replaced in turn.
    return QStringLiteral("<html><body><h3>%1</h3><p>%2</p><p><tt>%3</tt></p></body></html>")
        .arg(langText("Help_PageNotFound").toHtmlEscaped(), langText("Help_PageNotInstalled").toHtmlEscaped(),
             path.toHtmlEscaped());
}

// ---------------------------------------------------------------------------

MCHelpPanel::MCHelpPanel(QWidget *parent) : QWidget(parent, Qt::Tool) {}

// Finds the view among the direct children, as the panel holds no pointer to it; the lookup gives
// null until initForm has made the view. A 480 x 490 panel gives a view of 480 x 448 at y 42.
void MCHelpPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The page view fills everything below the button bar.
    if (auto *view = findChild<MCHelpBrowser *>(QString(), Qt::FindDirectChildrenOnly))
        view->setGeometry(0, kBarH, width(), std::max(0, height() - kBarH));
}

void MCHelpPanel::keyPressEvent(QKeyEvent *event)
{
    const bool closeKey = event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
                          event->key() == Qt::Key_Enter;
    // Enter on the number pad carries the keypad modifier, so that one is masked out. With Shift,
    // Ctrl or Alt held, the key goes to the base class instead.
    if (closeKey && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && closeButton_) {
        closeButton_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------

MCHelp2::~MCHelp2()
{
    // The main window owns the panel as its parent and may have deleted it already. The QPointer
    // is null then, and deleting null does nothing.
    delete o_Window.data();
}

void MCHelp2::initForm()
{
    delete o_Window.data();
    o_Window = new MCHelpPanel(pMainWindow);
    o_Window->resize(kPanelW, kPanelH);
    o_Window->setMinimumSize(kPanelMinW, kPanelMinH);

    webView = new MCHelpBrowser(o_Window);
    webView->setGeometry(rectToFrame(myRect(0, kBarH, kPanelW, kPanelH - kBarH)));

    o_ButContents = makeBarButton(o_Window, "hb_cont", myRect(4, 10, 36, 25), [this] { butContentsPressed(); });
    o_ButBack = makeBarButton(o_Window, "hb_back", myRect(66, 10, 36, 25), [this] { webView->backward(); });
    o_ButForward = makeBarButton(o_Window, "hb_forward", myRect(110, 10, 36, 25), [this] { webView->forward(); });
    o_ButFontDec = makeBarButton(o_Window, "hb_font_dec", myRect(172, 10, 36, 25), [this] { webView->zoomOut(1); });
    o_ButFontInc = makeBarButton(o_Window, "hb_font_inc", myRect(216, 10, 36, 25), [this] { webView->zoomIn(1); });

    // The close button is out of sight; it answers only its keys, Escape and
    // Return (the panel's keyPressEvent).
    o_ButClose = makeButton(o_Window, 0, false, myRect(260, 9, 43, 32), [this] { butClosePressed(); });
    // setText replaces a button's shortcut with the one its text defines, and "X" defines none.
    // Escape therefore has to be set after the text.
    o_ButClose->setText(QStringLiteral("X"));
    o_ButClose->setShortcut(QKeySequence(Qt::Key_Escape));
    // Moved outside the panel, not hidden: Qt does not fire the shortcut of a widget that is not
    // visible.
    o_ButClose->move(-100, -100);
    o_ButClose->setFocusPolicy(Qt::NoFocus);
    o_Window->setCloseButton(o_ButClose);
    webView->setFocus();

    // Over the right third of the main window's frame; placed once, later
    // showings keep wherever the player left it.
    if (pMainWindow) {
        const QRect f = pMainWindow->frameGeometry();
        const QRect c = pMainWindow->geometry();
        // move() places the outer frame but resize() sets the inner size, so the main window's
        // decoration is subtracted. A frame of 1200 x 800 at (100, 50) around an inner area of
        // 1190 x 770 puts the panel at (899, 50) with an inner size of 390 x 770.
        const int decoW = f.width() - c.width(), decoH = f.height() - c.height();
        o_Window->move(qRound(f.x() + 2.0 * f.width() / 3.0 - 1.0), f.y());
        o_Window->resize(std::max(kPanelMinW, f.width() / 3 - decoW), std::max(kPanelMinH, f.height() - decoH));
    }
}

void MCHelp2::translateForm()
{
    if (!o_Window)
        return;
    o_ButBack->setToolTip(langText("B_Back"));
    o_ButForward->setToolTip(langText("B_Forward"));
    o_ButContents->setToolTip(langText("B_Cont"));
    o_ButFontInc->setToolTip(langText("B_FontInc"));
    o_ButFontDec->setToolTip(langText("B_FontDec"));
    // The check matters because showHelpPage ends by showing the panel: without it, a language
    // change would pop up a hidden viewer.
    if (isShown())
        showHelpPage();
}

void MCHelp2::showForm()
{
    if (!o_Window)
        return;
    o_Window->show();
    o_Window->raise();
    o_Window->activateWindow();
}

void MCHelp2::hideForm()
{
    if (o_Window)
        o_Window->hide();
}

bool MCHelp2::isShown() const
{
    return o_Window && o_Window->isVisible();
}

void MCHelp2::butClosePressed()
{
    hideForm();
}

void MCHelp2::butContentsPressed()
{
    showHelpPage();
}

void MCHelp2::loadStringUrl(const std::string &path)
{
    // fromLocalFile takes the text as a plain path, so "#", "?" or "%" in a file name is not read
    // as URL syntax.
    loadURL(QUrl::fromLocalFile(QString::fromStdString(path)));
    setURLToLoad(QUrl());
}

void MCHelp2::loadURL(const QUrl &url)
{
    if (webView)
        webView->setSource(url);
}

// ---------------------------------------------------------------------------

void showHelpPage(const std::optional<std::string> &page)
{
    if (!pHelpForm || !pHelpForm->webView || !pLang)
        return;
    // Set again at each showing, so that it follows a language change; while it is empty,
    // linkAction ignores every local link.
    pHelpForm->webView->setLanguageFolder(QString::fromStdString(pLang->sLangPath));
    pHelpForm->loadStringUrl(helpPagePath(*pLang, page));
    pHelpForm->showForm();
}

void createHelpForm()
{
    freeHelpForm();
    pHelpForm = new MCHelp2;
    pHelpForm->initForm();
}

void freeHelpForm()
{
    delete pHelpForm;
    // Cleared so that the null checks in showHelpPage and in the language loader see that there is
    // no viewer.
    pHelpForm = nullptr;
}
