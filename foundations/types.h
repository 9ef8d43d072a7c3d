// Base value types shared by every subsystem of the game.
#pragma once

#include <cstddef>
#include <cstdint>

// Integer rectangle with a top-left origin; R = L + W - 1 and B = T + H - 1
// (right and bottom edges inclusive). The empty rectangle has its four edges
// at -10000 and no size. Written raw into saved games, so its layout is fixed.
struct TMyRect {
    int32_t L, T, R, B, W, H;
};
static_assert(sizeof(TMyRect) == 24);
static_assert(offsetof(TMyRect, L) == 0 && offsetof(TMyRect, T) == 4 && offsetof(TMyRect, R) == 8 &&
              offsetof(TMyRect, B) == 12 && offsetof(TMyRect, W) == 16 && offsetof(TMyRect, H) == 20);

struct POINT {
    int32_t x, y;
};
static_assert(sizeof(POINT) == 8);

struct SIZE {
    int32_t cx, cy;
};
static_assert(sizeof(SIZE) == 8);

// Bare inclusive edges, no size: bounding boxes of fills, knobs and figures.
struct TEdgeRect {
    int32_t l, t, r, b;
};
static_assert(sizeof(TEdgeRect) == 16);

// A play window's background colour; components hold 0..255.
struct RGBColor {
    uint16_t red, green, blue;
};
static_assert(sizeof(RGBColor) == 6);

// The edge value that marks an unset edge.
constexpr int32_t kUnsetEdge = -10000;
