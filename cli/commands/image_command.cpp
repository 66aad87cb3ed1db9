#include "cli/cli_io.h"
#include "cli/cli_texts.h"
#include "cli/commands/commands.h"
#include "console/std_streams.h"
#include "image/convert_job.h"
#include "image/formats/bmp_header.h"
#include "image/formats/load_bmp.h"
#include "image/formats/picture_reader.h"
#include "image/layout/png_writer.h"

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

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

// The conversion the options and the planned names ask for; `bmp` is the
// input opened as a plain BMP, if it is one.
convert_job job_for(const image_options& opts, const planned_output& plan, const cli_streams& streams,
                    const std::optional<opened_bmp>& bmp)
{
    convert_job job = picture_job(plan.input, streams);
    if (bmp) job.input.plain_bmp = &bmp->rows;
    job.codecs.encode_png = png_of;
    put_picture_steps(job, opts.picture);
    job.data = {opts.format, plan.source, plan.header, plan.name, made_from(plan.input), opts.compress};
    if (!plan.preview.empty()) job.preview = preview_output{plan.preview, opts.preview_scale};
    job.data.manifest_path = plan.manifest;
    return job;
}

// Prints what failed, in s1dpack's words; true when everything was written.
bool reported(const job_report& report, const planned_output& plan, const cli_streams& streams)
{
    const std::string input = shown_name(plan.input);
    switch (report.fault) {
        case input_fault::none:
            if (report.output) ::report(streams.err, report.output->path, report.output->text);
            if (!report.output && report.no_gain)
                note_no_smaller(streams.err, input, report.no_gain->stream, report.no_gain->raw);
            if (!report.output && report.collapse)
                report_note(streams.err, input, collapse_note(*report.collapse));
            return !report.output;
        case input_fault::unreadable:
        case input_fault::picture:
        case input_fault::transform:
        case input_fault::stride_too_small:
        case input_fault::stride_padding_too_large:
        case input_fault::larger_than_canvas:  // an image has no canvas
            ::report(streams.err, input, picture_fault_text(report));
            break;
        case input_fault::preview_too_large:
            ::report(streams.err, input, cli_texts::preview_too_large);
            break;
        case input_fault::preview_unmade:
            ::report(streams.err, plan.preview, cli_texts::cannot_write);
            break;
    }
    return false;
}

}  // namespace

convert_job picture_job(const std::string& input, const cli_streams& streams)
{
    convert_job job;
    if (is_stdio(input)) {
        set_binary_mode(streams.in);
        job.input.stream = streams.in;
    } else {
        job.input.path = input;
    }
    job.codecs.decode = [](std::vector<std::uint8_t>&& file, std::uint8_t background) {
        return decode_picture(std::move(file), background);
    };
    return job;
}

std::string collapse_note(const one_level_collapse& collapse)
{
    return std::to_string(collapse.on_level) + std::string(cli_texts::collapse_middle) +
           std::to_string(collapse.pixels) + std::string(cli_texts::collapse_tail);
}

std::string picture_fault_text(const job_report& report)
{
    switch (report.fault) {
        case input_fault::unreadable:
            return with_reason(cli_texts::unreadable, report.reason);
        case input_fault::picture:
            return std::string(picture_error_text(report.picture));
        case input_fault::transform:
            return transform_error_text(report.transform);
        case input_fault::stride_too_small:
            return std::string(cli_texts::stride_too_small) + std::to_string(report.row_bytes);
        case input_fault::stride_padding_too_large:
            return std::string(cli_texts::stride_padding_head) + std::to_string(report.padding) +
                   std::string(cli_texts::stride_padding_tail);
        case input_fault::none:
        case input_fault::preview_too_large:
        case input_fault::preview_unmade:
        case input_fault::larger_than_canvas:
            break;
    }
    return {};
}

bool convert_image(const image_options& opts, const planned_output& plan, const cli_streams& streams)
{
    std::optional<opened_bmp> bmp;
    if (!is_stdio(plan.input)) bmp = open_plain_bmp(plan.input);
    // Kept here: the report's text is a view of it, read after the call.
    std::optional<made_failure> failure;
    const job_report report =
        run_convert_job(job_for(opts, plan, streams, bmp),
                        [&](const std::vector<output_job>& files) -> std::optional<output_failure> {
                            failure = write_made_unreported(files, streams);
                            if (!failure) return std::nullopt;
                            return output_failure{failure->path, failure->text};
                        });
    return reported(report, plan, streams);
}
