#include "font/font_array.h"

#include "c_text/number_text.h"
#include "font/font_texts.h"
#include "font/glyph_table.h"

#include <optional>

void put_font_array(text_writer& out, std::span<const std::uint16_t> words)
{
    out.put(font_texts::file_head);
    const std::size_t lines = words.size() / kGlyphBytes;
    for (std::size_t line = 0; line < lines; ++line) {
        for (const std::uint16_t word : words.subspan(line * kGlyphBytes, kGlyphBytes)) {
            out.put(decimal_with_comma[word >> 8]);
            out.put(decimal_with_comma[word & 0xFF]);
        }
        out.put("\n");
    }
    out.put(font_texts::file_tail);
}

void write_font_array(std::ostream& console, std::span<const std::uint16_t> words,
                      const std::string& file_name)
{
    std::optional<pending_output> output = open_text_file(console, file_name);
    if (!output) return;
    text_writer out(output->file);
    put_font_array(out, words);
    close_text_file(console, *output, out.finish());
}
