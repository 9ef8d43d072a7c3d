/*
 * Builds the address of a server file, picks which entries of the grid to fetch, and turns a
 * downloaded archive into a jigsaw file. The functions share no state: each works from its
 * arguments, and failures come back as a return value. Only extractDnJigsaw touches the disk, and
 * its checks run from cheap to costly, with the write last.
 */
#include "library/dn_protocol.h"

#include <exception>

#include "app/game_files.h"
#include "foundations/interaction.h"
#include "foundations/lang.h"
#include "foundations/log.h"
#include "foundations/utils.h"

std::string percentEncodeName(const std::string &name)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(name.size());
    // The byte is taken as unsigned because c >> 4 indexes kHex: a signed char above 127 would
    // give a negative index. Byte 0xE9 gives 14 and 9, so "%E9"; a space gives "%20".
    for (unsigned char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string dnUrlText(const std::string &prefix, const std::string &host, const std::string &fileName)
{
    return prefix + host + "/" + kDnServerFolder + percentEncodeName(fileName);
}

// With newFlags {false, true, true}, DN_MODE_NEW queues 1 and 2, DN_MODE_ALL queues 0, 1 and 2,
// and DN_MODE_SELECTED with selIndex 0 queues 0 even though that jigsaw is not new.
TDnQueueCheck buildDnQueue(int32_t mode, const std::vector<bool> &newFlags, int selIndex, std::vector<size_t> &queue)
{
    queue.clear();
    if (newFlags.empty())
        return TDnQueueCheck::ListEmpty;
    switch (mode) {
    case DN_MODE_ALL:
        for (size_t i = 0; i < newFlags.size(); ++i)
            queue.push_back(i);
        return TDnQueueCheck::Ok;
    case DN_MODE_NEW:
        for (size_t i = 0; i < newFlags.size(); ++i)
            if (newFlags[i])
                queue.push_back(i);
        return queue.empty() ? TDnQueueCheck::NoNewJigs : TDnQueueCheck::Ok;
    case DN_MODE_SELECTED:
        // The sign is tested first: cast to size_t, -1 would become a huge number.
        if (selIndex < 0 || static_cast<size_t>(selIndex) >= newFlags.size())
            return TDnQueueCheck::SelJigsaw;
        queue.push_back(static_cast<size_t>(selIndex));
        return TDnQueueCheck::Ok;
    default:
        return TDnQueueCheck::ListEmpty;
    }
}

std::string byteSizeText(uint64_t bytes)
{
    // The division drops the remainder: 1572864 bytes (1.5 MB) read as 1 MB, and 1023 bytes stay
    // bytes.
    constexpr uint64_t kKB = 1024, kMB = kKB * 1024;
    if (bytes >= kMB)
        return langFormat(getLangText("MS_SizeMB"), {std::to_string(bytes / kMB)});
    if (bytes >= kKB)
        return langFormat(getLangText("MS_SizeKB"), {std::to_string(bytes / kKB)});
    return langFormat(getLangText("MS_SizeBytes"), {std::to_string(bytes)});
}

bool extractDnJigsaw(const std::string &fileName, const std::string &archivePath, const std::string &targetPath)
{
    const std::string title = fileTitle(targetPath);
    if (!fileExists(archivePath)) {
        showMessage(langFormat(getLangTextML("MS_DnNoArchive"), {archivePath}));
        return false;
    }
    const auto entries = listRarEntries(archivePath);
    if (!entries) {
        showMessage(langFormat(getLangTextML("MS_DnNoFileList"), {title}));
        return false;
    }
    bool found = false;
    // An entry may come without a name; it is passed over before the name is read.
    for (const ORarArchiveItem &it : *entries)
        if (it.name && compareNoCase(*it.name, fileName) == 0) {
            found = true;
            break;
        }
    if (!found) {
        showMessage(langFormat(getLangTextML("MS_DnNoEntry"), {title, fileName}));
        return false;
    }
    const auto data = extractRarFile(archivePath, fileName);
    if (!data) {
        showMessage(langFormat(getLangTextML("MS_DnCantUnpack"), {title, fileName}));
        return false;
    }
    // Read as a new game reads a jigsaw: a file whose picture does not decode
    // would replace a good copy with one that cannot be played.
    try {
        // The header must be parsed first: it gives the body's position and the W and H that
        // parseJigBody needs. The results are dropped, since only the absence of an exception
        // counts.
        TMemorySource src(data->data(), data->size());
        TJigHeader header;
        parseJigHeader(src, header, true);
        TJigBody body;
        parseJigBody(src, header.BodyPos, header.W, header.H, body);
    } catch (const std::exception &e) {
        logLine("extractDnJigsaw: " + archivePath + ": " + fileName + ": " + e.what());
        showMessage(langFormat(getLangTextML("MS_DnNotJigsaw"), {title, fileName}));
        return false;
    }
    return writeFileReplacing(targetPath, *data);
}
