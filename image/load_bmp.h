#pragma once

// Loading an uncompressed 24-bit BMP and turning every pixel into its BT.601
// luminance. The header is checked first, against the size of the file, so a
// file is never read beyond its end and nothing is allocated for pixels that
// the file does not hold.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

/// Why a picture was refused. "damaged" files are malformed (the header points
/// outside the file); "compressed", "bit_depth" and "too_large" are well formed
/// but not something the tool converts; "unreadable" is no regular file that
/// could be opened.
enum class bmp_error { none, unreadable, damaged, compressed, bit_depth, too_large, out_of_memory };

/// Largest width or height accepted: the array file stores both in 16 bits.
inline constexpr std::uint32_t kMaxDimension = 65535;

/// Bytes at the start of the file that hold every header field read.
inline constexpr std::size_t kBmpHeaderBytes = 34;

/// Where a checked header says the pixels lie. Rows are stored one after the
/// other from `pixel_offset`, each `stride` bytes apart (3 bytes a pixel, B G
/// R, padded to a multiple of 4); the fill after the last row may be missing.
struct bmp_layout {
    bmp_error error = bmp_error::none;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool top_down = false;  // negative height: the first stored row is the top
    std::uint64_t pixel_offset = 0;
    std::uint32_t stride = 0;
};

/// Checks the header of a file of `file_size` bytes whose first bytes are in
/// `head` (at least kBmpHeaderBytes of them, unless the file is shorter).
/// Only the fields the conversion needs are read; there is no test of the
/// signature or the header size, so any file laid out like a 24-bit BMP is
/// accepted.
bmp_layout check_bmp_header(std::span<const std::uint8_t> head, std::uint64_t file_size);

/// A loaded picture: width x height cells, row-major, row 0 at the top. After
/// loading each cell holds a luminance 0..255; the later steps rewrite the
/// cells in place with levels and then packed bytes.
struct bmp_picture {
    bmp_error error = bmp_error::none;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint16_t> pixel_array;
};

/// The picture `layout` describes, its pixel array allocated (out_of_memory
/// when it cannot be).
bmp_picture allocate_picture(const bmp_layout& layout);

/// Stores the luminance of `count` stored rows, starting with stored row
/// `first_stored`, into `picture`. `rows` holds them as the file does, the
/// first at its start.
void store_luminance(std::span<const std::uint8_t> rows, const bmp_layout& layout, std::uint32_t first_stored,
                     std::uint32_t count, bmp_picture& picture);

/// Loads the picture from `file_image`, the whole file in memory.
bmp_picture load_bmp(std::span<const std::uint8_t> file_image);

/// Loads the picture from the regular file at `path`, reading it once from
/// start to end in blocks, never holding it whole.
bmp_picture load_bmp_file(const std::string& path);
