// Fonts at 1 and 4 bits a pixel: the strips of font_cells.h with one or four
// bytes a row, the built-in font's glyph bytes, and TrueType glyphs in
// sixteen levels giving the same bytes on every build.

#include "font/char_list.h"
#include "font/font_array.h"
#include "font/font_cells.h"
#include "font/glyph_table.h"
#include "font/ttf_reader.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

std::span<const std::uint8_t> bytes_of(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(builtin_glyph_bytes, is_the_glyph_table_at_one_bit_and_every_pixel_0_or_15_at_four)
{
    const std::vector<std::uint8_t> one = builtin_glyph_bytes(1);
    EXPECT_EQ(one, std::vector<std::uint8_t>(glyph_table.begin(), glyph_table.end()));
    // Each table byte b7..b0 becomes four bytes of two pixels, b7 in bits
    // 7..4: 0b10110001 is 0xF0, 0xFF, 0x00, 0x0F.
    const std::vector<std::uint8_t> four = builtin_glyph_bytes(4);
    ASSERT_EQ(four.size(), 4 * glyph_table.size());
    for (std::size_t i = 0; i < glyph_table.size(); ++i) {
        for (unsigned pair = 0; pair < 4; ++pair) {
            const bool left = (glyph_table[i] & (0x80u >> (2 * pair))) != 0;
            const bool right = (glyph_table[i] & (0x40u >> (2 * pair))) != 0;
            ASSERT_EQ(four[4 * i + pair], (left ? 0xF0 : 0) | (right ? 0x0F : 0)) << i;
        }
    }
    // The 2-bit bytes are the menu's widened words, high byte first.
    const std::vector<std::uint8_t> two = builtin_glyph_bytes(2);
    for (std::size_t i = 0; i < glyph_table.size(); ++i) {
        const std::uint16_t word = expand_to_2bpp(glyph_table[i]);
        ASSERT_EQ(two[2 * i], word >> 8);
        ASSERT_EQ(two[2 * i + 1], word & 0xFF);
    }
}

// A glyph of 10 x 2 pixels with levels 0..3 (ink 3), in a cell of its size:
//   row 0: 3 0 3 3 0 0 0 3 | 3 0      row 1: 0 3 0 0 3 3 3 0 | 0 3
TEST(place_in_cells_bpp, packs_the_strips_one_byte_a_row_at_one_bit_and_four_at_four)
{
    font_bitmaps font;
    font.box = {10, 2, 0, 0};
    glyph_bitmap glyph;
    glyph.code_point = 'x';
    glyph.present = true;
    glyph.width = 10;
    glyph.height = 2;
    glyph.advance = 10;
    glyph.levels = {3, 0, 3, 3, 0, 0, 0, 3, 3, 0, 0, 3, 0, 0, 3, 3, 3, 0, 0, 3};
    font.glyphs.push_back(glyph);
    struct {
        unsigned bits;
        bool sixteen;  // ink widened to 15 first, as BDF ink is at four bits
        std::vector<std::uint8_t> bytes;
    } const cases[] = {
        // Strip 0 rows 0 and 1: 10110001, 01001110; strip 1: 10 000000, 01 000000.
        {1, false, {0xB1, 0x4E, 0x80, 0x40}},
        {2, false, {0xCF, 0x03, 0x30, 0xFC, 0xC0, 0x00, 0x30, 0x00}},
        {4,
         true,
         {0xF0, 0xFF, 0x00, 0x0F, 0x0F, 0x00, 0xFF, 0xF0, 0xF0, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        font_bitmaps input = font;
        if (c.sixteen) widen_to_sixteen_levels(input);
        cell_options options;
        options.bits_per_pixel = c.bits;
        const font_cells cells = place_in_cells(input, options);
        ASSERT_EQ(cells.error, cell_error::none);
        EXPECT_EQ(cells.glyph_bytes, c.bytes.size());
        EXPECT_EQ(cells.bytes, c.bytes);
        const proportional_font packed = pack_proportional(input, options);
        ASSERT_EQ(packed.error, cell_error::none);
        EXPECT_EQ(packed.bytes, c.bytes);
    }
}

// squares.ttf at 16 px: the bar 'B' is levels 4, 15, 15, 8 of sixteen (see
// ttf_reader_test): at four bits its strip row is 0x4F, 0xF8, 0x00, 0x00.
TEST(place_in_cells_bpp, stores_truetype_coverage_in_sixteen_levels)
{
    const std::string squares = file_bytes(std::string(S1DCONV_TEST_DATA) + "/squares.ttf");
    const std::vector<std::uint32_t> wanted = {'B'};
    const ttf_font font = read_ttf(bytes_of(squares), wanted, 16, 16);
    ASSERT_EQ(font.error, ttf_error::none);
    cell_options options;
    options.bits_per_pixel = 4;
    const proportional_font packed = pack_proportional(font.font, options);
    ASSERT_EQ(packed.error, cell_error::none);
    EXPECT_EQ(packed.bytes, (std::vector<std::uint8_t>{0x4F, 0xF8, 0x00, 0x00}));
}

std::uint64_t fnv1a(std::span<const std::uint8_t> bytes)
{
    std::uint64_t hash = 14695981039346656037u;
    for (const std::uint8_t b : bytes) hash = (hash ^ b) * 1099511628211u;
    return hash;
}

// The checksum was taken from the Linux build; the 32-bit Windows build under
// Wine must give the same bytes: the rendering uses floats, and only exact
// IEEE arithmetic keeps them equal.
TEST(place_in_cells_bpp, dejavu_sans_at_four_bits_gives_the_same_bytes_everywhere)
{
    const std::string file = file_bytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_NE(file, "<missing>") << "apt-get install fonts-dejavu-core";
    const char_list list = parse_char_list("32-126,0xC4,0xD6,0xDC,0xDF,0xE4,0xF6,0xFC");
    const ttf_font font = read_ttf(bytes_of(file), list.code_points, 24, 16);
    ASSERT_EQ(font.error, ttf_error::none);
    cell_options options;
    options.bits_per_pixel = 4;
    const font_cells cells = place_in_cells(font.font, options);
    ASSERT_EQ(cells.error, cell_error::none);
    // 22 x 24 cells: three strips of 24 rows of four bytes.
    EXPECT_EQ(cells.glyph_bytes, 3u * 24 * 4);
    EXPECT_EQ(fnv1a(cells.bytes), 15988989410027938858u);
}

}  // namespace
