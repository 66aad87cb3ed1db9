#pragma once

// The output layouts of the levels 0..3 (3 brightest), rows top first.
//
// Each pixel is written as its output value: the level itself, or 3 - level
// when inverted so that dark pixels are set bits (the menu's default).
//
// Packed: the output values, 2 bits a pixel, packed as image/layout/pack.h draws
// them, rows of any width; the pixels missing from a row's last byte are
// level 3.
// Planes: plane 1 holds the high bit, plane 0 the low bit of each output
// value, each plane's rows packed 1 bit a pixel, eight pixels a byte, first
// pixel in bit 7; a row's last byte is filled with 0 bits:
//   bit  7  6  5  4  3  2  1  0
//        p0 p1 p2 p3 p4 p5 p6 p7

#include "image/layout/pack.h"

#include <cstdint>
#include <span>
#include <vector>

/// Bytes of one plane row of `width` pixels.
constexpr std::uint32_t plane_row_bytes(std::uint32_t width)
{
    return packed_row_bytes(width, 1);
}

/// Output value of a pixel of `level` (0..3): 3 - level when `invert`.
constexpr unsigned output_value(unsigned level, bool invert)
{
    return invert ? 3 - level : level;
}

/// The two planes of a picture, each height x plane_row_bytes(width) bytes.
struct bit_planes {
    std::vector<std::uint8_t> plane1;  // high bits of the output values
    std::vector<std::uint8_t> plane0;  // low bits
};

/// The packed rows of `levels` (width x height cells, each 0..3), each
/// output value inverted when `invert` (every byte then is 255 - the byte
/// of the levels), height x packed_row_bytes(width, kLevelBits) bytes.
std::vector<std::uint8_t> packed_layout(std::span<const std::uint16_t> levels, std::uint32_t width,
                                        std::uint32_t height, bool invert);

/// The two bit planes of `levels` (width x height cells, each 0..3), of the
/// output values inverted when `invert`.
bit_planes planes_layout(std::span<const std::uint16_t> levels, std::uint32_t width, std::uint32_t height,
                         bool invert);

// --- every pixel mode of the controller --------------------------------
//
// The controller's GRAYSCALE command (0x60, parameter 0, 1 or 2) sets 1, 2
// or 4 bits a pixel; its address pitch AP (SYSTEM SET 0x40, P7 and P8) is
// the bytes between two lines in display memory, so a picture narrower than
// the display keeps its rows that many bytes apart. The pixels fill a byte
// from the most significant bits, as the family's programming notes draw
// them (S1D13705 Programming Notes and Examples, X27A-G-002-03, "Gray Shade
// Modes": 1 bpp eight pixels a byte, 4 bpp two).
//
// A pixel of level L (0 darkest) is stored as its value:
//   1 bit   the two levels {0, 3} of -l 2 as 0 and 1 (L / 3)
//   2 bits  L (0..3)
//   4 bits  L (0..15), shown as the gray 17 L
// and written as its code: the largest value minus the value when inverted
// (set bits dark, the menu's default), the value itself otherwise. Packed,
// the codes fill each byte as image/layout/pack.h draws them; a row's last byte is
// completed with the code of the brightest level. Planes: one 1-bit plane
// per bit of the codes, the highest bit's plane first (at 1 bit the one
// plane is the packed rows; at 4 bits plane3, plane2, plane1, plane0), each
// plane's rows eight pixels a byte, the first in bit 7. A plane row's last
// byte is completed with the brightest level's bit of that plane, except at
// 2 bits, whose planes have always been completed with 0 bits.
// With a stride each row (each plane row) takes exactly that many bytes: the
// bytes after the picture's row hold the brightest level's code (its bit, in
// a plane) in every pixel.

/// How the bytes of a picture are laid out for the panel.
struct panel_format {
    unsigned bits_per_pixel = kLevelBits;  // 1, 2 or 4
    bool planes = false;
    bool invert = true;
    std::uint32_t stride = 0;  // bytes a row; 0: the row's own bytes
};

/// The widest stride: the address pitch is 16 bits.
inline constexpr std::uint32_t kMaxStride = 65535;

/// True for the bits a pixel the controller takes.
constexpr bool valid_bits_per_pixel(unsigned bits_per_pixel)
{
    return bits_per_pixel == 1 || bits_per_pixel == 2 || bits_per_pixel == 4;
}

/// The level count of -l that a pixel of `bits_per_pixel` bits holds by
/// default: 2 at 1 bit, 16 at 4, the menu's 4 at 2.
constexpr unsigned default_level_count(unsigned bits_per_pixel)
{
    return bits_per_pixel == 1 ? 2u : bits_per_pixel == 4 ? 16u : 4u;
}

/// True when -l `level_count` can be stored at `bits_per_pixel`: only 2 at
/// 1 bit, 2, 3 or 4 at 2 bits, only 16 at 4.
constexpr bool level_count_fits(unsigned level_count, unsigned bits_per_pixel)
{
    if (bits_per_pixel == 1) return level_count == 2;
    if (bits_per_pixel == 4) return level_count == 16;
    return level_count >= 2 && level_count <= 4;
}

/// The largest value of a pixel: 2^bits - 1.
constexpr unsigned largest_value(unsigned bits_per_pixel)
{
    return (1u << bits_per_pixel) - 1;
}

/// The value of level `level` stored at `bits_per_pixel` (not inverted).
constexpr unsigned value_of_level(unsigned level, unsigned bits_per_pixel)
{
    return bits_per_pixel == 1 ? level / 3 : level;
}

/// The level of a stored value (not inverted): value_of_level undone.
constexpr unsigned level_of_value(unsigned value, unsigned bits_per_pixel)
{
    return bits_per_pixel == 1 ? value * 3 : value;
}

/// How many planes, or 1 for packed rows.
constexpr unsigned plane_count(const panel_format& format)
{
    return format.planes ? format.bits_per_pixel : 1;
}

/// Bytes of one row of `width` pixels, or of one plane row: without stride.
constexpr std::uint32_t picture_row_bytes(const panel_format& format, std::uint32_t width)
{
    return packed_row_bytes(width, format.planes ? 1 : format.bits_per_pixel);
}

/// Bytes each output row takes: the stride, or the row's own bytes.
constexpr std::uint32_t line_bytes(const panel_format& format, std::uint32_t width)
{
    return format.stride != 0 ? format.stride : picture_row_bytes(format, width);
}

/// Rows of bytes in the output: a row per picture row in each plane.
constexpr std::size_t line_count(const panel_format& format, std::uint32_t height)
{
    return std::size_t{plane_count(format)} * height;
}

/// True when the format's stride, if any, holds a row of `width` pixels.
constexpr bool stride_fits(const panel_format& format, std::uint32_t width)
{
    return format.stride == 0 || format.stride >= picture_row_bytes(format, width);
}

/// The most bytes a stride may add to a picture beyond its rows' own: a
/// stride wider than a row exists only to place the rows in the display
/// memory, whose 16-bit addresses reach 64 KiB. Without this bound a file
/// of a few hundred bytes (1 x 65535 pixels, --stride 65535) would ask for
/// 4 GiB of output.
inline constexpr std::uint64_t kMaxStridePadding = 65536;

/// The padding the stride adds to a picture of width x height: (stride -
/// a row's bytes) x the lines (every plane's rows); 0 without a stride or
/// with one that does not hold the row.
constexpr std::uint64_t stride_padding(const panel_format& format, std::uint32_t width, std::uint32_t height)
{
    const std::uint32_t row = picture_row_bytes(format, width);
    if (format.stride <= row) return 0;
    return std::uint64_t{format.stride - row} * line_count(format, height);
}

/// The code that fills the pixels after a row's last one, and every byte
/// of a stride's padding, is that of the brightest level: all ones before
/// inverting. Bytes of codes, so a row is packed from the values and
/// inverted as a whole by this mask.
constexpr unsigned invert_mask(const panel_format& format)
{
    return format.invert ? 0xFFu : 0u;
}

/// The bytes of `levels` (width x height cells, levels of the set that
/// `format.bits_per_pixel` stores) laid out in `format`: line_count lines of
/// line_bytes each, plane after plane.
std::vector<std::uint8_t> panel_layout(std::span<const std::uint16_t> levels, std::uint32_t width,
                                       std::uint32_t height, const panel_format& format);
