// The platform side of the program's image: QImage views and copies of an
// OMyImage for drawing with QPainter and for showing in dialogs.
#pragma once

#include <QImage>
#include <string>

#include "foundations/image.h"

// The image becomes a copy of a platform picture, normalised as decoded
// pictures are (8-bit R, G, B or R, G, B, A; with bConvert always RGBA). A
// null or over-large picture leaves it empty and returns false. (Defined
// beside the decoders, which share the normalisation.)
bool createFromImage(OMyImage &img, const QImage &picture, bool bConvert, std::string *error = nullptr);

// A QImage over the image's own pixel memory (no copy): what QPainter draws
// into it lands in the image's bytes. Format_RGBA8888 for images with alpha,
// Format_RGB888 otherwise; a null QImage when the image has no pixels. The
// view must not outlive the image's pixels, and must not be handed to code
// that keeps it (a copy of the view detaches from the image).
QImage imageBitmapView(OMyImage &img);

// A new platform image with the image's pixels, independent of it (the
// thumbnail copy shown by dialogs). A null QImage when there are no pixels.
QImage copyNSImage(const OMyImage &img);
