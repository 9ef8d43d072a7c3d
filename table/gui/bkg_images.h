// The background dialog's images: the samples of the eight background
// pictures and the colour field, as the dialog shows them; the field's
// pixels for the colour search are miGammaBitmap (table/backgrounds.h).
#pragma once

#include <QImage>
#include <array>

#include "table/backgrounds.h"

// The samples by picture code - 10, each "<resource folder>/<name>-but.png"
// (a plain grey sample, logged, where one cannot be read).
extern std::array<QImage, kBkgPicCount> arBkgPicSamples;
// The colour field, the very pixels that findGammaPos searches.
extern QImage pGammaImage;

// Loads the samples, miGammaBitmap and pGammaImage.
void loadColorFormImages();
// Releases the nine images and the field's pixels.
void freeColorFormImages();
