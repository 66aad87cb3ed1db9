#pragma once

// Packed rows: the values of a row's pixels (each below 2^bits), 8 / bits of
// them a byte, pixel 0 in the highest bits; rows start on a byte each, and
// the pixels missing from a row's last byte are a fill value. The pictures'
// levels (0..3, 3 brightest) take 2 bits, four pixels a byte:
//   bit  7 6 | 5 4 | 3 2 | 1 0
//        p0  | p1  | p2  | p3
//   1 bit:   bit 7 p0, bit 6 p1, ... bit 0 p7
//   4 bits:  bits 7..4 p0, bits 3..0 p1
// Their rows are filled with level 3 (bright, so blank once the bits are
// inverted): a row of 6 levels ends in p4 << 6 | p5 << 4 | 0x0F.

#include <cstdint>
#include <span>

/// Bits of a pixel's level, and the level filling a row's last byte.
inline constexpr unsigned kLevelBits = 2;
inline constexpr unsigned kFillLevel = 3;

/// Bytes of one packed row of `width` pixels of `bits_per_pixel` bits (1, 2
/// or 4): every pixel's bits, rounded up to whole bytes.
constexpr std::uint32_t packed_row_bytes(std::uint32_t width, unsigned bits_per_pixel)
{
    return static_cast<std::uint32_t>((std::uint64_t{width} * bits_per_pixel + 7) / 8);
}

/// True when the menu packs rows of this width: none or two of its levels in
/// the last byte.
constexpr bool packable_width(std::uint32_t width)
{
    return width % 4 == 0 || width % 4 == 2;
}

/// Packs row `in` of `width` cells into `out`, packed_row_bytes(width, Bits)
/// bytes (each in an Out, only its low byte used): the pixels' values are
/// value_of(cell), each below 2^Bits, and `fill` completes the last byte. `out`
/// may be `in` itself, or lie before it: each byte is made before it is
/// stored, from cells at or after it. In the header, so that the value of a
/// cell and the packing become one loop wherever a row is packed.
template <unsigned Bits, typename Cell, typename Out, typename ValueOf>
void pack_row_of(const Cell* in, std::uint32_t width, unsigned fill, Out* out, const ValueOf& value_of)
{
    static_assert(Bits == 1 || Bits == 2 || Bits == 4, "a byte holds a whole number of pixels");
    constexpr unsigned kPerByte = 8 / Bits;
    const std::uint32_t whole = width / kPerByte;
    for (std::uint32_t b = 0; b < whole; ++b, in += kPerByte) {
        unsigned byte = 0;
        for (unsigned i = 0; i < kPerByte; ++i) byte = byte << Bits | value_of(in[i]);
        out[b] = static_cast<Out>(byte);
    }
    const std::uint32_t left_over = width % kPerByte;
    if (left_over != 0) {
        unsigned byte = 0;
        for (unsigned i = 0; i < kPerByte; ++i)
            byte = byte << Bits | (i < left_over ? value_of(in[i]) : fill);
        out[whole] = static_cast<Out>(byte);
    }
}

/// Packs row `values` (its cells the pixels' values, each below
/// 2^bits_per_pixel) into `out`, which holds packed_row_bytes(values.size(),
/// bits_per_pixel) bytes, the last byte completed with `fill`.
void pack_row(std::span<const std::uint16_t> values, unsigned bits_per_pixel, unsigned fill,
              std::span<std::uint8_t> out);

/// Packs the rows of `cells` (width x height values) in place: afterwards its
/// first height x packed_row_bytes(width, bits_per_pixel) cells hold the
/// packed bytes, one a cell, and the rest is left as it was.
void pack_rows_in_place(std::span<std::uint16_t> cells, std::uint32_t width, std::uint32_t height,
                        unsigned bits_per_pixel, unsigned fill);
