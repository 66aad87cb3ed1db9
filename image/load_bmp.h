#pragma once

// Loading an uncompressed 24-bit BMP and turning every pixel into its BT.601
// luminance. One decoder reads every picture, whether it lies in memory or in
// a file: the header is checked first, against the size of the file, so a
// file is never read beyond its end and nothing is allocated for pixels that
// the file does not hold; then the rows are read front to back in blocks.

#include "image/picture.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

/// Why a picture was refused. "damaged" files are malformed (the header points
/// outside the file, or the file ends early); "compressed", "bit_depth" and
/// "too_large" are well formed but not something the tool converts;
/// "unreadable" is no regular file that could be opened and read whole as it
/// was when its size was taken: it ended early or grew while it was read.
enum class bmp_error { none, unreadable, damaged, compressed, bit_depth, too_large, out_of_memory };

/// A loaded picture: width x height cells, row-major, row 0 at the top. After
/// loading each cell holds a luminance 0..255; the later steps rewrite the
/// cells in place with levels and then packed bytes.
struct bmp_picture {
    bmp_error error = bmp_error::none;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint16_t> pixel_array;
};

/// Loads the picture from `file_image`, the whole file in memory.
bmp_picture load_bmp(std::span<const std::uint8_t> file_image);

/// Loads the picture from the regular file at `path`, reading it once from
/// start to end in blocks, never holding it whole.
bmp_picture load_bmp_file(const std::string& path);

/// Loads the picture from `file`, open for binary reading at its start, whose
/// size was `size` bytes before reading began; refused as unreadable unless
/// it still ends there when the picture has been read.
bmp_picture load_bmp_file(std::FILE* file, std::uint64_t size);
