#pragma once

// The font export: the one-bit glyph table widened to two bits per pixel and
// written as decimal C array text.

#include "system/output_file.h"

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

/// Widens 8 one-bit pixels to 8 two-bit pixels: bit k of `pixels` becomes
/// bits 2k and 2k+1, so ink is the 2-bit value 3 and the leftmost pixel
/// lands in bits 15..14.
constexpr std::uint16_t expand_to_2bpp(std::uint8_t pixels)
{
    std::uint16_t wide = 0;
    for (unsigned k = 0; k < 8; ++k) {
        if ((unsigned{pixels} >> k & 1u) != 0) wide = static_cast<std::uint16_t>(wide | (3u << (2 * k)));
    }
    return wide;
}

/// The font array text: a short header, then one line per 48 words (one
/// glyph), each word as its high and low byte in decimal, every number
/// followed by ", ". Words beyond the last whole glyph are not written.
void put_font_array(text_writer& out, std::span<const std::uint16_t> words);

/// The built-in font's glyph bytes at `bits_per_pixel` (1, 2 or 4), in the
/// strip layout of font/font_cells.h, 48 x bits_per_pixel bytes a glyph: at
/// 1 bit the glyph table itself, at 2 bits its words widened by
/// expand_to_2bpp (high byte first), at 4 bits every pixel 0 or 15.
std::vector<std::uint8_t> builtin_glyph_bytes(unsigned bits_per_pixel);

/// The font array text of `bytes`: one line per `glyph_bytes` bytes, each in
/// decimal followed by ", ", between the file's head and tail.
void put_font_array_bytes(text_writer& out, std::span<const std::uint8_t> bytes, std::size_t glyph_bytes);

/// Writes the font array file `file_name`, reporting failures on `console`.
void write_font_array(std::ostream& console, std::span<const std::uint16_t> words,
                      const std::string& file_name);
