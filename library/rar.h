// Reader of RAR 2.x archives: lists the file entries of an archive and extracts
// one entry, chosen by name, into memory. Entries may be stored or compressed with
// the RAR 2.0 method (solid archives and multimedia blocks included); every
// extracted entry is checked against its CRC-32. Diagnostics go to logLine.
//
// The archive is untrusted input: whatever it holds, a call ends with a result or
// with a clean failure, and never reads or writes outside its buffers. Entry names
// are data; nothing here writes a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One listed file entry.
struct ORarArchiveItem {
    std::optional<std::string> name; // the name bytes up to the first zero, when they are valid UTF-8
    uint16_t nameSize = 0;           // the name length in the header, cut to 259
    uint32_t packSize = 0;
    uint32_t unpSize = 0;
    uint8_t hostOS = 0;
    uint32_t fileCRC = 0;
    uint32_t fileTime = 0; // MS-DOS date and time
    uint8_t unpVer = 0;
    uint8_t method = 0;
    uint32_t fileAttr = 0;
};

// The entries in archive order; nullopt when the archive cannot be opened, is not
// a RAR archive, or lists no file entry.
std::optional<std::vector<ORarArchiveItem>> listRarEntries(const std::string &archivePath);

// The unpacked bytes of the entry whose name matches `entryName` (letter case and
// the kind of slash do not matter); nullopt on any failure. No decryption is done,
// so the password changes nothing: an encrypted entry fails its CRC test.
std::optional<std::vector<uint8_t>> extractRarFile(const std::string &archivePath, const std::string &entryName,
                                                   const std::optional<std::string> &password = std::nullopt);

// The same two operations over an archive held in memory; `label` stands for the
// path in the log texts.
std::optional<std::vector<ORarArchiveItem>> listRarEntriesInMemory(const uint8_t *data, size_t size);
std::optional<std::vector<uint8_t>> extractRarFileInMemory(const uint8_t *data, size_t size,
                                                           const std::string &entryName,
                                                           const std::optional<std::string> &password = std::nullopt,
                                                           const std::string &label = "(memory)");

// Largest entry extractRarFile will unpack; a larger UnpSize fails as an
// allocation failure.
inline constexpr uint32_t kRarMaxEntrySize = 256u * 1024 * 1024;

// CRC-32 (reflected polynomial 0xEDB88320). rarCrc32Update runs the register
// without the final complement (start it at 0xFFFFFFFF); rarCrc32 is the
// standard checksum of a buffer.
uint32_t rarCrc32Update(uint32_t state, const uint8_t *data, size_t size);
inline uint32_t rarCrc32(const uint8_t *data, size_t size)
{
    return ~rarCrc32Update(0xFFFFFFFFu, data, size);
}
