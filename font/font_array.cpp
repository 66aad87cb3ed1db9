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

std::vector<std::uint8_t> builtin_glyph_bytes(unsigned bits_per_pixel)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kGlyphTableSize * bits_per_pixel);
    for (const std::uint8_t pixels : glyph_table) {
        if (bits_per_pixel == 1) {
            bytes.push_back(pixels);
        } else if (bits_per_pixel == 4) {
            // Two pixels a byte, the leftmost (bit 7 of the table) in bits 7..4.
            for (unsigned pair = 0; pair < 4; ++pair) {
                const unsigned left = unsigned{pixels} >> (7 - 2 * pair) & 1u;
                const unsigned right = unsigned{pixels} >> (6 - 2 * pair) & 1u;
                bytes.push_back(static_cast<std::uint8_t>(left * 0xF0u | right * 0x0Fu));
            }
        } else {
            const std::uint16_t word = expand_to_2bpp(pixels);
            bytes.push_back(static_cast<std::uint8_t>(word >> 8));
            bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
        }
    }
    return bytes;
}

void put_font_array_bytes(text_writer& out, std::span<const std::uint8_t> bytes, std::size_t glyph_bytes)
{
    out.put(font_texts::file_head);
    const std::size_t lines = glyph_bytes == 0 ? 0 : bytes.size() / glyph_bytes;
    for (std::size_t line = 0; line < lines; ++line) {
        for (const std::uint8_t byte : bytes.subspan(line * glyph_bytes, glyph_bytes))
            out.put(decimal_with_comma[byte]);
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
