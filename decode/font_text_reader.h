#pragma once

// The font array text (font/font_texts.h): the menu's example.txt, 91 lines
// of 96 decimal bytes, one glyph of 16 x 24 pixels a line, or s1dpack
// font's, of any cell; each line a glyph in the strip layout of
// font/font_cells.h, then the closing line.

#include "decode/decoded_levels.h"
#include "decode/text_reader.h"

#include <cstdint>
#include <string_view>

/// A font's glyph cell where its text does not say (the array text).
struct font_cell {
    std::uint32_t width = 16;
    std::uint32_t height = 24;
    unsigned bits_per_pixel = 2;  // of the glyph bytes (s1dpack font --bpp)
};

/// The font array text as decode_font_text draws it.
decoded_levels read_font_text(const text_reader& text, font_cell cell);

// What the font array file's first line is.
std::string_view font_text_mark();
