#include "font/font_array.h"

#include "app/texts.h"
#include "console/number_text.h"
#include "console/output_file.h"
#include "font/glyph_table.h"

void write_font_array(std::ostream& console, std::span<const std::uint16_t> words,
                      const std::string& file_name)
{
    std::FILE* file = open_text_file(console, file_name);
    if (file == nullptr) return;

    text_writer out(file);
    out.put(texts::font_file_head);
    // One glyph per line; words beyond the last whole glyph are not written.
    const std::size_t lines = words.size() / kGlyphBytes;
    for (std::size_t line = 0; line < lines; ++line) {
        for (const std::uint16_t word : words.subspan(line * kGlyphBytes, kGlyphBytes)) {
            out.put(decimal_with_comma[word >> 8]);
            out.put(decimal_with_comma[word & 0xFF]);
        }
        out.put("\n");
    }
    out.put(texts::font_file_tail);
    close_text_file(console, file, file_name, out.finish());
}
