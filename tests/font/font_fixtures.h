#pragma once

// What the tests of the fonts share: the ink of the built-in glyphs, glyphs
// drawn as text, and a small BDF font worked out by hand.

#include "font/bdf_reader.h"
#include "font/font_array.h"
#include "font/font_glyphs.h"
#include "font/glyph_table.h"
#include "tests/test_support.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline bool ink(char c, int row, int column)
{
    const std::size_t glyph = static_cast<std::size_t>(c - ' ') * 48;
    const std::uint8_t byte = glyph_table[glyph + static_cast<std::size_t>(column / 8 * 24 + row)];
    return (byte >> (7 - column % 8) & 1) != 0;
}

struct ink_box {
    int top = 99, bottom = -1, left = 99, right = -1;
};

inline ink_box box_of(char c)
{
    ink_box box;
    for (int row = 0; row < 24; ++row) {
        for (int column = 0; column < 16; ++column) {
            if (!ink(c, row, column)) continue;
            box.top = std::min(box.top, row);
            box.bottom = std::max(box.bottom, row);
            box.left = std::min(box.left, column);
            box.right = std::max(box.right, column);
        }
    }
    return box;
}

inline std::array<std::uint16_t, kGlyphTableSize> widened_font()
{
    std::array<std::uint16_t, kGlyphTableSize> words{};
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = expand_to_2bpp(glyph_table[i]);
    return words;
}

inline std::vector<std::uint32_t> code_points(std::initializer_list<std::uint32_t> list)
{
    return list;
}

// A glyph drawn as text: '.' for level 0, the digit for levels 1..3.
inline std::vector<std::string> drawing_of(const glyph_bitmap& glyph)
{
    std::vector<std::string> rows;
    for (std::int32_t r = 0; r < glyph.height; ++r) {
        std::string row;
        for (std::int32_t c = 0; c < glyph.width; ++c) {
            const std::uint8_t level = glyph.levels[static_cast<std::size_t>(r * glyph.width + c)];
            row += level == 0 ? '.' : static_cast<char>('0' + level);
        }
        rows.push_back(row);
    }
    return rows;
}

struct expected_glyph {
    std::uint32_t code_point;
    bool present;
    std::int32_t width, height, x_offset, y_offset, advance;
    std::vector<std::string> drawing;
};

inline void expect_glyphs(const font_bitmaps& font, const std::vector<expected_glyph>& expected)
{
    ASSERT_EQ(font.glyphs.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const glyph_bitmap& g = font.glyphs[i];
        const expected_glyph& e = expected[i];
        SCOPED_TRACE("glyph " + std::to_string(i) + ", code point " + std::to_string(e.code_point));
        EXPECT_EQ(g.code_point, e.code_point);
        EXPECT_EQ(g.present, e.present);
        if (!e.present) continue;
        EXPECT_EQ(g.width, e.width);
        EXPECT_EQ(g.height, e.height);
        EXPECT_EQ(g.x_offset, e.x_offset);
        EXPECT_EQ(g.y_offset, e.y_offset);
        EXPECT_EQ(g.advance, e.advance);
        EXPECT_EQ(drawing_of(g), e.drawing);
    }
}

// A box 6 x 8 reaching 2 rows below the baseline and 1 column left of the
// pen; an umlaut with negative offsets; a property that looks like the end.
inline constexpr std::string_view kSmallBdf =
    "STARTFONT 2.1\n"                        //  1
    "FONT -test-squares\n"                   //  2
    "SIZE 8 75 75\n"                         //  3
    "FONTBOUNDINGBOX 6 8 -1 -2\n"            //  4
    "STARTPROPERTIES 2\n"                    //  5
    "FONT_ASCENT 6\n"                        //  6
    "COPYRIGHT \"ENDFONT in a property\"\n"  //  7
    "ENDPROPERTIES\n"                        //  8
    "CHARS 3\n"                              //  9
    "STARTCHAR A\n"                          // 10
    "ENCODING 65\n"                          // 11
    "SWIDTH 500 0\n"                         // 12
    "DWIDTH 6 0\n"                           // 13
    "BBX 3 4 0 0\n"                          // 14
    "BITMAP\n"                               // 15
    "E0\n"                                   // 16
    "A0\n"                                   // 17
    "E0\n"                                   // 18
    "A0\n"                                   // 19
    "ENDCHAR\n"                              // 20
    "STARTCHAR Adieresis\n"                  // 21
    "ENCODING 196\n"                         // 22
    "DWIDTH 6 0\n"                           // 23
    "BBX 5 6 -1 -2\n"                        // 24
    "BITMAP\n"                               // 25
    "50\n"                                   // 26
    "00\n"                                   // 27
    "70\n"                                   // 28
    "50\n"                                   // 29
    "70\n"                                   // 30
    "F8\n"                                   // 31
    "ENDCHAR\n"                              // 32
    "STARTCHAR space\n"                      // 33
    "ENCODING 32\n"                          // 34
    "DWIDTH 4 0\n"                           // 35
    "BBX 0 0 0 0\n"                          // 36
    "BITMAP\n"                               // 37
    "ENDCHAR\n"                              // 38
    "ENDFONT\n";                             // 39

inline std::span<const std::uint8_t> bytes_of(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::string replaced(std::string_view text, std::string_view from, std::string_view to)
{
    std::string out(text);
    const std::size_t at = out.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) out.replace(at, from.size(), to);
    return out;
}

// A function, not an inline variable: MinGW's linker warns of an inline
// variable of class type whose COMDAT section one object pads to 16 bytes and
// another leaves at 12 ("duplicate section ... has different size").
inline std::vector<expected_glyph> small_bdf_glyphs()
{
    return {
        {'A', true, 3, 4, 0, 0, 6, {"333", "3.3", "333", "3.3"}},
        {0xC4, true, 5, 6, -1, -2, 6, {".3.3.", ".....", ".333.", ".3.3.", ".333.", "33333"}},
        {'Z', false, 0, 0, 0, 0, 0, {}},
        {' ', true, 0, 0, 0, 0, 4, {}},
    };
}

inline font_bitmaps small_bdf(const std::vector<std::uint32_t>& wanted)
{
    const bdf_font font = read_bdf(bytes_of(kSmallBdf), wanted);
    EXPECT_EQ(font.error, bdf_error::none);
    return font.font;
}
