/*
 * Picks the decoder for a picture held in memory by its first bytes and words the errors that
 * decoding can end in. Both decode_picture overloads return what the chosen reader returns; the
 * one taking a vector handles PNG itself and hands everything else to the one taking a span. No
 * state is kept between calls.
 */
#include "image/formats/picture_reader.h"

#include "image/formats/bmp_header.h"
#include "image/formats/bmp_reader.h"
#include "image/formats/decoded_animation.h"
#include "image/formats/gif_reader.h"
#include "image/formats/png_reader.h"
#include "image/picture/image_texts.h"

#include <utility>

// Changing either limit stops the build here until the texts are brought in line. 655350 ms is the
// longest delay a GIF can state for one image: 65535 hundredths of a second.
static_assert(kMaxFrames == 1000 && kMaxDelayMs == 655350, "the texts of the limits name them");

namespace {

// Each reader checks its own signature in full.
bool starts_as_png(std::span<const std::uint8_t> file)
{
    // The empty test must come first, as file[0] needs a byte. One matching byte settles the
    // choice, so a file with a broken PNG signature gets read_png's error, not unknown_format.
    return !file.empty() && file[0] == 0x89;
}

}  // namespace

decoded_picture decode_picture(std::span<const std::uint8_t> file, std::uint8_t background)
{
    if (has_bmp_signature(file)) return read_bmp(file, background);
    if (starts_as_png(file)) return read_png(file, background);
    // A still picture of a GIF is its first frame.
    if (has_gif_signature(file)) return read_gif_first_frame(file, background);
    return {picture_error::unknown_format, {}};
}

decoded_picture decode_picture(std::vector<std::uint8_t>&& file, std::uint8_t background)
{
    // Taking the bytes over leaves the caller's vector empty whichever format follows.
    std::vector<std::uint8_t> held = std::move(file);
    if (starts_as_png(held)) return read_png(std::move(held), background);
    // The explicit span selects the other overload; moving the vector on would call this one again
    // without end.
    return decode_picture(std::span<const std::uint8_t>(held), background);
}

std::string_view picture_error_text(picture_error error)
{
    namespace t = image_texts;
    switch (error) {
        case picture_error::none:
            return {};
        case picture_error::unknown_format:
            return t::read_unknown_format;
        case picture_error::malformed:
            return t::read_malformed;
        case picture_error::truncated:
            return t::read_truncated;
        case picture_error::palette_index:
            return t::read_palette_index;
        case picture_error::invalid_masks:
            return t::read_invalid_masks;
        case picture_error::unsupported_header:
            return t::read_unsupported_header;
        case picture_error::unsupported_depth:
            return t::read_unsupported_depth;
        case picture_error::unsupported_compression:
            return t::read_unsupported_compression;
        case picture_error::embedded_jpeg:
            return t::read_embedded_jpeg;
        case picture_error::embedded_png:
            return t::read_embedded_png;
        case picture_error::huffman:
            return t::read_huffman;
        case picture_error::too_large:
            return t::read_too_large;
        case picture_error::out_of_memory:
            return t::read_out_of_memory;
        case picture_error::no_frames:
            return t::read_no_frames;
        case picture_error::too_many_frames:
            return t::read_too_many_frames;
        case picture_error::delay_too_long:
            return t::read_delay_too_long;
        case picture_error::animation_too_large:
            return t::read_animation_too_large;
        case picture_error::frame_outside_screen:
            return t::read_frame_outside_screen;
    }
    // Reached only by a value outside the enumerators; its empty text equals that of none.
    return {};
}
