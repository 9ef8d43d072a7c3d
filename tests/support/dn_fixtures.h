// Test helpers for downloads: a small jigsaw file and RAR 2.0 archives of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/game_files.h"
#include "foundations/image.h"
#include "foundations/image_codecs.h"
#include "tools/rar/rar_writer.h"

namespace dntest {

// The bytes of a readable jigsaw file of a w x h picture; `shade` makes files
// of the same size differ.
inline std::vector<uint8_t> jigsawBytes(int32_t w = 64, int32_t h = 48, int shade = 0)
{
    auto picture = [&](int32_t pw, int32_t ph) {
        OMyImagePtr img = newImage(pw, ph);
        for (int32_t y = 0; y < ph; ++y)
            for (int32_t x = 0; x < pw; ++x)
                setPixelRGB(*img, x, y, ((x * 5 + shade) & 255) | ((y * 3) & 255) << 8 | 0x400000);
        std::vector<uint8_t> out;
        encodePicture(*img, TImageFileType::PNG, out);
        return out;
    };
    return encodeJigFile(w, h, 0, picture(w / 2, h / 2), "a test jigsaw", picture(w, h));
}

// A jigsaw file whose header, thumbnail and description are sound but whose
// picture is not: a PNG file cut off in the middle of its image data.
inline std::vector<uint8_t> damagedPictureJigsawBytes(int32_t w = 64, int32_t h = 48)
{
    const std::vector<uint8_t> good = jigsawBytes(w, h);
    TMemorySource src(good.data(), good.size());
    TJigHeader header;
    parseJigHeader(src, header, true);
    std::vector<uint8_t> thumb;
    encodePicture(*header.thumb, TImageFileType::PNG, thumb);
    TJigBody body;
    parseJigBody(src, header.BodyPos, w, h, body);
    std::vector<uint8_t> picture;
    encodePicture(*body.picture, TImageFileType::PNG, picture);
    picture.resize(picture.size() / 2);
    return encodeJigFile(w, h, 0, thumb, body.text, picture);
}

// A RAR 2.0 archive of the named entries (compressed; solid when asked).
inline std::vector<uint8_t> rarOf(const std::vector<std::pair<std::string, std::vector<uint8_t>>> &entries,
                                  bool solid = false)
{
    std::vector<RarWriterEntry> list;
    for (const auto &[name, data] : entries) {
        RarWriterEntry e;
        e.name = name;
        e.data = data;
        list.push_back(std::move(e));
    }
    RarWriterOptions opt;
    opt.solid = solid;
    return writeRar20Archive(list, opt);
}

// The archive the download server keeps for a title, as the server kit makes
// them: a credits text, then the jigsaw, solid.
inline std::vector<uint8_t> serverArchive(const std::string &title, const std::vector<uint8_t> &jig)
{
    return rarOf({{title + ".txt", {'c'}}, {title + ".tlv", jig}}, true);
}

} // namespace dntest
