#pragma once

// A font drawn as a picture: its glyphs, in the strip layout of
// font/font_cells.h, in a grid of 16 to a row, 1 pixel apart, ink dark, the
// gaps in a level no glyph pixel has.

#include "decode/decoded_levels.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A font sheet is drawn for at most this many glyphs.
constexpr std::size_t kMaxFontGlyphs = 65536;

// The font picture: a grid of glyphs 16 to a row, 1 pixel apart, the gaps in
// a level no glyph pixel has.
constexpr std::uint32_t kFontGridColumns = 16;
constexpr std::uint32_t kFontGridGap = 1;

// The sheet's picture in the gap level, for the glyphs to be drawn on.
decoded_levels empty_sheet(std::size_t glyph_count, std::uint32_t cell_width, std::uint32_t cell_height,
                           unsigned bits_per_pixel);

// Draws glyph `index` of glyph_width x glyph_height at (left, top) of its cell.
void draw_glyph(decoded_levels& sheet, std::size_t index, std::uint32_t cell_width, std::uint32_t cell_height,
                const std::uint8_t* glyph, std::uint32_t glyph_width, std::uint32_t glyph_height,
                std::int64_t left, std::int64_t top, unsigned bits_per_pixel);

// Glyphs of one cell size, glyph_bytes each, one after the other.
decoded_levels cell_sheet(const std::vector<std::uint8_t>& bytes, std::size_t glyph_count,
                          std::uint32_t glyph_width, std::uint32_t glyph_height, unsigned bits_per_pixel);

bool sheet_fits(std::size_t glyph_count, std::uint32_t cell_width, std::uint32_t cell_height);

// The level of the blank around a glyph, kept at `kept_bits`: 255's gray.
unsigned blank_level(unsigned kept_bits);

bool glyph_side_allowed(std::uint64_t side);
