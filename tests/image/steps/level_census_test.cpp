#include "image/steps/level_census.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>

namespace {

// Pixel counts by luminance.
std::array<std::uint64_t, 256> census_of(std::initializer_list<std::pair<unsigned, std::uint64_t>> pixels)
{
    std::array<std::uint64_t, 256> counts{};
    for (const auto& [luminance, count] : pixels) counts[luminance] += count;
    return counts;
}

// The menu's thresholds against the bands of the nearest shade, worked out
// from level_of and the shades 0, 85, 170, 255 (two bits) or 17 L (four):
//   2 levels: thresholds 255 alone is light; nearest light from 128
//   4 levels: thresholds Y / 64; nearest level 1 from 43 (midpoint 42.5)
//   16 levels: thresholds Y / 16; nearest level 2 from 26 (midpoint 25.5)
TEST(level_census, tells_a_picture_the_thresholds_put_on_one_level)
{
    struct {
        const char* name;
        unsigned levels;
        std::array<std::uint64_t, 256> counts;
        std::optional<std::pair<std::uint64_t, std::uint64_t>> collapse;  // on one level, of all
    } const cases[] = {
        {"2 levels, 100 and 200: all dark, half of it light by the nearest shade", 2,
         census_of({{100, 50}, {200, 50}}), std::pair{100, 100}},
        {"2 levels, all 170: flat, all light by the nearest shade", 2, census_of({{170, 100}}), std::nullopt},
        // 1 white, 49 at 200, 50 at 100: 99 of 100 dark, exactly 99 %; the
        // nearest shade makes 50 light, 50 dark.
        {"2 levels, exactly 99 % on one level", 2, census_of({{255, 1}, {200, 49}, {100, 50}}),
         std::pair{99, 100}},
        {"2 levels, 98 % on one level", 2, census_of({{255, 2}, {200, 48}, {100, 50}}), std::nullopt},
        // 99 at 200 and 1 at 100: the nearest bands hold 99 % light, flat.
        {"2 levels, 99 % in one band", 2, census_of({{200, 99}, {100, 1}}), std::nullopt},
        {"4 levels, 20 and 50: level 0 both, bands 0 and 1", 4, census_of({{20, 30}, {50, 70}}),
         std::pair{100, 100}},
        {"4 levels, 20 and 70: levels 0 and 1", 4, census_of({{20, 30}, {70, 70}}), std::nullopt},
        {"16 levels, 17 and 30: level 1 both, bands 1 and 2", 16, census_of({{17, 10}, {30, 10}}),
         std::pair{20, 20}},
        {"no pixels", 2, census_of({}), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<one_level_collapse> collapse = collapse_of(c.counts, c.levels);
        ASSERT_EQ(collapse.has_value(), c.collapse.has_value());
        if (!collapse) continue;
        EXPECT_EQ(collapse->on_level, c.collapse->first);
        EXPECT_EQ(collapse->pixels, c.collapse->second);
    }
}

// The census counts the low byte of each cell, from bytes and from cells alike.
TEST(level_census, counts_bytes_and_the_low_byte_of_cells)
{
    luminance_census census;
    const std::array<std::uint8_t, 3> bytes{7, 7, 255};
    const std::array<std::uint16_t, 2> cells{0x0107, 0x00FF};
    census.add(bytes);
    census.add(cells);
    const std::array<std::uint64_t, 256> counts = census.counts();
    EXPECT_EQ(counts[7], 3u);
    EXPECT_EQ(counts[255], 2u);
    EXPECT_EQ(counts[1], 0u);
}

}  // namespace
