#pragma once

// One conversion of a picture as a single call: where the picture comes
// from, the steps on it, its levels and the outputs go in; the call decides
// in one place (way_through) whether the rows stream from the file to the
// text or the picture is held, runs that way, and reports how it went. The
// programs only read their options into a job, name the files and print
// the report.

#include "compress/compression.h"
#include "image/formats/decoded_picture.h"
#include "image/formats/load_bmp.h"
#include "image/layout/layouts.h"
#include "image/layout/preview.h"
#include "image/steps/dither.h"
#include "image/steps/gamma.h"
#include "image/steps/level_census.h"
#include "image/steps/transform.h"
#include "system/file_error.h"
#include "system/output_file.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// Luminance already loaded, one byte a pixel (the menu's picture).
struct held_luminance {
    std::span<const std::uint8_t> cells;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

/// Where the picture comes from: a file, or an open stream read whole, or
/// luminance already loaded.
struct job_input {
    std::string path;                     ///< the file, read whole unless a way reads it otherwise
    std::FILE* stream = nullptr;          ///< instead of `path` (standard input), read whole
    const bmp_rows* plain_bmp = nullptr;  ///< `path` open as a plain 24-bit BMP, its header checked
    std::optional<held_luminance> held;   ///< instead of the others
    /// Instead of the others, a picture already decoded (an animation's
    /// frame): the picture steps and levels act on it as on a file's.
    const rgb_picture* decoded = nullptr;
};

/// The readers and the writer that rest on a foreign library (stb): only
/// s1dpack links them; a job without them reads plain BMPs alone and makes
/// no preview.
struct picture_codecs {
    std::function<decoded_picture(std::vector<std::uint8_t>&& file, std::uint8_t background)> decode;
    std::function<std::vector<std::uint8_t>(const gray_picture& picture)> encode_png;
};

/// The steps on the luminance before the levels: negate, then gamma.
struct luminance_steps {
    bool negate = false;
    std::uint32_t gamma_hundredths = kGammaNeutralHundredths;
};

/// The levels and how they are laid out for the panel.
struct level_steps {
    unsigned levels = 4;  ///< 2, 3 or 4; 2 at 1 bit a pixel, 16 at 4
    dither_mode dither = dither_mode::none;
    panel_format format;  ///< bits a pixel, planes, invert, stride (image/layout/layouts.h)
};

enum class data_format { array_text, c_source, bin };

/// Each format's name, as the programs take it (s1dpack's -f).
inline constexpr std::array<std::pair<std::string_view, data_format>, 3> data_format_names = {{
    {"array", data_format::array_text},
    {"c", data_format::c_source},
    {"bin", data_format::bin},
}};

/// The panel's data: the array text, a C source with its header, or the
/// bare bytes, under names the program has chosen.
struct data_output {
    data_format format = data_format::array_text;
    std::string path;
    std::string header_path;                 ///< c_source only
    std::string c_name;                      ///< c_source only: the symbol
    std::string made_from;                   ///< c_source only: the input, for the comment
    compression scheme = compression::none;  ///< c_source and bin: the bytes compressed
    std::string manifest_path = {};          ///< bin with a preview: the set's manifest; empty for none
};

/// A PNG of what the panel shows.
struct preview_output {
    std::string path;
    unsigned scale = 1;
};

struct convert_job {
    job_input input;
    picture_codecs codecs;
    std::uint8_t background = kWhiteBackground;  ///< what transparent pixels are put onto
    transform_steps picture_steps;
    luminance_steps luminance;
    level_steps levels;
    data_output data;
    std::optional<preview_output> preview;
};

/// Which file of a set could not be written, in the words of the program
/// that wrote it.
struct output_failure {
    std::string path;
    std::string text;
};

/// Writes the files of one job as one set, wherever the program puts them
/// (a stream, or output files that replace their targets whole): nullopt
/// when all were written.
using write_files_fn = std::function<std::optional<output_failure>(const std::vector<output_job>& files)>;

/// The ways a job goes through; way_through() alone chooses.
enum class convert_way {
    /// A plain BMP file to the menu's text: each row read, levelled and written on every core, never held.
    stream_thresholds,
    /// A plain BMP file to a text of other levels: each band read once, by the thread that dithers it.
    stream_dithered,
    /// Held whole (decoded, or the menu's loaded picture) to the menu's text: levels and text in one pass.
    held_thresholds,
    /// Held whole to a text of other levels: the rows written while those below are still dithered.
    held_dithered,
    /// A C source, the bytes, planes or a preview: each needs every level before its first byte.
    held_whole,
};

/// The way through for `job`; `plain_bmp_file` says whether its input is a
/// plain BMP file that may be read row by row.
convert_way way_through(const convert_job& job, bool plain_bmp_file);

/// Why a job's input gave no picture, or its preview could not be made.
/// stride_too_small: the picture's row takes more bytes than the stride;
/// stride_padding_too_large: the stride adds more than kMaxStridePadding.
enum class input_fault {
    none,
    unreadable,
    picture,
    transform,
    preview_too_large,
    preview_unmade,
    stride_too_small,
    stride_padding_too_large,
    larger_than_canvas
};

/// How a job went: written, or what failed first.
/// The sizes of a compressed stream and of the bytes it holds.
struct stream_sizes {
    std::size_t stream = 0;
    std::size_t raw = 0;
};

struct job_report {
    input_fault fault = input_fault::none;
    file_error reason = file_error::none;         ///< for input_fault::unreadable, when the system said
    picture_error picture = picture_error::none;  ///< for input_fault::picture
    transform_check transform;                    ///< for input_fault::transform
    std::uint32_t row_bytes = 0;                  ///< for input_fault::stride_too_small: the row's bytes
    std::uint64_t padding = 0;                    ///< for input_fault::stride_padding_too_large: its bytes
    std::optional<one_level_collapse> collapse;   ///< written, but the menu's thresholds flattened it
    std::optional<output_failure> output;         ///< a file that could not be written
    std::optional<stream_sizes> no_gain;          ///< a scheme named by the job made its data no smaller
    bool written() const { return fault == input_fault::none && !output; }
};

/// A panel of width x height pixels that a picture is put on, at its top
/// left, the rest the job's background.
struct canvas_size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

/// A picture's bytes as the panel takes them, held instead of written.
struct held_rows {
    job_report report;  ///< fault none, or why there are no bytes
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> bytes;  ///< panel_layout of the levels (image/layout/layouts.h), uncompressed
};

/// The picture of `job` through its steps and levels, laid out as
/// job.levels says (its bpp, stride, inversion); job.data and job.preview
/// are not read. With `canvas`, the picture is put on it before the
/// luminance steps, as a transparent pixel is put on the background; one
/// larger than the canvas is refused with larger_than_canvas, its size in
/// width and height.
held_rows panel_rows_of(const convert_job& job, std::optional<canvas_size> canvas = std::nullopt);

/// Runs `job`, its files written by `write_files`. A file read while it is
/// written that changed meanwhile is an unreadable input, its output dropped.
job_report run_convert_job(const convert_job& job, const write_files_fn& write_files);
