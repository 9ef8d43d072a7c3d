// The pixel pattern of the decoder test pictures, shared by the program that
// writes them and the tests that read them back.
#pragma once

#include <cstdint>

namespace fixture {

// 5 x 3: an odd width, so that 3-byte rows need padding.
constexpr int kW = 5;
constexpr int kH = 3;

inline uint8_t red(int x, int y) { return static_cast<uint8_t>(40 * x + 10 + y); }
inline uint8_t green(int x, int y) { return static_cast<uint8_t>(80 * y + 20 + x); }
inline uint8_t blue(int x, int y) { return static_cast<uint8_t>(30 * x * y + 5); }
inline uint8_t alpha(int x, int y) { return static_cast<uint8_t>(255 - 50 * ((x + 2 * y) % 5)); }
inline uint8_t grey(int x, int y) { return static_cast<uint8_t>(40 * x + 60 * y + 7); }

// The palette pictures: four entries, index (x + y) % 4.
inline int paletteIndex(int x, int y) { return (x + y) % 4; }
constexpr uint32_t kPalette[4] = {0xFF102030, 0xFFF0E0D0, 0x80336699, 0x00FFFFFF}; // 0xAARRGGBB

// The EXIF picture: 16 x 8, left half red, right half blue, stored with
// orientation 6 (shown turned 90 degrees clockwise: 8 x 16, red on top).
constexpr int kExifW = 16;
constexpr int kExifH = 8;

} // namespace fixture
