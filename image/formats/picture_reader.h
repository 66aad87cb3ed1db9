#pragma once

// The one entry of s1dpack's picture readers: the format is told by the
// first bytes of the file, never by its name.

#include "image/formats/decoded_picture.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

/// Decodes `file` (the whole file in memory) as a BMP ("BM"), a PNG (its
/// 8-byte signature) or a GIF ("GIF87a", "GIF89a": its first frame, see
/// read_gif_first_frame), with alpha put onto `background` (0..255);
/// anything else is refused as picture_error::unknown_format.
decoded_picture decode_picture(std::span<const std::uint8_t> file, std::uint8_t background);

/// The same for a file the caller gives up (left empty): a PNG's bytes are
/// freed as soon as they are read, before its pixels are expanded; a BMP's
/// or a GIF's once it is decoded.
decoded_picture decode_picture(std::vector<std::uint8_t>&& file, std::uint8_t background);

/// The German text for `error`, a short phrase without a line end, as
/// printed after "s1dpack: FILE: ".
std::string_view picture_error_text(picture_error error);
