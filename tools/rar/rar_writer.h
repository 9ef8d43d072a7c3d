// Writer of RAR 2.0 archives, for the download server's content and for tests:
// entries stored or compressed with the RAR 2.0 method (LZ blocks and multimedia
// blocks, chosen block by block by their size), solid or not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

struct RarWriterEntry {
    std::string name;           // written as given (at most 259 bytes)
    std::vector<uint8_t> data;
    uint32_t fileTime = 0x00210000; // MS-DOS date and time (1980-01-01 00:00)
    uint32_t fileAttr = 0;
    bool store = false; // stored even when the archive is compressed
};

enum class RarAudioMode { Auto, Never, Always };

struct RarWriterOptions {
    bool store = false; // stored entries instead of compressed ones
    bool solid = false; // one decoder state across the compressed entries
    uint8_t hostOS = 3; // Unix
    size_t blockSize = 256 * 1024; // bytes per block; each block has its own tables
    int chainDepth = 32;           // match candidates tried per position
    RarAudioMode audio = RarAudioMode::Auto;
};

// The whole archive. Throws std::invalid_argument for a name longer than 259 bytes
// or an entry of 4 GiB or more.
std::vector<uint8_t> writeRar20Archive(const std::vector<RarWriterEntry> &entries, const RarWriterOptions &options);

// Building blocks for hand-made archives (tests of damaged or unusual input).
struct RarRawEntry {
    std::string name;
    std::vector<uint8_t> packed;
    uint32_t unpSize = 0;
    uint32_t fileCRC = 0;
    uint16_t flags = 0x8000;
    uint8_t unpVer = 20;
    uint8_t method = 0x33;
    uint8_t hostOS = 3;
    uint32_t fileTime = 0x00210000;
    uint32_t fileAttr = 0;
    std::vector<uint8_t> extra; // header bytes after the name (counted in HeadSize)
};
void appendRarMarkerAndMainHeader(std::vector<uint8_t> &out, uint16_t mainFlags);
void appendRarFileBlock(std::vector<uint8_t> &out, const RarRawEntry &entry);

// MSB-first bit writer, the order in which RAR 2.0 packed data is read.
class RarBitWriter {
public:
    void put(uint32_t value, int bits); // bits 0 to 24
    std::vector<uint8_t> finish();      // pads the last byte with zero bits
    uint64_t bitCount() const { return bytes_.size() * 8 + static_cast<uint64_t>(pending_); }

private:
    std::vector<uint8_t> bytes_;
    uint64_t acc_ = 0;
    int pending_ = 0;
};

// MS-DOS date and time of a local time.
uint32_t rarDosTime(std::time_t t);
