/*
 * Builds cell pictures and keeps a grid's entries, selection, layout and loader position together.
 * Entries are shared pointers, so one taken out of the vector lives on while the loader or a
 * caller still holds it. resizeListView writes the rectangles that hitTest reads, so it must run
 * again after entries are added or removed. Loading starts with readThumb_SetFirst and goes on
 * through repeated readThumbTick calls until one returns false.
 */
#include "library/thumb_list.h"

#include <algorithm>

#include "foundations/utils.h"

OMyImagePtr makeCellPicture(const OMyImage &src, const TThumbMetrics &m) {
    if (src.W < 1 || src.H < 1 || !src.pMem) return nullptr;
    int32_t w = src.W, h = src.H;
    fitSize(w, h, m.picW, m.picH);
    OMyImagePtr cell = newImageAlpha(m.picW, m.picH, true);
    OMyImagePtr scaled = newImageAlpha(w, h, true);
    if (cell->W == 0 || scaled->W == 0) return nullptr;
    // An unchanged size means nothing to shrink, so the pixels are copied without resampling.
    if (w == src.W && h == src.H)
        blitImage(*scaled, 0, 0, w, h, src, 0, 0, false);
    else if (!scaleImage(*scaled, src))
        return nullptr;
    // Centres the picture: a square source shrunk to 120 x 120 in a 160 x 120 cell lands at x =
    // 20, y = 0, with transparent bands at the sides.
    blitImage(*cell, (m.picW - w) / 2, (m.picH - h) / 2, w, h, *scaled, 0, 0, false);
    return cell;
}

void OThumbList::addListThumb(OThumbEntryPtr entry) {
    bList = true;
    arListThumbs.push_back(std::move(entry));
}

int32_t OThumbList::indexOf(const OThumbEntry *entry) const {
    for (size_t i = 0; i < arListThumbs.size(); ++i)
        if (arListThumbs[i].get() == entry) return int32_t(i);
    return -1;
}

// The loader position is left alone here; readThumb_SetNext and readThumbTick cope with a removed
// entry.
OThumbEntryPtr OThumbList::deleteListThumb(const OThumbEntry *entry) {
    const int32_t i = indexOf(entry);
    if (i < 0) return nullptr;
    if (pSelThumb.get() == entry) pSelThumb.reset();
    arListThumbs.erase(arListThumbs.begin() + i);
    if (size_t(i) < arListThumbs.size()) return arListThumbs[size_t(i)];
    return arListThumbs.empty() ? nullptr : arListThumbs.back();
}

void OThumbList::freeListThumbs() {
    bList = false;
    arListThumbs.clear();
    pSelThumb.reset();
    readThumb_SetNil();
}

bool OThumbList::resizeListView(int32_t width, int32_t &docHeight) {
    if (!bList) return false;
    // The 16 is a margin of 8 on both sides: width 720 with cells of 176 gives 704 / 176 = 4
    // columns.
    const int32_t cols = (width - 16) / m.cellW;
    if (cols < 1) return false;
    const int32_t n = int32_t(arListThumbs.size());
    // Rounds up, so a part-filled last row counts: 9 entries in 4 columns give 12 / 4 = 3 rows.
    const int32_t rows = (n + cols - 1) / cols;
    for (int32_t k = 0; k < n; ++k) {
        OThumbEntry &e = *arListThumbs[size_t(k)];
        setMyRect(e.mrCell, 8 + (k % cols) * m.cellW, 8 + (k / cols) * m.cellH, m.cellW, m.cellH);
        setMyRect(e.mrThumb, e.mrCell.L + (m.cellW - m.picW) / 2, e.mrCell.T + 8, m.picW, m.picH);
        setMyRect(e.mrLabel, e.mrThumb.L, e.mrCell.T + m.capTop, m.capW, m.capH);
    }
    docHeight = rows * m.cellH + 16;
    return true;
}

OThumbEntryPtr OThumbList::hitTest(int32_t x, int32_t y) const {
    for (const OThumbEntryPtr &e : arListThumbs)
        if (isPtInMyRect(x, y, e->mrCell)) return e;
    return nullptr;
}

void OThumbList::readThumb_SetNil() {
    pReadThumb.reset();
    iReadThumbIndex = -1;
}

void OThumbList::readThumb_SetFirst() {
    readThumb_SetNil();
    if (!arListThumbs.empty()) {
        iReadThumbIndex = 0;
        pReadThumb = arListThumbs[0];
    }
}

bool OThumbList::readThumb_SetNext() {
    if (iReadThumbIndex < 0) return false;
    // On from the entry's present index; when it has left the list, the entry
    // that now stands at its old index comes next.
    int32_t i = iReadThumbIndex;
    // If the entry at index 3 was deleted, its successor now stands at 3 and i stays; if an
    // earlier one was deleted, indexOf finds the entry at 2 and i becomes 3 again.
    if (size_t(i) < arListThumbs.size() && arListThumbs[size_t(i)] == pReadThumb)
        ++i;
    else if (const int32_t at = indexOf(pReadThumb.get()); at >= 0)
        i = at + 1;
    if (size_t(i) >= arListThumbs.size()) {
        readThumb_SetNil();
        return false;
    }
    iReadThumbIndex = i;
    pReadThumb = arListThumbs[size_t(i)];
    return true;
}

bool OThumbList::readThumbTick(const std::function<double()> &clock, const std::function<bool(OThumbEntry &)> &load,
                               double maxSeconds) {
    const double t0 = clock();
    if (iReadThumbIndex < 0) return false;
    // An entry removed since the last tick: stand on the one now at its index.
    if (size_t(iReadThumbIndex) >= arListThumbs.size()) {
        readThumb_SetNil();
        return false;
    }
    pReadThumb = arListThumbs[size_t(iReadThumbIndex)];
    for (;;) {
        // This copy keeps the entry alive during load, even if load takes it out of the list.
        OThumbEntryPtr e = pReadThumb;
        if (!e->image) {
            // The result is not used: an entry that fails keeps a null image and is passed, so one
            // bad file cannot hold up the loader.
            load(*e);
            if (!readThumb_SetNext()) return false;
            // The time is tested only after a load and a step on, so even with maxSeconds 0 a tick
            // makes progress.
            if (clock() - t0 > maxSeconds) return true;
        } else if (!readThumb_SetNext()) {
            return false;
        }
    }
}
