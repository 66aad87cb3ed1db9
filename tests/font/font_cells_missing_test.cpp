#include "font/font_cells.h"

#include <gtest/gtest.h>

namespace {

// A font that holds none of the characters asked for has an empty box: the
// character it lacks is what the user must hear about, not a cell of 0 x 0.
TEST(font_cells_missing, a_font_without_any_asked_character_names_the_first_missing_one)
{
    font_bitmaps none_present;
    none_present.glyphs = {{.code_point = 0x4E00}, {.code_point = 0x4E01}};
    const font_cells refused = place_in_cells(none_present, {});
    EXPECT_EQ(refused.error, cell_error::missing);
    EXPECT_EQ(refused.code_point, 0x4E00u);
    // With blanks for missing characters there is still no cell to place them in.
    EXPECT_EQ(place_in_cells(none_present, {.missing_blank = true}).error, cell_error::bad_cell);
    EXPECT_EQ(place_in_cells(font_bitmaps{}, {}).error, cell_error::bad_cell);
}

}  // namespace
