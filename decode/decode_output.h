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

#include "compress/compression.h"
#include "image/layout/preview.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class decode_error {
    none,
    unexpected_text,   // a line or token that this kind of file does not have there
    bad_number,        // a value that is not a byte in the file's notation
    wrong_count,       // a row or array with too few or too many values
    truncated,         // the file ends before the picture does
    missing_size,      // the header lacks the width, height or row length
    missing_data,      // the source holds no array of the header's name
    size_unsupported,  // width or height beyond the tool's size limit
    wrong_size,        // bin: not the number of bytes the size asks for
    damaged_stream,    // compressed bytes that do not decode to the picture's
    bad_startup,       // a screen's start-up list that does not end, or that the controller refuses
    screen_unshown,    // a screen the controller in software does not show (controller/software_controller.h)
};

/// How the bytes of an output were laid out when it was written.
struct decode_layout {
    bool invert = true;           // set bits are dark, as the menu writes them
    bool planes = false;          // 1-bit planes instead of packed pixels
    unsigned bits_per_pixel = 2;  // 1, 2 or 4; a C header's NAME_BPP says it itself
    std::uint32_t stride = 0;     // bytes a row; 0: the row's own bytes (C: NAME_ROW_BYTES)
};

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
decoded_output decode_image_text(std::string_view text, decode_layout layout);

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
decoded_output decode_c_source(std::string_view source, std::string_view header, decode_layout layout);

/// Reads bin bytes of a width x height picture, compressed with `scheme`.
decoded_output decode_bin(std::span<const std::uint8_t> bytes, std::uint32_t width, std::uint32_t height,
                          decode_layout layout, compression scheme = compression::none);

// --- reading piece by piece -------------------------------------------------
//
// The functions above read a text held whole; those below read it as it
// comes, keeping only the picture (a quarter of a byte a pixel) and a block
// of the text, so that an output of any size is read in the memory of its
// picture. The size a text announces is checked against the size limit
// before anything of that size is made.

/// Where a decoder's text comes from: puts up to `size` bytes at `into` and
/// returns how many; 0 at the end.
using text_reader = std::function<std::size_t(char* into, std::size_t size)>;

/// A reader of text held in memory, which must outlive it.
text_reader reader_of(std::string_view text);

/// A picture read back in 2-bit levels (3 = brightest), four pixels a byte,
/// the first in bits 7..6, each row ceil(width / 4) bytes; or, read from 4
/// bits a pixel, in 4-bit levels (15 = brightest), two pixels a byte, each
/// row ceil(width / 2) bytes. One bit a pixel is read as the levels 0 and 3.
struct decoded_levels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    unsigned level_count = 0;          // as the C header states it; 0 where the file does not say
    unsigned bits = 2;                 // of each level kept: 2, or 4 for sixteen levels
    std::vector<std::uint8_t> packed;  // height rows of packed_row_bytes(width, bits) bytes
    decode_error error = decode_error::none;
    std::size_t line = 0;    // 1-based line of the error; 0 when it is not on a line
    bool in_header = false;  // C source: the error is in the header
};

/// A font's glyph cell where its text does not say (the array text).
struct font_cell {
    std::uint32_t width = 16;
    std::uint32_t height = 24;
    unsigned bits_per_pixel = 2;  // of the glyph bytes (s1dpack font --bpp)
};

decoded_levels read_image_text(const text_reader& text, decode_layout layout);

/// The font array text as decode_font_text draws it.
decoded_levels read_font_text(const text_reader& text, font_cell cell);

/// The C source of either writer, with its header: a picture (as
/// decode_c_source) or a font, which is drawn as decode_font_text draws its
/// glyphs, with the cell its header gives (NAME_GLYPH_WIDTH x
/// NAME_GLYPH_HEIGHT); a proportional font (NAME_LINE_HEIGHT and a metrics
/// table NAME_glyphs) gets cells as wide as its widest glyph and a line high,
/// each glyph placed on the baseline by its metrics, the rest of the cell
/// level 3.
decoded_levels read_c_source(const text_reader& source, const text_reader& header, decode_layout layout);

/// Bin bytes of a width x height picture, compressed with `scheme`.
decoded_levels read_bin(const text_reader& bytes, std::uint32_t width, std::uint32_t height,
                        decode_layout layout, compression scheme = compression::none);

/// The levels one a pixel, as decoded_output holds them.
std::vector<std::uint16_t> unpacked_levels(const decoded_levels& picture);

/// The preview of a picture read back, as preview_of draws it from its
/// levels. The size must fit (preview_fits).
gray_picture preview_of_levels(const decoded_levels& picture, unsigned scale);

/// The German text of `error`.
std::string_view decode_error_text(decode_error error);
