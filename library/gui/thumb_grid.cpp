/*
 * Shows a thumbnail list in a scrolling view and fills in its pictures while the event loop runs.
 * Layout gives every entry its rectangles in document coordinates; painting, hit testing and
 * partial redraws convert between those and the viewport with the scroll bar's value. A resize
 * leads to a new layout and then a new scroll range. The loader timer asks the derived class for
 * pictures and marks the ones in view for repainting, so drawing happens in paintEvent alone.
 */
#include "library/gui/thumb_grid.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include "foundations/gui/form_kit.h"
#include "foundations/gui/image_qt.h"
#include "foundations/utils.h"

TTextAttrs mdThumbText;

TTextAttrs thumbTextAttrs() { return TTextAttrs{fontNamed("label", 13), QColor(0, 0, 0)}; }

namespace {

QRect toQRect(const TMyRect &r) { return QRect(r.L, r.T, r.W, r.H); }

} // namespace

OThumbView::OThumbView(OThumbGrid *grid) : QWidget(grid), o_ScrollView(grid)
{
    // Qt fills the background before each paint event, so paintEvent need not clear anything.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

OThumbGrid::OThumbGrid(const TThumbMetrics &metrics, QWidget *parent)
    : QAbstractScrollArea(parent), list(metrics), clock(nowTime)
{
    setViewport(new OThumbView(this));
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(metrics.cellH / 4);
    o_ReadThumbTimer.setInterval(100);
    connect(&o_ReadThumbTimer, &QTimer::timeout, this, &OThumbGrid::readThumbTimer);
}

OThumbGrid::~OThumbGrid() = default;

void OThumbGrid::resizeListView()
{
    int32_t h = p_DocH;
    // p_DocH takes the new height only on a true answer; otherwise the height and scroll range
    // stay as they were.
    if (list.resizeListView(viewport()->width(), h)) {
        p_DocH = h;
        updateScrollRange();
    }
}

void OThumbGrid::updateScrollRange()
{
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // A document 1000 high in a view 400 high scrolls from 0 to 600; one shorter than the view
    // gets the range 0 to 0.
    bar->setRange(0, std::max(0, p_DocH - viewport()->height()));
}

void OThumbGrid::startLoader()
{
    list.readThumb_SetFirst();
    // A running timer is left alone, as the reading position was already reset above.
    if (list.hasListThumbs() && !o_ReadThumbTimer.isActive())
        o_ReadThumbTimer.start();
}

void OThumbGrid::stopLoader()
{
    o_ReadThumbTimer.stop();
}

void OThumbGrid::readThumbTimer()
{
    const TMyRect visible = documentVisibleRect();
    const bool more = list.readThumbTick(clock, [&](OThumbEntry &e) {
        const bool got = loadThumb(e);
        // A picture outside the view needs no redraw: scrolling repaints the viewport and draws it
        // then.
        if (got && intersectMyRects(nullptr, e.mrThumb, visible))
            redrawDocRect(e.mrThumb);
        // Runs whether or not loadThumb got a picture.
        thumbLoaded(e);
        return got;
    });
    if (!more)
        o_ReadThumbTimer.stop();
}

TMyRect OThumbGrid::documentVisibleRect() const
{
    return myRect(0, verticalScrollBar()->value(), viewport()->width(), viewport()->height());
}

void OThumbGrid::scrollSelectionToVisible()
{
    if (!list.pSelThumb)
        return;
    const TMyRect &c = list.pSelThumb->mrCell;
    QScrollBar *bar = verticalScrollBar();
    const int top = bar->value(), h = viewport()->height();
    if (c.T < top)
        bar->setValue(c.T);
    else if (c.T + c.H > top + h)
        bar->setValue(std::min(c.T, c.T + c.H - h));
    redrawAll();
}

void OThumbGrid::redrawDocRect(const TMyRect &r)
{
    viewport()->update(QRect(r.L, r.T - verticalScrollBar()->value(), r.W, r.H));
}

void OThumbGrid::redrawEntry(const OThumbEntry *entry)
{
    if (entry)
        redrawDocRect(entry->mrCell);
}

void OThumbGrid::redrawAll()
{
    viewport()->update();
}

void OThumbGrid::select(const OThumbEntryPtr &entry)
{
    if (entry == list.pSelThumb)
        return;
    // The old cell is marked before the assignment, which may release that entry.
    redrawEntry(list.pSelThumb.get());
    list.pSelThumb = entry;
    redrawEntry(entry.get());
}

OThumbEntryPtr OThumbGrid::hitTest(const QPoint &pos) const
{
    return list.hitTest(pos.x(), pos.y() + verticalScrollBar()->value());
}

void OThumbGrid::paintEvent(QPaintEvent *event)
{
    if (!list.bList)
        return;
    QPainter p(viewport());
    const int dy = verticalScrollBar()->value();
    p.translate(0, -dy);
    // The event's rectangle is in viewport coordinates: scrolled by 200, a strip at y 10 is
    // document y 210.
    const QRect dirty = event->rect().translated(0, dy);
    const TMyRect d = myRect(dirty.x(), dirty.y(), dirty.width(), dirty.height());
    // An invalid colour means mdThumbText was not set up, so the defaults stand in.
    const TTextAttrs &text = mdThumbText.color.isValid() ? mdThumbText : thumbTextAttrs();
    const QPalette &pal = palette();
    p.setFont(text.font);
    const QFontMetrics fm(text.font);
    for (const OThumbEntryPtr &e : list.arListThumbs) {
        if (!intersectMyRects(nullptr, e->mrCell, d))
            continue;
        const bool selected = e == list.pSelThumb;
        if (selected)
            p.fillRect(toQRect(e->mrCell), pal.color(QPalette::Highlight));
        // The highlight replaces the frame of a selected picture, but an entry without a picture
        // keeps its black frame even when selected.
        if (!(selected && e->image)) {
            p.setPen(QPen(e->image ? pal.color(QPalette::Mid) : QColor(0, 0, 0), 1.0));
            p.setBrush(Qt::NoBrush);
            // A one-pixel pen draws a rectangle one pixel wider and higher than its size, hence
            // the -1.
            p.drawRect(toQRect(e->mrThumb).adjusted(0, 0, -1, -1));
        }
        if (e->image && e->image->pMem) {
            const QImage pic = imageBitmapView(*e->image);
            p.drawImage(toQRect(e->mrThumb), pic);
        }
        drawOverlay(p, *e);
        const QRect label = toQRect(e->mrLabel);
        p.setPen(selected ? pal.color(QPalette::HighlightedText) : text.color);
        p.drawText(label, Qt::AlignHCenter | Qt::AlignTop,
                   fm.elidedText(QString::fromStdString(e->sDisplayName), Qt::ElideRight, label.width()));
    }
}

void OThumbGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (!layoutAllowed || layoutAllowed())
        resizeListView();
    // Needed even without a new layout, because the view's height alone changes the page step and
    // range.
    updateScrollRange();
}

void OThumbGrid::scrollContentsBy(int, int)
{
    viewport()->update();
}

void OThumbGrid::mousePressEvent(QMouseEvent *event)
{
    mouseDown(hitTest(event->position().toPoint()), event);
}

void OThumbGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    mouseDown(hitTest(event->position().toPoint()), event);
}

void OThumbGrid::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void OThumbGrid::contextMenuEvent(QContextMenuEvent *event)
{
    // exec returns once the menu closes; the menu is not deleted here, so its provider keeps
    // charge of it.
    if (QMenu *menu = menuForEvent(event->pos()))
        menu->exec(event->globalPos());
}
