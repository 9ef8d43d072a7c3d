#include "foundations/gui/progress.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "foundations/gui/form_kit.h"
#include "foundations/gui/gui_utils.h"
#include "foundations/utils.h"

namespace {
// The bar counts in hundredths of a step, so that fractional steps show; at
// least one unit, since an empty range makes a busy indicator of the bar.
int barUnits(double max)
{
    // A max of 2.5 gives 250 units and a max of 0 gives 1; the upper limit keeps the result within
    // an int.
    return int(std::clamp(std::round(max * 100.0), 1.0, 2.0e9));
}
MCProgress *theProgressForm = nullptr;
} // namespace

MCProgress::~MCProgress()
{
    delete p_Window;
}

void MCProgress::initForm()
{
    const TMyRect capRect = myRect(17, 20, 310, 19);
    const TMyRect barRect = myRect(18, capRect.B + 7, 310, 20);
    p_Window = makeFormWindow(barRect.W + 36, barRect.B + 17);
    p_Label = makeLabel(p_Window, "label", 14, 0, capRect, Qt::AlignLeft);
    p_Label->setWordWrap(false);
    p_Progress = makeProgressBar(p_Window, barRect);
}

void MCProgress::showPos()
{
    const int units = p_Progress->maximum();
    // With p_Max 2.5 and p_Val 1 the bar stands at 100 of 250. The test keeps a zero p_Max out of
    // the division.
    p_Progress->setValue(p_Max > 0 ? int(std::lround(p_Val / p_Max * units)) : 0);
    // repaint() draws at once, while update() only queues a paint that needs the short run loop
    // below to be served.
    p_Progress->repaint();
    p_Window->update();
    waitRunLoop(0.001);
}

void MCProgress::setPos(double value)
{
    storePos(value);
    showPos();
}

void MCProgress::incPos(double delta)
{
    storePos(p_Val + delta);
    showPos();
}

void MCProgress::showBar(const std::string &caption, double max)
{
    OProgress::showBar(caption, max);
    p_Progress->setRange(0, barUnits(p_Max));
    setPos(0);
    // The caption is fitted into the width the window leaves between its
    // margins, then takes the width of the text it shows.
    p_Label->resize(p_Window->width() - 2 * p_Label->x(), p_Label->height());
    setCaption(p_Label, QString::fromStdString(caption));
    p_Label->adjustSize();
    p_iResult = 1;
    if (!p_Window->isVisible()) {
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            p_Window->move(area.center() - QPoint(p_Window->width() / 2, p_Window->height() / 2));
        }
    }
    beginModalSession(p_Window);
}

void MCProgress::hideBar()
{
    OProgress::hideBar();
    endModalSession(p_Window);
}

void createProgressForm()
{
    freeProgressForm();
    theProgressForm = new MCProgress;
    theProgressForm->initForm();
    setProgressForm(theProgressForm);
}

void freeProgressForm()
{
    if (!theProgressForm)
        return;
    // Uninstalled before the delete so that pProgressForm does not dangle; a different form
    // installed meanwhile is left in place.
    if (pProgressForm == theProgressForm)
        setProgressForm(nullptr);
    delete theProgressForm;
    theProgressForm = nullptr;
}

MCProgress *progressWindow()
{
    return theProgressForm;
}
