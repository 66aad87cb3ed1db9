#include "image/convert_job.h"

#include "c_text/c_pair.h"
#include "image/layout/c_source.h"
#include "image/layout/layouts.h"
#include "image/layout/picture_text.h"
#include "image/layout/write_image_array.h"
#include "image/picture/luminance.h"
#include "system/ordered_work.h"
#include "system/set_manifest.h"
#include "system/whole_file.h"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <variant>

namespace {

// A picture read whole (from standard input, or a kind the streaming loader
// does not take) may have at most this many bytes; beyond it the file is
// refused rather than held in memory.
constexpr std::size_t kMaxPictureBytes = std::size_t{512} << 20;

// The picture as luminance cells, then levels: width x height, top row first.
struct held_picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    cell_array cells;
};

job_report failed(input_fault fault, picture_error picture = picture_error::none)
{
    job_report report;
    report.fault = fault;
    report.picture = picture;
    return report;
}

// The streaming loader's refusals, as the readers name the same faults.
job_report bmp_failed(bmp_error error)
{
    switch (error) {
        case bmp_error::damaged:
            return failed(input_fault::picture, picture_error::truncated);
        case bmp_error::compressed:
            return failed(input_fault::picture, picture_error::unsupported_compression);
        case bmp_error::bit_depth:
            return failed(input_fault::picture, picture_error::unsupported_depth);
        case bmp_error::too_large:
            return failed(input_fault::picture, picture_error::too_large);
        case bmp_error::out_of_memory:
            return failed(input_fault::picture, picture_error::out_of_memory);
        case bmp_error::unreadable:
        case bmp_error::none:
            break;
    }
    return failed(input_fault::unreadable);
}

// How writing the files went. When `read_whole` has been cleared the input
// changed while it was read into them, which may give rows of two pictures:
// the output is dropped, and the input is what failed.
job_report written_report(std::optional<output_failure> failure, bool read_whole = true)
{
    job_report report;
    if (!failure) return report;
    if (!read_whole) return failed(input_fault::unreadable);
    report.output = std::move(failure);
    return report;
}

bool has_picture_steps(const transform_steps& steps)
{
    return steps.crop || steps.resize || steps.rotate != rotation::none || steps.flip != flip_axis::none;
}

bool has_luminance_steps(const luminance_steps& steps)
{
    return steps.negate || steps.gamma_hundredths != kGammaNeutralHundredths;
}

// The luminance steps ready to apply: negate, then gamma.
struct prepared_luminance_steps {
    bool negate = false;
    std::optional<gamma_table> gamma;
};

prepared_luminance_steps prepared(const luminance_steps& steps)
{
    prepared_luminance_steps ready{steps.negate, std::nullopt};
    if (steps.gamma_hundredths != kGammaNeutralHundredths)
        ready.gamma = make_gamma_table(steps.gamma_hundredths);
    return ready;
}

void adjust_luminance(const prepared_luminance_steps& steps, std::span<std::uint16_t> cells)
{
    if (steps.negate) negate_luminance(cells);
    if (steps.gamma) apply_gamma(cells, *steps.gamma);
}

std::uint16_t side(std::uint32_t length)
{
    return static_cast<std::uint16_t>(length);
}

// Nullopt when the stride holds a row of `width` pixels and pads a picture
// of `height` rows by no more than kMaxStridePadding.
std::optional<job_report> stride_refused(const level_steps& levels, std::uint32_t width, std::uint32_t height)
{
    const panel_format format = levels.format;
    job_report report;
    if (!stride_fits(format, width)) {
        report = failed(input_fault::stride_too_small);
        report.row_bytes = picture_row_bytes(format, width);
        return report;
    }
    const std::uint64_t padding = stride_padding(format, width, height);
    if (padding <= kMaxStridePadding) return std::nullopt;
    report = failed(input_fault::stride_padding_too_large);
    report.padding = padding;
    return report;
}

// The menu's thresholds (--dither none) count the luminances they take, so
// that a picture they flatten to one level can be told (level_census.h); a
// dither keeps the picture's shades and counts nothing.
bool counts_luminance(const level_steps& levels)
{
    return levels.dither == dither_mode::none;
}

void count_luminance(luminance_census& census, const level_steps& levels,
                     std::span<const std::uint16_t> cells)
{
    if (counts_luminance(levels)) census.add(cells);
}

// `report`, and for a picture written whole whether the thresholds
// flattened it.
job_report with_collapse(job_report report, const luminance_census& census, const level_steps& levels)
{
    if (report.written() && counts_luminance(levels))
        report.collapse = collapse_of(census.counts(), levels.levels);
    return report;
}

// --- streamed from a plain BMP file ----------------------------------------------

job_report stream_thresholds(const convert_job& job, const bmp_rows& rows, const write_files_fn& write_files)
{
    bool read_whole = true;
    luminance_census census;
    const output_job made{
        job.data.path, true, [&](std::FILE* file) {
            text_writer out(file);
            read_whole =
                put_image_array_of_rows(
                    out, side(rows.layout.height), side(rows.layout.width), job.levels.levels,
                    job.levels.format,
                    [&](std::uint32_t first, std::uint32_t count, std::vector<std::uint8_t>& scratch) {
                        const std::uint8_t* luminance = read_luminance_rows(rows, first, count, scratch);
                        if (luminance != nullptr)
                            census.add({luminance, std::size_t{count} * rows.layout.width});
                        return luminance;
                    }) &&
                ends_at_size(rows);
            return out.finish() && read_whole;
        }};
    return with_collapse(written_report(write_files({made}), read_whole), census, job.levels);
}

// Turns the cells into levels, telling the rows done; false when it fails.
using dither_step = std::function<bool(const rows_done_fn& rows_done)>;

// The array text of the levels that `dither` makes of the cells, the rows at
// the top written while those below are still being dithered: error
// diffusion finishes the rows band by band from the top. False when the
// dithering failed and the text stopped.
bool put_array_while_dithering(text_writer& out, const panel_format& format,
                               std::span<const std::uint16_t> cells, std::uint32_t width,
                               std::uint32_t height, const dither_step& dither)
{
    ordered_progress rows;
    bool dithered = false;
    bool complete = false;
    run_beside(
        [&] {
            dithered = dither([&](std::uint32_t done) { rows.tell_done(done); });
            if (!dithered) rows.tell_lost();
        },
        [&] {
            complete = put_image_array_of_levels(out, cells, side(height), side(width), format,
                                                 [&](std::uint32_t end) { return rows.wait_for(end); });
        });
    return complete && dithered;
}

job_report stream_dithered(const convert_job& job, const bmp_rows& rows, const write_files_fn& write_files)
{
    const std::uint32_t width = rows.layout.width;
    const std::uint32_t height = rows.layout.height;
    bmp_cells picture = allocate_bmp_cells(rows.layout);
    if (picture.error != bmp_error::none) return bmp_failed(picture.error);
    const std::span<std::uint16_t> cells(picture.pixel_array);
    const prepared_luminance_steps steps = prepared(job.luminance);
    const level_steps& levels = job.levels;
    luminance_census census;
    const fill_rows_fn fill = [&](std::uint32_t first, std::uint32_t count,
                                  std::vector<std::uint8_t>& scratch) {
        const std::span<std::uint16_t> band =
            cells.subspan(std::size_t{first} * width, std::size_t{count} * width);
        if (!read_luminance_cells(rows, first, count, band, scratch)) return false;
        adjust_luminance(steps, band);
        count_luminance(census, levels, band);
        return true;
    };
    bool read_whole = true;
    const output_job made{job.data.path, true, [&](std::FILE* file) {
                              text_writer out(file);
                              read_whole =
                                  put_array_while_dithering(out, levels.format, cells, width, height,
                                                            [&](const rows_done_fn& rows_done) {
                                                                return dither_levels_as_filled(
                                                                    cells, width, height, levels.levels,
                                                                    levels.dither, fill, rows_done);
                                                            }) &&
                                  ends_at_size(rows);
                              return out.finish() && read_whole;
                          }};
    return with_collapse(written_report(write_files({made}), read_whole), census, levels);
}

// --- held whole ---------------------------------------------------------------------

// A decoded picture's luminance after the picture steps.
std::variant<held_picture, job_report> stepped(rgb_picture&& picture, const transform_steps& steps)
{
    transformed_picture fitted = apply_transforms(std::move(picture), steps);
    if (fitted.check.error != transform_error::none) {
        job_report report = failed(input_fault::transform);
        report.transform = fitted.check;
        return report;
    }
    return held_picture{fitted.picture.width, fitted.picture.height, luminance_cells(fitted.picture)};
}

// The picture's luminance after the picture steps, or why it cannot be had.
std::variant<held_picture, job_report> load_held(const convert_job& job)
{
    const job_input& input = job.input;
    if (input.held) {
        held_picture picture{input.held->width, input.held->height, {}};
        picture.cells.assign(input.held->cells.begin(), input.held->cells.end());
        return picture;
    }
    // A plain BMP with no picture step is read as it stands.
    if (input.plain_bmp && !has_picture_steps(job.picture_steps)) {
        bmp_cells picture = load_bmp_cells(input.plain_bmp->file, input.plain_bmp->file_size);
        if (picture.error != bmp_error::none) return bmp_failed(picture.error);
        return held_picture{picture.width, picture.height, std::move(picture.pixel_array)};
    }
    if (input.decoded) return stepped(rgb_picture(*input.decoded), job.picture_steps);
    whole_input file = read_whole_file(input.path, input.stream, kMaxPictureBytes);
    if (file.result == whole_input::outcome::unreadable) {
        job_report unreadable = failed(input_fault::unreadable);
        unreadable.reason = file.error;
        return unreadable;
    }
    if (file.result == whole_input::outcome::too_large)
        return failed(input_fault::picture, picture_error::too_large);
    if (!job.codecs.decode) return failed(input_fault::picture, picture_error::unknown_format);
    // Given up, so that the file is not held beside its pixels.
    decoded_picture decoded = job.codecs.decode(std::move(file.bytes), job.background);
    if (decoded.error != picture_error::none) return failed(input_fault::picture, decoded.error);
    return stepped(std::move(decoded.picture), job.picture_steps);
}

// The files of the data format asked for, from `bytes`; compressed, from
// `stream`, which it fills and which must outlive the files. Returns the
// sizes when a scheme asked for by name made the data no smaller.
std::optional<stream_sizes> add_data_outputs(const convert_job& job, const held_picture& picture,
                                             const std::vector<std::uint8_t>& bytes,
                                             std::vector<std::uint8_t>& stream,
                                             std::vector<output_job>& files)
{
    const std::uint32_t width = picture.width;
    const std::uint32_t height = picture.height;
    const bool compressed =
        job.data.scheme != compression::none && job.data.format != data_format::array_text;
    compression scheme = compression::none;
    std::optional<stream_sizes> no_gain;
    if (compressed) {
        packed_stream packed = pack_stream(job.data.scheme, bytes);
        scheme = packed.scheme;
        stream = std::move(packed.bytes);
        if (job.data.scheme != compression::automatic && stream.size() >= bytes.size())
            no_gain = stream_sizes{stream.size(), bytes.size()};
        // A bin file of `auto` says which scheme it holds in a first byte.
        if (job.data.scheme == compression::automatic && job.data.format == data_format::bin)
            stream.insert(stream.begin(), static_cast<std::uint8_t>(compression_number(scheme)));
    }
    const std::vector<std::uint8_t>& data = compressed ? stream : bytes;
    switch (job.data.format) {
        case data_format::array_text: {
            const std::size_t lines = line_count(job.levels.format, height);
            files.push_back(text_output(job.data.path, [&bytes, width, height, lines](text_writer& out) {
                put_image_array_lines(out, bytes, side(height), side(width), lines);
            }));
            return no_gain;
        }
        case data_format::bin:
            files.push_back(binary_output(job.data.path, data));
            return no_gain;
        case data_format::c_source:
            break;
    }
    image_c_info info;
    info.name = job.data.c_name;
    info.header_file_name = std::filesystem::path(job.data.header_path).filename().string();
    info.made_from = job.data.made_from;
    info.width = width;
    info.height = height;
    info.levels = job.levels.levels;
    info.format = job.levels.format;
    info.raw_stream = compressed;
    info.scheme = scheme;
    info.crc16 = crc16_of(bytes);
    if (width <= kPictureTextMaxWidth)
        info.picture = picture_text(picture.cells, width, height, "|", job.levels.levels);
    const std::size_t compressed_bytes = compressed ? stream.size() : 0;
    for (output_job& file : c_pair_outputs(
             job.data.path, job.data.header_path, info.name,
             [info, &data](text_writer& out) { put_image_c_source(out, info, data); },
             [&info, compressed_bytes](text_writer& out) {
                 put_image_c_header(out, info, compressed_bytes);
             }))
        files.push_back(std::move(file));
    return no_gain;
}

job_report write_whole(const convert_job& job, held_picture& picture, const write_files_fn& write_files)
{
    const level_steps& levels = job.levels;
    luminance_census census;
    count_luminance(census, levels, picture.cells);
    dither_levels(picture.cells, picture.width, picture.height, levels.levels, levels.dither);
    std::vector<output_job> files;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> stream;
    std::optional<stream_sizes> no_gain;
    if (job.data.format == data_format::array_text && !levels.format.planes) {
        // Packed into the text as it is made, like the menu's output.
        files.push_back(text_output(job.data.path, [&picture, &levels](text_writer& out) {
            put_image_array_of_levels(out, picture.cells, side(picture.height), side(picture.width),
                                      levels.format);
        }));
    } else {
        bytes = panel_layout(picture.cells, picture.width, picture.height, levels.format);
        no_gain = add_data_outputs(job, picture, bytes, stream, files);
    }
    std::vector<std::uint8_t> png;
    if (job.preview) {
        if (!preview_fits(picture.width, picture.height, job.preview->scale))
            return failed(input_fault::preview_too_large);
        if (job.codecs.encode_png)
            png = job.codecs.encode_png(
                preview_of(picture.cells, picture.width, picture.height, job.preview->scale, levels.levels));
        if (png.empty()) return failed(input_fault::preview_unmade);
        files.push_back(binary_output(job.preview->path, png));
        // Bare bytes cannot say which run made them: a manifest says it.
        if (job.data.format == data_format::bin && !job.data.manifest_path.empty())
            files = outputs_with_manifest(job.data.manifest_path, files);
    }
    job_report report = with_collapse(written_report(write_files(files)), census, levels);
    report.no_gain = no_gain;
    return report;
}

job_report write_held(const convert_job& job, convert_way way, const write_files_fn& write_files)
{
    const level_steps& levels = job.levels;
    luminance_census census;
    // The menu's picture, as it was loaded: no copy into cells.
    if (job.input.held && way == convert_way::held_thresholds && !has_luminance_steps(job.luminance)) {
        const held_luminance& held = *job.input.held;
        return written_report(write_files({text_output(job.data.path, [&](text_writer& out) {
            put_image_array_of_luminance(out, held.cells, side(held.height), side(held.width),
                                         gray_choice_of(levels.levels));
        })}));
    }
    auto loaded = load_held(job);
    if (const auto* failure = std::get_if<job_report>(&loaded)) return *failure;
    held_picture& picture = std::get<held_picture>(loaded);
    if (const std::optional<job_report> refused = stride_refused(levels, picture.width, picture.height))
        return *refused;
    adjust_luminance(prepared(job.luminance), picture.cells);
    switch (way) {
        case convert_way::held_thresholds:
            count_luminance(census, levels, picture.cells);
            return with_collapse(
                written_report(write_files({text_output(job.data.path,
                                                        [&](text_writer& out) {
                                                            put_image_array_of_luminance(
                                                                out, picture.cells, side(picture.height),
                                                                side(picture.width),
                                                                gray_choice_of(levels.levels));
                                                        })})),
                census, levels);
        case convert_way::held_dithered:
            count_luminance(census, levels, picture.cells);
            return with_collapse(written_report(write_files({text_output(
                                     job.data.path,
                                     [&](text_writer& out) {
                                         put_array_while_dithering(
                                             out, levels.format, picture.cells, picture.width, picture.height,
                                             [&](const rows_done_fn& rows_done) {
                                                 dither_levels(picture.cells, picture.width, picture.height,
                                                               levels.levels, levels.dither, rows_done);
                                                 return true;
                                             });
                                     })})),
                                 census, levels);
        default:
            return write_whole(job, picture, write_files);
    }
}

// `picture` at the top left of a canvas of `background`'s luminance.
void put_on_canvas(held_picture& picture, canvas_size canvas, std::uint8_t background)
{
    const rgb_picture pixel{1, 1, {background, background, background}};
    const std::uint16_t blank = luminance_cells(pixel)[0];
    cell_array cells(std::size_t{canvas.width} * canvas.height, blank);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        const auto row = picture.cells.begin() + static_cast<std::ptrdiff_t>(std::size_t{y} * picture.width);
        std::copy_n(row, picture.width,
                    cells.begin() + static_cast<std::ptrdiff_t>(std::size_t{y} * canvas.width));
    }
    picture = held_picture{canvas.width, canvas.height, std::move(cells)};
}

}  // namespace

held_rows panel_rows_of(const convert_job& job, std::optional<canvas_size> canvas)
{
    held_rows rows;
    auto loaded = load_held(job);
    if (const auto* failure = std::get_if<job_report>(&loaded)) {
        rows.report = *failure;
        return rows;
    }
    held_picture& picture = std::get<held_picture>(loaded);
    if (canvas) {
        if (picture.width > canvas->width || picture.height > canvas->height) {
            rows.report = failed(input_fault::larger_than_canvas);
            rows.width = picture.width;
            rows.height = picture.height;
            return rows;
        }
        put_on_canvas(picture, *canvas, job.background);
    }
    const level_steps& levels = job.levels;
    if (const std::optional<job_report> refused = stride_refused(levels, picture.width, picture.height)) {
        rows.report = *refused;
        return rows;
    }
    adjust_luminance(prepared(job.luminance), picture.cells);
    luminance_census census;
    count_luminance(census, levels, picture.cells);
    dither_levels(picture.cells, picture.width, picture.height, levels.levels, levels.dither);
    rows.report = with_collapse(rows.report, census, levels);
    rows.width = picture.width;
    rows.height = picture.height;
    rows.bytes = panel_layout(picture.cells, picture.width, picture.height, levels.format);
    return rows;
}

convert_way way_through(const convert_job& job, bool plain_bmp_file)
{
    const bool one_array_text =
        job.data.format == data_format::array_text && !job.levels.format.planes && !job.preview.has_value();
    if (!one_array_text) return convert_way::held_whole;
    const bool menus_levels = job.levels.dither == dither_mode::none && job.levels.format.invert;
    // The rows read from the file are the plain luminance: negate and gamma
    // are applied by the threads that read them for dithering.
    if (plain_bmp_file && !has_picture_steps(job.picture_steps))
        return menus_levels && !has_luminance_steps(job.luminance) ? convert_way::stream_thresholds
                                                                   : convert_way::stream_dithered;
    // The held luminance is written by the menu's own packing, of 2 bits a
    // pixel and no stride; other modes take the levels of dither mode none.
    const bool menus_bytes =
        menus_levels && job.levels.format.bits_per_pixel == kLevelBits && job.levels.format.stride == 0;
    return menus_bytes ? convert_way::held_thresholds : convert_way::held_dithered;
}

job_report run_convert_job(const convert_job& job, const write_files_fn& write_files)
{
    const bmp_rows* const plain = job.input.held ? nullptr : job.input.plain_bmp;
    const convert_way way = way_through(job, plain != nullptr);
    switch (way) {
        case convert_way::stream_thresholds:
        case convert_way::stream_dithered:
            if (plain->layout.error != bmp_error::none) return bmp_failed(plain->layout.error);
            if (const std::optional<job_report> refused =
                    stride_refused(job.levels, plain->layout.width, plain->layout.height))
                return *refused;
            return way == convert_way::stream_thresholds ? stream_thresholds(job, *plain, write_files)
                                                         : stream_dithered(job, *plain, write_files);
        case convert_way::held_thresholds:
        case convert_way::held_dithered:
        case convert_way::held_whole:
            break;
    }
    return write_held(job, way, write_files);
}
