#pragma once

// Writing a user's font: the array text of the built-in font's export (one
// glyph a line, decimal bytes) and a C header and source pair. The glyph
// bytes are those of font_cells.h; the pair's header documents them for the
// firmware developer who includes it.

#include "compress/compression.h"
#include "font/font_cells.h"
#include "system/output_file.h"

#include <cstddef>
#include <span>
#include <string_view>

/// The array text: the font array file's head, one line per glyph, each
/// byte in decimal followed by ", ", then its tail. A 16 x 24 cell font
/// gives the layout of the built-in font's file.
void put_cells_array(text_writer& out, const font_cells& cells);

/// The header of a font in cells named `name` (a C identifier): its macros
/// (NAME_FIRST_CHAR, NAME_LAST_CHAR, NAME_GLYPH_COUNT, NAME_GLYPH_WIDTH,
/// NAME_GLYPH_HEIGHT, NAME_GLYPH_BYTES, NAME_ASCENT) and declarations.
/// Compressed, the glyph array is one stream of all glyphs' bytes,
/// NAME[NAME_COMPRESSED_BYTES], decoded into NAME_BYTES, and the header says
/// so with NAME_COMPRESSION, NAME_BYTES and NAME_COMPRESSED_BYTES.
void put_cells_c_header(text_writer& out, const font_cells& cells, std::string_view name,
                        compression scheme = compression::none);

/// The source that defines what put_cells_c_header declares; it includes
/// `header_file`.
void put_cells_c_source(text_writer& out, const font_cells& cells, std::string_view name,
                        std::string_view header_file, compression scheme = compression::none);

/// The pair of CGRAM characters (font/cgram.h) in cells of 8 x 8 or 8 x 16
/// at one bit: the header of put_cells_c_header, its comment saying how the
/// controller reads the glyphs, with NAME_FIRST_CODE (the character code of
/// glyph 0) and, instead of the char map, NAME_char_codes: { code point,
/// character code } pairs sorted by code point.
/// With `codes` (one a glyph) the character codes are those instead of
/// first_code + i: the 64 CGRAM codes beside the internal ROM (80h..9Fh,
/// E0h..FFh), whose glyphs go to SAG + 400h and SAG + 700h.
void put_cgram_c_header(text_writer& out, const font_cells& cells, std::string_view name,
                        std::size_t first_code, compression scheme = compression::none,
                        std::span<const std::size_t> codes = {});
void put_cgram_c_source(text_writer& out, const font_cells& cells, std::string_view name,
                        std::string_view header_file, std::size_t first_code,
                        compression scheme = compression::none, std::span<const std::size_t> codes = {});

/// The header of a proportional font: macros, the metrics struct, declarations.
void put_proportional_c_header(text_writer& out, const proportional_font& font, std::string_view name);

/// The source that defines what put_proportional_c_header declares.
void put_proportional_c_source(text_writer& out, const proportional_font& font, std::string_view name,
                               std::string_view header_file);
