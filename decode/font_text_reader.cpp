// The font array text, read a glyph a line.

#include "decode/font_text_reader.h"

#include "decode/font_sheet.h"
#include "decode/text_lines.h"
#include "decode/written_bytes.h"
#include "font/font_cells.h"
#include "font/font_texts.h"

#include <vector>

std::string_view font_text_mark()
{
    return font_texts::file_head.substr(0, font_texts::file_head.find('\n'));
}

decoded_levels read_font_text(const text_reader& text, font_cell cell)
{
    line_stream lines(text);
    if (auto error = expect_lines(lines, whole_lines_of(font_texts::file_head))) return *error;
    if (!glyph_side_allowed(cell.width) || !glyph_side_allowed(cell.height))
        return failure(decode_error::size_unsupported, 0);
    // Each glyph line: the strip layout of font_cells.h. The built-in font:
    // two strips of 24 rows.
    const std::size_t line_bytes = strip_bytes(static_cast<std::int32_t>(cell.width),
                                               static_cast<std::int32_t>(cell.height), cell.bits_per_pixel);
    const std::string_view closing_text = closing_line_of(font_texts::file_tail);
    std::vector<std::uint8_t> bytes;
    std::size_t glyph_count = 0;
    for (;;) {
        if (!lines.begin_line()) return failure(decode_error::truncated, lines.number + 1);
        const std::size_t line_end = bytes.size() + line_bytes;
        const value_line line = read_value_line(lines, closing_text, decimal_byte, [&](std::uint8_t value) {
            if (bytes.size() < line_end) bytes.push_back(value);
        });
        if (line.what == value_line::kind::closing) break;
        if (line.what == value_line::kind::bad) return failure(decode_error::bad_number, lines.number);
        if (line.count != line_bytes) return failure(decode_error::wrong_count, lines.number);
        // Refused at the first glyph that the sheet has no room for, before
        // the glyphs' bytes grow any further.
        if (!sheet_fits(++glyph_count, cell.width, cell.height))
            return failure(decode_error::size_unsupported, lines.number);
    }
    if (glyph_count == 0) return failure(decode_error::missing_data, lines.number);
    if (auto error = expect_end(lines)) return *error;
    return cell_sheet(bytes, glyph_count, cell.width, cell.height, cell.bits_per_pixel);
}
