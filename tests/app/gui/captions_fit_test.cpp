// Every caption of every dialog fits its frame in every shipped language:
// the text of each label, button, check box, radio button, titled box, tab
// and combo-box item is measured with its control's font against the room
// its control leaves for it, in every state that changes a caption.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "app/gui/about_box.h"
#include "builder/jig_options.h"
#include "app/gui/color_form.h"
#include "app/gui/help_form.h"
#include "app/gui/info_form.h"
#include "app/gui/language.h"
#include "app/gui/options_form.h"
#include "foundations/file_names.h"
#include "foundations/gui/form_kit.h"
#include "foundations/gui/progress.h"
#include "foundations/lang.h"
#include "library/gui/download_form.h"
#include "library/gui/open_form.h"
#include "started_app.h"
#include "table/autosave_state.h"
#include "table/play_globals.h"

namespace {

// The single character U+2026. A text that ends in three separate dots does not count as
// shortened.
const QChar kEllipsis(0x2026);

// One caption that does not fit: where it is, its text, what it needs and
// what it has.
struct TCut {
    std::string where;
    QString text;
    // Both are in pixels. need comes from the font metrics of the control, room from its geometry
    // and style.
    QSize need, room;
};

// Gives one line for each entry, such as: english open QLabel "Level": needs 120x19, has 100x19.
// An empty list gives an empty string.
std::string describe(const std::vector<TCut> &cuts)
{
    std::string s;
    for (const TCut &c : cuts)
        s += "  " + c.where + " \"" + c.text.toStdString() + "\": needs " + std::to_string(c.need.width()) + "x" +
             std::to_string(c.need.height()) + ", has " + std::to_string(c.room.width()) + "x" +
             std::to_string(c.room.height()) + "\n";
    return s;
}

// The widest line of a text and the height of its lines in a font.
QSize textSize(const QFontMetrics &fm, const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    int w = 0;
    for (const QString &line : lines)
        w = std::max(w, fm.horizontalAdvance(line));
    // The first line takes the font's height and each further one a full line spacing. With a
    // height of 19 and a spacing of 20, three lines need 19 + 2 * 20 = 59. An empty text still
    // counts as one line.
    return QSize(w, fm.height() + (int(lines.size()) - 1) * fm.lineSpacing());
}

// Measures every caption inside root and records those that do not fit,
// and those shown shortened (ending in an ellipsis) in elided.
class CaptionMeter {
public:
    // Both lists grow over all calls of measure and are not cleared, so a fresh meter is needed
    // wherever results must stay apart. A caption lands in one of them at most.
    std::vector<TCut> cuts;
    std::vector<TCut> elided;

    void measure(QWidget *root, const std::string &where)
    {
        // Pending layout and resize events must run first, or the sizes read below could be stale.
        QApplication::processEvents();
        // The search goes through all levels below root but leaves out root itself. Hidden
        // children are measured too, since only widgets without an area are skipped.
        for (QWidget *w : root->findChildren<QWidget *>()) {
            if (w->width() <= 0 || w->height() <= 0)
                continue;
            const std::string at = where + " " + w->metaObject()->className() +
                                   (w->objectName().isEmpty() ? "" : " " + w->objectName().toStdString());
            // The order of the casts matters: check boxes and radio buttons are QAbstractButtons
            // as well, so they must be tried before the general button case, which leaves no room
            // for an indicator.
            if (auto *l = qobject_cast<QLabel *>(w))
                label(l, at);
            else if (auto *c = qobject_cast<QCheckBox *>(w))
                indicated(c, c->text(), QStyle::PM_IndicatorWidth, QStyle::PM_CheckBoxLabelSpacing, at);
            else if (auto *r = qobject_cast<QRadioButton *>(w))
                indicated(r, r->text(), QStyle::PM_ExclusiveIndicatorWidth, QStyle::PM_RadioButtonLabelSpacing, at);
            else if (auto *b = qobject_cast<QAbstractButton *>(w))
                button(b, at);
            else if (auto *g = qobject_cast<QGroupBox *>(w))
                groupBox(g, at);
            else if (auto *t = qobject_cast<QTabBar *>(w))
                tabs(t, at);
            else if (auto *cb = qobject_cast<QComboBox *>(w))
                combo(cb, at);
        }
    }

private:
    void check(const std::string &at, const QString &text, QSize need, QSize room)
    {
        if (text.trimmed().isEmpty())
            return;
        // A text exactly as large as its room fits: 100 pixels in 100 pass, 101 are a cut. The
        // ellipsis is looked at only when the text fits, so a cut caption is not listed twice.
        if (need.width() > room.width() || need.height() > room.height())
            cuts.push_back({at, text, need, room});
        else if (text.endsWith(kEllipsis))
            elided.push_back({at, text, need, room});
    }

    void label(QLabel *l, const std::string &at)
    {
        if (l->text().isEmpty())
            return;
        const int m = l->margin();
        // The label's margin comes off on each side, so contents of 100x20 with a margin of 2
        // leave 96x16.
        const QRect room = l->contentsRect().adjusted(m, m, -m, -m);
        const QFontMetrics fm(l->font());
        // A wrapping label is laid out in its real width with practically unlimited height, so it
        // fails when the lines grow too tall or a single word is too wide. Half of INT_MAX leaves
        // the rectangle arithmetic space before it would overflow.
        const QSize need = l->wordWrap()
                               ? fm.boundingRect(QRect(0, 0, room.width(), INT_MAX / 2), Qt::TextWordWrap, l->text()).size()
                               : textSize(fm, l->text());
        check(at, l->text(), need, room.size());
    }

    void indicated(QAbstractButton *b, const QString &text, QStyle::PixelMetric indicator,
                   QStyle::PixelMetric spacing, const std::string &at)
    {
        QStyleOptionButton opt;
        opt.initFrom(b);
        const QFontMetrics fm(b->font());
        const QSize t = textSize(fm, text);
        // The text starts after the indicator and a gap. An indicator of 16, a gap of 6 and a text
        // of 80 need 102 pixels of the control's full width.
        const int need = b->style()->pixelMetric(indicator, &opt, b) + b->style()->pixelMetric(spacing, &opt, b) + t.width();
        check(at, text, QSize(need, t.height()), b->size());
    }

    // A push button needs its text (and its icon beside it) plus the style's
    // button margin and frame on either side.
    void button(QAbstractButton *b, const std::string &at)
    {
        QStyleOptionButton opt;
        opt.initFrom(b);
        const QFontMetrics fm(b->font());
        const QSize t = textSize(fm, b->text());
        int w = t.width();
        int h = t.height();
        if (!b->icon().isNull()) {
            w += b->iconSize().width() + 4;
            h = std::max(h, b->iconSize().height());
        }
        // The button margin is added once and the frame twice, for its left and right edge. With a
        // text of 60, an icon of 16, a margin of 6 and a frame of 2, the need is 60 + 20 + 6 + 4 =
        // 90. The height is compared without either.
        const int margin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, b) +
                           2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, b);
        check(at, b->text(), QSize(w + margin, h), b->size());
    }

    void groupBox(QGroupBox *g, const std::string &at)
    {
        // initFrom fills in only what widgets have in common. The title, its alignment and the
        // parts shown are set by hand, because the style places the label by them.
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.textAlignment = g->alignment();
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        // The title's room: the box's width less the style's inset of the
        // title on either side.
        const int inset = std::max(0, label.left());
        const QFontMetrics fm(g->font());
        // A box 200 wide whose label starts at 8 leaves 200 - 2 * 8 = 184 for the title. The
        // height comes from the style's label rectangle.
        check(at, g->title(), textSize(fm, g->title()), QSize(g->width() - 2 * inset, label.height()));
    }

    void tabs(QTabBar *bar, const std::string &at)
    {
        const QFontMetrics fm(bar->font());
        QStyleOptionTab opt;
        opt.initFrom(bar);
        const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &opt, bar);
        // The parent's width is the limit when there is a parent, because the bar can show no more
        // than the widget holding it.
        const int end = bar->parentWidget() ? bar->parentWidget()->width() : bar->width();
        for (int i = 0; i < bar->count(); ++i) {
            const QRect r = bar->tabRect(i);
            // For a tab at 180 with a width of 100, a limit of 250 and a style padding of 24, the
            // room is min(100, 70) - 24 = 46 pixels.
            const QSize t = textSize(fm, bar->tabText(i));
            // A tab that runs past the end of the bar is cut as well.
            const int room = std::min(r.width(), end - r.left()) - space;
            check(at + " tab " + std::to_string(i), bar->tabText(i), t, QSize(room, r.height()));
        }
    }

    void combo(QComboBox *c, const std::string &at)
    {
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        // The edit field is what the frame and arrow leave free. Every item is measured against
        // it, not just the current one, since choosing an item puts its text there.
        const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        const QFontMetrics fm(c->font());
        for (int i = 0; i < c->count(); ++i)
            check(at + " item " + std::to_string(i), c->itemText(i), textSize(fm, c->itemText(i)), field.size());
    }
};

// Shows a window for the measurement (so that its tab bars are laid out)
// and hides it afterwards.
void measureShown(CaptionMeter &meter, QWidget *window, const std::string &where)
{
    // A failed ASSERT leaves only this function. The failure is recorded, but the caller goes on
    // with its next window.
    ASSERT_NE(window, nullptr) << where;
    window->show();
    QApplication::processEvents();
    meter.measure(window, where);
    window->hide();
}

// The names of an open game for the information dialog, for one test.
class OpenGameNames {
public:
    // keep_ is copied in the initialiser list, before the body overwrites the shared names. An
    // empty savedGame leaves sSolve empty; otherwise it becomes a path, such as sJigsPath +
    // "/Yellow Flower 2.svm".
    OpenGameNames(const std::string &jigName, const std::string &savedGame)
        : keep_(*pFileNames)
    {
        pFileNames->bOpen = true;
        pFileNames->sJigName = jigName;
        pFileNames->sSolve = savedGame.empty() ? "" : pFileNames->sJigsPath + "/" + savedGame;
    }
    // Puts back just the three fields the constructor changed, so changes made to other names
    // meanwhile survive.
    ~OpenGameNames()
    {
        pFileNames->bOpen = keep_.bOpen;
        pFileNames->sJigName = keep_.sJigName;
        pFileNames->sSolve = keep_.sSolve;
    }
    // A copy would restore the names a second time, possibly over those of a later game.
    OpenGameNames(const OpenGameNames &) = delete;
    OpenGameNames &operator=(const OpenGameNames &) = delete;

private:
    const OFileNames keep_;
};

class CaptionsFit : public StartedApp {
protected:
    void SetUp() override
    {
        // The options are saved after the base class has set up, so TearDown returns to the state
        // the started application had.
        StartedApp::SetUp();
        keepDef = rDefJigOpt;
        keepCur = rCurJigOpt;
    }
    void TearDown() override
    {
        rDefJigOpt = keepDef;
        rCurJigOpt = keepCur;
        // The tests load one language after another, and the last would otherwise stay in force.
        // This runs before the base class tears down, while pLang may still be in use.
        if (pLang)
            loadLanguageFile(pLang->getLangFilePath("english"));
        StartedApp::TearDown();
    }

    static std::vector<std::string> shippedLanguages()
    {
        std::vector<std::string> names;
        for (const OLangDesc &d : pLang->arLangDesc)
            names.push_back(d.sName);
        return names;
    }

    // The open dialog with every caption the level page can show.
    static void measureOpenForm(CaptionMeter &m, const std::string &lang)
    {
        // This is the application's shared form, not a copy, which is why the preview flag and the
        // form style are set back at the end.
        MCOpen &f = *pOpenForm;
        f.setFormStyle(1);
        f.o_Window->show();
        f.selectPage(f.p_PageLevel);
        f.p_bFilePreview = 1;
        // The count is set before fromOptToComps fills the controls, so it is in place when the
        // page is first measured.
        rCurJigOpt.TotalTileNum = 4001;
        f.fromOptToComps(rDefJigOpt);
        m.measure(f.o_Window, lang + " open");
        for (int i = 0; i < 7; ++i) {
            f.shapePressed(i);
            m.measure(f.o_LevelsView, lang + " open shape " + std::to_string(i));
        }
        // The two rounds cover both border and both mix values. The rotate and fit handlers take
        // no value and are called once in each round.
        for (int k = 0; k < 2; ++k) {
            f.borderPressed(k);
            f.mixPressed(k);
            f.rotatePressed();
            f.fitPressed();
            m.measure(f.o_LevelsView, lang + " open options " + std::to_string(k));
        }
        f.setFormStyle(2);
        f.selectPage(f.p_PageGames);
        m.measure(f.o_Window, lang + " save");
        f.o_Window->hide();
        f.p_bFilePreview = 0;
        f.setFormStyle(1);
    }

    static void measureOptions(CaptionMeter &m, const std::string &lang)
    {
        MCOptions &o = *pOptionsForm;
        o.o_Window->show();
        // Each page is made current before it is measured, so that Qt lays it out at its real
        // size.
        for (int i = 0; i < o.o_Pages->count(); ++i) {
            o.o_Pages->setCurrentIndex(i);
            m.measure(o.o_Window, lang + " options page " + std::to_string(i));
        }
        for (int v = o.o_AutoSlider->minimum(); v <= o.o_AutoSlider->maximum(); ++v) {
            o.o_AutoSlider->setValue(v);
            // setValue signals only a change, so a slider already at this value would stay silent.
            // The direct call brings the caption up to date in every step.
            o.autoInterval_UpdateCap();
            m.measure(o.p_PageAutosave, lang + " options autosave " + std::to_string(v));
        }
        for (int v = o.o_StuckKoefSlider->minimum(); v <= o.o_StuckKoefSlider->maximum(); ++v) {
            o.o_StuckKoefSlider->setValue(v);
            o.stuckKoef_UpdateCap();
            m.measure(o.p_PagePlay, lang + " options join " + std::to_string(v));
        }
        o.o_Window->hide();
    }

    static void measurePerUseDialogs(CaptionMeter &m, const std::string &lang)
    {
        {
            MCColor all;
            all.initForm(0x00C0C0, true, QStringLiteral("All"), -1);
            measureShown(m, all.o_Window, lang + " background all");
        }
        {
            MCColor one;
            one.initForm(0x00C0C0, false, QStringLiteral("One"), 0);
            measureShown(m, one.o_Window, lang + " background one");
        }
        {
            MCCredits credits;
            credits.initForm();
            credits.translateForm();
            measureShown(m, credits.o_Window, lang + " credits");
        }
        {
            MCAbout about;
            about.initForm(false);
            measureShown(m, about.o_DialogWindow, lang + " about");
        }
        {
            // Must outlive the loop, because its destructor takes the names away again.
            const OpenGameNames game("Yellow Flower", "Yellow Flower 2.svm");
            rCurJigOpt.TotalTileNum = 4000;
            for (int shape = 0; shape < 7; ++shape) {
                rCurJigOpt.ShapeStyle = uint8_t(shape);
                // Border and rotation alternate with the shape: even shapes have both at 0, odd
                // ones both at 1. Seven dialogs thus show each value without running through every
                // combination.
                rCurJigOpt.BorderStyle = uint8_t(shape % 2);
                rCurJigOpt.Rotate = uint8_t(shape % 2);
                MCInfo info;
                info.initForm();
                measureShown(m, info.o_Window, lang + " information " + std::to_string(shape));
            }
        }
        for (const char *key : {"Prog_OpenJig", "Prog_SaveSolve", "Prog_AutoSaveSolve"}) {
            // The progress window is asked for by pointer and not freed here; hideBar only ends
            // its use for one key before the next begins.
            MCProgress *p = progressWindow();
            ASSERT_NE(p, nullptr);
            p->showBar(getLangText(key), 4);
            m.measure(p->o_Window(), lang + " progress " + key);
            p->hideBar();
        }
    }

    TJigOpt keepDef, keepCur;
};

TEST_F(CaptionsFit, EveryCaptionOfEveryDialogFitsInEveryShippedLanguage)
{
    const std::vector<std::string> langs = shippedLanguages();
    // Guards against passing with nothing measured: an empty list would skip the loop below
    // without a failure.
    ASSERT_GE(langs.size(), 2u);
    for (const std::string &lang : langs) {
        SCOPED_TRACE(lang);
        // The language must be in force before the first measurement, as the dialogs built further
        // down take their texts when they are initialised.
        ASSERT_TRUE(loadLanguageFile(pLang->getLangFilePath(lang)));
        CaptionMeter m;
        measureOpenForm(m, lang);
        measureShown(m, pDownloadForm->o_Window, lang + " download");
        measureOptions(m, lang);
        measureShown(m, pHelpForm->o_Window, lang + " help");
        measurePerUseDialogs(m, lang);
        EXPECT_TRUE(m.cuts.empty()) << "captions cut:\n" << describe(m.cuts);
        // The shipped texts are shown whole, not shortened.
        EXPECT_TRUE(m.elided.empty()) << "captions shortened:\n" << describe(m.elided);
    }
}

// A name longer than its line is shortened with an ellipsis at a letter
// boundary, and the whole name stays at hand in the tool tip.
TEST_F(CaptionsFit, LongNamesInTheInformationDialogEndInAnEllipsis)
{
    const std::string longName = "A picture of the harbour at dawn with all the fishing boats coming home";
    const OpenGameNames game(longName, longName + " (second try).svm");
    MCInfo info;
    info.initForm();
    CaptionMeter m;
    measureShown(m, info.o_Window, "information");
    EXPECT_TRUE(m.cuts.empty()) << "captions cut:\n" << describe(m.cuts);
    // Exactly two captions may be shortened, the saved game's name and the jigsaw's. A third would
    // mean that an ordinary line had lost its end.
    ASSERT_EQ(m.elided.size(), 2u) << describe(m.elided);
    for (QLabel *name : {info.o_Jig0, info.o_Jig1}) {
        EXPECT_TRUE(name->text().endsWith(kEllipsis)) << name->text().toStdString();
        // chopped(1) drops the ellipsis, which is one character. What is left must be the
        // beginning of the full caption, so nothing but the end was taken away.
        EXPECT_TRUE(captionOf(name).startsWith(name->text().chopped(1))) << name->text().toStdString();
        EXPECT_EQ(name->toolTip(), captionOf(name));
    }
    // The first line shows the saved game's file name without its folder, the second the jigsaw's
    // name in brackets.
    EXPECT_EQ(captionOf(info.o_Jig0).toStdString(), longName + " (second try).svm");
    EXPECT_EQ(captionOf(info.o_Jig1).toStdString(), "(" + longName + ")");
    // The short lines keep their text whole and have no tool tip.
    EXPECT_EQ(info.o_JigCap->text(), captionOf(info.o_JigCap));
    EXPECT_TRUE(info.o_JigCap->toolTip().isEmpty());
}

} // namespace
