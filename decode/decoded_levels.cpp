// The picture read back: its levels one a pixel, its preview, and the text
// of each error.

#include "decode/decoded_levels.h"

#include "decode/decode_texts.h"
#include "decode/written_bytes.h"
#include "image/steps/dither.h"

#include <algorithm>

// Turns the packed levels a reader has kept into one 16-bit level a pixel or into an enlarged gray
// picture, and gives the message that belongs to an error. Both picture functions go through the
// rows top first and fetch each pixel with level_at, so neither depends on how many bits a level
// takes. A picture with an error unpacks to an empty list.
std::vector<std::uint16_t> unpacked_levels(const decoded_levels& picture)
{
    std::vector<std::uint16_t> levels;
    if (picture.error != decode_error::none) return levels;
    levels.reserve(std::size_t{picture.width} * picture.height);
    for (std::size_t y = 0; y < picture.height; ++y) {
        for (std::size_t x = 0; x < picture.width; ++x) {
            levels.push_back(static_cast<std::uint16_t>(level_at(picture, x, y)));
        }
    }
    return levels;
}

gray_picture preview_of_levels(const decoded_levels& picture, unsigned scale)
{
    gray_picture preview{picture.width * scale, picture.height * scale, {}};
    const std::size_t out_width = preview.width;
    // The count decides the gray: level 3 is the brightest of four but a dark one of sixteen.
    const unsigned levels = picture.bits == 4 ? kSixteenLevels : 4;
    preview.gray.resize(out_width * preview.height);
    std::uint8_t* out = preview.gray.data();
    for (std::size_t row = 0; row < picture.height; ++row) {
        // One enlarged row, then its copies below it.
        std::uint8_t* first = out;
        // At scale 3 the levels 1 2 become 1 1 1 2 2 2 in gray. fill_n and copy_n return the end
        // of what they wrote, so out moves on without an index.
        for (std::size_t x = 0; x < picture.width; ++x) {
            out = std::fill_n(
                out, scale, static_cast<std::uint8_t>(shade_of_level_in(level_at(picture, x, row), levels)));
        }
        // Counts from 1 because the first row is already drawn; scale 1 adds no copy.
        for (unsigned copy = 1; copy < scale; ++copy) out = std::copy_n(first, out_width, out);
    }
    return preview;
}

std::string_view decode_error_text(decode_error error)
{
    // Without a default label a compiler can warn of an error that has no case; the return below
    // covers values outside the enumeration.
    switch (error) {
        case decode_error::none:
            return {};
        case decode_error::unexpected_text:
            return decode_texts::unexpected_text;
        case decode_error::bad_number:
            return decode_texts::bad_number;
        case decode_error::wrong_count:
            return decode_texts::wrong_count;
        case decode_error::truncated:
            return decode_texts::truncated;
        case decode_error::missing_size:
            return decode_texts::missing_size;
        case decode_error::missing_data:
            return decode_texts::missing_data;
        case decode_error::size_unsupported:
            return decode_texts::size_unsupported;
        case decode_error::wrong_size:
            return decode_texts::wrong_size;
        case decode_error::damaged_stream:
            return decode_texts::damaged_stream;
        case decode_error::bad_startup:
            return decode_texts::bad_startup;
        case decode_error::screen_unshown:
            return decode_texts::screen_unshown;
    }
    return {};
}
