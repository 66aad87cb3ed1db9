#pragma once

// A picture read back from an output: its levels as the reader keeps them
// (packed, 2 or 4 bits a level), or the reason the output could not be
// read (decode_error, with its line). How an output's bytes were laid out
// when it was written is the writer's panel_format (image/layout/layouts.h);
// a C header states its own bits a pixel (NAME_BPP), planes and stride
// (NAME_ROW_BYTES or NAME_PLANE_BYTES).

#include "image/layout/layouts.h"
#include "image/layout/preview.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

enum class decode_error {
    none,
    unexpected_text,   // a line or token that this kind of file does not have there
    bad_number,        // a value that is not a byte in the file's notation
    wrong_count,       // a row or array with too few or too many values
    truncated,         // the file ends before the picture does
    missing_size,      // the header lacks the width, height or row length
    missing_data,      // the source holds no array of the header's name
    size_unsupported,  // width or height beyond the tool's size limit
    wrong_size,        // bin: not the number of bytes the size asks for
    damaged_stream,    // compressed bytes that do not decode to the picture's
    bad_startup,       // a screen's start-up list that does not end, or that the controller refuses
    screen_unshown,    // a screen the controller in software does not show (controller/software_controller.h)
};

/// A picture read back in 2-bit levels (3 = brightest), four pixels a byte,
/// the first in bits 7..6, each row ceil(width / 4) bytes; or, read from 4
/// bits a pixel, in 4-bit levels (15 = brightest), two pixels a byte, each
/// row ceil(width / 2) bytes. One bit a pixel is read as the levels 0 and 3.
struct decoded_levels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    unsigned level_count = 0;          // as the C header states it; 0 where the file does not say
    unsigned bits = 2;                 // of each level kept: 2, or 4 for sixteen levels
    std::vector<std::uint8_t> packed;  // height rows of packed_row_bytes(width, bits) bytes
    decode_error error = decode_error::none;
    std::size_t line = 0;    // 1-based line of the error; 0 when it is not on a line
    bool in_header = false;  // C source: the error is in the header
};

/// The levels one a pixel, as decoded_output holds them.
std::vector<std::uint16_t> unpacked_levels(const decoded_levels& picture);

/// The preview of a picture read back, as preview_of draws it from its
/// levels. The size must fit (preview_fits).
gray_picture preview_of_levels(const decoded_levels& picture, unsigned scale);

/// The German text of `error`.
std::string_view decode_error_text(decode_error error);
