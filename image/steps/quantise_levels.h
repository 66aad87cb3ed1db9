#pragma once

// Reducing luminance 0..255 to the gray levels 0..3 (3 = brightest) that the
// display shows. The user picks one of three choices:
//   0  monochrome:      only Y = 255 is bright (3), everything else 0
//   1  one gray:        0 for Y <= 126, 1 for 127..254, 3 for Y = 255
//   2  two grays:       Y / 64, so 0, 1, 2, 3 in steps of 64

#include <cstdint>
#include <span>

inline constexpr unsigned kMaxGrayChoice = 2;

/// Level of luminance `y` under gray-level choice 0, 1 or 2.
constexpr std::uint16_t level_of(unsigned y, unsigned choice)
{
    const unsigned gray_mode = choice == 0 ? 1 : 2 * choice;  // 1, 2 or 4
    const unsigned level_step = gray_mode == 1 ? 255 : 256 / gray_mode;
    switch (gray_mode) {
        case 1:
            return static_cast<std::uint16_t>(y / level_step * 3);
        case 2: {
            // Two levels apart by 128, shifted by one so that 127 is already
            // gray; the top level is 3, not 2, so white stays white.
            const unsigned level = (y + 1) / level_step;
            return static_cast<std::uint16_t>(level == 2 ? 3 : level);
        }
        default:
            return static_cast<std::uint16_t>(y / level_step);
    }
}

/// Replaces every luminance in `pixel_array` by its level under `choice` (0..2).
void quantise_levels(std::span<std::uint16_t> pixel_array, unsigned choice);

/// Replaces every luminance in `pixel_array` by its level of sixteen, Y / 16:
/// the rule of choice 2, Y / 64 for four levels, carried to sixteen.
void quantise_sixteen_levels(std::span<std::uint16_t> pixel_array);
