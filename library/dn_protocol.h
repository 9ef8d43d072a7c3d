// The parts of the download protocol that need no network: the addresses of
// the server's files, the choice of the jigsaws to fetch, and taking a jigsaw
// file out of a downloaded archive into the data folder.
//
// Everything the server sends is untrusted: the names of the files written
// come from the local thumbnails, the server's archive extension is encoded
// into the address like any other name, and a jigsaw is written only after it
// has been read back whole, through a temporary file that a rename puts in
// place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "library/rar.h"

// The server's folder of jigsaws, after the host.
inline constexpr const char *kDnServerFolder = "tolva/jigsaws_yem/";
// The server's information file, and its name in the data folder.
inline constexpr const char *kDnInfoFileName = "info.dat";
// The most bytes a jigsaw archive may have: as much as the archive reader
// unpacks from one entry.
inline constexpr uint64_t kDnArchiveMaxBytes = kRarMaxEntrySize;

// The name with every byte except A-Z, a-z, 0-9, "-", ".", "_" and "~"
// written as %XX, so that it stays one path segment of the address.
std::string percentEncodeName(const std::string &name);

// The address text of a file of the server folder:
// prefix + host + "/" + kDnServerFolder + the encoded file name.
std::string dnUrlText(const std::string &prefix, const std::string &host, const std::string &fileName);

// The download modes of the dialog's mode choice.
enum TDnMode : int32_t { DN_MODE_SELECTED = 0, DN_MODE_NEW = 1, DN_MODE_ALL = 2 };

// Why a download has nothing to fetch.
enum class TDnQueueCheck { Ok, ListEmpty, NoNewJigs, SelJigsaw };

// The queue of a download, as indexes into the grid's list in grid order:
// every entry (all), the entries whose jigsaw is new (new), or the selection
// selIndex (-1 for none). An empty list, or a mode outside the three, gives
// ListEmpty; the queue is empty unless the result is Ok.
TDnQueueCheck buildDnQueue(int32_t mode, const std::vector<bool> &newFlags, int selIndex,
                           std::vector<size_t> &queue);

// A size for the player: whole megabytes or kilobytes (of 1024) when the size
// is at least one of them, rounded down, else bytes; "256 MB" for 2^28. The
// words come from the language file.
std::string byteSizeText(uint64_t bytes);

// Takes the entry fileName out of the archive and writes it to targetPath.
// Fails, after a message naming the cause, when the archive is missing or no
// archive, holds no entry of that name (letter case aside), cannot be
// unpacked, or when the unpacked bytes are no jigsaw that a new game could
// be made of (header, thumbnail, description and picture are all decoded as
// a new game reads them). The bytes go to a temporary file beside targetPath
// that is renamed over it when complete, so a failure leaves what was there
// before; a failed write shows no message of its own (the caller reports it).
bool extractDnJigsaw(const std::string &fileName, const std::string &archivePath, const std::string &targetPath);
