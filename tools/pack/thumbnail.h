// Thumbnails for the jigsaw library: a picture shrunk into a box with smooth
// filtering and stored as a JPEG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A box "WxH", or "N" for N x N. False for anything else or a side below 1.
bool parseThumbBox(const std::string &text, int32_t &w, int32_t &h);

// The picture file's bytes shrunk (never enlarged) into w x h keeping the
// aspect ratio, upright by its EXIF orientation, as JPEG bytes. False, with
// the reason in *error, when the picture cannot be read or encoded, or the
// codec reports its data as damaged.
bool makeThumbnailJpeg(const std::vector<uint8_t> &picture, int32_t w, int32_t h, std::vector<uint8_t> &out,
                       std::string *error);

