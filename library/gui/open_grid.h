// The open grids of the open/save dialog: the jigsaw files (page 0) and the
// saved games (page 1) of the data folder, each an OThumbGrid over
// OListThumb entries. What a click means is the dialog's business; the grid
// tells it through OOpenGridListener.
#pragma once

#include <QtGlobal>
#include <optional>
#include <string>

#include "library/gui/thumb_grid.h"
#include "library/open_list.h"

class MCOpenScrollView;
using MCOpenView = OThumbView;

// What the open grids call on their dialog.
class OOpenGridListener {
public:
    virtual ~OOpenGridListener() = default;
    // An entry was clicked (or the selection was clicked beside every cell):
    // the dialog shows it (its name, the other grid's selection cleared, the
    // preview). False when its file is gone: the entry has left the list and
    // a double-click does nothing more.
    virtual bool openGridActed(MCOpenScrollView &grid, OListThumb &entry) = 0;
    // A double-click acted: the dialog's OK.
    virtual void openGridDoubleClicked(MCOpenScrollView &grid) = 0;
    // The context menu for the grid and its entry (null: none), or null.
    virtual QMenu *showPopupMenu(MCOpenScrollView &grid, const std::shared_ptr<OListThumb> &entry) = 0;
};

class MCOpenScrollView : public OThumbGrid {
    Q_OBJECT
public:
    MCOpenScrollView(int32_t page, QWidget *parent);

    int32_t iPage;  // 0 jigsaws, 1 saved games
    OOpenGridListener *listener = nullptr;

    // First scan or rescan of the folder for files of the extension, then
    // the selection of selectPath (ignoring case), scrolled into view, and the
    // loader restarted.
    void updateListThumbs(const std::string &folder, const std::string &ext, const std::string &selectPath);

    std::shared_ptr<OListThumb> selThumb() const { return std::static_pointer_cast<OListThumb>(list.pSelThumb); }
    std::shared_ptr<OListThumb> thumbAt(size_t i) const {
        return std::static_pointer_cast<OListThumb>(list.arListThumbs[i]);
    }

protected:
    bool loadThumb(OThumbEntry &entry) override;
    // A file that does not read says so in its picture's frame, drawn as
    // soon as the loader finds it out.
    void drawOverlay(QPainter &p, const OThumbEntry &entry) override;
    void thumbLoaded(OThumbEntry &entry) override;
    void mouseDown(const OThumbEntryPtr &hit, QMouseEvent *event) override;
    QMenu *menuForEvent(const QPoint &pos) override;

private:
    // When a press acted on an entry whose file was gone (event time, ms):
    // the rest of its double-click would land on whatever took the cell.
    std::optional<quint64> p_GoneAt;
};
