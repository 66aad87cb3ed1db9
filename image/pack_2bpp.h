#pragma once

// Packing four 2-bit levels into a byte, leftmost pixel in the high bits:
//   byte = p0 << 6 | p1 << 4 | p2 << 2 | p3
// A row whose width leaves two pixels over ends in a tail byte holding those
// two, with the missing two filled with level 3 (bright, so blank once the
// file's bits are inverted): p0 << 6 | p1 << 4 | 0x0F. Widths leaving one or
// three pixels over are not supported.

#include <cstdint>
#include <span>

/// Bytes per packed row: width / 4 whole bytes, plus the tail byte when the
/// width leaves two pixels over.
constexpr std::uint32_t packed_row_length(std::uint32_t width)
{
    return (width + width % 4) / 4;
}

/// True when rows of this width can be packed.
constexpr bool packable_width(std::uint32_t width)
{
    return width % 4 == 0 || width % 4 == 2;
}

/// Packs the levels of `pixel_array` (width x height) in place: afterwards its
/// first height x packed_row_length(width) cells hold the packed rows, and the
/// rest is left as it was. The width must be packable.
void pack_2bpp(std::span<std::uint16_t> pixel_array, std::uint32_t width, std::uint32_t height);
