#include "font/bdf_writer.h"
#include "font/bdf_reader.h"
#include "font/glyph_table.h"

#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(bdf_writer, writes_the_glyphs_as_bdf_2_1)
{
    font_bitmaps font;
    font.box = {10, 3, -1, -1};
    // Ten columns: two bytes a row, the six bits past the width clear; level
    // 2 is ink, level 1 background.
    font.glyphs.push_back({.code_point = 0xC4,
                           .present = true,
                           .width = 10,
                           .height = 2,
                           .x_offset = -1,
                           .y_offset = 0,
                           .advance = 9,
                           .levels = {3, 0, 0, 0, 0, 0, 0, 0, 0, 3,  //
                                      2, 1, 2, 1, 2, 1, 2, 1, 2, 1}});
    font.glyphs.push_back(glyph_bitmap{});  // missing: not written
    font.glyphs.back().code_point = 0x41;
    font.glyphs.push_back({.code_point = 0x1F600,
                           .present = true,
                           .width = 1,
                           .height = 1,
                           .x_offset = 0,
                           .y_offset = -1,
                           .advance = 2,
                           .levels = {3}});
    EXPECT_EQ(bdf_text(font, "tiny"),
              "STARTFONT 2.1\n"
              "FONT -s1dpack-tiny-Medium-R-Normal--3-30-72-72-P-55-ISO10646-1\n"  // mean advance 5.5
              "SIZE 3 72 72\n"
              "FONTBOUNDINGBOX 10 3 -1 -1\n"
              "STARTPROPERTIES 3\n"
              "FAMILY_NAME \"tiny\"\n"
              "FONT_ASCENT 2\n"
              "FONT_DESCENT 1\n"
              "ENDPROPERTIES\n"
              "CHARS 2\n"
              "STARTCHAR uni00C4\nENCODING 196\nSWIDTH 3000 0\nDWIDTH 9 0\nBBX 10 2 -1 0\nBITMAP\n"
              "8040\n"  // 10000000 01
              "AA80\n"  // 10101010 10
              "ENDCHAR\n"
              "STARTCHAR u1F600\nENCODING 128512\nSWIDTH 667 0\nDWIDTH 2 0\nBBX 1 1 0 -1\nBITMAP\n"
              "80\n"
              "ENDCHAR\n"
              "ENDFONT\n");
}

// The built-in font written as BDF and read back by the BDF reader gives
// every pixel of every glyph as the glyph table holds it.
TEST(bdf_writer, the_builtin_font_reads_back_as_the_glyph_table)
{
    const std::string text = bdf_text(builtin_font_bitmaps(), "s1dconv");
    std::vector<std::uint32_t> wanted(kGlyphCount);
    std::iota(wanted.begin(), wanted.end(), static_cast<std::uint32_t>(kFirstGlyph));
    const bdf_font back = read_bdf({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, wanted);
    ASSERT_EQ(back.error, bdf_error::none);
    EXPECT_EQ(back.font.box.width, 16);
    EXPECT_EQ(back.font.box.height, 24);
    ASSERT_EQ(back.font.glyphs.size(), kGlyphCount);
    for (std::size_t g = 0; g < kGlyphCount; ++g) {
        const glyph_bitmap& glyph = back.font.glyphs[g];
        ASSERT_TRUE(glyph.present) << g;
        ASSERT_EQ(glyph.width, 16);
        ASSERT_EQ(glyph.height, 24);
        for (std::size_t row = 0; row < 24; ++row) {
            for (std::size_t column = 0; column < 16; ++column) {
                const std::uint8_t byte = glyph_table[g * 48 + column / 8 * 24 + row];
                const int ink = byte >> (7 - column % 8) & 1;
                EXPECT_EQ(glyph.levels[row * 16 + column], ink * 3) << g << " " << row << " " << column;
            }
        }
    }
}

}  // namespace
