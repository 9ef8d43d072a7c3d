// The open/save dialog's rules that need no window: the folder listing and
// the scans of its two grids (jigsaw files and saved games of the data
// folder), the loading of one grid picture, the save-name rule, restoring the
// shipped jigsaws, the typed seed and the piece-size preview's geometry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "library/thumb_list.h"

// An entry of the open grids.
struct OListThumb : OThumbEntry {
    std::string sAbsPath;     // folder + "/" + file name
    double tModif = 0;        // modification time (seconds since 1970) when last seen
    bool bUnreadable = false; // the last read of its picture failed: the file is no jigsaw or saved game
};

// The caption of a file that cannot be read as a jigsaw or a saved game, in
// the dialog's preview and in a grid cell (not translated).
inline constexpr const char *kInvalidJigsawText = "Invalid Jigsaw";

// One file of a folder listing.
struct TFolderFile {
    std::string name;  // the file name
    double tModif;     // seconds since 1970; 0 when it cannot be read
};

// The regular files of a folder (symbolic links followed), sorted by name
// without regard to letter case (names that differ only in case by their
// bytes). A folder that cannot be read lists nothing.
std::vector<TFolderFile> listFolderFiles(const std::string &folder);

// The order of the listing and of insertions into a grid.
bool thumbNameLess(const std::string &a, const std::string &b);

// What a scan changed.
struct TScanResult {
    bool relayout = false;  // entries came or went: lay the grid out again
    bool changed = false;   // something shown changed: redraw the grid
};

// First scan (no list yet) or rescan of an open grid's list with the files
// of `folder` whose lower-cased extension is `ext`. A first scan that finds
// no such file leaves the list absent. A rescan drops the picture of every
// file that was modified since it was seen, inserts new files in name order
// and removes the entries of files that went away (a removed selection is
// cleared). Then, unless `selectPath` is blank, the entry whose path equals it
// without regard to case becomes the selection, and none when no entry does.
// Linear in the number of files.
TScanResult updateListThumbs(OThumbList &list, const std::string &folder, const std::string &ext,
                             const std::string &selectPath);

// Loads one open-grid picture: the file's thumbnail (saved-game reader for a
// saved-game path, else jigsaw reader, thumbnail only), shrunk to fit the
// grid's picture size and centred on a transparent picW x picH image. False
// (and no picture, bUnreadable set) when the file does not read.
bool loadOpenThumb(OListThumb &entry, const TThumbMetrics &m = kOpenThumbMetrics);

// ---------------------------------------------------------------------------
// The name field of the dialog.

// The field's text as a file name: trimmed of spaces and tabs and reduced to
// its last path component.
std::string fileNameFromText(const std::string &text);
// The same for a save name: also without a trailing "." + solveExt (in any
// case), which is the only extension a save name has; every other dot stays.
std::string saveNameFromText(const std::string &text, const std::string &solveExt);
// What the name field shows for a save name: the name, or the whole file name
// when the name itself ends in "." + solveExt, so that reading the field back
// gives the same name.
std::string saveNameFieldText(const std::string &name, const std::string &solveExt);
// The path the field names in the data folder: "" for an empty name, else
// jigsPath + "/" + name, with "." + solveExt appended for a save name.
std::string pathFromFileName(const std::string &name, bool bSaveStyle, const std::string &jigsPath,
                             const std::string &solveExt);

// The longest file name the file system takes, in bytes.
inline constexpr size_t kMaxFileNameBytes = 255;

// How a save name typed into the field is judged.
enum class TSaveNameCheck {
    Ok,
    Empty,      // the field holds nothing (OK does nothing)
    NoName,     // nothing is left once reduced ("MS_EnterFileName")
    Invalid,    // a backslash, slash or question mark ("MS_InvalidFileName")
    DotName,    // begins with a dot: a hidden file the grid never lists ("MS_DotFileName")
    TooLong,    // the file name is longer than the file system takes ("MS_LongFileName")
    AutoSaved,  // the autosave file, which the autosave timer overwrites ("MS_AutoSavedName")
};
struct TSaveName {
    TSaveNameCheck check;
    std::string fieldText;  // what the field holds afterwards
    std::string path;       // the saved game to write (check Ok)
};
// The save-name rule of OK in the save style. autoSavedPath is the autosave
// file, compared with the final path without regard to case.
TSaveName checkSaveName(const std::string &text, const std::string &jigsPath, const std::string &solveExt,
                        const std::string &autoSavedPath);

// ---------------------------------------------------------------------------

// Deletes a listed file for the grids' delete items: true when it is gone,
// also when it was gone already (another program removed it since the scan).
bool deleteListedFile(const std::string &path);

// Copies every shipped jigsaw file (regular files with the jigsaw extension)
// of distPath that is missing from jigsPath; existing files are never
// overwritten and failures are skipped. Returns the number copied.
int32_t copyMissingDistJigs(const std::string &distPath, const std::string &jigsPath, const std::string &jigExt);

// The seed typed into the seed field: the text trimmed of white space and
// line ends; false for a blank text; else the leading integer (sign and
// digits; 0 without digits; saturated) and the trimmed text in *trimmed.
bool seedFromText(const std::string &text, int32_t &seed, std::string *trimmed);

// The piece preview of the level page: the size of the piece drawn for tile
// size t in the 164 x 168 preview image (t/128 of it, the whole image above
// 128), and the image view's frame in a preview area of areaW x areaH, which
// grows to 164t/128 x 168t/128 above 128, centred either way.
struct TPiecePreview {
    int32_t pieceW, pieceH;  // drawn into the middle of the image
    TMyRect view;            // the image view in the preview area
};
inline constexpr int32_t kPieceImageW = 164, kPieceImageH = 168;
TPiecePreview piecePreviewGeometry(int32_t tileS, int32_t areaW, int32_t areaH);
