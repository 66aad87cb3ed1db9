#include "image/steps/quantise_levels.h"

namespace {

// With the choice fixed at compile time, level_of comes down to a shift or a
// compare, which the compiler vectorises; a table lookup per cell would go
// one cell at a time.
template <unsigned Choice>
void quantise_with(std::span<std::uint16_t> pixel_array)
{
    for (std::uint16_t& cell : pixel_array) cell = level_of(cell & 0xFFu, Choice);
}

}  // namespace

void quantise_levels(std::span<std::uint16_t> pixel_array, unsigned choice)
{
    switch (choice) {
        case 0:
            quantise_with<0>(pixel_array);
            break;
        case 1:
            quantise_with<1>(pixel_array);
            break;
        default:
            quantise_with<2>(pixel_array);
            break;
    }
}

void quantise_sixteen_levels(std::span<std::uint16_t> pixel_array)
{
    for (std::uint16_t& cell : pixel_array) cell = static_cast<std::uint16_t>((cell & 0xFFu) >> 4);
}
