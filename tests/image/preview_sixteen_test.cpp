#include "image/preview.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(preview_sixteen_levels, shows_level_l_as_17_l)
{
    // 0, 1, 7, 8, 14, 15: shades 0, 17, 119, 136, 238, 255; the bits above
    // the level are no part of it.
    const std::vector<std::uint16_t> levels = {0, 1, 7, 8 | 0x100, 14, 15};
    const gray_picture preview = preview_of(levels, 3, 2, 1, 16);
    EXPECT_EQ(preview.gray, (std::vector<std::uint8_t>{0, 17, 119, 136, 238, 255}));
}

}  // namespace
