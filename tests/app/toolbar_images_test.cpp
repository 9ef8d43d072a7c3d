#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

// Every image the toolbar buttons show, in their plain and state forms.
constexpr const char *kToolbarImages[] = {
    "tb_arrange.png", "tb_bkg.png", "tb_bkg_cur.png", "tb_download.png",
    "tb_glass.png", "tb_help.png", "tb_info.png", "tb_open.png",
    "tb_options.png", "tb_pocket_empty-sel.png", "tb_pocket_empty.png", "tb_pocket_full-sel.png",
    "tb_pocket_full.png", "tb_save.png", "tb_select.png", "tb_side1-sel.png",
    "tb_side1.png", "tb_side2-sel.png", "tb_side2.png", "tb_thumb.png",
    "tb_weight.png", "tb_weight_jig.png",
};

uint32_t bigEndian32(const unsigned char *p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace

// Each image is a 32 x 32 PNG with an alpha channel: signature, then the
// header chunk first with width, height, 8 bits and colour type 6 (RGBA).
TEST(ToolbarImages, EveryButtonImageIsA32PixelRgbaPng) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (const char *name : kToolbarImages) {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(TOLVA_SOURCE_RESOURCES) + "/" + name, std::ios::binary);
        ASSERT_TRUE(in) << "missing";
        std::array<unsigned char, 26> head{};
        in.read(reinterpret_cast<char *>(head.data()), head.size());
        ASSERT_EQ(in.gcount(), std::streamsize(head.size()));
        EXPECT_TRUE(std::equal(kSignature, kSignature + 8, head.begin()));
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(&head[12]), 4), "IHDR");
        EXPECT_EQ(bigEndian32(&head[16]), 32u);
        EXPECT_EQ(bigEndian32(&head[20]), 32u);
        EXPECT_EQ(head[24], 8);
        EXPECT_EQ(head[25], 6);
    }
}
