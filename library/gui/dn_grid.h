// The download grid of the download dialog: the downloadable jigsaws, one
// cell per thumbnail that comes with the game, with a checkmark on those
// already in the data folder.
#pragma once

#include <QImage>

#include "library/dn_list.h"
#include "library/gui/thumb_grid.h"

class MCDnScrollView;
using MCDnView = OThumbView;

// What the download grid calls on its dialog.
class ODnGridListener {
public:
    virtual ~ODnGridListener() = default;
    // Show the entry in the preview (a click, or the selection's picture loaded).
    virtual void selectThumb(const ODnListThumbPtr &entry) = 0;
    // The picture drawn on the cells of jigsaws already present.
    virtual const QImage &checkmark() const = 0;
};

class MCDnScrollView : public OThumbGrid {
    Q_OBJECT
public:
    explicit MCDnScrollView(QWidget *parent);

    ODnGridListener *listener = nullptr;

    // The first time, the list of the thumbnails of OFileNames.sThumbPath;
    // later only the marks of the jigsaws present, redrawn when one changed.
    // Then the first entry is selected when none is, the selection is scrolled
    // into view and the loader restarts.
    void updateListThumbs();

    ODnListThumbPtr selThumb() const { return std::static_pointer_cast<ODnListThumb>(list.pSelThumb); }
    ODnListThumbPtr thumbAt(size_t i) const {
        return std::static_pointer_cast<ODnListThumb>(list.arListThumbs[i]);
    }

protected:
    bool loadThumb(OThumbEntry &entry) override;
    void thumbLoaded(OThumbEntry &entry) override;
    void drawOverlay(QPainter &p, const OThumbEntry &entry) override;
    void mouseDown(const OThumbEntryPtr &hit, QMouseEvent *event) override;
};
