#pragma once

// A text file as the character codes of a text layer (screen_layout.h).
//
// The text is UTF-8, one line a text row: "\n" or "\r\n" ends a line, and
// a line end at the very end adds no row; a byte order mark at the start is
// skipped. The characters are numbered in the order they are first met,
// row by row and left to right, and take the codes of the character
// generator (controller/commands.h):
// - cells 8 x 8 and at most 64 characters besides the space: beside the
//   internal ROM (M0 = 0), the characters at codes 80h..9Fh, then E0h..FFh;
//   a space and every cell the text leaves empty hold the ROM's blank code
//   00h, which needs no glyph (HFS p.99; TM03 p.81). A text of nothing but
//   spaces gives its space code 80h, so that the CGRAM is never empty.
// - else every code from the CGRAM (M0 = 1): codes 0 .. n - 1, the empty
//   cells holding a space like any other character, at most 256.
// The CGRAM then holds exactly the glyphs the layer shows.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class text_error { none, bad_utf8, line_too_long, too_many_lines, too_many_characters };

struct text_codes {
    text_error error = text_error::none;
    std::uint32_t line = 0;                 // 1 for the first, with the first three errors
    std::uint32_t count = 0;                // the long line's characters, or the distinct characters
    bool mixed = false;                     // M0 = 0, beside the ROM
    std::vector<std::uint32_t> characters;  // the code point of each CGRAM glyph, in the codes' order
    std::vector<std::uint8_t> codes;        // `rows` rows of `columns` codes
};

/// A text layer's codes: `columns` a row, `rows` rows, of which the panel
/// shows `whole_columns` and `whole_rows` in full (a panel whose size is no
/// multiple of the cell's shows the last ones in part).
struct text_grid {
    std::uint32_t columns = 0;
    std::uint32_t rows = 0;
    std::uint32_t whole_columns = 0;
    std::uint32_t whole_rows = 0;
};

/// The codes of `text` for `grid` in cells `cell_height` (8 or 16) high: a
/// line must fit in the whole columns and the lines in the whole rows, and
/// at most 256 distinct characters (the codes a byte holds) make the layer.
text_codes text_layer_codes(std::string_view text, const text_grid& grid, std::uint32_t cell_height);

/// The German text of a refusal, for "s1dpack: FILE: text".
std::string text_error_text(const text_codes& result, const text_grid& grid);
