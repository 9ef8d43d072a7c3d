/*
 * Shows the download list as a grid, loads its pictures and reports the selection to the dialog
 * through listener. updateListThumbs refreshes the list and starts the loader; loadThumb then
 * supplies each cell's picture, and thumbLoaded passes the selected entry on once its picture is
 * there. The casts to ODnListThumb rely on updateDnListThumbs being what fills this list.
 */
#include "library/gui/dn_grid.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

#include "foundations/file_names.h"
#include "foundations/gui/image_qt.h"
#include "foundations/utils.h"

MCDnScrollView::MCDnScrollView(QWidget *parent) : OThumbGrid(kDnThumbMetrics, parent) {}

void MCDnScrollView::updateListThumbs()
{
    // This must be read before the update, which builds the list. A first build reports no change,
    // so without first the new cells would be neither laid out nor redrawn.
    const bool first = !list.bList;
    const bool changed = updateDnListThumbs(list, pFileNames->sThumbPath, pFileNames->sJigsPath,
                                            pFileNames->sSetJigExt);
    if (first)
        resizeListView();
    if (changed || first)
        redrawAll();
    if (list.pSelThumb)
        scrollSelectionToVisible();
    startLoader();
}

bool MCDnScrollView::loadThumb(OThumbEntry &entry)
{
    const auto &e = static_cast<ODnListThumb &>(entry);
    if (!fileExists(e.sThumbAbsPath))
        return false;
    QImageReader reader(QString::fromStdString(e.sThumbAbsPath));
    const QImage picture = reader.read();
    if (picture.isNull())
        return false;
    const TThumbMetrics &m = list.m;
    int32_t w = picture.width(), h = picture.height();
    fitSize(w, h, m.picW, m.picH);
    OMyImagePtr cell = newImageAlpha(m.picW, m.picH, true);
    // view draws into the pixels of cell, so what is painted below ends up in entry.image.
    QImage view = imageBitmapView(*cell);
    if (view.isNull())
        return false;
    view.fill(Qt::transparent);
    {
        QPainter p(&view);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The fitted picture is centred: 120 pixels in a cell 160 wide start at (160 - 120) / 2 =
        // 20. The margins stay transparent.
        p.drawImage(QRect((m.picW - w) / 2, (m.picH - h) / 2, w, h), picture);
    }
    // The image is set only on success; each failure above leaves the entry as it was.
    entry.image = cell;
    return true;
}

void MCDnScrollView::thumbLoaded(OThumbEntry &entry)
{
    if (listener && list.pSelThumb.get() == &entry)
        listener->selectThumb(selThumb());
}

void MCDnScrollView::drawOverlay(QPainter &p, const OThumbEntry &entry)
{
    if (!listener || static_cast<const ODnListThumb &>(entry).bNewJig)
        return;
    const QImage &mark = listener->checkmark();
    if (!mark.isNull())
        p.drawImage(QPoint(entry.mrThumb.L, entry.mrThumb.T), mark);
}

void MCDnScrollView::mouseDown(const OThumbEntryPtr &hit, QMouseEvent *)
{
    if (!list.bList)
        return;
    if (hit)
        select(hit);
    // A click beside the cells keeps the selection and shows it in the preview again.
    if (listener && list.pSelThumb)
        listener->selectThumb(selThumb());
}
