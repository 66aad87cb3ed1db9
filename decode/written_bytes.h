#pragma once

// The bytes of an output as they were written (image/layout/layouts.h):
// packed rows or 1-bit planes, at 1, 2 or 4 bits a pixel, each row its
// stride long, the values inverted or not; read into the levels a
// decoded_levels keeps.

#include "decode/decoded_levels.h"
#include "image/layout/layouts.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The picture's rows as it keeps them: its levels at `bits` bits a pixel.
std::size_t packed_bytes_of(std::uint32_t width, unsigned bits);

// The bytes of a line of the output: a row, or a plane row, with its stride.
std::size_t row_bytes_of(std::uint32_t width, panel_format layout);

// Rows of bytes in the file: each plane has a row per picture row.
std::size_t byte_rows_of(std::uint32_t height, panel_format layout);

// Bits a pixel of the levels kept: four for sixteen levels, else two (the
// two levels of one bit are 0 and 3).
unsigned kept_bits_of(unsigned bits_per_pixel);

decoded_levels failure(decode_error error, std::size_t line, bool in_header = false);

void set_level(decoded_levels& picture, std::size_t x, std::size_t y, unsigned level);

// The value (not inverted) of pixel x of a line of codes, at `bits` bits a
// pixel.
unsigned code_at(const std::uint8_t* line, std::size_t x, unsigned bits);

// The picture of the bytes as written: packed rows, or the planes, highest
// bit first, each row `line_bytes` long (its stride).
decoded_levels picture_of(std::vector<std::uint8_t> bytes, std::uint32_t width, std::uint32_t height,
                          panel_format layout);

unsigned level_at(const decoded_levels& picture, std::size_t x, std::size_t y);

// Room set aside for the bytes a text announces, up to this much: beyond
// it the bytes must be there first, so that a short file announcing a large
// picture (a wide stride makes it up to 4 GiB) never makes a large
// allocation, while a real one still grows in few steps.
constexpr std::size_t kMostReservedBytes = std::size_t{16} << 20;

void reserve_announced(std::vector<std::uint8_t>& bytes, std::size_t announced);
