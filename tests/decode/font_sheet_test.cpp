// Fonts read back as their sheet: the built-in font's C pair against its
// array text, a user font's cells and a proportional font's glyphs from
// their C pairs, and the font pairs that do not add up.

#include "decode/c_source_reader.h"
#include "decode/decoded_levels.h"
#include "decode/font_text_reader.h"
#include "decode/text_reader.h"
#include "font/font_array.h"
#include "font/font_c_source.h"
#include "font/glyph_table.h"
#include "font/user_font_writer.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using font_decode = in_scratch_dir;

// The sheet's level at (x, y).
unsigned level_at(const decoded_levels& picture, std::size_t x, std::size_t y)
{
    return unpacked_levels(picture)[y * picture.width + x];
}

TEST_F(font_decode, the_built_in_fonts_c_pair_gives_the_sheet_of_its_array_text)
{
    std::vector<std::uint16_t> words(kGlyphTableSize);
    for (std::size_t i = 0; i < kGlyphTableSize; ++i) words[i] = expand_to_2bpp(glyph_table[i]);
    const std::string array = text_written_by([&](text_writer& out) { put_font_array(out, words); });
    const std::string header =
        text_written_by([&](text_writer& out) { put_font_c_header(out, "font_16x24"); });
    const std::string source = text_written_by(
        [&](text_writer& out) { put_font_c_source(out, "font_16x24", "font_16x24.h", words); });
    const decoded_levels from_array = read_font_text(reader_of(array), {});
    const decoded_levels from_c = read_c_source(reader_of(source), reader_of(header), {});
    ASSERT_EQ(from_array.error, decode_error::none);
    ASSERT_EQ(from_c.error, decode_error::none) << from_c.line;
    // 91 glyphs of 16 x 24, 16 to a row, 1 pixel apart: 271 x 149.
    EXPECT_EQ(from_c.width, 271u);
    EXPECT_EQ(from_c.height, 149u);
    EXPECT_EQ(from_c.packed, from_array.packed);
}

// Two glyphs of 3 x 2: 'A' with the rows # . # / . # . in ink, and the
// second with its top row inked. Strip bytes: row 0 of 'A' 11 00 11 00.
font_cells two_cells()
{
    font_cells cells;
    cells.width = 3;
    cells.height = 2;
    cells.ascent = 2;
    cells.glyph_bytes = 4;
    cells.code_points = {0x41, 0xC4};
    cells.bytes = {0xCC, 0x00, 0x30, 0x00, 0xFC, 0x00, 0x00, 0x00};
    return cells;
}

TEST_F(font_decode, a_user_fonts_c_pair_gives_its_cells_from_the_header)
{
    const font_cells cells = two_cells();
    const std::string header =
        text_written_by([&](text_writer& out) { put_cells_c_header(out, cells, "two"); });
    const std::string source =
        text_written_by([&](text_writer& out) { put_cells_c_source(out, cells, "two", "two.h"); });
    const decoded_levels sheet = read_c_source(reader_of(source), reader_of(header), {});
    ASSERT_EQ(sheet.error, decode_error::none) << sheet.line;
    EXPECT_EQ(sheet.width, 16u * 4 - 1);
    EXPECT_EQ(sheet.height, 2u);
    // Ink is level 0, background 3, the gaps and the empty cells 2.
    const unsigned expected[2][9] = {{0, 3, 0, 2, 0, 0, 0, 2, 2}, {3, 0, 3, 2, 3, 3, 3, 2, 2}};
    for (std::size_t y = 0; y < 2; ++y) {
        for (std::size_t x = 0; x < 9; ++x)
            EXPECT_EQ(level_at(sheet, x, y), expected[y][x]) << x << ", " << y;
    }
    EXPECT_EQ(level_at(sheet, 62, 1), 2u);

    // The same glyphs as array text, with the cell given.
    const std::string array = text_written_by([&](text_writer& out) { put_cells_array(out, cells); });
    EXPECT_EQ(read_font_text(reader_of(array), {3, 2}).packed, sheet.packed);
}

TEST_F(font_decode, a_proportional_fonts_glyphs_sit_on_the_baseline_by_their_metrics)
{
    // A line of 3 rows, 2 above the baseline. 'A': 2 x 2, one pixel left of
    // the pen, on the baseline, advancing 3: rows ## / #. ; the second: one
    // pixel, one right of the pen and one below the baseline.
    proportional_font font;
    font.box = {4, 3, -1, -1};
    font.glyphs = {{0x41, 2, 2, -1, 0, 3, 0}, {0x42, 1, 1, 1, -1, 2, 4}};
    font.bytes = {0xF0, 0x00, 0xC0, 0x00, 0xC0, 0x00};
    const std::string header =
        text_written_by([&](text_writer& out) { put_proportional_c_header(out, font, "prop"); });
    const std::string source =
        text_written_by([&](text_writer& out) { put_proportional_c_source(out, font, "prop", "prop.h"); });
    const decoded_levels sheet = read_c_source(reader_of(source), reader_of(header), {});
    ASSERT_EQ(sheet.error, decode_error::none) << sheet.line;
    // Cells from 1 left of the pen to 3 right of it (the advance): 4 wide.
    EXPECT_EQ(sheet.width, 16u * 5 - 1);
    EXPECT_EQ(sheet.height, 3u);
    const unsigned expected[3][10] = {
        {0, 0, 3, 3, 2, 3, 3, 3, 3, 2},
        {0, 3, 3, 3, 2, 3, 3, 3, 3, 2},
        {3, 3, 3, 3, 2, 3, 3, 0, 3, 2},
    };
    for (std::size_t y = 0; y < 3; ++y) {
        for (std::size_t x = 0; x < 10; ++x)
            EXPECT_EQ(level_at(sheet, x, y), expected[y][x]) << x << ", " << y;
    }
}

TEST_F(font_decode, a_fonts_c_pair_that_does_not_add_up_is_refused_with_its_line)
{
    const font_cells cells = two_cells();
    const std::string header =
        text_written_by([&](text_writer& out) { put_cells_c_header(out, cells, "two"); });
    const std::string source =
        text_written_by([&](text_writer& out) { put_cells_c_source(out, cells, "two", "two.h"); });
    proportional_font font;
    font.box = {4, 3, -1, -1};
    font.glyphs = {{0x41, 2, 2, -1, 0, 3, 0}};
    font.bytes = {0xF0, 0x00, 0xC0, 0x00};
    const std::string prop_header =
        text_written_by([&](text_writer& out) { put_proportional_c_header(out, font, "p"); });
    const std::string prop_source =
        text_written_by([&](text_writer& out) { put_proportional_c_source(out, font, "p", "p.h"); });
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    const auto line_of = [](const std::string& text, const std::string& part) {
        const std::size_t at = text.find(part);
        return static_cast<std::size_t>(
                   std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n')) +
               1;
    };
    const struct {
        const char* what;
        std::string header, source;
        decode_error error;
        std::size_t line;
        bool in_header;
    } cases[] = {
        {"a glyph byte short", header, replaced(source, "0xfc, 0x00, ", "0xfc, "), decode_error::wrong_count,
         line_of(source, "};"), false},
        {"glyph bytes that are not the cell's", replaced(header, "GLYPH_BYTES 4", "GLYPH_BYTES 6"), source,
         decode_error::wrong_count, line_of(header, "GLYPH_BYTES 4"), true},
        {"a glyph byte in decimal", header, replaced(source, "0xcc", "204"), decode_error::bad_number,
         line_of(source, "0xcc"), false},
        {"no glyphs", replaced(header, "GLYPH_COUNT 2", "GLYPH_COUNT 0"), source, decode_error::missing_data,
         0, true},
        {"a glyph beyond the bytes", prop_header, replaced(prop_source, "-1, 0, 3, 0}", "-1, 0, 3, 1}"),
         decode_error::bad_number, line_of(prop_source, "};"), false},
        {"metrics of a glyph too few", prop_header, replaced(prop_source, "-1, 0, 3, 0}", "-1, 0, 3}"),
         decode_error::wrong_count, line_of(prop_source, "};"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const decoded_levels picture = read_c_source(reader_of(c.source), reader_of(c.header), {});
        EXPECT_EQ(picture.error, c.error);
        EXPECT_EQ(picture.line, c.line);
        EXPECT_EQ(picture.in_header, c.in_header);
        EXPECT_TRUE(picture.packed.empty());
    }
}

}  // namespace
