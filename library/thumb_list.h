// The list behind a thumbnail grid: entries in display order, the one
// selected entry, the position of the lazy thumbnail loader and the layout of
// the entries in rows of fixed-size cells. Plain C++; the grids of the open
// and download dialogs (library/gui/thumb_grid.h) show it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundations/image.h"
#include "foundations/types.h"

// The sizes of one kind of grid.
struct TThumbMetrics {
    int32_t cellW, cellH;  // a cell
    int32_t picW, picH;    // the picture in it, 8 pixels in from the cell's top
    int32_t capW, capH;    // the caption under the picture
    int32_t capTop;        // the caption's top below the cell's top
};

// Open grid: jigsaw files and saved games. Download grid: downloadable jigsaws.
inline constexpr TThumbMetrics kOpenThumbMetrics{176, 168, 160, 120, 160, 24, 135};
inline constexpr TThumbMetrics kDnThumbMetrics{196, 183, 180, 135, 180, 24, 150};

// A cell picture of the grid's picture size (RGBA, transparent) with the
// whole of src shrunk to fit it (never enlarged) and centred; null when src
// has no pixels or the image cannot be had.
OMyImagePtr makeCellPicture(const OMyImage &src, const TThumbMetrics &m);

// One entry of a grid. Each grid's entries derive from it with their own fields.
struct OThumbEntry {
    virtual ~OThumbEntry() = default;
    std::string sDisplayName;  // the caption
    OMyImagePtr image;         // the cell picture (picW x picH, RGBA); null = not loaded yet or unreadable
    TMyRect mrCell{}, mrThumb{}, mrLabel{};  // from the last layout, top-left origin in the grid's document
};
using OThumbEntryPtr = std::shared_ptr<OThumbEntry>;

class OThumbList {
public:
    explicit OThumbList(const TThumbMetrics &metrics) : m(metrics) {}

    const TThumbMetrics m;

    // The list exists once a first scan found something (a scan without a list
    // is a first scan); it may be empty afterwards.
    bool bList = false;
    std::vector<OThumbEntryPtr> arListThumbs;
    // The selected entry; cleared whenever it leaves the list.
    OThumbEntryPtr pSelThumb;
    // The loader's position: the entry it stands at and its index, -1 nowhere.
    OThumbEntryPtr pReadThumb;
    int32_t iReadThumbIndex = -1;

    bool hasListThumbs() const { return bList && !arListThumbs.empty(); }
    size_t count() const { return arListThumbs.size(); }

    // Appends an entry, making the list first when there is none.
    void addListThumb(OThumbEntryPtr entry);
    // Removes the entry; returns the entry now at its index, else the new last
    // one, else null (also null when the entry was not in the list).
    OThumbEntryPtr deleteListThumb(const OThumbEntry *entry);
    // Drops the list, the selection and the loader position.
    void freeListThumbs();
    // Index of the entry, -1 when it is not listed.
    int32_t indexOf(const OThumbEntry *entry) const;

    // Lays the entries out for a document of the given width: columns of
    // cellW from 8 pixels in, as many as (width - 16) / cellW. Returns false
    // (and changes nothing) without a list or with less than one column; else
    // docHeight := rows x cellH + 16.
    bool resizeListView(int32_t width, int32_t &docHeight);

    // The first entry whose cell holds the point (edges inclusive), or null.
    OThumbEntryPtr hitTest(int32_t x, int32_t y) const;

    // The loader: nowhere; at the first entry (when there is one); one on
    // (false once past the end or when it stands nowhere).
    void readThumb_SetNil();
    void readThumb_SetFirst();
    bool readThumb_SetNext();

    // One tick of the loader. Entries that have their picture are passed;
    // each other entry is given to load (true when it got a picture), then the
    // loader moves on, and once more than maxSeconds have passed on clock
    // since the tick began the tick ends. Returns true while the loader has
    // entries left (its timer keeps running), false when it stands nowhere or
    // has passed the last entry. Entries removed under the loader are
    // tolerated: it goes on from its index in the list as it stands.
    bool readThumbTick(const std::function<double()> &clock, const std::function<bool(OThumbEntry &)> &load,
                       double maxSeconds = 0.1);
};
