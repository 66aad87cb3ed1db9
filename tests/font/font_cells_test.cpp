#include "font/font_cells.h"
#include "tests/font/font_fixtures.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

namespace {

// --- placing glyphs in cells ---

std::vector<std::uint8_t> concat(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The small font's glyphs in its 6 x 8 cell (one strip of 8 columns, two
// bytes a row, the cell's top 6 rows above the baseline). 'A' starts one
// column right of the box's left edge, in rows 2..5:
//   .###....  0x3F 0x00
//   .#.#....  0x33 0x00
// The umlaut fills rows 2..7 from column 0; its bottom row ##### is
// 3 3 3 3 | 3 0 0 0 = 0xFF 0xC0.
const std::vector<std::uint8_t> kCellA = {0, 0, 0, 0, 0x3F, 0, 0x33, 0, 0x3F, 0, 0x33, 0, 0, 0, 0, 0};
const std::vector<std::uint8_t> kCellUmlaut = {0,    0, 0,    0, 0x33, 0, 0,    0,
                                               0x3F, 0, 0x33, 0, 0x3F, 0, 0xFF, 0xC0};
const std::vector<std::uint8_t> kCellBlank(16, 0);

TEST(font_cells, places_glyphs_on_a_common_baseline)
{
    struct {
        const char* name;
        std::vector<std::uint32_t> wanted;
        cell_options options;
        cell_error error;
        std::uint32_t code_point;
        std::int32_t width, height;
        std::vector<std::uint8_t> bytes;
    } const cases[] = {
        {"the font's box",
         {'A', 0xC4, ' '},
         {},
         cell_error::none,
         0,
         6,
         8,
         concat({kCellA, kCellUmlaut, kCellBlank})},
        {"list order", {0xC4, 'A'}, {}, cell_error::none, 0, 6, 8, concat({kCellUmlaut, kCellA})},
        // a second strip of zeros
        {"a wider cell", {'A'}, {16, 8}, cell_error::none, 0, 16, 8, concat({kCellA, kCellBlank})},
        // the umlaut's fifth column lies outside
        {"too narrow", {'A', 0xC4}, {4, 8}, cell_error::does_not_fit, 0xC4, 4, 8, {}},
        {"too narrow, clipped",
         {0xC4},
         {4, 8, true},
         cell_error::none,
         0,
         4,
         8,
         {0, 0, 0, 0, 0x33, 0, 0, 0, 0x3F, 0, 0x33, 0, 0x3F, 0, 0xFF, 0x00}},
        // the umlaut's bottom row, below the baseline, falls off a short cell
        {"too short", {0xC4}, {6, 7}, cell_error::does_not_fit, 0xC4, 6, 7, {}},
        {"a missing character", {'A', 'Z'}, {}, cell_error::missing, 'Z', 6, 8, {}},
        {"a missing character left blank",
         {'Z', 'A'},
         {0, 0, false, true},
         cell_error::none,
         0,
         6,
         8,
         concat({kCellBlank, kCellA})},
        {"no width", {'A'}, {0, 8}, cell_error::none, 0, 6, 8, kCellA},  // 0 takes the font's
        {"a cell beyond the limit", {'A'}, {1025, 8}, cell_error::bad_cell, 0, 1025, 8, {}},
        {"a negative cell", {'A'}, {-1, 8}, cell_error::bad_cell, 0, -1, 8, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const font_cells cells = place_in_cells(small_bdf(c.wanted), c.options);
        EXPECT_EQ(cells.error, c.error);
        EXPECT_EQ(cells.code_point, c.code_point);
        EXPECT_EQ(cells.width, c.width);
        EXPECT_EQ(cells.height, c.height);
        EXPECT_EQ(cells.bytes, c.bytes);
        if (c.error == cell_error::none) {
            EXPECT_EQ(cells.ascent, 6);
            EXPECT_EQ(cells.code_points, c.wanted);
            EXPECT_EQ(cells.glyph_bytes * c.wanted.size(), c.bytes.size());
        }
    }
    EXPECT_EQ(cell_message(cell_error::does_not_fit, 0xC4), "Zeichen U+00C4 passt nicht in die Zelle");
    EXPECT_EQ(cell_message(cell_error::missing, 'Z'), "Zeichen U+005A fehlt in der Schrift");
}

TEST(font_cells, packs_proportional_glyphs_at_their_own_size)
{
    const proportional_font font = pack_proportional(small_bdf({'A', 0xC4, 'Z', ' '}), {0, 0, false, true});
    ASSERT_EQ(font.error, cell_error::none);
    // 'A' at its own 3 columns: ### is 3 3 3 0 = 0xFC, #.# is 3 0 3 0 = 0xCC.
    const std::vector<std::uint8_t> a = {0xFC, 0, 0xCC, 0, 0xFC, 0, 0xCC, 0};
    const std::vector<std::uint8_t> umlaut = {0x33, 0, 0, 0, 0x3F, 0, 0x33, 0, 0x3F, 0, 0xFF, 0xC0};
    EXPECT_EQ(font.bytes, concat({a, umlaut}));
    struct {
        std::uint32_t code_point;
        std::int32_t width, height, x_offset, y_offset, advance;
        std::uint32_t byte_offset;
    } const expected[] = {
        {'A', 3, 4, 0, 0, 6, 0},
        {0xC4, 5, 6, -1, -2, 6, 8},
        {'Z', 0, 0, 0, 0, 6, 20},  // blank, advancing by the box's width
        {' ', 0, 0, 0, 0, 4, 20},
    };
    ASSERT_EQ(font.glyphs.size(), std::size(expected));
    for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
        const glyph_metrics& m = font.glyphs[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(m.code_point, expected[i].code_point);
        EXPECT_EQ(m.width, expected[i].width);
        EXPECT_EQ(m.height, expected[i].height);
        EXPECT_EQ(m.x_offset, expected[i].x_offset);
        EXPECT_EQ(m.y_offset, expected[i].y_offset);
        EXPECT_EQ(m.advance, expected[i].advance);
        EXPECT_EQ(m.byte_offset, expected[i].byte_offset);
    }
    EXPECT_EQ(pack_proportional(small_bdf({'Z'}), {}).error, cell_error::missing);
}

// A font that holds none of the characters asked for has an empty box: the
// character it lacks is what the user must hear about, not a cell of 0 x 0.
TEST(font_cells_missing, a_font_without_any_asked_character_names_the_first_missing_one)
{
    font_bitmaps none_present;
    none_present.glyphs.resize(2);
    none_present.glyphs[0].code_point = 0x4E00;
    none_present.glyphs[1].code_point = 0x4E01;
    const font_cells refused = place_in_cells(none_present, {});
    EXPECT_EQ(refused.error, cell_error::missing);
    EXPECT_EQ(refused.code_point, 0x4E00u);
    // With blanks for missing characters there is still no cell to place them in.
    EXPECT_EQ(place_in_cells(none_present, {.missing_blank = true}).error, cell_error::bad_cell);
    EXPECT_EQ(place_in_cells(font_bitmaps{}, {}).error, cell_error::bad_cell);
}

}  // namespace
