/*
 * Assembles a RAR 2.0 archive in a byte vector: marker and main header first, then for each entry
 * a header followed by its stored or compressed bytes. The encoder cuts an entry into blocks,
 * parses each as LZ symbols and as one to four interleaved audio channels where the options allow,
 * and keeps whichever takes fewer bits. Trials run on copies of the decoder state, and just the
 * winner's copy is committed, so blocks must be encoded strictly in stream order. History, match
 * chains, old distances and the last table carry over between blocks, and between entries when one
 * encoder serves a solid archive.
 */
#include "tools/rar/rar_writer.h"

#include "library/rar.h"
#include "library/rar20_format.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <queue>
#include <stdexcept>

using namespace rar20;

// ---------------------------------------------------------------------------
// Bits and headers.

void RarBitWriter::put(uint32_t value, int bits)
{
    // A field without extra bits is written with a count of 0, so callers need not test for it.
    if (bits == 0)
        return;
    // New bits enter at the low end. Bits already flushed stay above pending_ and are cut off by
    // the byte cast below. For example, 5 in 3 bits and then 31 in 6 bits give 101011111: the byte
    // 0xAF goes out and one bit stays pending.
    acc_ = (acc_ << bits) | (value & ((1u << bits) - 1));
    pending_ += bits;
    // At most 7 bits remain after each call, so the next 24-bit field always fits in the
    // accumulator.
    while (pending_ >= 8) {
        bytes_.push_back(static_cast<uint8_t>(acc_ >> (pending_ - 8)));
        pending_ -= 8;
    }
}

std::vector<uint8_t> RarBitWriter::finish()
{
    // With 3 bits pending this adds 5 zeros, which completes the byte and leaves pending_ at 0.
    if (pending_ > 0)
        put(0, 8 - pending_);
    acc_ = 0;
    return std::move(bytes_);
}

namespace {

void putLe16(std::vector<uint8_t> &o, uint32_t v)
{
    o.push_back(static_cast<uint8_t>(v));
    o.push_back(static_cast<uint8_t>(v >> 8));
}

void putLe32(std::vector<uint8_t> &o, uint32_t v)
{
    putLe16(o, v & 0xFFFF);
    putLe16(o, v >> 16);
}

// The header CRC: low 16 bits of the CRC-32 of the header from its third byte.
void sealHeader(std::vector<uint8_t> &out, size_t start)
{
    // Hashes up to the current end of the vector, so a header must be sealed before its packed
    // data is appended. The two skipped bytes are the placeholder that receives the result, low
    // byte first.
    uint16_t crc = static_cast<uint16_t>(rarCrc32(out.data() + start + 2, out.size() - start - 2) & 0xFFFF);
    out[start] = static_cast<uint8_t>(crc);
    out[start + 1] = static_cast<uint8_t>(crc >> 8);
}

} // namespace

void appendRarMarkerAndMainHeader(std::vector<uint8_t> &out, uint16_t mainFlags)
{
    static const uint8_t marker[7] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x00};
    out.insert(out.end(), marker, marker + 7);
    const size_t start = out.size();
    putLe16(out, 0);
    out.push_back(0x73);
    putLe16(out, mainFlags);
    // Header size: CRC 2, type 1, flags 2, this size field 2, and the 6 reserved bytes written
    // below.
    putLe16(out, 13);
    putLe16(out, 0);
    putLe32(out, 0);
    sealHeader(out, start);
}

void appendRarFileBlock(std::vector<uint8_t> &out, const RarRawEntry &e)
{
    const size_t start = out.size();
    putLe16(out, 0);
    out.push_back(0x74);
    putLe16(out, e.flags);
    // The fixed fields, from the CRC to the attributes, take 32 bytes. A field added or removed
    // here must change that number too, or a reader would look for the packed data in the wrong
    // place.
    putLe16(out, static_cast<uint32_t>(32 + e.name.size() + e.extra.size()));
    // The size comes from the packed bytes themselves, while unpSize and fileCRC are taken from
    // the caller unchecked, so a caller can build a header that disagrees with its data.
    putLe32(out, static_cast<uint32_t>(e.packed.size()));
    putLe32(out, e.unpSize);
    out.push_back(e.hostOS);
    putLe32(out, e.fileCRC);
    putLe32(out, e.fileTime);
    out.push_back(e.unpVer);
    out.push_back(e.method);
    putLe16(out, static_cast<uint32_t>(e.name.size()));
    putLe32(out, e.fileAttr);
    out.insert(out.end(), e.name.begin(), e.name.end());
    sealHeader(out, start);
    out.insert(out.end(), e.extra.begin(), e.extra.end());
    out.insert(out.end(), e.packed.begin(), e.packed.end());
}

uint32_t rarDosTime(std::time_t t)
{
    std::tm tm{};
    // The format counts years from 1980. Earlier or unconvertible times become 1 January 1980:
    // month 1 << 21 plus day 1 << 16 is 0x00210000.
    if (!localtime_r(&t, &tm) || tm.tm_year < 80)
        return 0x00210000;
    // Seconds are kept in steps of two, so 59 is written as 29 and reads back as 58.
    return static_cast<uint32_t>((tm.tm_year - 80) << 25 | (tm.tm_mon + 1) << 21 | tm.tm_mday << 16 |
                                 tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
}

// ---------------------------------------------------------------------------
// Huffman codes.
namespace {

// Code lengths of at most maxLen bits for the given symbol counts; a symbol of
// count 0 gets no code. Over-long codes are avoided by halving the counts.
std::vector<uint8_t> codeLengths(std::vector<uint32_t> freq, int maxLen)
{
    const int n = static_cast<int>(freq.size());
    std::vector<uint8_t> len(static_cast<size_t>(n), 0);
    int used = 0, last = 0;
    for (int s = 0; s < n; ++s)
        if (freq[static_cast<size_t>(s)]) {
            ++used;
            last = s;
        }
    if (used == 0)
        return len;
    // A tree with a single leaf would give it depth 0, meaning no code at all, so a lone symbol
    // gets one bit.
    if (used == 1) {
        len[static_cast<size_t>(last)] = 1;
        return len;
    }
    // Each pass builds a whole Huffman tree from the current counts. If it is too deep, the counts
    // are flattened and the tree is built again.
    for (;;) {
        struct Node {
            int left, right; // right holds the symbol of a leaf (left < 0)
        };
        std::vector<Node> nodes;
        using Item = std::pair<uint64_t, int>;
        // Smallest weight first. Equal weights are ordered by node index, so the same counts
        // always give the same lengths.
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> pq;
        for (int s = 0; s < n; ++s)
            if (freq[static_cast<size_t>(s)]) {
                nodes.push_back({-1, s});
                pq.push({freq[static_cast<size_t>(s)], static_cast<int>(nodes.size()) - 1});
            }
        while (pq.size() > 1) {
            Item a = pq.top();
            pq.pop();
            Item b = pq.top();
            pq.pop();
            nodes.push_back({a.second, b.second});
            pq.push({a.first + b.first, static_cast<int>(nodes.size()) - 1});
        }
        int maxDepth = 0;
        // Walks the tree with an explicit stack; the depth at which a leaf is reached is its code
        // length.
        std::vector<std::pair<int, int>> stack{{pq.top().second, 0}};
        while (!stack.empty()) {
            auto [i, d] = stack.back();
            stack.pop_back();
            const Node &nd = nodes[static_cast<size_t>(i)];
            if (nd.left < 0) {
                len[static_cast<size_t>(nd.right)] = static_cast<uint8_t>(d);
                maxDepth = std::max(maxDepth, d);
            } else {
                stack.push_back({nd.left, d + 1});
                stack.push_back({nd.right, d + 1});
            }
        }
        if (maxDepth <= maxLen)
            return len;
        // Halving narrows the gap between rare and common symbols: counts 1 and 9 become 1 and 4,
        // then 1 and 2. Used symbols never fall to 0, which would cost them their code, and once
        // all counts are 1 the tree is balanced.
        for (auto &f : freq)
            if (f)
                f = std::max<uint32_t>(1, f >> 1);
    }
}

// A canonical code: codes given out by length, then by symbol order.
struct Code {
    std::vector<uint8_t> len;
    std::vector<uint16_t> bits;

    // Lengths must be below 16, the size of the arrays here. Lengths {2, 1, 3, 3} give first codes
    // 0, 10 and 110 for lengths 1, 2 and 3, so the symbols get 10, 0, 110 and 111.
    void assign(std::vector<uint8_t> lengths)
    {
        len = std::move(lengths);
        bits.assign(len.size(), 0);
        uint32_t counts[16] = {}, next[16] = {};
        for (uint8_t l : len)
            ++counts[l];
        // Symbols without a code must not push up the first code of length 1.
        counts[0] = 0;
        uint32_t code = 0;
        for (int l = 1; l < 16; ++l) {
            code = (code + counts[l - 1]) << 1;
            next[l] = code;
        }
        for (size_t s = 0; s < len.size(); ++s)
            if (len[s])
                bits[s] = static_cast<uint16_t>(next[len[s]]++);
    }
    void put(RarBitWriter &w, int sym) const
    {
        w.put(bits[static_cast<size_t>(sym)], len[static_cast<size_t>(sym)]);
    }
    // Bits needed to write symbols with these counts, without their extra bits. The counts may
    // differ from those the code was built from, but there must be no more of them than lengths.
    uint64_t cost(const std::vector<uint32_t> &freq) const
    {
        uint64_t c = 0;
        for (size_t s = 0; s < freq.size(); ++s)
            c += uint64_t(freq[s]) * len[s];
        return c;
    }
};

// Counts for a table: every table can code at least two symbols, so that each
// code is complete.
std::vector<uint8_t> tableLengths(std::vector<uint32_t> freq, int spare)
{
    int used = 0;
    for (uint32_t f : freq)
        used += f != 0;
    // If symbol 5 alone is used, symbol 0 is given a count of 1 and both get one-bit codes. A
    // table with no used symbols is left alone and comes out as all zero lengths.
    if (used == 1) {
        for (size_t s = 0; s < freq.size(); ++s)
            if (!freq[s] && static_cast<int>(s) != spare) {
                freq[s] = 1;
                break;
            }
    }
    return codeLengths(std::move(freq), kMaxCodeLength);
}

int baseIndex(const uint8_t *bases, int n, uint32_t v)
{
    // Finds the last base not above v, the slot whose extra bits cover v. The scan has no lower
    // bound check and relies on the first base being no larger than v.
    int i = n - 1;
    while (bases[i] > v)
        --i;
    return i;
}

int distIndex(uint32_t v)
{
    int i = kDistSymbols - 1;
    while (kDistBase[i] > v)
        --i;
    return i;
}

// ---------------------------------------------------------------------------
// The encoder: mirrors the decoder's state so that every choice it writes is
// read back the same way.

struct LzSym {
    uint16_t main;
    uint16_t sub; // distance or old-distance length symbol; 0xFFFF: none
    uint8_t mainBits, subBits;
    uint32_t mainExtra, subExtra;
};

struct AudioSym {
    uint8_t channel, delta;
};

// oldDist is a ring of four. oldDistPtr only counts up and is masked on use, so the newest
// distance is at (oldDistPtr - 1) & 3. A distance of 0 marks a slot not yet filled.
struct LzState {
    uint32_t oldDist[4] = {};
    uint32_t oldDistPtr = 0;
    uint32_t lastDist = 0, lastLength = 0;
};

struct AudioState {
    AudioChannel ch[4];
    int channelDelta = 0;
    int curChannel = 0;
};

constexpr uint32_t kMaxMatch = 257;
constexpr uint32_t kMaxDistance = kWindowSize - 1;

class Rar20Encoder {
public:
    explicit Rar20Encoder(const RarWriterOptions &o)
        : opt_(o), head3_(1 << 16, kNone), head2_(1 << 16, kNone), prev_(kWindowSize, kNone)
    {
    }

    // Encodes the next entry of the stream; the first one reads tables at its
    // start, later ones (solid entries) begin with a table change.
    std::vector<uint8_t> encodeEntry(const std::vector<uint8_t> &data)
    {
        const int64_t begin = static_cast<int64_t>(hist_.size());
        // Positions are stored as 32-bit numbers with kNone meaning no position, so no real
        // position may reach that value.
        if (hist_.size() + data.size() >= kNone)
            throw std::invalid_argument("solid stream of 4 GiB or more");
        // Earlier entries stay in the history, which lets matches reach back into them and keeps
        // positions counted from the start of the stream.
        hist_.insert(hist_.end(), data.begin(), data.end());
        RarBitWriter w;
        const int64_t end = static_cast<int64_t>(hist_.size());
        // A block size of 0 would never advance the loop.
        const size_t bs = std::max<size_t>(opt_.blockSize, 1);
        for (int64_t b = begin; b < end; b += static_cast<int64_t>(bs))
            encodeBlock(w, b, std::min<int64_t>(end, b + static_cast<int64_t>(bs)));
        return w.finish();
    }

private:
    // --- matches
    static uint32_t hash3(const uint8_t *p) { return (uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]) * 2654435761u >> 16; }
    static uint32_t key2(const uint8_t *p) { return uint32_t(p[0]) << 8 | p[1]; }

    // Makes p findable by later searches. Positions must be inserted in increasing order, each
    // once, because a chain is followed from newer to older. The last positions of the history
    // lack the bytes for a full key and are skipped.
    void insert(int64_t p)
    {
        const uint8_t *d = hist_.data();
        const int64_t n = static_cast<int64_t>(hist_.size());
        if (p + 1 < n)
            head2_[key2(d + p)] = static_cast<uint32_t>(p);
        if (p + 2 < n) {
            uint32_t h = hash3(d + p);
            // prev_ is a ring over the window: storing p overwrites the link of the position one
            // window earlier.
            prev_[static_cast<size_t>(p) & kWindowMask] = head3_[h];
            head3_[h] = static_cast<uint32_t>(p);
        }
    }

    // The two ranges may overlap, as the whole entry is already in the history. A run of equal
    // bytes thus matches at distance 1 over its full length.
    uint32_t matchLen(int64_t a, int64_t b, uint32_t maxLen) const
    {
        const uint8_t *d = hist_.data();
        uint32_t l = 0;
        if constexpr (std::endian::native == std::endian::little) {
            for (; l + 8 <= maxLen; l += 8) {
                uint64_t x, y;
                std::memcpy(&x, d + a + l, 8);
                std::memcpy(&y, d + b + l, 8);
                // On a little-endian machine the lowest set bit of the XOR lies in the first
                // differing byte. With 16 trailing zero bits, two more bytes match.
                if (x != y)
                    return l + static_cast<uint32_t>(std::countr_zero(x ^ y) / 8);
            }
        }
        while (l < maxLen && d[a + l] == d[b + l])
            ++l;
        return l;
    }

    struct Match {
        uint32_t len = 0, dist = 0;
    };

    // Follows the hash chain from the newest candidate and returns the longest usable match, or
    // length 0. Position p itself must not be inserted yet, or it would be its own first
    // candidate.
    Match findMatch(int64_t p, uint32_t maxLen) const
    {
        Match best;
        if (maxLen < 3)
            return best;
        const uint8_t *d = hist_.data();
        int64_t cand = head3_[hash3(d + p)];
        uint32_t bestLen = 2;
        for (int depth = opt_.chainDepth; cand != kNone && depth > 0; --depth) {
            const int64_t dist = p - cand;
            // Chains run towards older positions, so the remaining candidates are even farther
            // away.
            if (dist > static_cast<int64_t>(kMaxDistance))
                break;
            // A longer match must agree at this byte, so most hopeless candidates are dropped by
            // one comparison. Different keys can share a hash, which is why matchLen still
            // compares from the start.
            if (d[cand + bestLen] == d[p + bestLen]) {
                uint32_t l = matchLen(cand, p, maxLen);
                // The written length is reduced by 3 and by a bonus that depends on distance. A
                // shorter match would make that number negative. Since l must exceed bestLen, the
                // nearer of two equally long matches wins.
                if (l > bestLen && l >= 3 + matchLengthBonus(static_cast<uint32_t>(dist))) {
                    bestLen = l;
                    best = {l, static_cast<uint32_t>(dist)};
                    if (l == maxLen)
                        break;
                }
            }
            int64_t next = prev_[static_cast<size_t>(cand) & kWindowMask];
            // A link that does not point backwards is either kNone or a slot reused by a newer
            // position, so the chain ends here.
            if (next >= cand)
                break;
            cand = next;
        }
        return best;
    }

    // --- LZ symbols
    static uint32_t extraCostLength(uint32_t coded) { return kLengthBits[baseIndex(kLengthBase, 28, coded)]; }

    void pushDist(LzState &s, uint32_t len, uint32_t dist) const
    {
        s.lastDist = s.oldDist[s.oldDistPtr++ & 3] = dist;
        s.lastLength = len;
    }

    enum class Form { Literal, RepeatLast, OldDist, Short, Normal };
    struct Choice {
        Form form = Form::Literal;
        uint32_t len = 1, dist = 0;
        int old = 0;
        int gain = 0;
    };

    // Picks the form with the largest estimated saving over plain literals. The block's codes do
    // not exist until parsing is done, so fixed guesses stand in for symbol lengths, with the real
    // extra-bit counts added.
    Choice choose(const LzState &s, int64_t p, uint32_t maxLen, const Match &m) const
    {
        Choice best;
        auto consider = [&](Choice c, int cost) {
            // A 5-byte match estimated at 16 bits gains 40 - 16 = 24. A literal counts as 0, and
            // on a tie the form considered first stays.
            c.gain = static_cast<int>(c.len) * 8 - cost;
            if (c.gain > best.gain)
                best = c;
        };
        if (m.len)
            consider({Form::Normal, m.len, m.dist, 0, 0},
                     13 + static_cast<int>(extraCostLength(m.len - 3 - matchLengthBonus(m.dist)) +
                                           kDistBits[distIndex(m.dist - 1)]));
        for (int k = 0; k < 4; ++k) {
            // k = 0 is the newest distance. With oldDistPtr at 5 it reads slot 0, and k = 1 reads
            // slot 3.
            const uint32_t d = s.oldDist[(s.oldDistPtr - 1 - static_cast<uint32_t>(k)) & 3];
            if (d == 0 || d > static_cast<uint64_t>(p) || d > kWindowSize)
                continue;
            uint32_t l = matchLen(p - d, p, maxLen);
            // This form carries no length of its own, so it copies exactly lastLength bytes even
            // when more would match.
            if (d == s.lastDist && s.lastLength >= 2 && l >= s.lastLength)
                consider({Form::RepeatLast, s.lastLength, d, 0, 0}, 7);
            if (l >= 2 + oldDistLengthBonus(d))
                consider({Form::OldDist, l, d, k, 0}, 11 + static_cast<int>(extraCostLength(l - 2 - oldDistLengthBonus(d))));
        }
        // A two-byte copy is tried only when nothing better was found. The length test keeps both
        // key bytes inside the block.
        if (best.form == Form::Literal && maxLen >= 2) {
            const int64_t c = head2_[key2(hist_.data() + p)];
            if (c != kNone && p - c <= 256)
                consider({Form::Short, 2, static_cast<uint32_t>(p - c), 0, 0},
                         9 + kShortBits[baseIndex(kShortBase, 8, static_cast<uint32_t>(p - c - 1))]);
        }
        return best;
    }

    // Splits a choice into symbols and extra bits, then updates the state. The choice must come
    // from choose with this same state, because c.old counts back from the newest distance.
    LzSym symbolFor(LzState &s, const Choice &c, const uint8_t *d, int64_t p) const
    {
        LzSym y{0, 0xFFFF, 0, 0, 0, 0};
        switch (c.form) {
        case Form::Literal:
            // Literals leave the old distances and the last length as they were.
            y.main = d[p];
            return y;
        case Form::RepeatLast:
            y.main = kRepeatLast;
            break;
        case Form::OldDist: {
            y.main = static_cast<uint16_t>(kOldDistFirst + c.old);
            uint32_t coded = c.len - 2 - oldDistLengthBonus(c.dist);
            int ls = baseIndex(kLengthBase, 28, coded);
            y.sub = static_cast<uint16_t>(ls);
            y.subBits = kLengthBits[ls];
            y.subExtra = coded - kLengthBase[ls];
            break;
        }
        case Form::Short: {
            int ss = baseIndex(kShortBase, 8, c.dist - 1);
            y.main = static_cast<uint16_t>(kShortFirst + ss);
            y.mainBits = kShortBits[ss];
            y.mainExtra = c.dist - 1 - kShortBase[ss];
            break;
        }
        case Form::Normal: {
            uint32_t coded = c.len - 3 - matchLengthBonus(c.dist);
            int ls = baseIndex(kLengthBase, 28, coded);
            y.main = static_cast<uint16_t>(kLengthFirst + ls);
            y.mainBits = kLengthBits[ls];
            y.mainExtra = coded - kLengthBase[ls];
            int ds = distIndex(c.dist - 1);
            y.sub = static_cast<uint16_t>(ds);
            y.subBits = kDistBits[ds];
            y.subExtra = c.dist - 1 - kDistBase[ds];
            break;
        }
        }
        // Each copying form records its distance, repeats and old distances included. This comes
        // after the index c.old is written, since the push shifts what that index means.
        pushDist(s, c.len, c.dist);
        return y;
    }

    // Parses [b, e) into LZ symbols, starting from and updating state s.
    std::vector<LzSym> parseLz(LzState &s, int64_t b, int64_t e)
    {
        std::vector<LzSym> out;
        const uint8_t *d = hist_.data();
        int64_t p = b;
        Match next;
        bool haveNext = false;
        while (p < e) {
            // Matches stop at the block's end, so the symbols cover exactly [b, e) and another
            // block type can follow.
            const uint32_t maxLen = static_cast<uint32_t>(std::min<int64_t>(kMaxMatch, e - p));
            // Reuses the search already made for this position by the lazy step, which had the
            // same length limit.
            Match m = haveNext ? next : findMatch(p, maxLen);
            haveNext = false;
            Choice c = choose(s, p, maxLen, m);
            if (c.form == Form::Normal && c.len < 32 && p + 1 < e) {
                // One step of lazy matching: a clearly longer match next time wins.
                insert(p);
                // Position p went into the chains first, so the search at p + 1 can find a match
                // at distance 1.
                const uint32_t maxNext = static_cast<uint32_t>(std::min<int64_t>(kMaxMatch, e - p - 1));
                next = findMatch(p + 1, maxNext);
                haveNext = true;
                // With 5 bytes matched here, the next position must offer at least 7. The literal
                // then costs its turn, and haveNext stays set so that the found match is weighed
                // in the next round.
                if (next.len > c.len + 1) {
                    out.push_back(symbolFor(s, Choice{}, d, p));
                    ++p;
                    continue;
                }
                out.push_back(symbolFor(s, c, d, p));
                // Starts one further on because p was inserted before the lazy search.
                for (int64_t q = p + 1; q < p + c.len; ++q)
                    insert(q);
                p += c.len;
                // The saved match belonged to p + 1, which this copy has passed.
                haveNext = false;
                continue;
            }
            out.push_back(symbolFor(s, c, d, p));
            for (int64_t q = p; q < p + static_cast<int64_t>(c.len); ++q)
                insert(q);
            p += c.len;
        }
        return out;
    }

    // --- audio symbols
    std::vector<AudioSym> parseAudio(AudioState &a, int channels, int64_t b, int64_t e) const
    {
        std::vector<AudioSym> out;
        out.reserve(static_cast<size_t>(e - b));
        // The previous audio block may have used more channels than this one.
        if (a.curChannel >= channels)
            a.curChannel = 0;
        const uint8_t *d = hist_.data();
        for (int64_t p = b; p < e; ++p) {
            AudioChannel &v = a.ch[a.curChannel];
            uint8_t predicted = v.predict(a.channelDelta);
            // The difference wraps modulo 256: predicted 3 and actual 5 give 254, and the reader
            // gets back 3 - 254 = 5. The prediction is made before update sees the byte, as a
            // reader does not have it yet at that point.
            uint8_t delta = static_cast<uint8_t>(predicted - d[p]);
            v.update(delta, d[p], a.channelDelta);
            out.push_back({static_cast<uint8_t>(a.curChannel), delta});
            if (++a.curChannel >= channels)
                a.curChannel = 0;
        }
        return out;
    }

    // --- tables
    struct TablePlan {
        std::vector<uint8_t> lengths; // all code lengths of the block, in table order
        bool audio = false;
        int channels = 1;
    };

    // Writes a table read: flags, the bit-length code, then the code lengths as
    // changes against the previous table (when it had the same size) with runs.
    void writeTables(RarBitWriter &w, const TablePlan &t)
    {
        const int size = static_cast<int>(t.lengths.size());
        // lastTableSize_ starts at 0, so the first table is written in full. Without a kept table
        // the base is all zeros and the changes are the lengths themselves.
        const bool keep = lastTableSize_ == size;
        uint8_t base[kMaxTableSize] = {};
        if (keep)
            std::memcpy(base, oldTable_, static_cast<size_t>(size));
        struct Item {
            uint8_t sym;
            uint8_t bits;
            uint8_t extra;
        };
        std::vector<Item> items;
        const auto &L = t.lengths;
        for (int i = 0; i < size;) {
            const uint8_t v = L[static_cast<size_t>(i)];
            int run = 1;
            if (v == 0) {
                while (i + run < size && run < 138 && L[static_cast<size_t>(i + run)] == 0)
                    ++run;
                // Symbol 18 covers 11 to 138 zeros in 7 bits and symbol 17 covers 3 to 10 in 3
                // bits. A run of 200 becomes 138 and then 62. One or two zeros are written as
                // single changes.
                if (run >= 11) {
                    items.push_back({18, 7, static_cast<uint8_t>(run - 11)});
                    i += run;
                    continue;
                }
                if (run >= 3) {
                    run = std::min(run, 10);
                    items.push_back({17, 3, static_cast<uint8_t>(run - 3)});
                    i += run;
                    continue;
                }
            } else if (i > 0 && v == L[static_cast<size_t>(i - 1)]) {
                // Symbol 16 repeats the length just before it in this new table, not in the old
                // one, 3 to 6 times. It therefore cannot come first.
                run = 0;
                while (i + run < size && run < 6 && L[static_cast<size_t>(i + run)] == v)
                    ++run;
                if (run >= 3) {
                    items.push_back({16, 2, static_cast<uint8_t>(run - 3)});
                    i += run;
                    continue;
                }
            }
            // Changes are taken modulo 16: from 5 to 3 is written as 14, and 5 + 14 gives 3 again
            // in four bits.
            items.push_back({static_cast<uint8_t>((v - base[i]) & 15), 0, 0});
            ++i;
        }
        std::vector<uint32_t> freq(kBitLenSymbols, 0);
        for (const Item &it : items)
            ++freq[it.sym];
        Code bl;
        bl.assign(tableLengths(freq, -1));

        w.put(t.audio ? 1 : 0, 1);
        w.put(keep ? 1 : 0, 1);
        if (t.audio)
            w.put(static_cast<uint32_t>(t.channels - 1), 2);
        for (int s = 0; s < kBitLenSymbols; ++s)
            w.put(bl.len[static_cast<size_t>(s)], 4);
        for (const Item &it : items) {
            bl.put(w, it.sym);
            w.put(it.extra, it.bits);
        }
        // Later tables are coded against this one, so it must be remembered exactly as a reader
        // would hold it.
        std::memcpy(oldTable_, L.data(), static_cast<size_t>(size));
        lastTableSize_ = size;
    }

    uint64_t tableCost(const TablePlan &t)
    {
        // Measured by writing it with the table state put back afterwards.
        uint8_t saved[kMaxTableSize];
        // Saves the whole array, not just the part in use, since the trial may write a table of
        // another size.
        std::memcpy(saved, oldTable_, sizeof saved);
        const int savedSize = lastTableSize_;
        RarBitWriter w;
        writeTables(w, t);
        std::memcpy(oldTable_, saved, sizeof saved);
        lastTableSize_ = savedSize;
        return w.bitCount();
    }

    struct LzPlan {
        TablePlan table;
        Code main, dist, rep;
        uint64_t bits = 0;
    };

    LzPlan planLz(const std::vector<LzSym> &syms)
    {
        std::vector<uint32_t> fm(kMainSymbols, 0), fd(kDistSymbols, 0), fr(kRepSymbols, 0);
        uint64_t extra = 0;
        for (const LzSym &y : syms) {
            ++fm[y.main];
            extra += y.mainBits + y.subBits;
            // Main symbols from kLengthFirst on take their second symbol from the distance table,
            // old-distance symbols from the repeat table. encodeBlock makes the same test when
            // writing.
            if (y.sub != 0xFFFF)
                ++(y.main >= kLengthFirst ? fd : fr)[y.sub];
        }
        // The change to the next block is announced with this block's code, so the symbol must
        // have a code even though it is not among syms.
        ++fm[kTableChange];
        LzPlan p;
        p.main.assign(tableLengths(fm, kTableChange));
        p.dist.assign(tableLengths(fd, -1));
        p.rep.assign(tableLengths(fr, -1));
        // The three tables are sent as one list, and their order here is the order in which the
        // lengths are written.
        p.table.lengths = p.main.len;
        p.table.lengths.insert(p.table.lengths.end(), p.dist.len.begin(), p.dist.len.end());
        p.table.lengths.insert(p.table.lengths.end(), p.rep.len.begin(), p.rep.len.end());
        p.bits = p.main.cost(fm) + p.dist.cost(fd) + p.rep.cost(fr) + extra + tableCost(p.table);
        return p;
    }

    struct AudioPlan {
        TablePlan table;
        Code codes[4];
        uint64_t bits = 0;
    };

    AudioPlan planAudio(const std::vector<AudioSym> &syms, int channels)
    {
        std::vector<std::vector<uint32_t>> f(static_cast<size_t>(channels), std::vector<uint32_t>(kAudioSymbols, 0));
        for (const AudioSym &y : syms)
            ++f[y.channel][y.delta];
        AudioPlan p;
        p.table.audio = true;
        p.table.channels = channels;
        for (int c = 0; c < channels; ++c) {
            auto &fc = f[static_cast<size_t>(c)];
            // Each channel needs a code for the table change, because it is written with the code
            // of whichever channel is current when the block ends.
            ++fc[kAudioTableChange];
            p.codes[c].assign(tableLengths(fc, kAudioTableChange));
            p.table.lengths.insert(p.table.lengths.end(), p.codes[c].len.begin(), p.codes[c].len.end());
            p.bits += p.codes[c].cost(fc);
        }
        p.bits += tableCost(p.table);
        return p;
    }

    // Announces new tables with the current ones (not before the stream's first).
    void writeTableChange(RarBitWriter &w)
    {
        // A reader expects tables at the very start, and there is no code yet in which to announce
        // them.
        if (!tablesWritten_)
            return;
        if (audioBlock_)
            audioCodes_[audio_.curChannel].put(w, kAudioTableChange);
        else
            mainCode_.put(w, kTableChange);
    }

    void encodeBlock(RarBitWriter &w, int64_t b, int64_t e)
    {
        // Parsing works on a copy, because a reader does not advance its LZ state over a block
        // sent as audio.
        LzState lz = lz_;
        std::vector<LzSym> lzSyms;
        LzPlan lzPlan;
        const bool tryLz = opt_.audio != RarAudioMode::Always;
        if (tryLz) {
            lzSyms = parseLz(lz, b, e);
            lzPlan = planLz(lzSyms);
        } else {
            for (int64_t p = b; p < e; ++p)
                insert(p);
        }
        int bestChannels = 0;
        AudioState bestAudio;
        std::vector<AudioSym> bestSyms;
        AudioPlan bestPlan;
        if (opt_.audio != RarAudioMode::Never) {
            for (int c = 1; c <= 4; ++c) {
                AudioState a = audio_;
                std::vector<AudioSym> syms = parseAudio(a, c, b, e);
                AudioPlan plan = planAudio(syms, c);
                // The first audio plan has to beat LZ, or is accepted outright when LZ is not
                // tried. Later ones have to beat the best so far, so ties keep LZ or the smaller
                // channel count.
                const uint64_t limit = bestChannels ? bestPlan.bits : (tryLz ? lzPlan.bits : UINT64_MAX);
                if (plan.bits < limit) {
                    bestChannels = c;
                    bestAudio = a;
                    bestSyms = std::move(syms);
                    bestPlan = std::move(plan);
                }
            }
        }
        // Must run before the codes and audio_ are replaced below: the announcement belongs to the
        // previous block's code and current channel.
        writeTableChange(w);
        if (bestChannels) {
            writeTables(w, bestPlan.table);
            audio_ = bestAudio;
            for (int c = 0; c < bestChannels; ++c)
                audioCodes_[c] = bestPlan.codes[c];
            for (const AudioSym &y : bestSyms)
                audioCodes_[y.channel].put(w, y.delta);
            audioBlock_ = true;
        } else {
            writeTables(w, lzPlan.table);
            lz_ = lz;
            mainCode_ = lzPlan.main;
            for (const LzSym &y : lzSyms) {
                // Extra bits directly follow their own symbol: main symbol, its bits, then the
                // second symbol and its bits.
                mainCode_.put(w, y.main);
                w.put(y.mainExtra, y.mainBits);
                if (y.sub != 0xFFFF) {
                    (y.main >= kLengthFirst ? lzPlan.dist : lzPlan.rep).put(w, y.sub);
                    w.put(y.subExtra, y.subBits);
                }
            }
            audioBlock_ = false;
        }
        tablesWritten_ = true;
    }

    RarWriterOptions opt_;
    std::vector<uint8_t> hist_;
    // Positions in the stream of the last 3-byte and 2-byte keys, and the chain
    // of earlier positions with the same 3-byte hash.
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    std::vector<uint32_t> head3_, head2_, prev_;

    LzState lz_;
    AudioState audio_;
    bool audioBlock_ = false;
    bool tablesWritten_ = false;
    Code mainCode_;
    Code audioCodes_[4];
    uint8_t oldTable_[kMaxTableSize] = {};
    int lastTableSize_ = 0;
};

} // namespace

std::vector<uint8_t> writeRar20Archive(const std::vector<RarWriterEntry> &entries, const RarWriterOptions &options)
{
    std::vector<uint8_t> out;
    appendRarMarkerAndMainHeader(out, options.solid ? 0x08 : 0x00);
    std::unique_ptr<Rar20Encoder> solidEncoder;
    for (const RarWriterEntry &e : entries) {
        if (e.name.size() > 259)
            throw std::invalid_argument("entry name longer than 259 bytes: " + e.name.substr(0, 64) + "...");
        if (e.data.size() > 0xFFFFFFFFu)
            throw std::invalid_argument("entry of 4 GiB or more: " + e.name);
        RarRawEntry r;
        r.name = e.name;
        r.unpSize = static_cast<uint32_t>(e.data.size());
        r.fileCRC = rarCrc32(e.data.data(), e.data.size());
        r.hostOS = options.hostOS;
        r.fileTime = e.fileTime;
        r.fileAttr = e.fileAttr;
        r.flags = 0x8000 | 0x80; // packed data follows; 1 MiB dictionary
        // Empty entries are stored too, so they neither start the solid encoder nor count as its
        // first entry.
        if (options.store || e.store || e.data.empty()) {
            r.method = 0x30;
            r.packed = e.data;
        } else {
            r.method = 0x33;
            if (!options.solid) {
                r.packed = Rar20Encoder(options).encodeEntry(e.data);
            } else {
                // The decoder state runs on from the previous compressed entry
                // (stored entries do not touch it); the first one starts it.
                if (solidEncoder)
                    r.flags |= 0x10;
                else
                    solidEncoder = std::make_unique<Rar20Encoder>(options);
                // For a stored entry followed by two compressed ones, only the third gets flag
                // 0x10. The existence of solidEncoder is what records that the stream has begun.
                r.packed = solidEncoder->encodeEntry(e.data);
            }
        }
        // The header holds this size in 32 bits, and compressed output can be larger than its
        // input.
        if (r.packed.size() > 0xFFFFFFFFu)
            throw std::invalid_argument("packed entry of 4 GiB or more: " + e.name);
        appendRarFileBlock(out, r);
    }
    return out;
}
