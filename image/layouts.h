#pragma once

// The output layouts of the levels 0..3 (3 brightest), rows top first.
//
// Each pixel is written as its output value: the level itself, or 3 - level
// when inverted so that dark pixels are set bits (the menu's default).
//
// Packed: the output values, 2 bits a pixel, packed as image/pack.h draws
// them, rows of any width; the pixels missing from a row's last byte are
// level 3.
// Planes: plane 1 holds the high bit, plane 0 the low bit of each output
// value, each plane's rows packed 1 bit a pixel, eight pixels a byte, first
// pixel in bit 7; a row's last byte is filled with 0 bits:
//   bit  7  6  5  4  3  2  1  0
//        p0 p1 p2 p3 p4 p5 p6 p7

#include "image/pack.h"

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
