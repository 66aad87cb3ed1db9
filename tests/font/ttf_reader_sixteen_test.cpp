#include "font/ttf_reader.h"
#include "tests/test_support.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// squares.ttf at 16 px: the bar 'B' covers its four pixels by 1/4, 1, 1 and
// 1/2, coverage 64, 255, 255, 128 (see scripts/make_font_fixtures.py). In
// sixteen levels (15 c + 127) / 255: 1087 / 255, 3952 / 255, 2047 / 255,
// that is 4, 15, 15 and 8; the square 'A' is ink, 15, throughout.
TEST(ttf_reader_sixteen_levels, renders_coverage_as_the_nearest_of_sixteen_shades)
{
    const std::string squares = file_bytes(std::string(S1DCONV_TEST_DATA) + "/squares.ttf");
    const std::vector<std::uint32_t> wanted = {'A', 'B'};
    const ttf_font font =
        read_ttf({reinterpret_cast<const std::uint8_t*>(squares.data()), squares.size()}, wanted, 16, 16);
    ASSERT_EQ(font.error, ttf_error::none);
    ASSERT_EQ(font.font.glyphs.size(), 2u);
    EXPECT_EQ(font.font.glyphs[0].levels, std::vector<std::uint8_t>(16, 15));
    const glyph_bitmap& bar = font.font.glyphs[1];
    EXPECT_EQ(bar.width, 4);
    EXPECT_EQ(bar.height, 1);
    EXPECT_EQ(bar.levels, (std::vector<std::uint8_t>{4, 15, 15, 8}));
}

}  // namespace
