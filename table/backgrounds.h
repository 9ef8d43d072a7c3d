// The backgrounds of the six table windows (the two sides and the four
// pockets): a colour 0x00BBGGRR or one of eight background pictures (codes
// 10..17), of which one at a time is loaded at the table's size; and the
// colour field of the background dialog with its colour rule and its search.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "foundations/image.h"

// The background windows: indexes 0..5.
constexpr int32_t kBkgWinCount = 6;
// The first picture code and the number of pictures.
constexpr int32_t kBkgPicFirst = 10;
constexpr int32_t kBkgPicCount = 8;
// The grey that stands in for a second picture, and that is shown where a
// picture cannot be loaded.
constexpr int32_t kBkgPicGrey = 0x989898;
// The pictures' size as shipped: a table of this size takes them unscaled.
constexpr int32_t kBkgPicW = 1600, kBkgPicH = 1200;

// The names of the pictures, by code - 10: "<name>-1600.jpg" and its sample
// "<name>-but.png" in the resource folder.
extern const std::array<const char *, kBkgPicCount> arBkgPicNames;

// The loaded picture at table size and its code (0 none).
extern OMyImagePtr miBkgPicture;
extern int32_t iBkgPicLoaded;

bool isBkgPicCode(int32_t v);

// The stored value of table window i (0..5) in the background record
// rBkgColors (table/game_state.h), and its change; out of range reads the
// default grey and writes nothing.
int32_t bkgWinValue(int32_t i);
void setBkgWinValue(int32_t i, int32_t v);

// Makes miBkgPicture hold the picture of the code at the table's size
// (iTableW x iTableH) and hands it to the GUI for its texture. False for a
// code outside 10..17, and (logged) when the file is missing or broken or the
// table too large for an image: then no picture is loaded.
bool loadBkgPicture(int32_t code);
// The loaded picture for drawing, made again when its texture and pixels went
// with a lost context; null when none is loaded.
OMyImage *currentBkgPicture();
void freeBkgPicture();

// Stores and applies one window's background (window index 0..5; others are
// refused). A window with a picture code whose picture is not there shows
// the grey kBkgPicGrey and keeps its code.
void setWinBkgColor(int32_t i, int32_t v);
// Applies all six stored backgrounds: the first picture code in window order
// stays, every later, different picture code becomes kBkgPicGrey (stored too).
void applyAllBkgColors();

// --- the colour field of the background dialog, 300 x 300 points

constexpr int32_t kGammaW = 300, kGammaH = 300;
// The six hue segments {r0, g0, b0, dr, dg, db}: red -> magenta -> blue ->
// cyan -> green -> yellow -> red.
extern const int32_t GammaHueTable[6][6];
// The colour at (x, y) of the field (x, y clamped to 0..300): the hue across,
// lightened to white above row 150 and darkened to black below it.
bool gammaColorAt(int32_t x, int32_t y, int32_t &r, int32_t &g, int32_t &b);
// The field's image as gammaColorAt paints it, kGammaW x kGammaH RGB.
OMyImagePtr makeGammaImage();

// The field as pixels, for the search; empty until loaded.
extern OMyImagePtr miGammaBitmap;
// miGammaBitmap := "<resource folder>/col-gamma.png"; when that is missing
// or broken (logged), the field painted by makeGammaImage.
void loadGammaBitmap();
void freeGammaBitmap();
// Where in the field the colour lies: the pixel whose R, G and B each differ
// from it by at most 5 with the smallest sum of differences, the first in
// row order on ties; false when there is none or the field is empty.
bool findGammaPos(int32_t colour, int32_t &x, int32_t &y);
