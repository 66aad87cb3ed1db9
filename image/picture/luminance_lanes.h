#pragma once

// What a processor's own file gives luminance.cpp: the paths it has, and the
// whole groups of pixels it computes in vector lanes. The pixels left over
// are luminance.cpp's, by the tables.

#include "image/picture/luminance.h"

#include <cstddef>
#include <cstdint>

/// Where a pixel's red byte is: first (R G B) or last (B G R).
enum class pixel_order : std::uint8_t { bgr, rgb };

/// The fastest path this build and this processor have.
luminance_path fastest_luminance_path();

/// Stores the luminance of as many of the `count` pixels from `pixels` on as
/// fill whole groups of `path`, and returns how many that is; 0 for the
/// tables. Reads no byte past the `count` pixels.
std::size_t luminance_in_lanes(luminance_path path, pixel_order order, const std::uint8_t* pixels,
                               std::uint16_t* out, std::size_t count);

/// The same, one byte a pixel.
std::size_t luminance_in_lanes(luminance_path path, pixel_order order, const std::uint8_t* pixels,
                               std::uint8_t* out, std::size_t count);
