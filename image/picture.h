#pragma once

// The picture between the readers and the levels, and the size limit that
// every reader and every size-changing step checks before it allocates.

#include <cstdint>
#include <vector>

/// Largest width or height accepted: the array file stores both in 16 bits.
inline constexpr std::uint32_t kMaxDimension = 65535;

/// Most pixels a picture of s1dpack may have (128 Mi, e.g. 11585 x 11585):
/// its RGB bytes and luminance cells then still fit the address space of a
/// 32-bit process. The menu checks only kMaxDimension, as it always has.
inline constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 27;

/// True when a picture of this size is within both limits.
constexpr bool within_size_limit(std::uint64_t width, std::uint64_t height)
{
    return width <= kMaxDimension && height <= kMaxDimension && width * height <= kMaxPixels;
}

/// A decoded picture, opaque: any alpha has already been put onto the
/// background. Three bytes a pixel, R G B, rows top first, no padding.
struct rgb_picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb;
};
