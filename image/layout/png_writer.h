#pragma once

// PNG files of gray pictures, built in memory (stb_image_write), so that the
// caller decides where the bytes go.

#include "image/layout/preview.h"

#include <cstdint>
#include <vector>

/// The PNG file (8-bit gray, no alpha) of `picture`; empty when it could not
/// be made (no memory, or a size the encoder cannot take).
std::vector<std::uint8_t> png_of(const gray_picture& picture);
