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
//
// Each threshold passed adds its step in level and in shade.
struct nearest_rule {
    std::array<int, 3> threshold16;  // INT_MAX where the set has no more levels
    std::array<int, 3> level_step;
    std::array<int, 3> shade16_step;
};

constexpr nearest_rule nearest_rule_of(unsigned level_count)
{
    const level_set set = level_set_of(level_count);
    nearest_rule rule{{INT_MAX, INT_MAX, INT_MAX}, {0, 0, 0}, {0, 0, 0}};
    for (unsigned i = 0; i + 1 < set.count; ++i) {
        const auto lower = static_cast<int>(shade_of_level(set.level[i]));
        const auto upper = static_cast<int>(shade_of_level(set.level[i + 1]));
        rule.threshold16[i] = (lower + upper) * (kSub / 2);
        rule.level_step[i] = static_cast<int>(set.level[i + 1] - set.level[i]);
        rule.shade16_step[i] = (upper - lower) * kSub;
    }
    return rule;
}

struct nearest_choice {
    int level;
    int shade16;
};

nearest_choice nearest_level(const nearest_rule& rule, int v16)
{
    nearest_choice choice{0, 0};
    for (unsigned i = 0; i < 3; ++i) {
        if (v16 >= rule.threshold16[i]) {
            choice.level += rule.level_step[i];
            choice.shade16 += rule.shade16_step[i];
        }
    }
    return choice;
}

void threshold_nearest(std::span<std::uint16_t> cells, unsigned level_count)
{
    const nearest_rule rule = nearest_rule_of(level_count);
    std::array<std::uint16_t, 256> table{};
    for (unsigned y = 0; y < 256; ++y) {
        table[y] = static_cast<std::uint16_t>(nearest_level(rule, static_cast<int>(y) * kSub).level);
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
// defines). For Floyd-Steinberg the shares right 7, below-left 3 and below 5
// are rounded so, and below-right gets what is left of e (about 1/16, give or
// take one and a half sixteenths), so no error is lost to rounding and the
// picture keeps its mean brightness. For Atkinson each of its six neighbours
// gets e / 8 rounded the same way, (e + 4) >> 3; the remaining quarter is
// dropped, as the method intends.
//
// The outcome of every v16 is worked out in advance, in a table indexed by
// v16: each pixel waits for the share its left neighbour passes on, so what
// lies between one pixel's value and the next is then one addition and one
// lookup, not the level choice and the arithmetic of the shares.
//
// Carried error keeps v16 within half the widest gap (127.5 gray) of 0..255,
// give or take a few sixteenths of rounding. The table spans -256..511 gray,
// and the part of v16 that comes from the luminance and the rows above is
// held within reach of it (carry_limits), so the share from the left cannot
// take v16 off the table. By the bound above the hold would only act if
// rounding drift ran a whole 128 gray further; it is there so that the
// indexing is safe by construction, not by argument.
constexpr std::ptrdiff_t kLowest16 = -256 * kSub;
constexpr std::ptrdiff_t kHighest16 = 511 * kSub;
constexpr std::size_t kValueCount = kHighest16 - kLowest16 + 1;

// Range for luminance plus error from above, given the largest share
// (`reach`) a left neighbour can pass on.
struct carry_limits {
    std::ptrdiff_t lowest, highest;

    std::ptrdiff_t held(std::ptrdiff_t v16) const { return std::clamp(v16, lowest, highest); }
};

constexpr carry_limits carry_limits_of(std::ptrdiff_t reach)
{
    return {kLowest16 + reach, kHighest16 - reach};
}

inline std::ptrdiff_t luminance16(std::uint16_t cell)
{
    return static_cast<std::ptrdiff_t>(cell & 0xFFu) * kSub;
}

struct floyd_steinberg_entry {
    std::int16_t below_left, straight_below, below_right;
    std::uint16_t level;
};

// Indexed by v16 - kLowest16.
struct floyd_steinberg_table {
    std::vector<std::int16_t> to_right;
    std::vector<floyd_steinberg_entry> rest;
    std::ptrdiff_t reach = 0;  // largest |to_right|
};

floyd_steinberg_table floyd_steinberg_table_of(unsigned level_count)
{
    const nearest_rule rule = nearest_rule_of(level_count);
    floyd_steinberg_table table{std::vector<std::int16_t>(kValueCount),
                                std::vector<floyd_steinberg_entry>(kValueCount)};
    for (std::ptrdiff_t v16 = kLowest16; v16 <= kHighest16; ++v16) {
        const nearest_choice choice = nearest_level(rule, static_cast<int>(v16));
        const int e = static_cast<int>(v16) - choice.shade16;
        const int right = (7 * e + 8) >> 4;
        const int below_left = (3 * e + 8) >> 4;
        const int straight_below = (5 * e + 8) >> 4;
        const auto i = static_cast<std::size_t>(v16 - kLowest16);
        table.to_right[i] = static_cast<std::int16_t>(right);
        table.rest[i] = {static_cast<std::int16_t>(below_left), static_cast<std::int16_t>(straight_below),
                         static_cast<std::int16_t>(e - right - below_left - straight_below),
                         static_cast<std::uint16_t>(choice.level)};
        table.reach = std::max<std::ptrdiff_t>(table.reach, std::abs(right));
    }
    return table;
}

void diffuse_floyd_steinberg(std::span<std::uint16_t> cells, std::uint32_t width, std::uint32_t height,
                             unsigned level_count)
{
    const floyd_steinberg_table table = floyd_steinberg_table_of(level_count);
    const carry_limits limits = carry_limits_of(table.reach);
    const std::int16_t* to_right = table.to_right.data() - kLowest16;  // indexed by v16
    const floyd_steinberg_entry* rest = table.rest.data() - kLowest16;
    // Error for this row (from the row above) and the next, one cell of
    // margin on either side so that the edges need no test: index x + 1 is
    // pixel x.
    std::vector<int> this_row(std::size_t{width} + 2, 0);
    std::vector<int> next_row(std::size_t{width} + 2, 0);
    std::uint16_t* cell = cells.data();
    for (std::uint32_t row = 0; row < height; ++row) {
        // below[0] is the pixel's own column. Each pixel is the first to give
        // to its below-right neighbour, so that share is stored rather than
        // added and only the first two cells need clearing.
        const int* from_above = this_row.data() + 1;
        int* below = next_row.data() + 1;
        below[-1] = 0;
        below[0] = 0;
        std::ptrdiff_t from_left = 0;
        for (std::uint32_t x = 0; x < width; ++x, ++cell, ++from_above, ++below) {
            const std::ptrdiff_t v16 = limits.held(luminance16(*cell) + from_above[0]) + from_left;
            from_left = to_right[v16];
            const floyd_steinberg_entry& entry = rest[v16];
            *cell = entry.level;
            below[-1] += entry.below_left;
            below[0] += entry.straight_below;
            below[1] = entry.below_right;
        }
        std::swap(this_row, next_row);
    }
}

struct atkinson_entry {
    std::int16_t share;
    std::uint16_t level;
};

// Indexed by v16 - kLowest16.
struct atkinson_table {
    std::vector<atkinson_entry> entries;
    std::ptrdiff_t reach = 0;  // largest |share| passed on from the left: two shares
};

atkinson_table atkinson_table_of(unsigned level_count)
{
    const nearest_rule rule = nearest_rule_of(level_count);
    atkinson_table table{std::vector<atkinson_entry>(kValueCount)};
    for (std::ptrdiff_t v16 = kLowest16; v16 <= kHighest16; ++v16) {
        const nearest_choice choice = nearest_level(rule, static_cast<int>(v16));
        const int share = (static_cast<int>(v16) - choice.shade16 + 4) >> 3;
        table.entries[static_cast<std::size_t>(v16 - kLowest16)] = {static_cast<std::int16_t>(share),
                                                                    static_cast<std::uint16_t>(choice.level)};
        table.reach = std::max<std::ptrdiff_t>(table.reach, 2 * std::abs(share));
    }
    return table;
}

void diffuse_atkinson(std::span<std::uint16_t> cells, std::uint32_t width, std::uint32_t height,
                      unsigned level_count)
{
    const atkinson_table table = atkinson_table_of(level_count);
    const carry_limits limits = carry_limits_of(table.reach);
    const atkinson_entry* entries = table.entries.data() - kLowest16;  // indexed by v16
    // Error for this row and the two below it, one cell of margin on either
    // side: index x + 1 is pixel x.
    std::vector<int> rows[3];
    for (std::vector<int>& r : rows) r.assign(std::size_t{width} + 2, 0);
    std::uint16_t* cell = cells.data();
    for (std::uint32_t row = 0; row < height; ++row) {
        // [0] is the pixel's own column. The row below has error from two
        // rows up already; its running sums for the last two columns are
        // kept in variables (storing and reloading each cell would stall
        // on every pixel). Two rows down, each pixel is the only one to give
        // to its column, so that share is stored, not added; the margin there
        // is cleared because the row below adds to it later.
        const int* from_above = rows[0].data() + 1;
        int* below = rows[1].data() + 1;
        int* two_below = rows[2].data() + 1;
        two_below[-1] = 0;
        std::ptrdiff_t from_left = 0;  // for the next pixel
        int from_two_left = 0;         // for the one after it
        int below_left_sum = 0;        // column x - 1 of the row below, without this pixel's share
        int below_sum = below[0];      // column x
        for (std::uint32_t x = 0; x < width; ++x, ++cell, ++from_above, ++below, ++two_below) {
            const atkinson_entry& entry =
                entries[limits.held(luminance16(*cell) + from_above[0]) + from_left];
            from_left = from_two_left + entry.share;
            from_two_left = entry.share;
            *cell = entry.level;
            below[-1] = below_left_sum + entry.share;
            below_left_sum = below_sum + entry.share;
            below_sum = below[1] + entry.share;
            two_below[0] = entry.share;
        }
        below[-1] = below_left_sum;
        below[0] = below_sum;  // the right margin, never read
        two_below[0] = 0;      // the right margin
        std::swap(rows[0], rows[1]);
        std::swap(rows[1], rows[2]);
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
