#pragma once

// Pictures for measuring the image export. Their content is mixed on
// purpose: smooth gradients give long runs of one level, noisy patches give
// every byte value, so the text written has all its number widths and no
// table lookup or branch sees one value over and over.

#include "image/picture/picture.h"

#include <cstdint>
#include <vector>

/// The file image of a bottom-up, uncompressed 24-bit BMP of width x height
/// pixels (rows padded to 4 bytes), as a paint program would save it.
std::vector<std::uint8_t> bench_picture_bmp(std::uint32_t width, std::uint32_t height);

/// The same picture as decoded pixels, for the steps after the reader.
rgb_picture bench_picture_rgb(std::uint32_t width, std::uint32_t height);
