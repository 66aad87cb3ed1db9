#include "image/picture_text.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(picture_text_sixteen_levels, draws_each_level_in_its_character_brightest_first)
{
    std::vector<std::uint16_t> levels(16);
    for (std::uint16_t l = 0; l < 16; ++l) levels[l] = static_cast<std::uint16_t>(15 - l);
    EXPECT_EQ(picture_text(levels, 8, 2, " * ", 16), " *  .,:;-~=\n * +*oxO%#@\n");
    // No pair of them closes the comment they stand in, nor continues a line.
    EXPECT_EQ(std::string(kSixteenLevelChars).find_first_of("/\\"), std::string::npos);
}

}  // namespace
