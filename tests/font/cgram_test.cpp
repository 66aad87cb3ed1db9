#include "font/cgram.h"
#include "tests/font/font_fixtures.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <vector>

namespace {

using bytes = std::vector<std::uint8_t>;

bytes concat(std::initializer_list<bytes> parts)
{
    bytes out;
    for (const bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The small font's box is 6 x 8, one column left of the pen and two rows
// under the baseline; a cell's top left corner is the box's. 'A' (3 x 4 at
// the pen, on the baseline) lies in cell rows 2..5 from column 1:
//   .###.... 0x70   .#.#.... 0x50
// The umlaut (5 x 6 at -1, -2) fills rows 2..7 from column 0, its last row
// ##### 0xF8.
const bytes kA8 = {0, 0, 0x70, 0x50, 0x70, 0x50, 0, 0};
const bytes kUmlaut8 = {0, 0, 0x50, 0, 0x70, 0x50, 0x70, 0xF8};

TEST(cgram_cells, makes_one_byte_a_row_bit_7_leftmost)
{
    // With a box two rows taller (6 x 10) the cell's top is two rows higher:
    // 'A' in rows 4..7, the umlaut in rows 4..9, past an 8-row cell.
    const std::string tall_box = replaced(kSmallBdf, "FONTBOUNDINGBOX 6 8", "FONTBOUNDINGBOX 6 10");
    const font_bitmaps tall = read_bdf(bytes_of(tall_box), code_points({'A', 0xC4})).font;
    struct {
        const char* name;
        font_bitmaps font;
        std::int32_t rows;
        bool clip;
        cell_error error;
        bytes expected;
    } const cases[] = {
        {"8 x 8", small_bdf({'A', 0xC4}), 8, false, cell_error::none, concat({kA8, kUmlaut8})},
        {"8 x 16: eight clear rows more", small_bdf({'A'}), 16, false, cell_error::none,
         concat({kA8, bytes(8, 0)})},
        {"past the cell", tall, 8, false, cell_error::does_not_fit, {}},
        {"past the cell, clipped",
         tall,
         8,
         true,
         cell_error::none,
         {0, 0, 0, 0, 0x70, 0x50, 0x70, 0x50, 0, 0, 0, 0, 0x50, 0, 0x70, 0x50}},
        {"missing", small_bdf({'Z'}), 8, false, cell_error::missing, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const font_cells cells = cgram_cells(c.font, c.rows, c.clip, false);
        EXPECT_EQ(cells.error, c.error);
        if (c.error != cell_error::none) continue;
        EXPECT_EQ(cells.width, 8);
        EXPECT_EQ(cells.height, c.rows);
        EXPECT_EQ(cells.glyph_bytes, static_cast<std::size_t>(c.rows));
        EXPECT_EQ(cells.bytes, c.expected);
    }
}

// The built-in 'T' (rows 6..21 of its picture: row 1 ink in columns 3..13,
// rows 3..12 in columns 7..9) and '-' (rows 5..7, columns 4..10), halved
// by hand. 8 x 16: a cell column is ink where either of its two font
// columns is; 8 x 8: where two of its four font pixels are.
TEST(builtin_cgram_bitmaps, halves_the_built_in_font)
{
    const bytes t16 = {0x00, 0x7E, 0x7E, 0x18, 0x18, 0x18, 0x18, 0x18,
                       0x18, 0x18, 0x18, 0x18, 0x18, 0x00, 0x00, 0x00};
    const bytes t8 = {0x3E, 0x3E, 0x18, 0x18, 0x18, 0x18, 0x08, 0x00};
    const bytes dash8 = {0, 0, 0x38, 0x3C, 0, 0, 0, 0};
    const font_cells sixteen = cgram_cells(builtin_cgram_bitmaps(code_points({'T'}), 16), 16, false, false);
    ASSERT_EQ(sixteen.error, cell_error::none);
    EXPECT_EQ(sixteen.bytes, t16);
    EXPECT_EQ(sixteen.ascent, 13);  // the baseline under cell row 12
    const font_cells eight = cgram_cells(builtin_cgram_bitmaps(code_points({'T', '-'}), 8), 8, false, false);
    ASSERT_EQ(eight.error, cell_error::none);
    EXPECT_EQ(eight.bytes, concat({t8, dash8}));
    EXPECT_EQ(eight.ascent, 7);
    // Beyond space to 'z' the built-in font has nothing.
    const font_bitmaps beyond = builtin_cgram_bitmaps(code_points({'{', 0x1F}), 8);
    EXPECT_FALSE(beyond.glyphs[0].present);
    EXPECT_FALSE(beyond.glyphs[1].present);
    EXPECT_EQ(cgram_cells(beyond, 8, false, false).error, cell_error::missing);
}

}  // namespace
