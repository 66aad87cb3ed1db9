#include "image/dither.h"

#include "image/quantise_levels.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstddef>
#include <vector>

namespace {

// The levels of a set in rising order; `count` of the four are used.
struct level_set {
    unsigned count;
    std::array<unsigned, 4> level;
};

constexpr level_set level_set_of(unsigned level_count)
{
    switch (level_count) {
        case 2:
            return {2, {0, 3, 3, 3}};
        case 3:
            return {3, {0, 1, 3, 3}};
        default:
            return {4, {0, 1, 2, 3}};
    }
}

// Error diffusion works in sixteenths of a gray step, so that the error of a
// pixel is an exact integer and Floyd-Steinberg's weights are whole numbers.
constexpr int kSub = 16;

// Nearest level of a value in sixteenths, v16 = 16 x (luminance + carried
// error). The value goes to the brighter of two neighbouring shades a < b when
// v16 >= 8 (a + b), i.e. at or above their midpoint, so ties go to the brighter
// one. The midpoints: 2 levels 127.5; 3 levels 42.5 and 170 (a tie, so 170 is
// bright); 4 levels 42.5, 127.5 and 212.5. Values outside 0..255, which carried
// error produces, take the darkest or brightest level.
struct nearest_rule {
    std::array<int, 3> threshold16;  // INT_MAX where the set has no more levels
    std::array<unsigned, 4> level;
};

constexpr nearest_rule nearest_rule_of(unsigned level_count)
{
    const level_set set = level_set_of(level_count);
    nearest_rule rule{{INT_MAX, INT_MAX, INT_MAX}, set.level};
    for (unsigned i = 0; i + 1 < set.count; ++i) {
        const auto sum = shade_of_level(set.level[i]) + shade_of_level(set.level[i + 1]);
        rule.threshold16[i] = static_cast<int>(sum) * (kSub / 2);
    }
    return rule;
}

inline unsigned nearest_level(const nearest_rule& rule, int v16)
{
    const unsigned index = unsigned{v16 >= rule.threshold16[0]} + unsigned{v16 >= rule.threshold16[1]} +
                           unsigned{v16 >= rule.threshold16[2]};
    return rule.level[index];
}

inline int luminance16(std::uint16_t cell)
{
    return static_cast<int>(cell & 0xFFu) * kSub;
}

void threshold_nearest(std::span<std::uint16_t> cells, unsigned level_count)
{
    const nearest_rule rule = nearest_rule_of(level_count);
    std::array<std::uint16_t, 256> table{};
    for (unsigned y = 0; y < 256; ++y) {
        table[y] = static_cast<std::uint16_t>(nearest_level(rule, static_cast<int>(y) * kSub));
    }
    for (std::uint16_t& cell : cells) cell = table[cell & 0xFFu];
}

// The 4 x 4 Bayer matrix, indexed [row % 4][column % 4]: each of the 16
// positions gets its own threshold, spread so that any 2 x 2 block of a tile
// holds four well-separated ones.
constexpr std::array<std::array<unsigned, 4>, 4> kBayer = {{
    {0, 8, 2, 10},
    {12, 4, 14, 6},
    {3, 11, 1, 9},
    {15, 7, 13, 5},
}};

// Ordered dithering between the two shades lo <= Y <= hi of the set that
// enclose the luminance Y (Y at the top shade stays there). With d = Y - lo and
// gap = hi - lo, a pixel at matrix value m (0..15) takes hi when
//   d / gap > (m + 0.5) / 16,   in integers   32 d > (2 m + 1) gap.
// The two sides are never equal, so no tie rule is needed: for the gaps 85 and
// 255 the right side is odd, and for 170 equality would need 16 d to be the
// odd (2 m + 1) 85. A flat field of Y thus shows hi on about 16 d / gap of
// every 16 pixels, so its mean shade is within gap / 32 of Y (2.7 for 4
// levels; 5.3 and 8 for the wider gaps of 3 and 2 levels).
unsigned bayer_level(const level_set& set, unsigned y, unsigned m)
{
    unsigned i = 0;
    while (i + 1 < set.count && shade_of_level(set.level[i + 1]) <= y) ++i;
    if (i + 1 == set.count) return set.level[i];
    const unsigned lo = shade_of_level(set.level[i]);
    const unsigned gap = shade_of_level(set.level[i + 1]) - lo;
    return 32 * (y - lo) > (2 * m + 1) * gap ? set.level[i + 1] : set.level[i];
}

void dither_bayer(std::span<std::uint16_t> cells, std::uint32_t width, std::uint32_t height,
                  unsigned level_count)
{
    const level_set set = level_set_of(level_count);
    // One 256-entry table per matrix position, looked up per pixel.
    std::vector<std::array<std::uint16_t, 256>> table(16);
    for (unsigned m = 0; m < 16; ++m) {
        for (unsigned y = 0; y < 256; ++y) table[m][y] = static_cast<std::uint16_t>(bayer_level(set, y, m));
    }
    std::uint16_t* cell = cells.data();
    for (std::uint32_t row = 0; row < height; ++row) {
        const std::array<unsigned, 4>& matrix_row = kBayer[row % 4];
        for (std::uint32_t x = 0; x < width; ++x, ++cell) {
            *cell = table[matrix_row[x % 4]][*cell & 0xFFu];
        }
    }
}

// Error diffusion, rows left to right. Each pixel's value is its luminance plus
// the error carried to it, in sixteenths (v16); it takes the nearest level
// (nearest_rule), and its error e = v16 - 16 x shade goes on to neighbours not
// yet visited. Error that would leave the picture is dropped.
//
// Rounding: a share w/16 of e is (w e + 8) >> 4, i.e. w e / 16 rounded to
// nearest with halves up (>> on a negative value rounds down, which C++20
// defines). For Floyd-Steinberg the shares below-left 3, below 5 and
// below-right 1 are rounded so, and the right neighbour gets what is left of e,
// so no error is lost to rounding and the picture keeps its mean brightness.
// For Atkinson each of its six neighbours gets e / 8 rounded the same way,
// (e + 4) >> 3; the remaining quarter is dropped, as the method intends.
//
// The carried error stays within about half the largest gap between shades
// (plus a few sixteenths of rounding), far inside an int.
void diffuse_floyd_steinberg(std::span<std::uint16_t> cells, std::uint32_t width, std::uint32_t height,
                             unsigned level_count)
{
    const nearest_rule rule = nearest_rule_of(level_count);
    // Error for this row and the next, one cell of margin on either side so
    // that the edges need no test: index x + 1 is pixel x.
    std::vector<int> this_row(std::size_t{width} + 2, 0);
    std::vector<int> next_row(std::size_t{width} + 2, 0);
    std::uint16_t* cell = cells.data();
    for (std::uint32_t row = 0; row < height; ++row) {
        std::fill(next_row.begin(), next_row.end(), 0);
        // here[0] and below[0] are the pixel's own column.
        int* here = this_row.data() + 1;
        int* below = next_row.data() + 1;
        for (std::uint32_t x = 0; x < width; ++x, ++cell, ++here, ++below) {
            const int v16 = luminance16(*cell) + here[0];
            const unsigned level = nearest_level(rule, v16);
            *cell = static_cast<std::uint16_t>(level);
            const int e = v16 - static_cast<int>(shade_of_level(level)) * kSub;
            const int below_left = (3 * e + 8) >> 4;
            const int straight_below = (5 * e + 8) >> 4;
            const int below_right = (e + 8) >> 4;
            here[1] += e - below_left - straight_below - below_right;
            below[-1] += below_left;
            below[0] += straight_below;
            below[1] += below_right;
        }
        std::swap(this_row, next_row);
    }
}

void diffuse_atkinson(std::span<std::uint16_t> cells, std::uint32_t width, std::uint32_t height,
                      unsigned level_count)
{
    const nearest_rule rule = nearest_rule_of(level_count);
    // Error for this row and the two below it; one cell of margin on the
    // left and two on the right: index x + 1 is pixel x.
    std::vector<int> rows[3];
    for (std::vector<int>& r : rows) r.assign(std::size_t{width} + 3, 0);
    std::uint16_t* cell = cells.data();
    for (std::uint32_t row = 0; row < height; ++row) {
        // here[0], below[0] and two_below[0] are the pixel's own column.
        int* here = rows[0].data() + 1;
        int* below = rows[1].data() + 1;
        int* two_below = rows[2].data() + 1;
        for (std::uint32_t x = 0; x < width; ++x, ++cell, ++here, ++below, ++two_below) {
            const int v16 = luminance16(*cell) + here[0];
            const unsigned level = nearest_level(rule, v16);
            *cell = static_cast<std::uint16_t>(level);
            const int share = (v16 - static_cast<int>(shade_of_level(level)) * kSub + 4) >> 3;
            here[1] += share;
            here[2] += share;
            below[-1] += share;
            below[0] += share;
            below[1] += share;
            two_below[0] += share;
        }
        std::swap(rows[0], rows[1]);
        std::swap(rows[1], rows[2]);
        std::fill(rows[2].begin(), rows[2].end(), 0);
    }
}

}  // namespace

void dither_levels(std::span<std::uint16_t> cells, std::uint32_t width, std::uint32_t height,
                   unsigned level_count, dither_mode mode)
{
    assert(valid_level_count(level_count));
    assert(cells.size() >= std::size_t{width} * height);
    const std::span<std::uint16_t> picture = cells.first(std::size_t{width} * height);
    switch (mode) {
        case dither_mode::none:
            quantise_levels(picture, gray_choice_of(level_count));
            break;
        case dither_mode::nearest:
            threshold_nearest(picture, level_count);
            break;
        case dither_mode::bayer:
            dither_bayer(picture, width, height, level_count);
            break;
        case dither_mode::floyd_steinberg:
            diffuse_floyd_steinberg(picture, width, height, level_count);
            break;
        case dither_mode::atkinson:
            diffuse_atkinson(picture, width, height, level_count);
            break;
    }
}
