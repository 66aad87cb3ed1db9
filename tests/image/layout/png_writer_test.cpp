#include "image/layout/png_writer.h"
#include "tests/test_support.h"

#include <string>
#include <vector>

#include <stb/stb_image.h>

namespace {

TEST(png_of, decodes_to_the_same_gray_pixels)
{
    // 7 x 5 at scale 3: odd sizes, every level.
    std::vector<std::uint16_t> levels(7 * 5);
    for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<std::uint16_t>(i * 7 % 4);
    const gray_picture preview = preview_of(levels, 7, 5, 3);
    const std::vector<std::uint8_t> png = png_of(preview);
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(std::string(png.begin(), png.begin() + 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png[24], 8);  // bit depth
    EXPECT_EQ(png[25], 0);  // colour type: gray
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels =
        stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels, 1);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 21);
    EXPECT_EQ(height, 15);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(std::vector<std::uint8_t>(pixels, pixels + 21 * 15), preview.gray);
    stbi_image_free(pixels);
    EXPECT_TRUE(png_of(gray_picture{}).empty());
}
}  // namespace
