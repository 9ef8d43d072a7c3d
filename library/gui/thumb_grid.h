// The thumbnail grid: a scroll view over an OThumbList (library/thumb_list.h)
// that lays its entries out in rows of cells as wide as the view allows,
// draws only the cells that need it, keeps one selected entry and loads the
// pictures lazily on a 0.1-second timer, a few at a time, so that a long list
// shows at once and fills in while the player looks at it.
//
// OThumbGrid is the part the grids share. A grid of a dialog derives from it
// and gives:
//   - loadThumb(entry): reads the entry's picture (true when it got one);
//   - mouseDown(entry or null, event): what a click does (the base's
//     hitTest, select and redrawEntry help);
//   - optionally drawOverlay(painter, entry) to draw over a cell's picture,
//     thumbLoaded(entry) to hear of each loaded picture, and contextMenu.
// The grid's document is its viewport (OThumbView): document coordinates
// are viewport coordinates moved by the vertical scroll offset. The vertical
// scroller is always shown, so that a scroller coming and going cannot change
// the width, hence the columns, hence the height again.
#pragma once

#include <QAbstractScrollArea>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "foundations/gui/gl_string.h"
#include "library/thumb_list.h"

class QMenu;
class OThumbGrid;

// The text attributes of the thumbnail captions: label font 13, black; drawn
// centred and truncated at the tail. Made by the main form (thumbTextAttrs).
extern TTextAttrs mdThumbText;
TTextAttrs thumbTextAttrs();

// The grid's document view.
class OThumbView : public QWidget {
    Q_OBJECT
public:
    explicit OThumbView(OThumbGrid *grid);
    OThumbGrid *o_ScrollView;
};

class OThumbGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    OThumbGrid(const TThumbMetrics &metrics, QWidget *parent);
    ~OThumbGrid() override;

    OThumbList list;

    // Lays the list out for the view's width and sets the document height.
    void resizeListView();
    // Whether the grid may lay itself out on resizes (the open grids wait
    // until their dialog is built).
    std::function<bool()> layoutAllowed;

    // The loader: restarts at the first entry and starts the timer when the
    // list has entries and it is not running; stop invalidates it.
    void startLoader();
    void stopLoader();
    bool bReadThumbTimerActive() const { return o_ReadThumbTimer.isActive(); }
    // One tick of the loader (the timer's; tests call it directly).
    void readThumbTimer();
    // The clock of the loader's ticks, seconds (nowTime unless a test sets one).
    std::function<double()> clock;

    // The document's height from the last layout.
    int32_t documentHeight() const { return p_DocH; }
    // The visible part of the document (top-left origin).
    TMyRect documentVisibleRect() const;
    // Scrolls so that the selected entry's cell is in view and redraws.
    void scrollSelectionToVisible();
    // Redraws an entry's cell, or part of the document.
    void redrawEntry(const OThumbEntry *entry);
    void redrawDocRect(const TMyRect &r);
    void redrawAll();
    // Makes the entry the selection, redrawing the old and the new cell when they differ.
    void select(const OThumbEntryPtr &entry);
    OThumbEntryPtr hitTest(const QPoint &viewportPos) const;

protected:
    virtual bool loadThumb(OThumbEntry &entry) = 0;
    virtual void thumbLoaded(OThumbEntry &) {}
    virtual void drawOverlay(QPainter &, const OThumbEntry &) {}
    // A mouse press in the document at the given entry (null: beside every
    // cell); a second press of a double-click comes as a MouseButtonDblClick.
    virtual void mouseDown(const OThumbEntryPtr &hit, QMouseEvent *event) = 0;
    // The context menu for the press at pos (viewport coordinates), or null.
    virtual QMenu *menuForEvent(const QPoint &) { return nullptr; }

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void updateScrollRange();

    QTimer o_ReadThumbTimer;
    int32_t p_DocH = 0;
};
