#include "font/font_c_source.h"

#include "c_text/c_fields.h"
#include "c_text/c_source_text.h"
#include "c_text/crc16_text.h"
#include "font/glyph_table.h"

#include <vector>

namespace {

constexpr std::string_view kComment =
    "The built-in 16 x 24 font of s1dconv, characters 32 (space) to 122 ('z').\n"
    "One glyph a line, 96 bytes: columns 0..7 of rows 0..23 (two bytes a row),\n"
    "then columns 8..15; 2 bits a pixel, the first pixel in the high bits (7..6),\n"
    "ink 11, background 00.";

constexpr std::string_view kOneBitComment =
    "The built-in 16 x 24 font of s1dconv, characters 32 (space) to 122 ('z').\n"
    "One glyph a line, 48 bytes: columns 0..7 of rows 0..23 (one byte a row),\n"
    "then columns 8..15; 1 bit a pixel, the first pixel in bit 7, ink 1,\n"
    "background 0.";

constexpr std::string_view kFourBitComment =
    "The built-in 16 x 24 font of s1dconv, characters 32 (space) to 122 ('z').\n"
    "One glyph a line, 192 bytes: columns 0..7 of rows 0..23 (four bytes a row),\n"
    "then columns 8..15; 4 bits a pixel, the first pixel in the high bits (7..4),\n"
    "ink 1111, background 0000.";

std::string_view comment_of(unsigned bits_per_pixel)
{
    return bits_per_pixel == 1 ? kOneBitComment : bits_per_pixel == 4 ? kFourBitComment : kComment;
}

// Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about a chain
// of + on a string literal.
std::string extent_of(const std::string& name)
{
    std::string extent = "[";
    extent += std::to_string(kGlyphCount);
    extent += "][";
    extent += macro_prefix(name);
    extent += "_";
    extent += c_fields::glyph_bytes;
    extent += "]";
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
    put_font_c_header_bytes(out, name, {}, 2, compression::none);
}

void put_font_c_header(text_writer& out, const std::string& name, std::span<const std::uint16_t> words,
                       compression scheme)
{
    put_font_c_header_bytes(out, name, bytes_of(words), 2, scheme);
}

void put_font_c_header_bytes(text_writer& out, const std::string& name, std::span<const std::uint8_t> bytes,
                             unsigned bits_per_pixel, compression scheme)
{
    const std::string macro = macro_prefix(name);
    put_header_start(out, name, comment_of(bits_per_pixel));
    const std::size_t first = static_cast<unsigned char>(kFirstGlyph);
    put_define(out, macro, c_fields::first_char, first);
    put_define(out, macro, c_fields::last_char, first + kGlyphCount - 1);
    put_define(out, macro, c_fields::glyph_width, kGlyphWidth);
    put_define(out, macro, c_fields::glyph_height, kGlyphHeight);
    put_define(out, macro, c_fields::glyph_bytes, bits_per_pixel * kGlyphBytes);
    if (bits_per_pixel != 2) put_define(out, macro, c_fields::bpp, bits_per_pixel);
    if (scheme != compression::none) {
        const packed_stream packed = pack_stream(scheme, bytes);
        put_compression_defines(out, macro, static_cast<unsigned>(compression_number(packed.scheme)),
                                bytes.size(), packed.bytes.size());
        out.put("\nextern ");
        put_stream_declarator(out, name);
        out.put(";\n");
        put_crc16_declaration(out, name);
        put_header_end(out, name);
        return;
    }
    out.put("\n");
    out.put("extern const uint8_t ");
    out.put(name);
    out.put(extent_of(name));
    out.put(";\n");
    // The menu's header (no bytes given) stays as it was.
    if (!bytes.empty()) put_crc16_declaration(out, name);
    put_header_end(out, name);
}

void put_font_c_source(text_writer& out, const std::string& name, const std::string& header_file_name,
                       std::span<const std::uint16_t> words, compression scheme)
{
    put_font_c_source_bytes(out, name, header_file_name, bytes_of(words), 2, scheme);
}

void put_font_c_source(text_writer& out, const std::string& name, const std::string& header_file_name,
                       std::span<const std::uint16_t> words)
{
    put_font_c_source_bytes(out, name, header_file_name, bytes_of(words), 2, compression::none);
}

void put_font_c_source_bytes(text_writer& out, const std::string& name, const std::string& header_file_name,
                             std::span<const std::uint8_t> bytes, unsigned bits_per_pixel, compression scheme)
{
    put_source_start(out, comment_of(bits_per_pixel), header_file_name);
    if (scheme != compression::none) {
        put_stream_definition(out, name, pack_stream(scheme, bytes).bytes);
        put_crc16_definition(out, name, crc16_of(bytes));
        return;
    }
    out.put("const uint8_t ");
    out.put(name);
    out.put(extent_of(name));
    out.put(" ");
    out.put(c_fields::storage);
    out.put(" = {\n");
    const std::size_t glyph_bytes = bits_per_pixel * kGlyphBytes;
    for (std::size_t glyph = 0; glyph < bytes.size() / glyph_bytes; ++glyph)
        put_byte_line(out, bytes.subspan(glyph * glyph_bytes, glyph_bytes), "  { ", " },\n");
    out.put("};\n");
    if (!bytes.empty()) {
        out.put("\n");
        put_crc16_definition(out, name, crc16_of(bytes));
    }
}
