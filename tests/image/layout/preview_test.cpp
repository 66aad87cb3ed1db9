#include "image/layout/preview.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <vector>

namespace {

// --- preview ----------------------------------------------------------------------

TEST(preview_of, shows_each_level_in_its_shade_enlarged_by_whole_pixels)
{
    const std::vector<std::uint16_t> levels = {0, 3, 1, 2, 2, 0};  // 3 x 2
    const gray_picture one = preview_of(levels, 3, 2, 1);
    EXPECT_EQ(one.width, 3u);
    EXPECT_EQ(one.height, 2u);
    EXPECT_EQ(one.gray, (std::vector<std::uint8_t>{0, 255, 85, 170, 170, 0}));
    const gray_picture two = preview_of(levels, 3, 2, 2);
    EXPECT_EQ(two.width, 6u);
    EXPECT_EQ(two.height, 4u);
    EXPECT_EQ(two.gray, (std::vector<std::uint8_t>{0,   0,   255, 255, 85, 85, 0,   0,   255, 255, 85, 85,
                                                   170, 170, 170, 170, 0,  0,  170, 170, 170, 170, 0,  0}));
    const gray_picture sixteen = preview_of(levels, 3, 2, 16);
    EXPECT_EQ(sixteen.width, 48u);
    EXPECT_EQ(sixteen.height, 32u);
    EXPECT_EQ(sixteen.gray[15 * 48 + 31], 255);  // last pixel of the second square
    EXPECT_EQ(sixteen.gray[16 * 48 + 32], 0);    // first of the last
}

TEST(preview_of, refuses_scales_and_sizes_beyond_the_limit)
{
    EXPECT_TRUE(preview_fits(4095, 1, 16));
    EXPECT_FALSE(preview_fits(4096, 1, 16));  // 65536 wide
    EXPECT_FALSE(preview_fits(1, 1, 0));
    EXPECT_FALSE(preview_fits(1, 1, 17));
    EXPECT_TRUE(preview_fits(11585, 11585, 1));
    EXPECT_FALSE(preview_fits(11585, 11585, 2));
}

TEST(preview_sixteen_levels, shows_level_l_as_17_l)
{
    // 0, 1, 7, 8, 14, 15: shades 0, 17, 119, 136, 238, 255; the bits above
    // the level are no part of it.
    const std::vector<std::uint16_t> levels = {0, 1, 7, 8 | 0x100, 14, 15};
    const gray_picture preview = preview_of(levels, 3, 2, 1, 16);
    EXPECT_EQ(preview.gray, (std::vector<std::uint8_t>{0, 17, 119, 136, 238, 255}));
}

}  // namespace
