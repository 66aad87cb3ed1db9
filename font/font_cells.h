#pragma once

// Glyphs placed for a display: either every glyph in one cell of the same
// size, or each at its own size with metrics (proportional).
//
// Glyph bytes, in both: vertical strips of 8 columns, left strip first; each
// strip holds the glyph's rows top first, two bytes a row; a byte holds four
// pixels at 2 bits, its leftmost pixel in bits 7..6:
//   strip s, row r:  byte 2 (s h + r)      columns 8 s + 0 .. 8 s + 3
//                    byte 2 (s h + r) + 1  columns 8 s + 4 .. 8 s + 7
// A width that is no multiple of 8 is filled up with level 0 pixels on the
// right. At 1 bit a pixel a strip row is one byte, its leftmost pixel in bit
// 7 (ink 1: the built-in font's own glyph bytes, font/glyph_table.h); at 4
// bits four bytes, two pixels each, the leftmost in bits 7..4 (ink 15):
//   strip s, row r:  bytes B (s h + r) .. B (s h + r) + B - 1, B = bits a pixel
// Glyph levels are stored as they are (0..3, or 0..15 for sixteen), halved
// to one bit as the two levels {0, 3} of -l 2 give them. A 16 x 24 cell is thus the built-in font's layout:
// 48 rows of two bytes, columns 0..7 first, then 8..15.

#include "font/font_glyphs.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// How the glyphs are placed. A cell size of 0 means the font's box.
struct cell_options {
    std::int32_t cell_width = 0;
    std::int32_t cell_height = 0;
    bool clip = false;            ///< drop ink outside the cell instead of refusing
    bool missing_blank = false;   ///< an empty glyph for a missing character instead of refusing
    unsigned bits_per_pixel = 2;  ///< 1, 2 or 4
};

/// "missing" and "does_not_fit" name `code_point`; "bad_cell": a cell size
/// outside 1..kMaxGlyphSide; "too_large": more than kMaxFontPixels in all.
enum class cell_error { none, missing, does_not_fit, bad_cell, too_large };

/// Fixed cells. The cell's top left corner is that of the font's box; the
/// baseline lies below row `ascent` - 1.
struct font_cells {
    cell_error error = cell_error::none;
    std::uint32_t code_point = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t ascent = 0;  ///< cell rows above the baseline
    unsigned bits_per_pixel = 2;
    std::size_t glyph_bytes = 0;
    std::vector<std::uint32_t> code_points;  ///< glyph i is code_points[i]
    std::vector<std::uint8_t> bytes;         ///< glyph_bytes per glyph, in order
};

/// Where one glyph of a proportional font lies and how it is placed; the
/// same coordinates as glyph_bitmap (pixels, y up from the baseline).
struct glyph_metrics {
    std::uint32_t code_point = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t x_offset = 0;  ///< left edge from the pen position
    std::int32_t y_offset = 0;  ///< bottom edge from the baseline, up
    std::int32_t advance = 0;
    std::uint32_t byte_offset = 0;  ///< first byte of the glyph in `bytes`
};

struct proportional_font {
    cell_error error = cell_error::none;
    std::uint32_t code_point = 0;
    font_box box;
    unsigned bits_per_pixel = 2;
    std::vector<glyph_metrics> glyphs;
    std::vector<std::uint8_t> bytes;
};

/// Bytes of a glyph of this size in the strip layout, at `bits_per_pixel`.
std::size_t strip_bytes(std::int32_t width, std::int32_t height, unsigned bits_per_pixel = 2);

/// The levels of a font whose ink is 3 (BDF, and TrueType at -l 2 or 4)
/// made those of sixteen: 3 becomes 15 (L x 5), for four bits a pixel.
void widen_to_sixteen_levels(font_bitmaps& font);

/// Places every glyph of `font` in one cell each.
font_cells place_in_cells(const font_bitmaps& font, const cell_options& options);

/// Packs every glyph at its own size; only `missing_blank` and
/// `bits_per_pixel` of `options` count. A missing character becomes an empty glyph that advances by the
/// width of the font's box.
proportional_font pack_proportional(const font_bitmaps& font, const cell_options& options);

/// The German text for a refusal (empty for none).
std::string cell_message(cell_error error, std::uint32_t code_point);
