#pragma once

// Packing four 2-bit levels into a byte, leftmost pixel in the high bits:
//   byte = p0 << 6 | p1 << 4 | p2 << 2 | p3
// A row whose width is no multiple of four ends in a tail byte holding the
// pixels left over, the missing ones filled with level 3 (bright, so blank
// once the file's bits are inverted): two left give p0 << 6 | p1 << 4 | 0x0F.
// The menu packs only widths leaving zero or two pixels over.

#include <cstdint>
#include <span>

/// Bytes per packed row: width / 4 whole bytes, plus the tail byte when the
/// width leaves pixels over.
constexpr std::uint32_t packed_row_length(std::uint32_t width)
{
    return width / 4 + (width % 4 != 0 ? 1 : 0);
}

/// True when the menu packs rows of this width.
constexpr bool packable_width(std::uint32_t width)
{
    return width % 4 == 0 || width % 4 == 2;
}

/// Packs the levels of `pixel_array` (width x height) in place: afterwards its
/// first height x packed_row_length(width) cells hold the packed rows, and the
/// rest is left as it was.
void pack_2bpp(std::span<std::uint16_t> pixel_array, std::uint32_t width, std::uint32_t height);
