#include "font/font_c_source.h"

#include "c_text/c_source_text.h"
#include "font/glyph_table.h"

#include <vector>

namespace {

constexpr std::string_view kComment =
    "The built-in 16 x 24 font of s1dconv, characters 32 (space) to 122 ('z').\n"
    "One glyph a line, 96 bytes: columns 0..7 of rows 0..23 (two bytes a row),\n"
    "then columns 8..15; 2 bits a pixel, the first pixel in the high bits (7..6),\n"
    "ink 11, background 00.";

// Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about a chain
// of + on a string literal.
std::string extent_of(const std::string& name)
{
    std::string extent = "[";
    extent += std::to_string(kGlyphCount);
    extent += "][";
    extent += macro_prefix(name);
    extent += "_GLYPH_BYTES]";
    return extent;
}

// Each word is two bytes of the array file: high byte first.
std::vector<std::uint8_t> bytes_of(std::span<const std::uint16_t> words)
{
    std::vector<std::uint8_t> bytes;
    for (const std::uint16_t word : words) {
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
        bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
    }
    return bytes;
}

}  // namespace

void put_font_c_header(text_writer& out, const std::string& name)
{
    put_font_c_header(out, name, {}, compression::none);
}

void put_font_c_header(text_writer& out, const std::string& name, std::span<const std::uint16_t> words,
                       compression scheme)
{
    const std::string macro = macro_prefix(name);
    put_header_start(out, name, kComment);
    const std::size_t first = static_cast<unsigned char>(kFirstGlyph);
    put_define(out, macro, "FIRST_CHAR", first);
    put_define(out, macro, "LAST_CHAR", first + kGlyphCount - 1);
    put_define(out, macro, "GLYPH_WIDTH", kGlyphWidth);
    put_define(out, macro, "GLYPH_HEIGHT", kGlyphHeight);
    put_define(out, macro, "GLYPH_BYTES", 2 * kGlyphBytes);
    if (scheme != compression::none) {
        const std::vector<std::uint8_t> bytes = bytes_of(words);
        put_compression_defines(out, macro, static_cast<unsigned>(compression_number(scheme)), bytes.size(),
                                compress_bytes(scheme, bytes).size());
        out.put("\nextern ");
        put_stream_declarator(out, name);
        out.put(";\n");
        put_header_end(out, name);
        return;
    }
    out.put("\n");
    out.put("extern const uint8_t ");
    out.put(name);
    out.put(extent_of(name));
    out.put(";\n");
    put_header_end(out, name);
}

void put_font_c_source(text_writer& out, const std::string& name, const std::string& header_file_name,
                       std::span<const std::uint16_t> words, compression scheme)
{
    if (scheme == compression::none) {
        put_font_c_source(out, name, header_file_name, words);
        return;
    }
    put_source_start(out, kComment, header_file_name);
    put_stream_definition(out, name, compress_bytes(scheme, bytes_of(words)));
}

void put_font_c_source(text_writer& out, const std::string& name, const std::string& header_file_name,
                       std::span<const std::uint16_t> words)
{
    put_source_start(out, kComment, header_file_name);
    out.put("const uint8_t ");
    out.put(name);
    out.put(extent_of(name));
    out.put(" S1DPACK_STORAGE = {\n");
    std::vector<std::uint8_t> line;
    for (std::size_t glyph = 0; glyph < words.size() / kGlyphBytes; ++glyph) {
        line.clear();
        // Each word is two bytes of the array file: high byte first.
        for (const std::uint16_t word : words.subspan(glyph * kGlyphBytes, kGlyphBytes)) {
            line.push_back(static_cast<std::uint8_t>(word >> 8));
            line.push_back(static_cast<std::uint8_t>(word & 0xFF));
        }
        put_byte_line(out, line, "  { ", " },\n");
    }
    out.put("};\n");
}
