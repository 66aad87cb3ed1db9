#pragma once

// Loading an uncompressed 24-bit BMP from its file image and turning every
// pixel into its BT.601 luminance.

#include <cstdint>
#include <span>
#include <vector>

/// Why a picture was refused. "damaged" files are malformed (the header points
/// outside the file); "compressed", "bit_depth" and "too_large" are well formed
/// but not something the tool converts.
enum class bmp_error { none, damaged, compressed, bit_depth, too_large, out_of_memory };

/// A loaded picture: width x height cells, row-major, row 0 at the top. After
/// loading each cell holds a luminance 0..255; the later steps rewrite the
/// cells in place with levels and then packed bytes.
struct bmp_picture {
    bmp_error error = bmp_error::none;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint16_t> pixel_array;
};

/// Largest width or height accepted: the array file stores both in 16 bits.
inline constexpr std::uint32_t kMaxDimension = 65535;

/// Checks the header of `file_image` and fills the pixel array. Only the
/// fields the conversion needs are read; there is no test of the signature or
/// the header size, so any file laid out like a 24-bit BMP is accepted.
bmp_picture load_bmp(std::span<const std::uint8_t> file_image);
