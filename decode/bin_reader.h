#pragma once

// Bin: the bytes of a picture alone, as written, or their compressed stream
// (compress/compression.h; auto's with its leading byte); the size and the
// scheme are given by the caller.

#include "compress/compression.h"
#include "decode/decoded_levels.h"
#include "decode/text_reader.h"

#include <cstdint>

/// Bin bytes of a width x height picture, compressed with `scheme`.
decoded_levels read_bin(const text_reader& bytes, std::uint32_t width, std::uint32_t height,
                        panel_format layout, compression scheme = compression::none);
