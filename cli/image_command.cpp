#include "cli/cli_io.h"
#include "cli/cli_texts.h"
#include "cli/commands.h"
#include "console/std_streams.h"
#include "image/bmp_header.h"
#include "image/c_source.h"
#include "image/dither.h"
#include "image/gamma.h"
#include "image/layouts.h"
#include "image/load_bmp.h"
#include "image/luminance.h"
#include "image/picture_reader.h"
#include "image/picture_text.h"
#include "image/png_writer.h"
#include "image/preview.h"
#include "image/transform.h"
#include "image/write_image_array.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A picture read whole (from standard input, or a kind the streaming loader
// does not take) may have at most this many bytes; beyond it the file is
// refused rather than held in memory.
constexpr std::size_t kMaxPictureBytes = std::size_t{512} << 20;

// The picture as luminance cells, then levels: width x height, top row first.
struct luminance_picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    cell_array cells;
};

// The texts of the streaming loader's refusals, in the words the readers
// use for the same faults.
std::string_view load_failure_text(bmp_error error)
{
    switch (error) {
        case bmp_error::unreadable:
            return cli_texts::unreadable;
        case bmp_error::damaged:
            return picture_error_text(picture_error::truncated);
        case bmp_error::compressed:
            return picture_error_text(picture_error::unsupported_compression);
        case bmp_error::bit_depth:
            return picture_error_text(picture_error::unsupported_depth);
        case bmp_error::too_large:
            return picture_error_text(picture_error::too_large);
        case bmp_error::out_of_memory:
            return picture_error_text(picture_error::out_of_memory);
        case bmp_error::none:
            break;
    }
    return {};
}

// An uncompressed 24-bit BMP with a Windows info header: the menu's kind of
// picture. The streaming loader reads it row block by row block without
// holding the file, to exactly the luminance the readers give.
bool is_plain_bmp(std::span<const std::uint8_t> head)
{
    const std::optional<bmp_header_fields> fields = peek_bmp_header(head);
    return has_bmp_signature(head) && fields && is_windows_info_header(fields->info_size) &&
           fields->bit_count == 24 && fields->compression == kBmpRgb;
}

// A plain BMP file, open for its rows to be read where they are needed.
struct opened_bmp {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file;
    bmp_rows rows;
};

// The regular file at `input` opened, its header checked, when it is a plain
// BMP; nullopt when it is not, so that the readers take it.
std::optional<opened_bmp> open_plain_bmp(const std::string& input)
{
    std::error_code error;
    // Regular files only, as everywhere: a FIFO could hold the program.
    if (!fs::is_regular_file(input, error)) return std::nullopt;
    const std::uintmax_t size = fs::file_size(input, error);
    opened_bmp bmp{{error ? nullptr : std::fopen(input.c_str(), "rb"),
                    [](std::FILE* f) { return f ? std::fclose(f) : 0; }},
                   {}};
    std::array<std::uint8_t, kBmpHeadBytes> head{};
    if (!bmp.file || std::fread(head.data(), 1, head.size(), bmp.file.get()) != head.size() ||
        !is_plain_bmp(head))
        return std::nullopt;
    bmp.rows = open_bmp_rows(bmp.file.get(), size);
    return bmp;
}

bool has_transforms(const transform_steps& steps)
{
    return steps.crop || steps.resize || steps.rotate != rotation::none || steps.flip != flip_axis::none;
}

// The picture's luminance after the picture steps, or the reason it cannot
// be had.
std::variant<luminance_picture, std::string> load_input(const options& opts, const std::string& input,
                                                        std::FILE* in)
{
    // A plain BMP with no picture step is read as it stands.
    if (!is_stdio(input) && !has_transforms(opts.transforms)) {
        if (const std::optional<opened_bmp> bmp = open_plain_bmp(input)) {
            bmp_cells picture = load_bmp_cells(bmp->file.get(), bmp->rows.file_size);
            if (picture.error != bmp_error::none) return std::string(load_failure_text(picture.error));
            return luminance_picture{picture.width, picture.height, std::move(picture.pixel_array)};
        }
    }
    whole_input file = read_whole_input(input, in, kMaxPictureBytes);
    if (file.result == whole_input::outcome::unreadable) return std::string(cli_texts::unreadable);
    if (file.result == whole_input::outcome::too_large)
        return std::string(picture_error_text(picture_error::too_large));
    // Given up, so that the file is not held beside its pixels.
    decoded_picture decoded = decode_picture(std::move(file.bytes), opts.background);
    if (decoded.error != picture_error::none) return std::string(picture_error_text(decoded.error));
    transformed_picture fitted = apply_transforms(std::move(decoded.picture), opts.transforms);
    if (fitted.check.error != transform_error::none) return transform_error_text(fitted.check);
    return luminance_picture{fitted.picture.width, fitted.picture.height, luminance_cells(fitted.picture)};
}

// The steps on the luminance before the levels: negate, then gamma.
struct luminance_steps {
    bool negate = false;
    std::optional<gamma_table> gamma;
};

luminance_steps luminance_steps_of(const options& opts)
{
    luminance_steps steps{opts.negate, std::nullopt};
    if (opts.gamma_hundredths != kGammaNeutralHundredths)
        steps.gamma = make_gamma_table(opts.gamma_hundredths);
    return steps;
}

void adjust_luminance(const luminance_steps& steps, std::span<std::uint16_t> cells)
{
    if (steps.negate) negate_luminance(cells);
    if (steps.gamma) apply_gamma(cells, *steps.gamma);
}

// The bytes as the panel takes them: packed rows, or plane 1's rows and then
// plane 0's; inverted (set bits dark, as the menu writes them) unless the
// panel is wired the other way.
std::vector<std::uint8_t> panel_bytes(const options& opts, const luminance_picture& levels)
{
    if (!opts.planes) return packed_layout(levels.cells, levels.width, levels.height, opts.invert);
    bit_planes planes = planes_layout(levels.cells, levels.width, levels.height, opts.invert);
    planes.plane1.insert(planes.plane1.end(), planes.plane0.begin(), planes.plane0.end());
    return planes.plane1;
}

std::string made_from(const std::string& input)
{
    return is_stdio(input) ? "stdin" : fs::path(input).filename().string();
}

// The files of the format asked for, from `bytes`.
void add_outputs(const options& opts, const planned_output& plan, const luminance_picture& picture,
                 const std::vector<std::uint8_t>& bytes, std::vector<made_file>& files)
{
    const std::uint32_t width = picture.width;
    const std::uint32_t height = picture.height;
    switch (opts.format) {
        case output_format::array: {
            const std::size_t lines = opts.planes ? 2 * std::size_t{height} : height;
            files.push_back(text_file(plan.source, [&bytes, width, height, lines](text_writer& out) {
                put_image_array_lines(out, bytes, static_cast<std::uint16_t>(height),
                                      static_cast<std::uint16_t>(width), lines);
            }));
            return;
        }
        case output_format::bin:
            files.push_back(binary_file(plan.source, bytes));
            return;
        case output_format::c:
            break;
    }
    image_c_info info;
    info.name = plan.name;
    info.header_file_name = fs::path(plan.header).filename().string();
    info.made_from = made_from(plan.input);
    info.width = width;
    info.height = height;
    info.levels = opts.levels;
    info.inverted = opts.invert;
    info.planes = opts.planes;
    if (width <= kPictureTextMaxWidth) info.picture = picture_text(picture.cells, width, height, "|");
    files.push_back(
        text_file(plan.source, [info, &bytes](text_writer& out) { put_image_c_source(out, info, bytes); }));
    files.push_back(text_file(plan.header, [info](text_writer& out) { put_image_c_header(out, info); }));
}

}  // namespace

// The menu's own output: its thresholds, packed, inverted, as text, with no
// other file. That is written straight from the luminance, levels, packing
// and text in one pass over each row on every core, as the menu writes it.
bool is_menus_output(const options& opts, const planned_output& plan)
{
    return opts.format == output_format::array && opts.dither == dither_mode::none && opts.invert &&
           !opts.planes && plan.preview.empty();
}

namespace {

bool has_luminance_steps(const options& opts)
{
    return opts.negate || opts.gamma_hundredths != kGammaNeutralHundredths;
}

// Writes `made`, the output of a file read as it is written. When
// `read_whole` has been cleared the file changed while it was read, which
// may give rows of two pictures: the output is dropped, and the input is
// what failed.
bool write_made_of(const made_file& made, const bool& read_whole, const planned_output& plan,
                   const cli_streams& streams)
{
    const std::optional<made_failure> failure = write_made_unreported({made}, streams);
    if (!failure) return true;
    if (read_whole) {
        report(streams.err, failure->path, failure->text);
    } else {
        report(streams.err, plan.input, cli_texts::unreadable);
    }
    return false;
}

// The menu's output of a plain BMP straight from its file: each row is read,
// turned into levels and text where it is needed, on every core, and written
// in order, so the picture is never held whole.
bool stream_menus_output(const options& opts, const planned_output& plan, const bmp_rows& rows,
                         const cli_streams& streams)
{
    bool read_whole = true;
    const made_file made{
        plan.source, true, [&](std::FILE* out_file) {
            text_writer out(out_file);
            read_whole =
                put_image_array_of_rows(
                    out, static_cast<std::uint16_t>(rows.layout.height),
                    static_cast<std::uint16_t>(rows.layout.width), gray_choice_of(opts.levels),
                    [&](std::uint32_t first, std::uint32_t count, std::vector<std::uint8_t>& scratch) {
                        return read_luminance_rows(rows, first, count, scratch);
                    }) &&
                ends_at_size(rows);
            return out.finish() && read_whole;
        }};
    return write_made_of(made, read_whole, plan, streams);
}

// How many rows of a picture being dithered on other threads hold their
// levels, for the thread that writes them; or that the rest never will.
struct rows_watch {
    std::mutex lock;
    std::condition_variable grown;
    std::uint32_t done = 0;
    bool lost = false;
};

void tell_rows_done(rows_watch& watch, std::uint32_t rows)
{
    {
        const std::lock_guard<std::mutex> hold(watch.lock);
        watch.done = std::max(watch.done, rows);
    }
    watch.grown.notify_all();
}

void tell_rows_lost(rows_watch& watch)
{
    {
        const std::lock_guard<std::mutex> hold(watch.lock);
        watch.lost = true;
    }
    watch.grown.notify_all();
}

// False when the rows up to `end` will never be done.
bool wait_for_rows(rows_watch& watch, std::uint32_t end)
{
    std::unique_lock<std::mutex> hold(watch.lock);
    watch.grown.wait(hold, [&] { return watch.done >= end || watch.lost; });
    return watch.done >= end;
}

// Turns the cells into levels, telling the rows done; false when it fails.
using dither_step = std::function<bool(const rows_done_fn& rows_done)>;

// The array text of the levels that `dither` makes of the cells, the rows at
// the top written while those below are still being dithered: error
// diffusion finishes the rows band by band from the top. False when the
// dithering failed and the text stopped.
bool put_array_while_dithering(text_writer& out, bool invert, std::span<const std::uint16_t> cells,
                               std::uint32_t width, std::uint32_t height, const dither_step& dither)
{
    rows_watch watch;
    bool dithered = false;
    const auto run = [&] {
        dithered = dither([&](std::uint32_t rows) { tell_rows_done(watch, rows); });
        if (!dithered) tell_rows_lost(watch);
    };
    std::thread ditherer;
    try {
        ditherer = std::thread(run);
    } catch (const std::system_error&) {
        run();  // no thread to spare: first the levels, then the text
    }
    const bool complete = put_image_array_of_levels(
        out, cells, static_cast<std::uint16_t>(height), static_cast<std::uint16_t>(width), invert,
        [&](std::uint32_t end) { return wait_for_rows(watch, end); });
    if (ditherer.joinable()) ditherer.join();
    return complete && dithered;
}

// The array text of a plain BMP's levels straight from its file: each band
// of rows is read by the thread that goes on to dither it, while the bands
// above are dithered and the rows above those written.
bool stream_dithered_array(const options& opts, const planned_output& plan, const bmp_rows& rows,
                           const cli_streams& streams)
{
    const std::uint32_t width = rows.layout.width;
    const std::uint32_t height = rows.layout.height;
    bmp_cells picture = allocate_bmp_cells(rows.layout);
    if (picture.error != bmp_error::none) {
        report(streams.err, plan.input, load_failure_text(picture.error));
        return false;
    }
    const std::span<std::uint16_t> cells(picture.pixel_array);
    const luminance_steps steps = luminance_steps_of(opts);
    const fill_rows_fn fill = [&](std::uint32_t first, std::uint32_t count,
                                  std::vector<std::uint8_t>& scratch) {
        const std::span<std::uint16_t> band =
            cells.subspan(std::size_t{first} * width, std::size_t{count} * width);
        if (!read_luminance_cells(rows, first, count, band, scratch)) return false;
        adjust_luminance(steps, band);
        return true;
    };
    bool read_whole = true;
    const made_file made{plan.source, true, [&](std::FILE* out_file) {
                             text_writer out(out_file);
                             read_whole = put_array_while_dithering(out, opts.invert, cells, width, height,
                                                                    [&](const rows_done_fn& rows_done) {
                                                                        return dither_levels_as_filled(
                                                                            cells, width, height, opts.levels,
                                                                            opts.dither, fill, rows_done);
                                                                    }) &&
                                          ends_at_size(rows);
                             return out.finish() && read_whole;
                         }};
    return write_made_of(made, read_whole, plan, streams);
}

// An array text of a plain BMP file with no picture step, read as it is
// needed. Nullopt, with nothing done, when the input is no plain BMP;
// otherwise whether it was converted.
std::optional<bool> stream_array(const options& opts, const planned_output& plan, const cli_streams& streams)
{
    const std::optional<opened_bmp> bmp = open_plain_bmp(plan.input);
    if (!bmp) return std::nullopt;
    if (bmp->rows.layout.error != bmp_error::none) {
        report(streams.err, plan.input, load_failure_text(bmp->rows.layout.error));
        return false;
    }
    if (is_menus_output(opts, plan) && !has_luminance_steps(opts))
        return stream_menus_output(opts, plan, bmp->rows, streams);
    return stream_dithered_array(opts, plan, bmp->rows, streams);
}

}  // namespace

bool convert_image(const options& opts, const planned_output& plan, const cli_streams& streams)
{
    const bool array_text = opts.format == output_format::array && !opts.planes && plan.preview.empty();
    if (array_text && !is_stdio(plan.input) && !has_transforms(opts.transforms)) {
        if (const std::optional<bool> streamed = stream_array(opts, plan, streams)) return *streamed;
    }
    auto loaded = load_input(opts, plan.input, streams.in);
    if (const auto* failure = std::get_if<std::string>(&loaded)) {
        report(streams.err, shown_name(plan.input), *failure);
        return false;
    }
    luminance_picture& picture = std::get<luminance_picture>(loaded);
    adjust_luminance(luminance_steps_of(opts), picture.cells);
    if (is_menus_output(opts, plan)) {
        return write_made({text_file(plan.source,
                                     [&](text_writer& out) {
                                         put_image_array_of_luminance(
                                             out, picture.cells, static_cast<std::uint16_t>(picture.height),
                                             static_cast<std::uint16_t>(picture.width),
                                             gray_choice_of(opts.levels));
                                     })},
                          streams);
    }
    if (array_text) {
        return write_made({text_file(plan.source,
                                     [&](text_writer& out) {
                                         put_array_while_dithering(
                                             out, opts.invert, picture.cells, picture.width, picture.height,
                                             [&](const rows_done_fn& rows_done) {
                                                 dither_levels(picture.cells, picture.width, picture.height,
                                                               opts.levels, opts.dither, rows_done);
                                                 return true;
                                             });
                                     })},
                          streams);
    }
    dither_levels(picture.cells, picture.width, picture.height, opts.levels, opts.dither);
    std::vector<made_file> files;
    std::vector<std::uint8_t> bytes;
    if (opts.format == output_format::array && !opts.planes) {
        // Packed into the text as it is made, like the menu's output.
        files.push_back(text_file(plan.source, [&picture, &opts](text_writer& out) {
            put_image_array_of_levels(out, picture.cells, static_cast<std::uint16_t>(picture.height),
                                      static_cast<std::uint16_t>(picture.width), opts.invert);
        }));
    } else {
        bytes = panel_bytes(opts, picture);
        add_outputs(opts, plan, picture, bytes, files);
    }
    std::vector<std::uint8_t> png;
    if (!plan.preview.empty()) {
        if (!preview_fits(picture.width, picture.height, opts.preview_scale)) {
            report(streams.err, shown_name(plan.input), cli_texts::preview_too_large);
            return false;
        }
        png = png_of(preview_of(picture.cells, picture.width, picture.height, opts.preview_scale));
        if (png.empty()) {
            report(streams.err, plan.preview, cli_texts::cannot_write);
            return false;
        }
        files.push_back(binary_file(plan.preview, png));
    }
    return write_made(files, streams);
}
