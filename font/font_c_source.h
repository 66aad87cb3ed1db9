#pragma once

// The built-in font as a C source and header pair, with the bytes of the
// font array file, one glyph a line:
//
//   #define FONT_16X24_FIRST_CHAR 32      code of glyph 0 (space)
//   #define FONT_16X24_LAST_CHAR 122      code of the last glyph ('z')
//   #define FONT_16X24_GLYPH_WIDTH 16
//   #define FONT_16X24_GLYPH_HEIGHT 24
//   #define FONT_16X24_GLYPH_BYTES 96     per glyph: columns 0..7 of rows
//                                         0..23 (two bytes a row), then
//                                         columns 8..15; 2 bits a pixel,
//                                         the first in bits 7..6, ink 11
//   extern const uint8_t font_16x24[91][FONT_16X24_GLYPH_BYTES];

#include "compress/compression.h"
#include "system/output_file.h"

#include <cstdint>
#include <span>
#include <string>

void put_font_c_header(text_writer& out, const std::string& name);

/// The source, from the widened glyph table (`words`, as for the array file).
void put_font_c_source(text_writer& out, const std::string& name, const std::string& header_file_name,
                       std::span<const std::uint16_t> words);

/// The pair compressed with `scheme`: the glyphs' bytes, in the order of the
/// array above, as one stream, extern const uint8_t NAME[NAME_COMPRESSED_BYTES],
/// and the header's macros also NAME_COMPRESSION, NAME_BYTES and
/// NAME_COMPRESSED_BYTES.
void put_font_c_header(text_writer& out, const std::string& name, std::span<const std::uint16_t> words,
                       compression scheme);
void put_font_c_source(text_writer& out, const std::string& name, const std::string& header_file_name,
                       std::span<const std::uint16_t> words, compression scheme);

// At 1 or 4 bits a pixel (--bpp) the glyphs take 48 or 192 bytes, one or
// four bytes a strip row (font/font_cells.h), and the header adds
// FONT_16X24_BPP; the 2-bit pair is written as it always has been.

/// The pair from the glyph bytes at `bits_per_pixel`, as builtin_glyph_bytes
/// gives them, compressed with `scheme` or not.
void put_font_c_header_bytes(text_writer& out, const std::string& name, std::span<const std::uint8_t> bytes,
                             unsigned bits_per_pixel, compression scheme);
void put_font_c_source_bytes(text_writer& out, const std::string& name, const std::string& header_file_name,
                             std::span<const std::uint8_t> bytes, unsigned bits_per_pixel,
                             compression scheme);
