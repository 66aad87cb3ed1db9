#pragma once

// Decoding a PNG file image into an opaque RGB picture, through stb_image:
// every colour type, bit depths 1 to 16, palettes with transparency (tRNS),
// interlaced files. Samples of 16 bits keep their high byte; gray becomes
// R = G = B.
//
// The image data must inflate to exactly the size the header implies: each
// row a filter byte and its pixels' bits rounded up to bytes, for Adam7 the
// sum over the seven passes. More data are refused as malformed, like less:
// stb would grow its buffer for them without bound and then ignore them, so
// a small file could take gigabytes, or fail only where memory is short.
// They are found by inflating the data once into a buffer of that size and
// one byte more, before stb decodes the picture.

#include "image/formats/decoded_picture.h"

#include <cstdint>
#include <span>
#include <vector>

/// Decodes the PNG `file` (the whole file in memory), putting every pixel
/// onto `background` by its alpha (see onto_background). The size given in
/// the header is checked against the limit before anything is decoded.
decoded_picture read_png(std::span<const std::uint8_t> file, std::uint8_t background);

/// The same for a file the caller gives up (left empty): its bytes are freed
/// as soon as the decoder has read them, before it expands the pixels.
decoded_picture read_png(std::vector<std::uint8_t>&& file, std::uint8_t background);
