#include "library/rar.h"

#include "foundations/log.h"
#include "foundations/utils.h"
#include "library/rar20_format.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

using namespace rar20;

// ---------------------------------------------------------------------------
// CRC-32, eight table lanes so that the check of a large entry costs little
// beside its decoding.
namespace {

struct CrcTables {
    uint32_t t[8][256];
};

constexpr CrcTables makeCrcTables()
{
    CrcTables c{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t v = i;
        for (int k = 0; k < 8; ++k)
            v = (v & 1) ? (v >> 1) ^ 0xEDB88320u : v >> 1;
        c.t[0][i] = v;
    }
    for (int lane = 1; lane < 8; ++lane)
        for (uint32_t i = 0; i < 256; ++i)
            c.t[lane][i] = (c.t[lane - 1][i] >> 8) ^ c.t[0][c.t[lane - 1][i] & 0xFF];
    return c;
}

constexpr CrcTables arCrcTable = makeCrcTables();

} // namespace

namespace {

uint32_t crc32Tables(uint32_t crc, const uint8_t *p, size_t n)
{
    const auto &t = arCrcTable.t;
    while (n >= 8) {
        uint32_t lo = crc ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
        uint32_t hi = uint32_t(p[4]) | uint32_t(p[5]) << 8 | uint32_t(p[6]) << 16 | uint32_t(p[7]) << 24;
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
              t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
        p += 8;
        n -= 8;
    }
    while (n--)
        crc = (crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF];
    return crc;
}

#if defined(__x86_64__)
// The same register run by carry-less multiplication: 64 bytes at a time are
// folded into four 128-bit lanes with x^(4*128 +- 32) mod P, the lanes into
// one with x^(128 +- 32) mod P, then down to 64 bits and by Barrett reduction
// to the 32-bit remainder (the constants are the bit-reflected ones of the
// polynomial 0x04C11DB7). n is a multiple of 16, at least 64.
#define TOLVA_CLMUL __attribute__((target("pclmul,sse4.1")))

TOLVA_CLMUL inline __m128i load(const uint8_t *q) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(q)); }

// x times k's high and low halves, plus the next 128 bits.
TOLVA_CLMUL inline __m128i fold(__m128i x, __m128i k, __m128i next)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), _mm_clmulepi64_si128(x, k, 0x00)), next);
}

TOLVA_CLMUL uint32_t crc32Folded(uint32_t crc, const uint8_t *p, size_t n)
{
    alignas(16) static const uint64_t k1k2[] = {0x0154442bd4, 0x01c6e41596};
    alignas(16) static const uint64_t k3k4[] = {0x01751997d0, 0x00ccaa009e};
    alignas(16) static const uint64_t k5k0[] = {0x0163cd6124, 0x0000000000};
    alignas(16) static const uint64_t poly[] = {0x01db710641, 0x01f7011641};
    __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x2 = load(p + 16), x3 = load(p + 32), x4 = load(p + 48);
    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i *>(k1k2));
    p += 64;
    n -= 64;
    for (; n >= 64; p += 64, n -= 64) {
        x1 = fold(x1, k, load(p));
        x2 = fold(x2, k, load(p + 16));
        x3 = fold(x3, k, load(p + 32));
        x4 = fold(x4, k, load(p + 48));
    }
    k = _mm_load_si128(reinterpret_cast<const __m128i *>(k3k4));
    x1 = fold(x1, k, x2);
    x1 = fold(x1, k, x3);
    x1 = fold(x1, k, x4);
    for (; n >= 16; p += 16, n -= 16)
        x1 = fold(x1, k, load(p));
    // 128 bits to 64, then Barrett reduction.
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
    x2 = _mm_clmulepi64_si128(x1, k, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
    k = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(k5k0));
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x00), x2);
    k = _mm_load_si128(reinterpret_cast<const __m128i *>(poly));
    x2 = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x10), low32);
    x1 = _mm_xor_si128(x1, _mm_clmulepi64_si128(x2, k, 0x00));
    return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

bool haveClmul()
{
    static const bool have = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    }();
    return have;
}
#endif

} // namespace

uint32_t rarCrc32Update(uint32_t crc, const uint8_t *p, size_t n)
{
#if defined(__x86_64__)
    if (n >= 64 && haveClmul()) {
        const size_t folded = n & ~size_t(15);
        crc = crc32Folded(crc, p, folded);
        p += folded;
        n -= folded;
    }
#endif
    return crc32Tables(crc, p, n);
}

namespace {

// ---------------------------------------------------------------------------
// Where the archive bytes come from: a buffered file stream or a memory block.
class ArchiveSource {
public:
    virtual ~ArchiveSource() = default;
    // Reads up to n bytes at the current position; answers the count read.
    virtual size_t read(uint8_t *dst, size_t n) = 0;
    virtual bool seek(int64_t pos) = 0;
    virtual int64_t tell() const = 0;
};

class FileSource final : public ArchiveSource {
public:
    explicit FileSource(std::FILE *f) : f_(f) {}
    ~FileSource() override { std::fclose(f_); }
    size_t read(uint8_t *dst, size_t n) override { return std::fread(dst, 1, n, f_); }
    bool seek(int64_t pos) override { return pos >= 0 && fseeko(f_, static_cast<off_t>(pos), SEEK_SET) == 0; }
    int64_t tell() const override { return static_cast<int64_t>(ftello(f_)); }

private:
    std::FILE *f_;
};

class MemorySource final : public ArchiveSource {
public:
    MemorySource(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    size_t read(uint8_t *dst, size_t n) override
    {
        if (pos_ >= size_)
            return 0;
        size_t k = std::min(n, size_ - static_cast<size_t>(pos_));
        std::memcpy(dst, data_ + pos_, k);
        pos_ += k;
        return k;
    }
    bool seek(int64_t pos) override
    {
        if (pos < 0)
            return false;
        pos_ = static_cast<uint64_t>(pos);
        return true;
    }
    int64_t tell() const override { return static_cast<int64_t>(pos_); }

private:
    const uint8_t *data_;
    size_t size_;
    uint64_t pos_ = 0;
};

uint16_t le16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// ---------------------------------------------------------------------------
// Header records as read from the archive.
// The fields every block begins with.
struct RarBlockHead {
    uint16_t HeadCRC = 0;
    uint8_t HeadType = 0;
    uint16_t Flags = 0;
    uint16_t HeadSize = 0;

    void readBlockHead(const uint8_t *rec)
    {
        HeadCRC = le16(rec);
        HeadType = rec[2];
        Flags = le16(rec + 3);
        HeadSize = le16(rec + 5);
    }
};

struct RarMainHeader : RarBlockHead {
    uint16_t Reserved = 0;
    uint32_t Reserved1 = 0;
};

struct RarFileHeader : RarBlockHead {
    uint32_t PackSize = 0;
    uint32_t UnpSize = 0;
    uint8_t HostOS = 0;
    uint32_t FileCRC = 0;
    uint32_t FileTime = 0;
    uint8_t UnpVer = 0;
    uint8_t Method = 0;
    uint16_t NameSize = 0;
    uint32_t FileAttr = 0;
};

constexpr int kMainHeadSize = 13;
constexpr int kFileHeadSize = 32;
constexpr int kMaxNameSize = 259;
constexpr uint8_t kTypeFile = 0x74;
constexpr uint8_t kTypeSub = 0x77;
constexpr uint16_t kFlagLongBlock = 0x8000;
constexpr uint16_t kFlagSolidEntry = 0x10;
constexpr uint16_t kMainFlagSolid = 0x08;
constexpr uint8_t kMethodStore = 0x30;

// ---------------------------------------------------------------------------
// The bits of an entry's packed data being read: a plain value, so that a
// decoding loop can hold a copy in registers and give it back to its
// BitInput only when the buffered bytes run out.
struct BitCursor {
    const uint8_t *p = nullptr, *e = nullptr; // buffered bytes not yet in `bits`
    uint64_t bits = 0;                        // MSB-first; `count` of them valid
    int count = 0;
    uint64_t fetched = 0; // bytes moved into bits, zero bytes past the end included

    // Makes at least 56 bits available from whole buffered words: more than
    // the longest symbol with its extra bits (51) or one step of a table
    // read. False when too few bytes are buffered for that.
    inline bool fillFast()
    {
        if (count >= 56)
            return true;
        if (e - p < 8)
            return false;
        uint64_t w;
        std::memcpy(&w, p, 8);
        if constexpr (std::endian::native == std::endian::little)
            w = __builtin_bswap64(w);
        bits |= w >> count;
        const int take = (63 - count) >> 3;
        p += take;
        fetched += static_cast<uint64_t>(take);
        count += take * 8;
        return true;
    }

    uint32_t peek16() const { return static_cast<uint32_t>(bits >> 48); }
    void skip(int n)
    {
        bits <<= n;
        count -= n;
    }
    uint32_t getBits(int n)
    {
        uint32_t v = static_cast<uint32_t>(bits >> (64 - n));
        skip(n);
        return v;
    }
};

// MSB-first bit reader over an entry's packed data. Past the end of the data it
// reads zero bits; once more than kOverrunBits of them have been consumed the
// input counts as exhausted and decoding ends.
class BitInput {
public:
    // Pulls more packed bytes of the entry; answers the count (0 at its end).
    using Pull = size_t (*)(void *ctx, uint8_t *dst, size_t n);

    static constexpr size_t kBufSize = 1 << 16;
    static constexpr uint64_t kOverrunBits = 64;

    BitInput() : buf_(new uint8_t[kBufSize]) {}

    void start(Pull pull, void *ctx)
    {
        pull_ = pull;
        ctx_ = ctx;
        cur_ = BitCursor{};
        cur_.p = cur_.e = buf_.get();
        dataBytes_ = 0;
        done_ = false;
        exhausted_ = false;
    }

    // Makes at least 56 bits available.
    inline void fill()
    {
        if (!cur_.fillFast())
            fillSlow();
    }
    // The same for a loop's copy of the cursor, which goes through the
    // reader when the buffered bytes run out.
    inline void fill(BitCursor &c)
    {
        if (!c.fillFast()) {
            cur_ = c;
            fillSlow();
            c = cur_;
        }
    }

    uint32_t peek16() const { return cur_.peek16(); }
    void skip(int n) { cur_.skip(n); }
    uint32_t getBits(int n) { return cur_.getBits(n); }

    // The position for a loop to hold in a copy; it gives the copy back with
    // setCursor before the reader is used again.
    const BitCursor &cursor() const { return cur_; }
    void setCursor(const BitCursor &c) { cur_ = c; }

    bool exhausted() const { return exhausted_; }
    // Whole packed bytes from the current position to the end of the data.
    uint64_t bytesLeft() const
    {
        uint64_t consumedBytes = (cur_.fetched * 8 - static_cast<uint64_t>(cur_.count)) >> 3;
        uint64_t total = dataBytes_ + (done_ ? 0 : 1u << 20); // data not pulled yet counts as plenty
        return consumedBytes >= total ? 0 : total - consumedBytes;
    }

private:
    void fillSlow()
    {
        const uint64_t consumed = cur_.fetched * 8 - static_cast<uint64_t>(cur_.count);
        if (consumed > dataBytes_ * 8 + kOverrunBits)
            exhausted_ = true;
        while (cur_.count < 56) {
            if (cur_.p == cur_.e && !pullMore()) {
                // Past the end: a zero byte. Bits below count are zero here,
                // because the word loads never run beyond the data.
                ++cur_.fetched;
                cur_.count += 8;
                continue;
            }
            cur_.bits |= uint64_t(*cur_.p++) << (56 - cur_.count);
            ++cur_.fetched;
            cur_.count += 8;
        }
    }

    bool pullMore()
    {
        if (done_)
            return false;
        size_t got = pull_(ctx_, buf_.get(), kBufSize);
        if (got == 0) {
            done_ = true;
            return false;
        }
        cur_.p = buf_.get();
        cur_.e = cur_.p + got;
        dataBytes_ += got;
        return true;
    }

    std::unique_ptr<uint8_t[]> buf_;
    BitCursor cur_;
    uint64_t dataBytes_ = 0; // bytes pulled from the entry
    bool done_ = false;
    bool exhausted_ = false;
    Pull pull_ = nullptr;
    void *ctx_ = nullptr;
};

// ---------------------------------------------------------------------------
// Canonical Huffman decoding: codes are given out by length, then by symbol
// order. limit[i] is the first left-aligned 16-bit code after those of length i;
// the decoder takes the shortest length whose limit lies above the next 16 bits.
// The first kFastBits bits look the answer up at once.
class HuffTable {
public:
    static constexpr int kFastBits = 10;

    void build(const uint8_t *lengths, int n)
    {
        uint16_t counts[16] = {};
        for (int s = 0; s < n; ++s)
            ++counts[lengths[s] & 15];
        counts[0] = 0;
        limit_[0] = 0;
        pos_[0] = 0;
        for (int i = 1; i < 16; ++i) {
            limit_[i] = limit_[i - 1] + (uint32_t(counts[i]) << (16 - i));
            pos_[i] = static_cast<uint16_t>(pos_[i - 1] + counts[i - 1]);
        }
        uint16_t next[16];
        std::memcpy(next, pos_, sizeof next);
        for (int s = 0; s < n; ++s)
            if (int len = lengths[s] & 15)
                syms_[next[len]++] = static_cast<uint16_t>(s);
        // The codes of up to kFastBits bits in code order, each filling the
        // run of entries that begin with it; the rest (longer codes, or bits
        // no code covers) stay 0. Too many short codes fill the table early.
        constexpr uint32_t kEntries = 1u << kFastBits;
        uint32_t q = 0;
        for (int len = 1; len <= kFastBits && q < kEntries; ++len) {
            const uint32_t span = 1u << (kFastBits - len);
            for (uint32_t k = pos_[len], end = pos_[len] + counts[len]; k < end && q < kEntries; ++k, q += span)
                std::fill_n(fast_ + q, span, static_cast<uint16_t>(uint32_t(syms_[k]) << 4 | uint32_t(len)));
        }
        if (q < kEntries)
            std::fill(fast_ + q, fast_ + kEntries, uint16_t(0));
    }

    // Expects fill() to have made at least 16 bits available; `in` is a
    // BitInput or a loop's BitCursor.
    template <class Bits>
    inline int decode(Bits &in) const
    {
        const uint32_t bf = in.peek16();
        const uint16_t e = fast_[bf >> (16 - kFastBits)];
        if (e) {
            in.skip(e & 15);
            return e >> 4;
        }
        return decodeSlow(in, bf);
    }

private:
    template <class Bits>
    int decodeSlow(Bits &in, uint32_t bf) const
    {
        for (int i = kFastBits + 1; i < 16; ++i) {
            if (bf < limit_[i]) {
                in.skip(i);
                return syms_[pos_[i] + ((bf - limit_[i - 1]) >> (16 - i))];
            }
        }
        // No code of any length covers these bits (an incomplete table).
        in.skip(15);
        return 0;
    }

    uint16_t fast_[1 << kFastBits] = {};
    uint32_t limit_[16] = {};
    uint16_t pos_[16] = {};
    uint16_t syms_[kMainSymbols] = {};
};

// ---------------------------------------------------------------------------
// The RAR 2.0 decoder: a 1 MiB window, its tables and the multimedia state. The
// state carries over from one entry to the next solid entry.
class Rar20Unpacker {
    // Window bytes are of their own type, so that the compiler knows storing one
    // changes none of the decoder's other fields.
    enum class WinByte : uint8_t {};

public:
    // The window is neither cleared nor made whole at once: a decode reads only
    // bytes it wrote itself and takes any byte before its first one as zero
    // (see copyString), and the window grows as the decode fills it, so that a
    // small entry touches only a little memory.
    Rar20Unpacker() : window_(std::make_unique_for_overwrite<WinByte[]>(kFirstWindowSize)) { resetUnpackState(false); }

    struct Output {
        std::vector<uint8_t> *buf = nullptr; // the wanted entry's bytes; null for an entry decoded for its state
        uint64_t limit = 0;                  // UnpSize of the wanted entry
    };

    // Decodes one entry of unpSize bytes from the packed bytes `pull` delivers.
    void unpack(bool solidEntry, uint64_t unpSize, BitInput::Pull pull, void *ctx, Output out)
    {
        resetUnpackState(solidEntry);
        in_.start(pull, ctx);
        out_ = out;
        stop_ = false;
        if ((!solidEntry || !tablesRead_) && !readHuffmanTables())
            return finish();
        uint64_t produced = 0;
        bool complete = false;
        for (;;) {
            if (produced >= unpSize) {
                complete = true;
                break;
            }
            // Hand the window's bytes out before a match could overwrite any of
            // them; the runs below stop in time for that.
            if (pendingBytes() >= kWindowSize - kFlushMargin) {
                flush();
                if (stop_)
                    break;
            }
            uint64_t stopAt = std::min<uint64_t>(unpSize, produced + kWindowSize - kFlushMargin - pendingBytes());
            if (!full_) {
                // Until the window has been filled once, a run ends before it
                // could pass the end of what is allocated.
                if (allocated_ - unpPtr_ <= kFlushMargin)
                    growWindow();
                if (!full_)
                    stopAt = std::min<uint64_t>(stopAt, produced + allocated_ - kFlushMargin - unpPtr_);
            }
            if (!(audioBlock_ ? decodeAudioRun(produced, stopAt) : decodeLzRun(produced, stopAt)))
                break;
        }
        // Tables for the next solid entry may follow the last symbol.
        if (complete && in_.bytesLeft() >= 5) {
            in_.fill();
            int sym = audioBlock_ ? audioTables_[curChannel_].decode(in_) : mainTable_.decode(in_);
            if (sym == (audioBlock_ ? kAudioTableChange : kTableChange))
                readHuffmanTables();
        }
        finish();
    }

private:
    // Room kept between the bytes not yet handed out and the next ones written:
    // more than one symbol can produce.
    static constexpr uint32_t kFlushMargin = 270;

    // The window first allocated; it grows fourfold up to kWindowSize.
    static constexpr uint32_t kFirstWindowSize = 1u << 16;

    uint32_t pendingBytes() const { return (unpPtr_ - wrPtr_) & kWindowMask; }

    // Makes room behind the unpack position while the window has not been
    // filled once. A whole window's last bytes, too few for a run, are
    // cleared instead: from then on every byte is one the decode wrote or a
    // zero, and positions wrap.
    void growWindow()
    {
        if (allocated_ == kWindowSize) {
            std::memset(window_.get() + unpPtr_, 0, kWindowSize - unpPtr_);
            full_ = true;
            return;
        }
        const uint32_t size = std::min(allocated_ * 4, kWindowSize);
        auto bigger = std::make_unique_for_overwrite<WinByte[]>(size);
        std::memcpy(bigger.get(), window_.get(), unpPtr_);
        window_ = std::move(bigger);
        allocated_ = size;
    }

    // Decodes LZ symbols until `stopAt` bytes are produced or the tables change;
    // false when decoding must end.
    bool decodeLzRun(uint64_t &produced, uint64_t stopAt)
    {
        // The bit position lives in a local cursor for the run and goes back
        // to in_ before the tables are read or the run ends.
        BitCursor bits = in_.cursor();
        bool more = true;
        while (produced < stopAt) {
            in_.fill(bits);
            if (in_.exhausted()) {
                more = false;
                break;
            }
            const int sym = mainTable_.decode(bits);
            if (sym < 256) {
                window_[unpPtr_] = static_cast<WinByte>(sym);
                unpPtr_ = (unpPtr_ + 1) & kWindowMask;
                ++produced;
            } else if (sym >= kLengthFirst) {
                const int ls = sym - kLengthFirst;
                uint32_t length = withExtraBits(bits, kLengthBase[ls] + 3u, kLengthBits[ls]);
                const int ds = distTable_.decode(bits);
                const uint32_t distance = withExtraBits(bits, kDistBase[ds] + 1u, kDistBits[ds]);
                length += matchLengthBonus(distance);
                produced += copyString(length, distance);
            } else if (sym == kTableChange) {
                in_.setCursor(bits);
                return readHuffmanTables();
            } else if (sym == kRepeatLast) {
                produced += copyString(lastLength_, lastDist_);
            } else if (sym < kShortFirst) {
                const uint32_t distance = oldDist_[(oldDistPtr_ - static_cast<uint32_t>(sym - kRepeatLast)) & 3];
                const int ls = repTable_.decode(bits);
                const uint32_t length =
                    withExtraBits(bits, kLengthBase[ls] + 2u, kLengthBits[ls]) + oldDistLengthBonus(distance);
                produced += copyString(length, distance);
            } else {
                const int ss = sym - kShortFirst;
                produced += copyString(2, withExtraBits(bits, kShortBase[ss] + 1u, kShortBits[ss]));
            }
        }
        in_.setCursor(bits);
        return more;
    }

    // The same for a multimedia block: one predicted byte per symbol, the
    // channels taken in turn. Whole rounds of the channels go through
    // decodeAudioRounds, which keeps their state in locals; a round begun
    // elsewhere and the bytes after the last whole round go one by one.
    bool decodeAudioRun(uint64_t &produced, uint64_t stopAt)
    {
        while (produced < stopAt) {
            if (curChannel_ == 0 && stopAt - produced >= static_cast<uint64_t>(channels_)) {
                AudioStop why;
                switch (channels_) {
                case 1: why = decodeAudioRounds<1>(produced, stopAt); break;
                case 2: why = decodeAudioRounds<2>(produced, stopAt); break;
                case 3: why = decodeAudioRounds<3>(produced, stopAt); break;
                default: why = decodeAudioRounds<4>(produced, stopAt); break;
                }
                if (why == AudioStop::Exhausted)
                    return false;
                if (why == AudioStop::TableChange)
                    return readHuffmanTables();
                continue;
            }
            in_.fill();
            if (in_.exhausted())
                return false;
            const int sym = audioTables_[curChannel_].decode(in_);
            if (sym == kAudioTableChange)
                return readHuffmanTables();
            window_[unpPtr_] = static_cast<WinByte>(decodeAudio(static_cast<uint8_t>(sym)));
            unpPtr_ = (unpPtr_ + 1) & kWindowMask;
            if (++curChannel_ >= channels_)
                curChannel_ = 0;
            ++produced;
        }
        return true;
    }

    enum class AudioStop { Rounds, TableChange, Exhausted };

    // Whole rounds of N channels from channel 0 while N bytes are left before
    // `stopAt`; says why it stopped. The state goes back to the members on the
    // way out, with curChannel_ at the channel whose symbol ended the run.
    template <int N>
    AudioStop decodeAudioRounds(uint64_t &produced, uint64_t stopAt)
    {
        AudioChannel ch[N];
        std::copy(audio_, audio_ + N, ch);
        int channelDelta = channelDelta_;
        uint32_t at = unpPtr_;
        uint64_t done = produced;
        WinByte *w = window_.get();
        AudioStop why = AudioStop::Rounds;
        int c = 0;
        BitCursor bits = in_.cursor();
        while (why == AudioStop::Rounds && stopAt - done >= static_cast<uint64_t>(N)) {
            // One byte of each channel; the loop is unrolled so that each
            // channel's state has fixed places.
#pragma GCC unroll 4
            for (c = 0; c < N; ++c) {
                in_.fill(bits);
                if (in_.exhausted()) {
                    why = AudioStop::Exhausted;
                    break;
                }
                const int sym = audioTables_[c].decode(bits);
                if (sym == kAudioTableChange) {
                    why = AudioStop::TableChange;
                    break;
                }
                const auto delta = static_cast<uint8_t>(sym);
                const auto byte = static_cast<uint8_t>(ch[c].predict(channelDelta) - delta);
                ch[c].update(delta, byte, channelDelta);
                w[at] = static_cast<WinByte>(byte);
                at = (at + 1) & kWindowMask;
                ++done;
            }
        }
        in_.setCursor(bits);
        std::copy(ch, ch + N, audio_);
        channelDelta_ = channelDelta;
        unpPtr_ = at;
        produced = done;
        curChannel_ = why == AudioStop::Rounds ? 0 : c;
        return why;
    }

    void resetUnpackState(bool solidEntry)
    {
        if (solidEntry)
            return;
        curChannel_ = 0;
        channelDelta_ = 0;
        for (auto &a : audio_)
            a = AudioChannel{};
        std::memset(oldDist_, 0, sizeof oldDist_);
        oldDistPtr_ = 0;
        lastDist_ = 0;
        lastLength_ = 0;
        std::memset(oldTable_, 0, sizeof oldTable_);
        unpPtr_ = 0;
        wrPtr_ = 0;
        full_ = false;
    }

    void finish() { flush(); }

    bool readHuffmanTables()
    {
        in_.fill();
        if (in_.exhausted())
            return false;
        const uint32_t bf = in_.peek16();
        audioBlock_ = (bf & 0x8000) != 0;
        if (!(bf & 0x4000))
            std::memset(oldTable_, 0, sizeof oldTable_);
        in_.skip(2);
        int tableSize;
        if (audioBlock_) {
            channels_ = static_cast<int>((bf >> 12) & 3) + 1;
            if (curChannel_ >= channels_)
                curChannel_ = 0;
            in_.skip(2);
            tableSize = kAudioSymbols * channels_;
        } else {
            tableSize = kLzTableSize;
        }
        uint8_t bitLengths[kBitLenSymbols];
        for (auto &b : bitLengths) {
            in_.fill();
            b = static_cast<uint8_t>(in_.getBits(4));
        }
        bitLenTable_.build(bitLengths, kBitLenSymbols);
        uint8_t table[kMaxTableSize];
        for (int i = 0; i < tableSize;) {
            in_.fill();
            if (in_.exhausted())
                return false;
            int num = bitLenTable_.decode(in_);
            if (num < 16) {
                table[i] = static_cast<uint8_t>((num + oldTable_[i]) & 0xF);
                ++i;
            } else if (num == 16) {
                if (i == 0)
                    return false; // nothing to repeat
                int n = static_cast<int>(in_.getBits(2)) + 3;
                for (; n > 0 && i < tableSize; --n, ++i)
                    table[i] = table[i - 1];
            } else {
                int n = num == 17 ? static_cast<int>(in_.getBits(3)) + 3 : static_cast<int>(in_.getBits(7)) + 11;
                for (; n > 0 && i < tableSize; --n, ++i)
                    table[i] = 0;
            }
        }
        in_.fill();
        if (in_.exhausted())
            return false;
        if (audioBlock_) {
            for (int c = 0; c < channels_; ++c)
                audioTables_[c].build(table + c * kAudioSymbols, kAudioSymbols);
        } else {
            mainTable_.build(table, kMainSymbols);
            distTable_.build(table + kMainSymbols, kDistSymbols);
            repTable_.build(table + kMainSymbols + kDistSymbols, kRepSymbols);
        }
        std::memcpy(oldTable_, table, static_cast<size_t>(tableSize));
        tablesRead_ = true;
        return true;
    }

    // A length or distance: its base plus the given number of extra bits.
    static uint32_t withExtraBits(BitCursor &in, uint32_t base, int bits)
    {
        return bits ? base + in.getBits(bits) : base;
    }

    uint8_t decodeAudio(uint8_t delta)
    {
        AudioChannel &v = audio_[curChannel_];
        uint8_t predicted = v.predict(channelDelta_);
        uint8_t byte = static_cast<uint8_t>(predicted - delta);
        v.update(delta, byte, channelDelta_);
        return byte;
    }

    // Copies a match inside the window; answers its length.
    inline uint32_t copyString(uint32_t length, uint32_t distance)
    {
        lastDist_ = oldDist_[oldDistPtr_++ & 3] = distance;
        lastLength_ = length;
        const uint32_t dst = unpPtr_;
        if (!full_ && distance > dst) [[unlikely]]
            return copyFromBeforeStart(length, distance);
        const uint32_t src = (dst - distance) & kWindowMask;
        WinByte *w = window_.get();
        if (dst + length <= kWindowSize && src + length <= kWindowSize) {
            WinByte *d = w + dst;
            const WinByte *s = w + src;
            if (distance >= length) {
                // Disjoint unless the source wrapped to just above the target;
                // a forward byte copy then reads only old bytes, as memmove does.
                if (src < dst && length <= 16) {
                    if (length >= 8) {
                        std::memcpy(d, s, 8);
                        std::memcpy(d + length - 8, s + length - 8, 8);
                    } else if (length >= 4) {
                        std::memcpy(d, s, 4);
                        std::memcpy(d + length - 4, s + length - 4, 4);
                    } else {
                        for (uint32_t k = 0; k < length; ++k)
                            d[k] = s[k];
                    }
                } else {
                    std::memmove(d, s, length);
                }
            } else if (distance >= 8) {
                uint32_t k = 0;
                for (; k + 8 <= length; k += 8)
                    std::memcpy(d + k, s + k, 8);
                for (; k < length; ++k)
                    d[k] = s[k];
            } else {
                for (uint32_t k = 0; k < length; ++k)
                    d[k] = s[k];
            }
        } else {
            for (uint32_t k = 0; k < length; ++k)
                w[(dst + k) & kWindowMask] = w[(src + k) & kWindowMask];
        }
        unpPtr_ = (dst + length) & kWindowMask;
        return length;
    }

    // A match that reaches back before the first byte of the decode, which the
    // window does not hold: those bytes are zeros, the rest come from the
    // window's start as usual. The run bound keeps the target below the
    // window's end.
    uint32_t copyFromBeforeStart(uint32_t length, uint32_t distance)
    {
        WinByte *w = window_.get();
        const uint32_t dst = unpPtr_;
        const uint32_t src = (dst - distance) & kWindowMask;
        const uint32_t zeros = std::min(length, kWindowSize - src);
        std::memset(w + dst, 0, zeros);
        for (uint32_t k = zeros; k < length; ++k)
            w[dst + k] = w[src + k - kWindowSize];
        unpPtr_ = dst + length;
        return length;
    }

    // Hands the bytes from the write position up to the unpack position to the
    // output; an output that would outgrow its entry is refused.
    void flush()
    {
        if (out_.buf && wrPtr_ != unpPtr_) {
            const uint64_t pending = pendingBytes();
            if (out_.buf->size() + pending > out_.limit) {
                logLine("Fatal! Buffer overrun during decompression!");
                stop_ = true;
            } else {
                const uint8_t *w = reinterpret_cast<const uint8_t *>(window_.get());
                if (unpPtr_ > wrPtr_) {
                    out_.buf->insert(out_.buf->end(), w + wrPtr_, w + unpPtr_);
                } else {
                    out_.buf->insert(out_.buf->end(), w + wrPtr_, w + kWindowSize);
                    out_.buf->insert(out_.buf->end(), w, w + unpPtr_);
                }
            }
        }
        wrPtr_ = unpPtr_;
    }

    std::unique_ptr<WinByte[]> window_;
    uint32_t unpPtr_ = 0, wrPtr_ = 0;
    uint32_t allocated_ = kFirstWindowSize; // window bytes allocated
    bool full_ = false; // every window byte has been written since the last reset
    BitInput in_;
    Output out_;
    bool stop_ = false;

    uint32_t oldDist_[4] = {};
    uint32_t oldDistPtr_ = 0;
    uint32_t lastDist_ = 0, lastLength_ = 0;

    HuffTable mainTable_, distTable_, repTable_, bitLenTable_;
    HuffTable audioTables_[4];
    uint8_t oldTable_[kMaxTableSize] = {};
    bool tablesRead_ = false;

    bool audioBlock_ = false;
    int channels_ = 1;
    int curChannel_ = 0;
    int channelDelta_ = 0;
    AudioChannel audio_[4];
};

// ---------------------------------------------------------------------------
// One list or extract call: the open archive, its headers and the decoder.
class RarReader {
public:
    explicit RarReader(std::unique_ptr<ArchiveSource> src) : src_(std::move(src)) {}

    // Marker and main header; logs why an archive is refused.
    bool checkRarMarker()
    {
        uint8_t marker[7];
        if (src_->read(marker, 7) < 7)
            return false;
        if (std::memcmp(marker, "Rar!\x1A\x07\x00", 7) != 0 && std::memcmp(marker, "UniquE!", 7) != 0) {
            if (std::memcmp(marker, "RE~^", 4) == 0)
                logLine("Attention: format as OLD detected! Can't handel archive!");
            else
                logLine("unknown archive type (only plain RAR supported (normal and solid archives), SFX and "
                        "Volumes are NOT supported!");
            return false;
        }
        uint8_t rec[kMainHeadSize];
        if (src_->read(rec, kMainHeadSize) < kMainHeadSize)
            return false;
        main_.readBlockHead(rec);
        main_.Reserved = le16(rec + 7);
        main_.Reserved1 = le32(rec + 9);
        // The first block lies HeadSize bytes after the main header's start.
        if (main_.HeadSize < kMainHeadSize)
            return false;
        return src_->seek(7 + static_cast<int64_t>(main_.HeadSize));
    }

    // Walks to the next file header or sub-header. Answers the bytes read (the
    // record and the kept name), 0 at the end of the archive or at a block that
    // cannot be read; lastType_ tells which kind of block stopped the walk.
    int findNextHeader()
    {
        const RarFileHeader kept = file_;
        uint8_t rec[kFileHeadSize];
        int64_t start;
        size_t n;
        for (;;) {
            start = src_->tell();
            n = src_->read(rec, kFileHeadSize);
            if (n == 0)
                break;
            if (n < 7)
                return 0;
            const uint16_t flags = le16(rec + 3);
            const uint16_t headSize = le16(rec + 5);
            if (headSize < 7)
                return 0;
            int64_t next = start + headSize;
            if (flags & kFlagLongBlock) {
                if (n < 11)
                    return 0;
                next += le32(rec + 7);
            }
            curBlockPos_ = start;
            nextBlockPos_ = next;
            if (rec[2] == kTypeFile || rec[2] == kTypeSub)
                break;
            if (!src_->seek(next))
                return 0;
        }
        lastType_ = n ? rec[2] : 0;
        if (n == 0 || rec[2] != kTypeFile) {
            file_ = kept;
            src_->seek(start);
            return static_cast<int>(n);
        }
        if (n < kFileHeadSize)
            return 0;
        readFileRecord(rec);
        // The header must hold the whole name; the packed data follows the header.
        if (file_.HeadSize < kFileHeadSize + file_.NameSize) {
            logLine("file header broken");
            return 0;
        }
        const int keep = std::min<int>(file_.NameSize, kMaxNameSize);
        uint8_t name[kMaxNameSize];
        if (src_->read(name, static_cast<size_t>(keep)) < static_cast<size_t>(keep))
            return 0;
        file_.NameSize = static_cast<uint16_t>(keep);
        nameBytes_.assign(reinterpret_cast<const char *>(name), static_cast<size_t>(keep));
        headCrc_ = rarCrc32Update(headCrc_, name, static_cast<size_t>(keep));
        if (file_.HeadCRC != static_cast<uint16_t>(~headCrc_ & 0xFFFF))
            logLine("file header broken");
        return static_cast<int>(n) + keep;
    }

    bool seekNextBlock() { return src_->seek(nextBlockPos_); }

    std::optional<std::vector<ORarArchiveItem>> list()
    {
        std::vector<ORarArchiveItem> items;
        while (findNextHeader() > 0) {
            if (lastType_ == kTypeSub) {
                logLine("Sorry, sub-headers not supported.");
                break;
            }
            items.push_back(makeItem());
            if (!seekNextBlock())
                break;
        }
        if (items.empty())
            return std::nullopt;
        return items;
    }

    // The extraction loop: walks the entries, decoding those a solid archive
    // needs, until the wanted one is extracted.
    bool extractWantedEntry(const std::string &wanted, std::vector<uint8_t> &out)
    {
        const bool solidArchive = (main_.Flags & kMainFlagSolid) != 0;
        for (;;) {
            if (findNextHeader() < 1)
                return false;
            if (lastType_ == kTypeSub) {
                logLine("Sorry, sub-headers not supported.");
                return false;
            }
            const bool found = compareEntryNames(wanted, compareName()) == 0;
            if (found) {
                if (file_.UnpSize > kRarMaxEntrySize) {
                    logLine("can't allocate memory for the file decompression");
                    return false;
                }
                out.clear();
                out.reserve(std::min<size_t>(file_.UnpSize, 16u << 20));
            }
            if (found || solidArchive) {
                // Compressed entries need the 2.0 method (unpack version 20);
                // stored ones may come from any version up to 2.0.
                const bool stored = file_.Method == kMethodStore;
                if (file_.UnpVer < 13 || file_.UnpVer > 20 || (!stored && file_.UnpVer < 20)) {
                    logLine("unknown compression method");
                    return false;
                }
                packLeft_ = file_.PackSize;
                if (!src_->seek(curBlockPos_ + file_.HeadSize))
                    return false;
                if (stored) {
                    if (found)
                        copyStoredEntry(out);
                } else if (file_.UnpSize > 0) {
                    unpackRar20(found ? &out : nullptr);
                }
                if (found && (out.size() != file_.UnpSize ||
                              rarCrc32(out.data(), out.size()) != file_.FileCRC)) {
                    logLine("CRC32 error - file couldn't be decompressed correctly!");
                    return false;
                }
            }
            if (found)
                return true;
            if (!seekNextBlock())
                return false;
        }
    }

private:
    void readFileRecord(const uint8_t *rec)
    {
        file_.readBlockHead(rec);
        file_.PackSize = le32(rec + 7);
        file_.UnpSize = le32(rec + 11);
        file_.HostOS = rec[15];
        file_.FileCRC = le32(rec + 16);
        file_.FileTime = le32(rec + 20);
        file_.UnpVer = rec[24];
        file_.Method = rec[25];
        file_.NameSize = le16(rec + 26);
        file_.FileAttr = le32(rec + 28);
        headCrc_ = rarCrc32Update(0xFFFFFFFFu, rec + 2, kFileHeadSize - 2);
    }

    // The name as a zero-terminated string: the bytes before the first zero.
    std::string compareName() const { return nameBytes_.substr(0, nameBytes_.find('\0')); }

    static bool validUtf8(const std::string &s)
    {
        size_t i = 0;
        while (i < s.size()) {
            const auto c = static_cast<uint8_t>(s[i]);
            int extra;
            uint32_t cp;
            if (c < 0x80) {
                ++i;
                continue;
            } else if (c >= 0xC2 && c <= 0xDF) {
                extra = 1;
                cp = c & 0x1F;
            } else if (c >= 0xE0 && c <= 0xEF) {
                extra = 2;
                cp = c & 0x0F;
            } else if (c >= 0xF0 && c <= 0xF4) {
                extra = 3;
                cp = c & 0x07;
            } else {
                return false;
            }
            if (s.size() - i <= static_cast<size_t>(extra))
                return false;
            for (int k = 1; k <= extra; ++k) {
                const auto cc = static_cast<uint8_t>(s[i + static_cast<size_t>(k)]);
                if ((cc & 0xC0) != 0x80)
                    return false;
                cp = cp << 6 | (cc & 0x3F);
            }
            if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
                (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
                return false;
            i += static_cast<size_t>(extra) + 1;
        }
        return true;
    }

    ORarArchiveItem makeItem() const
    {
        ORarArchiveItem it;
        std::string n = compareName();
        if (validUtf8(n))
            it.name = std::move(n);
        it.nameSize = file_.NameSize;
        it.packSize = file_.PackSize;
        it.unpSize = file_.UnpSize;
        it.hostOS = file_.HostOS;
        it.fileCRC = file_.FileCRC;
        it.fileTime = file_.FileTime;
        it.unpVer = file_.UnpVer;
        it.method = file_.Method;
        it.fileAttr = file_.FileAttr;
        return it;
    }

    // Both names with slashes and backslashes as "_" and a to z upper-cased.
    static int compareEntryNames(const std::string &a, const std::string &b)
    {
        auto fold = [](char ch) {
            if (ch == '\\' || ch == '/')
                return '_';
            if (ch >= 'a' && ch <= 'z')
                return static_cast<char>(ch - 'a' + 'A');
            return ch;
        };
        const size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            const auto x = static_cast<uint8_t>(fold(a[i])), y = static_cast<uint8_t>(fold(b[i]));
            if (x != y)
                return x < y ? -1 : 1;
        }
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    }

    // Reads at most the packed bytes left of the entry.
    size_t readPackedBytes(uint8_t *dst, size_t n)
    {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(n, packLeft_));
        if (want == 0)
            return 0;
        const size_t got = src_->read(dst, want);
        packLeft_ -= got;
        return got;
    }

    void copyStoredEntry(std::vector<uint8_t> &out)
    {
        uint64_t want = std::min<uint64_t>(packLeft_, file_.UnpSize);
        uint8_t chunk[1 << 14];
        while (want > 0) {
            const size_t ask = static_cast<size_t>(std::min<uint64_t>(want, sizeof chunk));
            const size_t got = readPackedBytes(chunk, ask);
            out.insert(out.end(), chunk, chunk + got);
            want -= got;
            if (got < ask) {
                logLine("Read error of stored file!");
                break;
            }
        }
    }

    void unpackRar20(std::vector<uint8_t> *out)
    {
        if (!unpacker_)
            unpacker_ = std::make_unique<Rar20Unpacker>();
        Rar20Unpacker::Output o;
        o.buf = out;
        o.limit = file_.UnpSize;
        auto pull = [](void *ctx, uint8_t *dst, size_t n) { return static_cast<RarReader *>(ctx)->readPackedBytes(dst, n); };
        unpacker_->unpack((file_.Flags & kFlagSolidEntry) != 0, file_.UnpSize, pull, this, o);
    }

    std::unique_ptr<ArchiveSource> src_;
    RarMainHeader main_;
    RarFileHeader file_;
    std::string nameBytes_;
    uint32_t headCrc_ = 0;
    int64_t curBlockPos_ = 0, nextBlockPos_ = 0;
    uint8_t lastType_ = 0;
    uint64_t packLeft_ = 0;
    std::unique_ptr<Rar20Unpacker> unpacker_;
};

std::unique_ptr<ArchiveSource> openArchiveFile(const std::string &path)
{
    std::string why;
    std::FILE *f = openRegularFileStream(path, &why);
    if (!f) {
        logLine("Error opening file.");
        logLine(path + ": " + why);
        return nullptr;
    }
    return std::make_unique<FileSource>(f);
}

std::optional<std::vector<ORarArchiveItem>> listFrom(std::unique_ptr<ArchiveSource> src)
{
    if (!src)
        return std::nullopt;
    RarReader reader(std::move(src));
    if (!reader.checkRarMarker()) {
        logLine("Not a RAR file");
        return std::nullopt;
    }
    return reader.list();
}

// Opens the archive after the first log line, as the extraction loop does.
template <class Open>
std::optional<std::vector<uint8_t>> extractFrom(Open open, const std::string &label, const std::string &entryName)
{
    logLine("Extracting '" + entryName + "' from '" + label + "'...");
    std::vector<uint8_t> out;
    bool ok = false;
    if (std::unique_ptr<ArchiveSource> src = open()) {
        RarReader reader(std::move(src));
        if (!reader.checkRarMarker())
            logLine("Not a RAR file");
        else
            ok = reader.extractWantedEntry(entryName, out);
    }
    if (!ok) {
        logLine("Error - couldn't extract '" + entryName + "' and allocated " + std::to_string(out.size()) +
                " Bytes of unused memory!");
        return std::nullopt;
    }
    logLine("Extracted " + std::to_string(out.size()) + " Bytes.");
    return out;
}

} // namespace

std::optional<std::vector<ORarArchiveItem>> listRarEntries(const std::string &archivePath)
{
    return listFrom(openArchiveFile(archivePath));
}

std::optional<std::vector<uint8_t>> extractRarFile(const std::string &archivePath, const std::string &entryName,
                                                   const std::optional<std::string> & /*password*/)
{
    return extractFrom([&] { return openArchiveFile(archivePath); }, archivePath, entryName);
}

std::optional<std::vector<ORarArchiveItem>> listRarEntriesInMemory(const uint8_t *data, size_t size)
{
    return listFrom(std::make_unique<MemorySource>(data, size));
}

std::optional<std::vector<uint8_t>> extractRarFileInMemory(const uint8_t *data, size_t size,
                                                           const std::string &entryName,
                                                           const std::optional<std::string> & /*password*/,
                                                           const std::string &label)
{
    return extractFrom([&]() -> std::unique_ptr<ArchiveSource> { return std::make_unique<MemorySource>(data, size); },
                       label, entryName);
}
