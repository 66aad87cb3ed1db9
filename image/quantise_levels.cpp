#include "image/quantise_levels.h"

#include <array>
#include <cstddef>

namespace {

using level_table = std::array<std::uint16_t, 256>;

// Every choice's levels rise with the luminance in at most three steps. As
// steps, a level is a sum of comparisons, which the compiler turns into
// vector code; a table lookup per cell stays one cell at a time and takes
// about twice as long on a large picture.
struct level_steps {
    std::array<std::uint16_t, 3> threshold{256, 256, 256};  // 256: never reached
    std::array<std::uint16_t, 3> rise{};
};

level_table table_of(unsigned choice)
{
    level_table level{};
    for (unsigned y = 0; y < level.size(); ++y) level[y] = level_of(y, choice);
    return level;
}

// False when `level` is not such a staircase from 0; the table then does it.
bool steps_of(const level_table& level, level_steps& steps)
{
    if (level[0] != 0) return false;
    std::size_t count = 0;
    for (std::size_t y = 1; y < level.size(); ++y) {
        if (level[y] == level[y - 1]) continue;
        if (level[y] < level[y - 1] || count == steps.threshold.size()) return false;
        steps.threshold[count] = static_cast<std::uint16_t>(y);
        steps.rise[count] = static_cast<std::uint16_t>(level[y] - level[y - 1]);
        ++count;
    }
    return true;
}

void quantise_by_steps(std::span<std::uint16_t> pixel_array, const level_steps& steps)
{
    const unsigned t0 = steps.threshold[0], t1 = steps.threshold[1], t2 = steps.threshold[2];
    const unsigned r0 = steps.rise[0], r1 = steps.rise[1], r2 = steps.rise[2];
    for (std::uint16_t& cell : pixel_array) {
        const unsigned y = cell & 0xFFu;
        cell = static_cast<std::uint16_t>((y >= t0 ? r0 : 0u) + (y >= t1 ? r1 : 0u) + (y >= t2 ? r2 : 0u));
    }
}

}  // namespace

void quantise_levels(std::span<std::uint16_t> pixel_array, unsigned choice)
{
    const level_table level = table_of(choice);
    level_steps steps;
    if (steps_of(level, steps)) {
        quantise_by_steps(pixel_array, steps);
        return;
    }
    for (std::uint16_t& cell : pixel_array) cell = level[cell & 0xFF];
}
