/*
 * Fills a thumbnail grid from a folder scan and turns presses into calls on the listener. A scan
 * lays out and redraws only as far as its result asks, then restarts the loader. Presses and the
 * context menu share one path, which moves the selection first and reports the entry afterwards.
 */
#include "library/gui/open_grid.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include "foundations/utils.h"

MCOpenScrollView::MCOpenScrollView(int32_t page, QWidget *parent)
    : OThumbGrid(kOpenThumbMetrics, parent), iPage(page)
{
}

void MCOpenScrollView::updateListThumbs(const std::string &folder, const std::string &ext,
                                        const std::string &selectPath)
{
    const TScanResult r = ::updateListThumbs(list, folder, ext, selectPath);
    if (r.relayout)
        resizeListView();
    if (r.changed)
        redrawAll();
    if (list.pSelThumb)
        scrollSelectionToVisible();
    startLoader();
}

bool MCOpenScrollView::loadThumb(OThumbEntry &entry)
{
    return loadOpenThumb(static_cast<OListThumb &>(entry), list.m);
}

void MCOpenScrollView::drawOverlay(QPainter &p, const OThumbEntry &entry)
{
    if (entry.image || !static_cast<const OListThumb &>(entry).bUnreadable)
        return;
    p.save();
    p.setPen(&entry == list.pSelThumb.get() ? palette().color(QPalette::HighlightedText) : QColor(0, 0, 0));
    const TMyRect &r = entry.mrThumb;
    p.drawText(QRect(r.L, r.T, r.W, r.H), Qt::AlignCenter, QString::fromUtf8(kInvalidJigsawText));
    p.restore();
}

void MCOpenScrollView::thumbLoaded(OThumbEntry &entry)
{
    if (static_cast<const OListThumb &>(entry).bUnreadable &&
        intersectMyRects(nullptr, entry.mrThumb, documentVisibleRect()))
        redrawDocRect(entry.mrThumb);
}

void MCOpenScrollView::mouseDown(const OThumbEntryPtr &hit, QMouseEvent *event)
{
    // A right press comes back as the context menu, which acts the same.
    if (!list.bList || (event && event->button() == Qt::RightButton))
        return;
    // With an interval of 400 ms, a press at 1000 that found its file gone makes presses up to
    // 1400 do nothing; one at 1401 clears the stamp and counts again.
    if (event && p_GoneAt) {
        if (event->timestamp() - *p_GoneAt <= quint64(QApplication::doubleClickInterval()))
            return;
        p_GoneAt.reset();
    }
    if (hit)
        select(hit);
    const OThumbEntryPtr act = hit ? hit : list.pSelThumb;
    if (!act || !listener)
        return;
    // act holds its own reference, so the entry stays alive even if the listener takes it off the
    // list during this call.
    if (!listener->openGridActed(*this, static_cast<OListThumb &>(*act))) {
        if (event)
            p_GoneAt = event->timestamp();
        return;
    }
    if (event && event->type() == QEvent::MouseButtonDblClick && event->button() == Qt::LeftButton)
        listener->openGridDoubleClicked(*this);
}

QMenu *MCOpenScrollView::menuForEvent(const QPoint &pos)
{
    // The null event skips the p_GoneAt test and the double-click step. selThumb() is read
    // afterwards, because the listener may have changed the selection.
    mouseDown(hitTest(pos), nullptr);
    return listener ? listener->showPopupMenu(*this, selThumb()) : nullptr;
}
