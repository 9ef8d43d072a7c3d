/*
 * Turns a folder into a list of thumbnail entries, loads their pictures, and converts typed text
 * into file names and paths. The first scan fills the list and later ones merge changes into it,
 * so unchanged files keep their pictures. Pictures are not read during a scan but one entry at a
 * time through loadOpenThumb. Extensions given for filtering must be in lower case, because only
 * the file's own extension is lowered before the comparison.
 */
#include "library/open_list.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "app/game_files.h"
#include "foundations/file_names.h"
#include "foundations/utils.h"

namespace fs = std::filesystem;

namespace {

double modificationTime(const std::string &path) {
    struct stat st {};
    // A file that cannot be examined gets time 0, which does not count as newer in a rescan, so a
    // known entry keeps its picture.
    if (::stat(path.c_str(), &st) != 0) return 0;
    return double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9;
}

std::string joinPath(const std::string &folder, const std::string &name) { return folder + "/" + name; }

std::string trimmed(const std::string &s, const char *chars) {
    const size_t b = s.find_first_not_of(chars);
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(chars);
    return s.substr(b, e - b + 1);
}

std::shared_ptr<OListThumb> newOpenEntry(const std::string &folder, const TFolderFile &f) {
    auto e = std::make_shared<OListThumb>();
    e->sAbsPath = joinPath(folder, f.name);
    e->sDisplayName = fileTitle(f.name);
    e->tModif = f.tModif;
    return e;
}

}  // namespace

bool thumbNameLess(const std::string &a, const std::string &b) {
    const std::string la = asciiLower(a), lb = asciiLower(b);
    // Names that differ only in case fall through to the exact comparison, which gives them a
    // fixed order: "Cat" comes before "cat".
    if (la != lb) return la < lb;
    return a < b;
}

std::vector<TFolderFile> listFolderFiles(const std::string &folder) {
    std::vector<TFolderFile> out;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // A separate error code lets one unreadable entry be skipped; sharing ec would end the
        // whole loop. A folder that cannot be opened gives an empty list.
        std::error_code sec;
        if (!it->is_regular_file(sec)) continue;  // follows links; folders and the rest are not listed
        const std::string name = it->path().filename().string();
        out.push_back(TFolderFile{name, modificationTime(joinPath(folder, name))});
    }
    std::sort(out.begin(), out.end(), [](const TFolderFile &a, const TFolderFile &b) { return thumbNameLess(a.name, b.name); });
    return out;
}

TScanResult updateListThumbs(OThumbList &list, const std::string &folder, const std::string &ext,
                             const std::string &selectPath) {
    TScanResult r;
    const std::vector<TFolderFile> files = listFolderFiles(folder);
    auto matches = [&](const std::string &name) { return asciiLower(pathExtensionOf(name)) == ext; };

    if (!list.bList) {
        for (const TFolderFile &f : files)
            if (matches(f.name)) list.addListThumb(newOpenEntry(folder, f));
        // Without a matching file bList stays false, so nothing is laid out and the next scan
        // takes this branch again.
        r.relayout = r.changed = list.bList;
    } else {
        // The plain pointers are valid because the list still owns the entries; they are used only
        // before the erase below.
        std::unordered_map<std::string, OListThumb *> byPath;
        for (const OThumbEntryPtr &e : list.arListThumbs) {
            auto *o = static_cast<OListThumb *>(e.get());
            byPath.emplace(o->sAbsPath, o);
        }
        // Known files that changed lose their picture; new ones are merged in
        // by name (the list is kept in name order, so a merge puts each new
        // entry before the first entry whose name sorts after its own).
        std::vector<OThumbEntryPtr> added;
        std::unordered_set<std::string> present;
        for (const TFolderFile &f : files) {
            const std::string path = joinPath(folder, f.name);
            // Paths are recorded before the extension test, so an entry leaves only when its file
            // is missing from the folder. Scanning a different folder, or one that cannot be read,
            // therefore drops all the old entries.
            present.insert(path);
            if (!matches(f.name)) continue;
            if (auto it = byPath.find(path); it != byPath.end()) {
                // A newer file loses its picture and its unreadable mark together, so that it gets
                // a fresh attempt at loading.
                if (f.tModif > it->second->tModif) {
                    it->second->image.reset();
                    static_cast<OListThumb &>(*it->second).bUnreadable = false;
                    it->second->tModif = f.tModif;
                    r.changed = true;
                }
            } else {
                added.push_back(newOpenEntry(folder, f));
            }
        }
        // Entries whose file went away leave the list.
        const size_t before = list.arListThumbs.size();
        std::erase_if(list.arListThumbs, [&](const OThumbEntryPtr &e) {
            return !present.count(static_cast<const OListThumb &>(*e).sAbsPath);
        });
        if (list.arListThumbs.size() != before) {
            if (list.pSelThumb && list.indexOf(list.pSelThumb.get()) < 0) list.pSelThumb.reset();
            r.relayout = r.changed = true;
        }
        if (!added.empty()) {
            std::vector<OThumbEntryPtr> merged;
            merged.reserve(list.arListThumbs.size() + added.size());
            size_t i = 0;
            for (OThumbEntryPtr &a : added) {
                // Both sequences are in order, so one pass is enough. With ant and cat listed and
                // bee and dog added, ant moves over, bee goes in, cat moves over and dog follows.
                // An equal name already listed stays in front.
                while (i < list.arListThumbs.size() &&
                       !thumbNameLess(a->sDisplayName, list.arListThumbs[i]->sDisplayName))
                    merged.push_back(std::move(list.arListThumbs[i++]));
                merged.push_back(std::move(a));
            }
            while (i < list.arListThumbs.size()) merged.push_back(std::move(list.arListThumbs[i++]));
            list.arListThumbs = std::move(merged);
            r.relayout = r.changed = true;
        }
    }

    // A blank path leaves the current selection as it is.
    if (!isBlankString(selectPath)) {
        // A path that is not in the grid selects nothing: an entry still
        // highlighted would not be the file the dialog shows.
        list.pSelThumb.reset();
        const std::string want = asciiLower(selectPath);
        for (const OThumbEntryPtr &e : list.arListThumbs)
            if (asciiLower(static_cast<const OListThumb &>(*e).sAbsPath) == want) {
                list.pSelThumb = e;
                break;
            }
    }
    // Entries may have moved or lost their pictures, so the search for the next one to load starts
    // again at the top.
    list.readThumb_SetFirst();
    return r;
}

bool loadOpenThumb(OListThumb &entry, const TThumbMetrics &m) {
    const bool saved = pFileNames ? pFileNames->isSavedGamePath(entry.sAbsPath)
                                  : asciiLower(pathExtensionOf(entry.sAbsPath)) == "svm";
    const bool ok = saved ? readSolveHeader(entry.sAbsPath, true) : readJigHeader(entry.sAbsPath, true);
    // miPreview counts only after a successful read; otherwise a picture left from another file
    // could be taken for this one's.
    entry.image = ok && miPreview ? makeCellPicture(*miPreview, m) : nullptr;
    entry.bUnreadable = entry.image == nullptr;
    return !entry.bUnreadable;
}

// ---------------------------------------------------------------------------

std::string fileNameFromText(const std::string &text) { return lastPathPart(trimmed(text, " \t")); }

namespace {

bool endsWithExt(const std::string &name, const std::string &ext) {
    const std::string tail = "." + ext;
    return name.size() >= tail.size() && asciiLower(name.substr(name.size() - tail.size())) == asciiLower(tail);
}

}  // namespace

std::string saveNameFromText(const std::string &text, const std::string &solveExt) {
    std::string name = fileNameFromText(text);
    // Takes off one extension with its dot: "cat.svm" with "svm" is cut from 7 to 3 characters,
    // "cat".
    if (endsWithExt(name, solveExt)) name.resize(name.size() - solveExt.size() - 1);
    return name;
}

std::string saveNameFieldText(const std::string &name, const std::string &solveExt) {
    // A name that still ends in the extension gets it once more, so reading the field again gives
    // the same name: "cat.svm" is shown as "cat.svm.svm", which saveNameFromText turns back into
    // "cat.svm".
    return endsWithExt(name, solveExt) ? name + "." + solveExt : name;
}

std::string pathFromFileName(const std::string &name, bool bSaveStyle, const std::string &jigsPath,
                             const std::string &solveExt) {
    if (name.empty()) return {};
    std::string path = joinPath(jigsPath, name);
    if (bSaveStyle) path += "." + solveExt;
    return path;
}

TSaveName checkSaveName(const std::string &text, const std::string &jigsPath, const std::string &solveExt,
                        const std::string &autoSavedPath) {
    TSaveName r{TSaveNameCheck::Ok, trimmed(text, " \t"), {}};
    if (r.fieldText.empty()) {
        r.check = TSaveNameCheck::Empty;
        return r;
    }
    const std::string name = saveNameFromText(r.fieldText, solveExt);
    r.fieldText = saveNameFieldText(name, solveExt);
    // The order matters: the empty test protects name[0], and the path is built only for a name
    // that passed the earlier tests. r.path is filled only when the check stays Ok.
    if (name.empty())
        r.check = TSaveNameCheck::NoName;
    else if (name.find_first_of("\\/?") != std::string::npos)
        r.check = TSaveNameCheck::Invalid;
    else if (name[0] == '.')
        r.check = TSaveNameCheck::DotName;
    else if (name.size() + 1 + solveExt.size() > kMaxFileNameBytes)
        r.check = TSaveNameCheck::TooLong;
    else if (const std::string path = pathFromFileName(name, true, jigsPath, solveExt);
             !autoSavedPath.empty() && asciiLower(path) == asciiLower(autoSavedPath))
        r.check = TSaveNameCheck::AutoSaved;
    else
        r.path = path;
    return r;
}

// A file that is already gone counts as deleted. lstat looks at a link itself, so a link whose
// target is missing still counts as present.
bool deleteListedFile(const std::string &path) {
    if (deleteFile(path)) return true;
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

int32_t copyMissingDistJigs(const std::string &distPath, const std::string &jigsPath, const std::string &jigExt) {
    std::string dist = distPath;
    while (dist.size() > 1 && dist.back() == '/') dist.pop_back();
    int32_t copied = 0;
    for (const TFolderFile &f : listFolderFiles(dist)) {
        if (asciiLower(pathExtensionOf(f.name)) != jigExt) continue;
        const std::string target = joinPath(jigsPath, f.name);
        std::error_code ec;
        // symlink_status does not follow links, so even a broken link under that name keeps its
        // place and is not replaced.
        if (fs::exists(fs::symlink_status(target, ec))) continue;
        if (replaceCopyFile(target, joinPath(dist, f.name))) ++copied;
    }
    return copied;
}

bool seedFromText(const std::string &text, int32_t &seed, std::string *trimmedText) {
    // A blank text gives seed 0 and false, and leaves trimmedText untouched.
    seed = 0;
    const std::string t = trimmed(text, " \t\r\n\v\f");
    if (t.empty()) return false;
    seed = stringIntValue(t);
    if (trimmedText) *trimmedText = t;
    return true;
}

// Up to 128 the view keeps its size and the piece shrinks: t 64 gives half the width. Above that
// the piece fills the image and the view grows: t 256 doubles the width and moves the left edge
// back by half of kPieceImageW, so the centre stays put.
TPiecePreview piecePreviewGeometry(int32_t t, int32_t areaW, int32_t areaH) {
    TPiecePreview p{};
    if (t <= 128) {
        p.pieceW = kPieceImageW * t / 128;
        p.pieceH = kPieceImageH * t / 128;
        setMyRect(p.view, (areaW - kPieceImageW) / 2, (areaH - kPieceImageH) / 2, kPieceImageW, kPieceImageH);
    } else {
        p.pieceW = kPieceImageW;
        p.pieceH = kPieceImageH;
        const int32_t sw = kPieceImageW * t / 128, sh = kPieceImageH * t / 128;
        setMyRect(p.view, (areaW - kPieceImageW) / 2 + (kPieceImageW - sw) / 2,
                  (areaH - kPieceImageH) / 2 + (kPieceImageH - sh) / 2, sw, sh);
    }
    return p;
}
