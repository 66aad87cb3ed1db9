#pragma once

// Characters for the controller's character-generator RAM (CGRAM). A text
// layer holds one character code a byte; the controller draws code c from
// the glyph at SAG + c x the bytes of a glyph (controller/commands.h,
// "character generator"). A glyph is 8 pixels wide and 8 or 16 rows high
// (SYSTEM SET M2 = 0 or 1): one byte a row, top row first, the leftmost
// pixel in bit 7, the bits beyond the ink clear ("excess bits must be set
// to zero", S1D13305 Technical Manual, 10.1.2).
//
// Those are exactly the one-bit cells of font_cells.h with a single strip
// of 8 columns, so a user's font goes through place_in_cells as for the
// font command: a glyph that leaves the cell is refused, or clipped with
// --clip, and a missing one refused or blank with --missing blank.
//
// The built-in font's glyphs (16 x 24, their ink within rows 6..21) are
// halved to fit: the 16 rows 6..21 are kept, and every cell pixel is ink
// where at least half of the font pixels it covers are (two side by side
// for 8 x 16, a square of four for 8 x 8). The baseline, under row 18 of
// the font, falls under cell row 12 of 8 x 16 and row 6 of 8 x 8.

#include "font/font_cells.h"
#include "font/font_glyphs.h"

#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr std::int32_t kCgramGlyphWidth = 8;
/// Codes a text layer's byte can hold, all from the CGRAM.
inline constexpr std::size_t kCgramCodes = 256;

/// The glyphs of `font` as CGRAM characters `rows` (8 or 16) high, in the
/// font's order.
font_cells cgram_cells(const font_bitmaps& font, std::int32_t rows, bool clip, bool missing_blank);

/// The built-in font's glyphs of `code_points` halved to 8 x `rows` (8 or
/// 16); a code point it lacks (outside space to 'z') is left not present.
font_bitmaps builtin_cgram_bitmaps(std::span<const std::uint32_t> code_points, std::int32_t rows);
