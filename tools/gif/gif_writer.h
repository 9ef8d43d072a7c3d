// A GIF89a writer for one still image of palette indexes, for the tools that
// draw the game's GIF resources.
#pragma once

#include <cstdint>
#include <vector>

struct TGifColor {
    uint8_t r, g, b;
};

// LZW codes of the pixels (each below 1 << minCodeSize) with variable code
// widths up to 12 bits, least significant bit first, starting with a clear
// code and ending with the end code; the table starts again when it is full.
std::vector<uint8_t> lzwEncode(const std::vector<uint8_t> &pixels, int32_t minCodeSize);

// The GIF file of a w x h image: one index per pixel, row by row, into the
// palette (1 to 256 colours; the global table is padded to a power of two of
// at least 4 entries). With transparentIndex 0..255 a graphic control block
// marks that index as transparent.
std::vector<uint8_t> encodeGif(const std::vector<uint8_t> &pixels, int32_t w, int32_t h,
                               const std::vector<TGifColor> &palette, int32_t transparentIndex = -1);

