// Makes a jigsaw file that the game reads: the picture file is stored as it
// is (any format the game decodes), with a JPEG thumbnail made from it and an
// optional description.
//
//   tolva-pack PICTURE OUT.tlv [--description TEXT] [--thumb SIZE]
//
// SIZE is the thumbnail's box, "WxH" or "N" for N x N (default 240x180, the
// open dialog's preview). The description is ASCII text.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/game_files.h"
#include "foundations/image.h"
#include "foundations/image_codecs.h"
#include "foundations/utils.h"
#include "tools/pack/thumbnail.h"
#include "tools/tool_kit.h"

namespace {

const char *const kTool = "tolva-pack";
const char *const kUsage =
    "usage: tolva-pack PICTURE OUT.tlv [--description TEXT] [--thumb WxH]\n"
    "  Makes a jigsaw file of the picture with a JPEG thumbnail (default box 240x180)\n"
    "  and an ASCII description.\n";

int usage(const std::string &why) { return toolkit::usageError(kTool, kUsage, why); }

int run(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string picturePath, outPath, description;
    int32_t thumbW = 240, thumbH = 180;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--description" && i + 1 < args.size()) {
            description = args[++i];
        } else if (args[i] == "--thumb" && i + 1 < args.size()) {
            if (!parseThumbBox(args[++i], thumbW, thumbH)) return usage("--thumb needs a box WxH or N");
        } else if (!args[i].empty() && args[i][0] == '-') {
            return usage("unknown option or missing value: " + args[i]);
        } else if (picturePath.empty()) {
            picturePath = args[i];
        } else if (outPath.empty()) {
            outPath = args[i];
        } else {
            return usage("more than one picture and one output given");
        }
    }
    if (picturePath.empty() || outPath.empty()) return usage("a picture and an output file are needed");
    for (unsigned char c : description)
        if (c >= 0x80) {
            std::fprintf(stderr, "tolva-pack: the description must be ASCII text\n");
            return 1;
        }

    std::vector<uint8_t> picture;
    if (!toolkit::readInput(kTool, picturePath, picture)) return 1;
    // The size the game will decode, with the checks it applies.
    OMyImage decoded;
    std::string error;
    {
        // A picture the codec reports as damaged would make a jigsaw with
        // a part missing.
        TCodecDamageWatch watch;
        if (decoded.createFromData(picture.data(), picture.size(), false, &error) && watch.damaged())
            error = "picture damaged: " + watch.damage();
        if (!error.empty()) {
            std::fprintf(stderr, "tolva-pack: %s: %s\n", picturePath.c_str(), error.c_str());
            return 1;
        }
    }
    std::vector<uint8_t> thumb;
    if (!makeThumbnailJpeg(picture, thumbW, thumbH, thumb, &error)) {
        std::fprintf(stderr, "tolva-pack: %s: %s\n", picturePath.c_str(), error.c_str());
        return 1;
    }
    const std::vector<uint8_t> file = encodeJigFile(decoded.W, decoded.H, 0, thumb, description, picture);

    // The file must read back as the game reads it.
    try {
        TMemorySource src(file.data(), file.size());
        TJigHeader header;
        parseJigHeader(src, header);
        TJigBody body;
        parseJigBody(src, header.BodyPos, header.W, header.H, body);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tolva-pack: the jigsaw does not read back: %s\n", e.what());
        return 1;
    }
    if (!toolkit::writeOutput(kTool, outPath, file)) return 1;
    std::printf("%s: %d x %d, thumbnail %zu bytes, picture %zu bytes\n", outPath.c_str(), decoded.W, decoded.H,
                thumb.size(), picture.size());
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    return toolkit::runTool(kTool, kUsage, argc, argv, [&] { return run(argc, argv); });
}
