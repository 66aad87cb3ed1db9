#pragma once

// Decoding a GIF (87a or 89a) into the frames a browser shows, each an
// opaque picture of the whole logical screen. All numbers little-endian:
//
//   header          "GIF87a" or "GIF89a"
//   screen          u16 width, u16 height, u8 flags (bit 7: a global colour
//                   table follows, bits 2..0: it has 2^(n+1) entries of
//                   R G B), u8 background index, u8 aspect
//   then blocks, each opened by one byte:
//   21h extension   u8 label, sub-blocks (u8 size 1..255 and its bytes)
//                   ending in a size 0. Label F9h, graphic control: the
//                   first sub-block holds u8 flags (bits 4..2 disposal,
//                   bit 0 a transparent index is given), u16 delay in
//                   hundredths of a second, u8 transparent index; it
//                   applies to the next image only
//   2Ch image       u16 left, top, width, height; u8 flags (bit 7: a local
//                   colour table, bit 6: interlaced rows, bits 2..0 its
//                   size); the table; u8 LZW minimum code size (2..8);
//                   sub-blocks of LZW codes, least significant bit first
//   3Bh trailer     the end
//
// How the frames are put together, as Firefox and Chromium play them:
// - the screen starts transparent (the background index is not used); each
//   image is drawn over what its predecessor left, except its pixels of
//   the transparent index; after it has been shown, its disposal acts on
//   its rectangle: 0 (unspecified) and 1 (keep) leave it, 2 clears it to
//   transparent, 3 restores what was there before it was drawn; 4 is taken
//   as 3, as both browsers do, 5..7 as 0;
// - a delay of 0 or 1 hundredth stays 100 ms (both browsers); an image
//   without a graphic control extension stays 100 ms too;
// - an index past the colour table is opaque black (the browsers' table
//   is filled up with black); pixels the LZW data end before are not drawn;
// - a byte other than 21h, 2Ch or 3Bh where a block starts ends the file,
//   as a trailer would (both browsers).
// Transparent pixels are put onto the caller's background (onto_background).
//
// Refused: a file that ends before its trailer (truncated), a screen of no
// width or height, an image without any colour table, a minimum code size
// outside 2..8 or an LZW code not yet defined (malformed), an image reaching
// past the screen, and the animation limits of decoded_animation.h. The
// whole file is walked once, its images skipped, before anything is
// allocated: the limits are known first.

#include "image/formats/decoded_animation.h"
#include "image/formats/decoded_picture.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

/// True when `head` starts with "GIF87a" or "GIF89a".
bool has_gif_signature(std::span<const std::uint8_t> head);

/// Bytes from the file's start holding the logical screen's size.
inline constexpr std::size_t kGifSizeBytes = 10;

struct gif_size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

/// The logical screen's size (every frame's) that a file starting with
/// `head` states; nullopt without a signature or before the size.
std::optional<gif_size> peek_gif_size(std::span<const std::uint8_t> head);

/// Every frame of the GIF `file` (the whole file in memory), transparent
/// pixels put onto `background` (0..255).
decoded_animation read_gif(std::span<const std::uint8_t> file, std::uint8_t background);

/// The first frame only, as a still picture (`s1dpack image x.gif`): the
/// file is checked whole, but not against the limits on frames, which a
/// still picture does not reach.
decoded_picture read_gif_first_frame(std::span<const std::uint8_t> file, std::uint8_t background);
