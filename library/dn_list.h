// The list of the download grid: one entry per downloadable jigsaw, made from
// the thumbnails that come with the game (one "<title>.jpg" per jigsaw of the
// download server), each knowing where its jigsaw goes in the data folder and
// whether it is there yet.
#pragma once

#include <memory>
#include <string>

#include "library/thumb_list.h"

// An entry of the download grid.
struct ODnListThumb : OThumbEntry {
    bool bNewJig = true;        // the jigsaw file is not in the data folder yet
    std::string sThumbAbsPath;  // thumbPath + the thumbnail's file name
    std::string sJigAbsPath;    // jigsPath + "/" + the thumbnail's title + "." + the jigsaw extension
};
using ODnListThumbPtr = std::shared_ptr<ODnListThumb>;

// Builds the list the first time: an entry for each file of thumbPath (which
// ends in "/") whose lower-cased extension is "jpg", in name order. Later
// calls read no names and only set each entry's bNewJig again from whether
// its jigsaw file exists. Then, when the list has entries and none is
// selected, the first becomes the selection, and the loader restarts.
// Returns whether an entry's bNewJig changed (the grid is redrawn).
bool updateDnListThumbs(OThumbList &list, const std::string &thumbPath, const std::string &jigsPath,
                        const std::string &jigExt);
