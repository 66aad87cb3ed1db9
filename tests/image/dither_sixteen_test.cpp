#include "image/dither.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<std::uint16_t> flat_field(unsigned y, std::size_t cells)
{
    return std::vector<std::uint16_t>(cells, static_cast<std::uint16_t>(y));
}

double mean_shade(const std::vector<std::uint16_t>& levels)
{
    double sum = 0;
    for (const std::uint16_t level : levels) sum += 17.0 * level;
    return sum / static_cast<double>(levels.size());
}

TEST(dither_sixteen_levels, thresholds_by_the_rule_of_each_mode)
{
    for (unsigned y = 0; y < 256; ++y) {
        std::vector<std::uint16_t> none = flat_field(y, 1);
        dither_levels(none, 1, 1, 16, dither_mode::none);
        EXPECT_EQ(none[0], y / 16) << y;
        // Nearest of the shades 17 L: the midpoints 17 L + 8.5 are never a
        // luminance, so there is no tie.
        std::vector<std::uint16_t> nearest = flat_field(y, 1);
        dither_levels(nearest, 1, 1, 16, dither_mode::nearest);
        EXPECT_EQ(nearest[0], (2 * y + 17) / 34) << y;
    }
    EXPECT_EQ(shade_of_level_in(15, 16), 255u);
    EXPECT_EQ(shade_of_level_in(3, 4), 255u);
}

// On flat 64 x 64 fields the mean shade stays with the gray: within 1 for
// Floyd-Steinberg, which loses no error, within the Bayer bound gap / 32 =
// 17 / 32 for the matrix, which tiles the field exactly. (Atkinson drops a
// quarter of each error by design, and with it the mean near black and white.)
TEST(dither_sixteen_levels, flat_fields_keep_their_gray)
{
    constexpr std::uint32_t side = 64;
    struct mode_bound {
        dither_mode mode;
        double bound;
    };
    for (const mode_bound m :
         {mode_bound{dither_mode::floyd_steinberg, 1.0}, mode_bound{dither_mode::bayer, 17.0 / 32}}) {
        for (unsigned y = 0; y < 256; ++y) {
            std::vector<std::uint16_t> cells = flat_field(y, side * side);
            dither_levels(cells, side, side, 16, m.mode);
            EXPECT_NEAR(mean_shade(cells), y, m.bound) << static_cast<int>(m.mode) << " " << y;
        }
    }
}

// A ramp from black to white: no pixel is ever more than one level from its
// neighbours, to the right or below.
TEST(dither_sixteen_levels, a_ramp_never_jumps_more_than_one_level)
{
    constexpr std::uint32_t width = 512, height = 32;
    for (const dither_mode mode : {dither_mode::none, dither_mode::nearest, dither_mode::bayer,
                                   dither_mode::floyd_steinberg, dither_mode::atkinson}) {
        std::vector<std::uint16_t> cells(width * height);
        for (std::uint32_t row = 0; row < height; ++row) {
            for (std::uint32_t x = 0; x < width; ++x)
                cells[row * width + x] = static_cast<std::uint16_t>(x / 2);
        }
        dither_levels(cells, width, height, 16, mode);
        int widest = 0;
        for (std::uint32_t row = 0; row < height; ++row) {
            for (std::uint32_t x = 0; x < width; ++x) {
                const int level = cells[row * width + x];
                if (x + 1 < width) widest = std::max(widest, std::abs(level - cells[row * width + x + 1]));
                if (row + 1 < height)
                    widest = std::max(widest, std::abs(level - cells[(row + 1) * width + x]));
            }
        }
        EXPECT_LE(widest, 1) << static_cast<int>(mode);
    }
}

}  // namespace
