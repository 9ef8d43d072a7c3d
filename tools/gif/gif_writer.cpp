/*
 * Builds a complete single-image GIF in memory. encodeGif lays out the header, a padded colour
 * table, an optional transparency block and the image descriptor, then has lzwEncode compress the
 * pixels and cuts the result into length-prefixed blocks. Both must agree on the minimum code
 * size, which is derived from the table size.
 */
#include "tools/gif/gif_writer.h"

#include <algorithm>
#include <cstddef>

std::vector<uint8_t> lzwEncode(const std::vector<uint8_t> &pixels, int32_t minCodeSize) {
    const int32_t clear = 1 << minCodeSize, eoi = clear + 1, colours = 1 << minCodeSize;
    // A direct lookup from (prefix code, next pixel) to the code of the longer string, with -1 for
    // none.
    std::vector<int32_t> dict(size_t(4096) * size_t(colours));
    int32_t next = 0, codeSize = 0;
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int32_t bits = 0;
    // At most 7 bits wait here between calls and a code adds up to 12, so 32 bits are enough.
    auto put = [&](int32_t code) {
        acc |= uint32_t(code) << bits;
        bits += codeSize;
        while (bits >= 8) {
            out.push_back(uint8_t(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    };
    auto reset = [&] {
        std::fill(dict.begin(), dict.end(), -1);
        next = eoi + 1;
        codeSize = minCodeSize + 1;
    };
    reset();
    put(clear);
    int32_t prefix = pixels.empty() ? 0 : pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
        const int32_t c = pixels[i];
        int32_t &entry = dict[size_t(prefix) * size_t(colours) + size_t(c)];
        if (entry >= 0) {
            prefix = entry;
            continue;
        }
        put(prefix);
        if (next < 4096) {
            entry = next++;
            // The decoder adds each entry one code later, so the width grows only once next passes
            // the power of two. With minCodeSize 2, codes start at 3 bits and widen after entry 8
            // is added (next = 9).
            if (next > (1 << codeSize) && codeSize < 12) ++codeSize;
        } else {
            // The clear code goes out at the old width, so it has to precede the reset.
            put(clear);
            reset();
        }
        prefix = c;
    }
    put(prefix);
    put(eoi);
    if (bits > 0) out.push_back(uint8_t(acc & 0xFF));
    return out;
}

std::vector<uint8_t> encodeGif(const std::vector<uint8_t> &pixels, int32_t w, int32_t h,
                               const std::vector<TGifColor> &palette, int32_t transparentIndex) {
    // Table size 2^(sizeBits + 1), at least 4 entries (LZW needs a minimum
    // code size of 2).
    int32_t sizeBits = 1;
    while ((1 << (sizeBits + 1)) < int32_t(palette.size()) && sizeBits < 7) ++sizeBits;
    // Five colours give sizeBits 2 and a table of 8.
    const int32_t tableSize = 1 << (sizeBits + 1);

    std::vector<uint8_t> g = {'G', 'I', 'F', '8', '9', 'a'};
    auto u16 = [&](int32_t v) {
        g.push_back(uint8_t(v & 0xFF));
        g.push_back(uint8_t(v >> 8));
    };
    u16(w);
    u16(h);
    g.push_back(uint8_t(0xF0 | sizeBits));  // global colour table, 8-bit colour resolution
    g.push_back(0);                         // background index
    g.push_back(0);                         // no aspect ratio
    for (int32_t i = 0; i < tableSize; ++i) {
        const TGifColor c = i < int32_t(palette.size()) ? palette[size_t(i)] : TGifColor{0, 0, 0};
        g.insert(g.end(), {c.r, c.g, c.b});
    }
    if (transparentIndex >= 0 && transparentIndex < 256) {
        g.insert(g.end(), {0x21, 0xF9, 4, 0x01, 0, 0, uint8_t(transparentIndex), 0});
    }
    g.push_back(0x2C);
    u16(0);
    u16(0);
    u16(w);
    u16(h);
    g.push_back(0);  // no local table, not interlaced
    const int32_t minCodeSize = sizeBits + 1;
    g.push_back(uint8_t(minCodeSize));
    const std::vector<uint8_t> data = lzwEncode(pixels, minCodeSize);
    // A block's length is one byte: 600 bytes become blocks of 255, 255 and 90.
    for (size_t i = 0; i < data.size(); i += 255) {
        const size_t n = std::min<size_t>(255, data.size() - i);
        g.push_back(uint8_t(n));
        g.insert(g.end(), data.begin() + std::ptrdiff_t(i), data.begin() + std::ptrdiff_t(i + n));
    }
    g.push_back(0);
    g.push_back(0x3B);
    return g;
}
