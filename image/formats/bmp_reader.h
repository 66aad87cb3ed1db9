#pragma once

// Decoding a BMP file image into an opaque RGB picture: every variant that
// Windows and OS/2 writers produce, except the compressions listed among
// the refusals of picture_error.
//
// Accepted: the 12-byte OS/2 core header (3-byte palette entries) and the
// 40-, 52-, 56-, 64- (OS/2 2.x), 108- and 124-byte info headers; 1, 2, 4 and
// 8 bits with a palette of up to 2^bits entries; 16 bits (5-5-5 unless
// BI_BITFIELDS gives masks), 24 bits, 32 bits (the fourth byte ignored
// unless an alpha mask is given); RLE8 and RLE4; rows bottom-up or, with a
// negative height, top-down.

#include "image/formats/decoded_picture.h"

#include <cstdint>
#include <span>

/// Decodes the BMP `file` (the whole file in memory). Pixels with alpha are
/// put onto `background` (0..255, see onto_background); so are the pixels an
/// RLE stream never writes. The size limit is checked before anything is
/// allocated for the pixels.
decoded_picture read_bmp(std::span<const std::uint8_t> file, std::uint8_t background);
