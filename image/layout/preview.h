#pragma once

// What the panel shows: every pixel in the gray of its level (85 L at two
// bits a pixel and one, 17 L at four: see shade_of_level_in), enlarged
// by whole pixels without smoothing, so a preview can be checked pixel by
// pixel against the array it was made from.

#include <cstdint>
#include <span>
#include <vector>

inline constexpr unsigned kMaxPreviewScale = 16;

/// An 8-bit gray picture, one byte a pixel, rows top first, no padding.
struct gray_picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> gray;
};

/// True when a preview of a width x height picture at `scale` (1..16) stays
/// within the tool's size limit.
bool preview_fits(std::uint32_t width, std::uint32_t height, unsigned scale);

/// The preview of `levels` (width x height, levels of the set of
/// `level_count`: 0..3, or 0..15 for sixteen), each pixel a `scale` x
/// `scale` square of its shade. The size must fit.
gray_picture preview_of(std::span<const std::uint16_t> levels, std::uint32_t width, std::uint32_t height,
                        unsigned scale, unsigned level_count = 4);
