#pragma once

// Reading an output of either program back into levels 0..3 (3 = brightest),
// so that it can be shown as a picture. The kinds:
//   image text  the menu's image array file: height, width, then one row of
//               bytes per line in printf's "%#x" form
//   font text   the menu's example.txt: 91 lines of 96 decimal bytes, one
//               glyph of 16 x 24 pixels per line (or s1dpack font's, of any
//               cell the caller gives)
//   C source    the .c of --format c, with the sizes from the macros of its
//               .h: a picture's, or a font's, drawn as its glyph sheet; a
//               compressed one's scheme from NAME_COMPRESSION; or a screen's
//               (s1dpack screen), shown as the controller in software shows
//               its layers after its start-up list
//   bin         the bytes alone, or their compressed stream; the size and
//               the scheme are given by the caller
//
// The bytes are laid out as they were written (at 2 bits a pixel; 1 and 4
// bits, planes of each, and a stride as image/layout/layouts.h draws them):
//   packed  4 pixels a byte, the first in bits 7..6; a row takes
//           ceil(width / 4) bytes, and the pixels filling its last byte are
//           not read
//   planes  plane 1 (the high bit of each pixel's value) for all rows, then
//           plane 0 (the low bit); 8 pixels a byte, the first in bit 7; a
//           plane row takes ceil(width / 8) bytes
// and a pixel's value is 3 - level when inverted (the default: dark pixels
// are set bits), the level itself otherwise. In the text kinds a packed row,
// or a plane row, is one line.

// Each kind has its reader (image_text_reader.h, font_text_reader.h,
// c_source_reader.h, bin_reader.h), which reads the text as it comes; the
// functions here read a text held whole.

#include "compress/compression.h"
#include "decode/bin_reader.h"
#include "decode/c_source_reader.h"
#include "decode/decoded_levels.h"
#include "decode/font_text_reader.h"
#include "decode/image_text_reader.h"
#include "decode/text_reader.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// A picture read back, or the reason it could not be.
struct decoded_output {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    unsigned level_count = 0;           // as the C header states it; 0 where the file does not say
    std::vector<std::uint16_t> levels;  // width x height, rows top first
    decode_error error = decode_error::none;
    std::size_t line = 0;    // 1-based line of the error; 0 when it is not on a line
    bool in_header = false;  // C source: the error is in the header
};

/// What an output's text looks like it is.
enum class output_kind { image_text, font_text, c_source, unknown };

/// The kind of output whose text begins `bytes`; bin is never recognised.
output_kind output_kind_of(std::string_view bytes);

/// output_kind_of for a text that comes in pieces: it keeps only the start
/// of the text and the end of the last piece.
struct output_kind_scan {
    std::string head;    // from the first character that is no blank, as far as the kind needs
    std::string window;  // the end of the text so far, where a mark may begin
    bool c_mark = false;

    void add(std::string_view piece);
    /// True once more text cannot change the kind.
    bool decided() const;
    output_kind kind() const;
};

/// Reads the menu's image array text (line ends LF or CR LF).
decoded_output decode_image_text(std::string_view text, panel_format layout);

/// Reads a font array text, the menu's (91 glyphs of 16 x 24) or s1dpack's
/// for a font of glyph_width x glyph_height cells: the glyphs in a grid of 16
/// columns, 1 pixel apart, ink dark. The gaps, and the cells after the last
/// glyph, are level 2 (light gray), which no glyph pixel has.
decoded_output decode_font_text(std::string_view text, std::uint32_t glyph_width = 16,
                                std::uint32_t glyph_height = 24);

/// Reads the C source of --format c with the sizes from the macros
/// NAME_WIDTH, NAME_HEIGHT and NAME_ROW_BYTES (packed) or NAME_PLANE_BYTES
/// (planes, arrays NAME_plane1 and NAME_plane0) of its header; with
/// NAME_COMPRESSION, the one array NAME of NAME_COMPRESSED_BYTES bytes
/// decoded into NAME_BYTES.
decoded_output decode_c_source(std::string_view source, std::string_view header, panel_format layout);

/// Reads bin bytes of a width x height picture, compressed with `scheme`.
decoded_output decode_bin(std::span<const std::uint8_t> bytes, std::uint32_t width, std::uint32_t height,
                          panel_format layout, compression scheme = compression::none);
