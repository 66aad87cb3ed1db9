#pragma once

// What every picture reader of s1dpack gives back: a picture, or the one
// reason it was refused. The readers share one list of reasons, so a caller
// prints the same text for the same fault whatever the format.

#include "image/picture/picture.h"

#include <cstdint>

/// Why a reader refused its input. "Malformed" files contradict themselves
/// or end early; "unsupported" ones are well formed, but of a kind the
/// readers do not decode; the last two are limits of this tool.
enum class picture_error {
    none,
    unknown_format,  // neither a BMP, a PNG nor a GIF signature
    // Malformed.
    malformed,      // impossible header values, undecodable compressed data
    truncated,      // the palette or the pixel data reach past the end of the file
    palette_index,  // a pixel names an entry past the end of the palette
    invalid_masks,  // channel masks overlap, have gaps or reach past the pixel
    // Unsupported.
    unsupported_header,       // a BMP info header of a size no version has
    unsupported_depth,        // bits per pixel other than 1, 2, 4, 8, 16, 24, 32 (e.g. 64)
    unsupported_compression,  // e.g. CMYK, or OS/2 RLE24
    embedded_jpeg,
    embedded_png,
    huffman,  // OS/2 Huffman 1D
    // Limits.
    too_large,  // beyond within_size_limit
    out_of_memory,
    // Limits of animations (decoded_animation.h).
    no_frames,             // a GIF without any image
    too_many_frames,       // more than kMaxFrames
    delay_too_long,        // a frame's delay over kMaxDelayMs
    animation_too_large,   // all frames together over kMaxAnimationPixels
    frame_outside_screen,  // a GIF's image reaching past its logical screen
};

/// A reader's result: `picture` is empty unless `error` is none.
struct decoded_picture {
    picture_error error = picture_error::none;
    rgb_picture picture;
};

/// Background values for the readers: alpha is put onto white or black.
inline constexpr std::uint8_t kWhiteBackground = 255;
inline constexpr std::uint8_t kBlackBackground = 0;

/// Channel value `c` with alpha `a` (0 transparent .. 255 opaque) put onto
/// the background value `bg`, rounded to nearest; alpha 255 gives `c`.
constexpr std::uint8_t onto_background(unsigned c, unsigned a, unsigned bg)
{
    return static_cast<std::uint8_t>((c * a + bg * (255 - a) + 127) / 255);
}
