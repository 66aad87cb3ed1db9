#include "image/quantise_levels.h"

#include <array>

void quantise_levels(std::span<std::uint16_t> pixel_array, unsigned choice)
{
    std::array<std::uint16_t, 256> level{};
    for (unsigned y = 0; y < level.size(); ++y) level[y] = level_of(y, choice);
    for (std::uint16_t& cell : pixel_array) cell = level[cell & 0xFF];
}
