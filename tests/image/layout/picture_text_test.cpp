#include "image/layout/picture_text.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// --- picture text -----------------------------------------------------------------

TEST(picture_text, draws_one_line_per_row_dark_as_hash)
{
    const std::vector<std::uint16_t> levels = {3, 2, 1, 0, 3, 0, 0, 3, 3, 1};
    EXPECT_EQ(picture_text(levels, 5, 2, " * "), " *  .+# \n * ##  +\n");
    EXPECT_EQ(picture_text(levels, 5, 0, " * "), "");
    EXPECT_EQ(picture_text(std::vector<std::uint16_t>(128, 0), 128, 1, ""), std::string(128, '#') + "\n");
}

TEST(picture_text_sixteen_levels, draws_each_level_in_its_character_brightest_first)
{
    std::vector<std::uint16_t> levels(16);
    for (std::uint16_t l = 0; l < 16; ++l) levels[l] = static_cast<std::uint16_t>(15 - l);
    EXPECT_EQ(picture_text(levels, 8, 2, " * ", 16), " *  .,:;-~=\n * +*oxO%#@\n");
    // No pair of them closes the comment they stand in, nor continues a line.
    EXPECT_EQ(std::string(kSixteenLevelChars).find_first_of("/\\"), std::string::npos);
}

}  // namespace
