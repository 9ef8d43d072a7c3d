/*
 * Fills the download grid's list once from the thumbnail folder and afterwards only refreshes
 * which jigsaws are present; both paths end by ensuring a selection and restarting the loader.
 */
#include "library/dn_list.h"

#include "library/open_list.h"
#include "foundations/utils.h"

bool updateDnListThumbs(OThumbList &list, const std::string &thumbPath, const std::string &jigsPath,
                        const std::string &jigExt)
{
    bool changed = false;
    if (!list.bList) {
        for (const TFolderFile &f : listFolderFiles(thumbPath)) {
            // The last dot splits the name, so "a.b.jpg" gives the title "a.b".
            const size_t dot = f.name.rfind('.');
            if (dot == std::string::npos || asciiLower(f.name.substr(dot + 1)) != "jpg")
                continue;
            auto e = std::make_shared<ODnListThumb>();
            e->sDisplayName = f.name.substr(0, dot);
            e->sThumbAbsPath = thumbPath + f.name;
            // The path is fixed when the entry is built; later calls ignore jigsPath and jigExt.
            e->sJigAbsPath = jigsPath + "/" + e->sDisplayName + "." + jigExt;
            e->bNewJig = !fileExists(e->sJigAbsPath);
            list.addListThumb(e);
        }
    } else {
        for (const OThumbEntryPtr &p : list.arListThumbs) {
            auto *e = static_cast<ODnListThumb *>(p.get());
            const bool isNew = !fileExists(e->sJigAbsPath);
            // changed gathers over the whole loop without leaving it early, so every mark is
            // brought up to date.
            changed |= isNew != e->bNewJig;
            e->bNewJig = isNew;
        }
    }
    if (list.hasListThumbs() && !list.pSelThumb)
        list.pSelThumb = list.arListThumbs.front();
    list.readThumb_SetFirst();
    return changed;
}
