#pragma once

// One screen as a single call, as convert_job is one picture: the screen's
// layout, each layer's input (a picture through the picture steps, or for
// layer 1 a text and its font) and the outputs go in; the job plans the
// display memory, converts the layers, draws the text's glyphs for the
// CGRAM, fills the memory, writes the C pair or the bare bytes and the
// preview, and reports how it went. The programs only read their options
// into a job, name the files and turn the report into their messages.
//
// The order of the work is the order of its refusals: a picture whose
// header already states a size beyond the canvas (before any layer is
// decoded), the text and its glyphs, the layout with the text's CGRAM, each
// graphics layer, the preview, the files.

#include "compress/compression.h"
#include "font/font_cells.h"
#include "font/font_file.h"
#include "font/font_glyphs.h"
#include "image/convert_job.h"
#include "image/steps/level_census.h"
#include "screen/screen_layout.h"
#include "screen/text_codes.h"
#include "system/whole_file.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

/// The size a layer's picture is put on, at its top left, and refused
/// beyond: the panel, or the virtual screen it shows a window of.
canvas_size layer_canvas(const screen_request& request);

/// Far more than a screen's text: a larger file is refused unread.
inline constexpr std::size_t kMaxScreenTextBytes = std::size_t{1} << 20;

/// The reader of font files that rests on a foreign library (TrueType
/// through stb): only s1dpack links it (font/font_file.h's
/// one_bit_font_glyphs).
using one_bit_font_reader = std::function<std::variant<font_bitmaps, std::string>(
    std::span<const std::uint8_t> file, font_file_kind kind, std::int32_t ttf_size,
    const std::vector<std::uint32_t>& wanted)>;

/// A font file for the text layer's glyphs.
struct text_font_file {
    std::string path;
    font_file_kind kind = font_file_kind::bdf;
    std::int32_t ttf_size = 0;  ///< TrueType: the pixel height
};

/// Layer 1 as text: the UTF-8 file, and the font its glyphs come from (the
/// built-in font halved when none). The cell height is the request's.
struct text_layer_input {
    job_input text;                      ///< its path, or an open stream read whole
    std::optional<text_font_file> font;  ///< nullopt: the built-in font
    one_bit_font_reader read_font;       ///< for `font`
    bool missing_blank = false;          ///< a character the font lacks shows empty
};

/// Where the screen goes: a C pair, or the display memory and the two lists
/// as bare bytes (with their manifest); and a preview of what the panel shows.
struct screen_outputs {
    data_format format = data_format::c_source;  ///< c_source or bin
    std::string path;                            ///< the C source, or NAME.vram
    std::string header_path;                     ///< c_source: NAME.h
    std::string init_path;                       ///< bin: NAME.init, the start-up list
    std::string display_on_path;                 ///< bin: NAME.on, the display-on list
    std::string manifest_path;                   ///< bin: the set's manifest
    std::string c_name;                          ///< c_source: the symbol
    std::vector<std::string> made_from;          ///< c_source: each layer's input, for the comment
    compression scheme = compression::none;      ///< each layer (c_source) or the memory (bin) compressed
    std::optional<preview_output> preview;       ///< its size already found to fit
    /// The preview's writer, which rests on a foreign library (s1dpack's
    /// png_of, image/layout/png_writer.h).
    std::function<std::vector<std::uint8_t>(const gray_picture& picture)> encode_png;
};

struct screen_job {
    /// The screen as the controller lays it out, found to be possible
    /// already; a text layer's characters are filled in once it is read.
    screen_request request;
    std::optional<text_layer_input> text1;
    /// The graphics layers in order, after a text layer 1: each a picture's
    /// input, steps and levels (their data and preview are not read).
    std::vector<convert_job> pictures;
    screen_outputs outputs;
};

/// What stopped a screen, first.
enum class screen_fault {
    none,
    layer_larger_than_canvas,  ///< layer: its picture after the steps (size) is larger than `canvas`
    layer_picture,             ///< layer: its picture failed (`picture`)
    text_unread,               ///< the text file (`unread`), with the limit kMaxScreenTextBytes
    text_codes,                ///< the text (`codes`) does not fit `grid`
    font_unread,               ///< the font file (`unread`), with the limit kMaxFontFileBytes
    font_refused,              ///< the font's reader refused it (`refusal`, its text)
    glyph_missing,             ///< the font lacks `code_point`, first at `line`, `column` of the text
    glyph_cells,               ///< the glyph of `code_point` cannot be a CGRAM cell (`cells`)
    layout,                    ///< with the text's CGRAM the screen cannot be (`layout`)
    preview_unmade,            ///< the preview could not be made
};

/// A layer's picture the menu's thresholds put on one level.
struct layer_collapse {
    std::size_t layer = 0;  ///< 0 for layer 1
    one_level_collapse collapse;
};

/// A scheme named by the job that made a stream no smaller.
struct screen_no_gain {
    std::optional<std::size_t> layer;  ///< a C pair's layer; nullopt: the memory file of bin
    stream_sizes sizes;
};

/// How a screen went. The notes are listed in the order they arise, each
/// kind after the one before: the layers' collapses, the layout's notes,
/// and once written the streams no smaller.
struct screen_report {
    screen_fault fault = screen_fault::none;
    std::size_t layer = 0;                ///< for the layer faults: 0 for layer 1
    std::uint32_t width = 0;              ///< layer_larger_than_canvas: the picture's size
    std::uint32_t height = 0;             ///<   after its steps
    canvas_size canvas;                   ///< layer_larger_than_canvas
    job_report picture;                   ///< layer_picture
    whole_input unread;                   ///< text_unread, font_unread: why (its bytes empty)
    text_codes codes;                     ///< text_codes
    text_grid grid;                       ///< text_codes
    std::string refusal;                  ///< font_refused: the reader's text
    std::uint32_t code_point = 0;         ///< glyph_missing, glyph_cells
    cell_error cells = cell_error::none;  ///< glyph_missing, glyph_cells
    std::uint32_t line = 0;               ///< glyph_missing: 1 for the first
    std::uint32_t column = 0;             ///< glyph_missing: 1 for the first
    layout_result layout;                 ///< layout
    screen_request request;               ///< layout: the request refused
    std::vector<layer_collapse> collapses;
    std::vector<std::string> layout_notes;  ///< the layout's, in the controller's words
    std::optional<output_failure> output;   ///< a file that could not be written
    std::vector<screen_no_gain> no_gain;
    bool written() const { return fault == screen_fault::none && !output; }
};

/// Runs `job`, its files written by `write_files` as one set.
screen_report run_screen_job(const screen_job& job, const write_files_fn& write_files);
