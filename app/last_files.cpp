/*
 * Keeps the recent paths in one vector in menu order; update and append both ask find first, which
 * keeps the entries distinct.
 */
#include "app/last_files.h"

#include "foundations/lang.h"
#include "foundations/utils.h"

OLastFiles *pLastFiles = nullptr;

int32_t OLastFiles::find(const std::string &path) const
{
    for (size_t i = 0; i < arFileNames.size(); ++i)
        if (compareNoCase(arFileNames[i], path) == 0)
            return int32_t(i);
    return -1;
}

// From a, b, c, d the path "C" gives C, a, b, d and "e" gives e, a, b, c. The path must not refer
// to an element of arFileNames, as erase shifts the elements before insert reads it.
void OLastFiles::update(const std::string &path)
{
    if (!isBlankString(path)) {
        const int32_t at = find(path);
        if (at >= 0)
            arFileNames.erase(arFileNames.begin() + at);
        arFileNames.insert(arFileNames.begin(), path);
        if (arFileNames.size() > size_t(kLastFilesMax))
            arFileNames.resize(kLastFilesMax);
    }
    if (setItemTitle)
        for (int32_t i = 0; i < filesCount(); ++i)
            setItemTitle(i, itemTitle(i, arFileNames[i]));
}

void OLastFiles::append(const std::string &path)
{
    if (isBlankString(path) || filesCount() >= kLastFilesMax || find(path) >= 0)
        return;
    arFileNames.push_back(path);
}

std::string OLastFiles::fileAt(int32_t i) const
{
    return i >= 0 && i < filesCount() ? arFileNames[i] : std::string();
}

std::string OLastFiles::itemTitle(int32_t i, const std::string &path)
{
    return langFormat("%d. %@", {std::to_string(i + 1), lastPathPart(path)});
}
