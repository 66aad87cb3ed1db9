#include "image/pack_2bpp.h"
#include "tests/test_support.h"

#include <vector>

namespace {

// --- packing ----------------------------------------------------------------------

TEST(pack_2bpp, packs_rows_with_their_tail_bytes)
{
    struct {
        const char* comment;
        std::uint32_t width, height;
        std::vector<std::uint16_t> levels;
        std::vector<std::uint16_t> packed;
    } const cases[] = {
        {"all bright", 8, 1, {3, 3, 3, 3, 3, 3, 3, 3}, {255, 255}},
        {"leftmost pixel in the high bits", 4, 1, {0, 1, 2, 3}, {0x1B}},
        {"tail filled with bright pixels", 6, 1, {0, 0, 0, 0, 0, 0}, {0, 0x0F}},
        {"width 2", 2, 2, {1, 2, 3, 0}, {0x6F, 0xCF}},
        {"rows follow each other", 6, 2, {3, 3, 0, 0, 1, 3, 1, 2, 0, 0, 3, 0}, {240, 127, 96, 207}},
        {"width 0", 0, 3, {}, {}},
        {"one pixel over, three fill pixels", 1, 2, {2, 0}, {0xBF, 0x3F}},
        {"three pixels over, one fill pixel", 3, 1, {0, 1, 2}, {0x1B}},
        {"width 5", 5, 1, {3, 3, 3, 3, 0}, {0xFF, 0x3F}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        std::vector<std::uint16_t> cells = c.levels;
        pack_2bpp(cells, c.width, c.height);
        cells.resize(c.packed.size());
        EXPECT_EQ(cells, c.packed);
        EXPECT_EQ(packed_row_length(c.width) * c.height, c.packed.size());
    }
}

TEST(pack_2bpp, accepts_widths_leaving_zero_or_two_pixels)
{
    for (std::uint32_t width = 0; width < 12; ++width) {
        EXPECT_EQ(packable_width(width), width % 2 == 0) << width;
    }
    EXPECT_TRUE(packable_width(65534));
    EXPECT_FALSE(packable_width(65535));
}
}  // namespace
