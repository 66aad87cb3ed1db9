#include "cli/cli_io.h"
#include "cli/cli_texts.h"
#include "cli/commands.h"
#include "decode/decode_output.h"
#include "image/png_writer.h"
#include "image/preview.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// Outputs are text of a few bytes per pixel at most; beyond this a file is
// no output of ours.
constexpr std::size_t kMaxOutputBytes = std::size_t{512} << 20;

// An output's text, or nullopt, with the reason in `error`, when it cannot be
// read or is larger than any output of ours.
std::optional<std::string> file_text(const std::string& path, std::FILE* in, file_error& error)
{
    const whole_input file = read_whole_input(path, in, kMaxOutputBytes);
    error = file.error;
    if (file.result != whole_input::outcome::read) return std::nullopt;
    return std::string(file.bytes.begin(), file.bytes.end());
}

// A bin file when its size is given, else the kind its text shows.
std::optional<output_kind> kind_of(const options& opts, const std::string& text)
{
    if (opts.width && opts.height) return std::nullopt;
    return output_kind_of(text);
}

decoded_output decoded(const options& opts, const std::string& text, const std::string& header)
{
    const decode_layout layout{opts.invert, opts.planes};
    const std::optional<output_kind> kind = kind_of(opts, text);
    if (!kind) {
        return decode_bin({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, *opts.width,
                          *opts.height, layout);
    }
    switch (*kind) {
        case output_kind::image_text:
            return decode_image_text(text, layout);
        case output_kind::font_text:
            if (opts.cell_width != 0) {
                return decode_font_text(text, static_cast<std::uint32_t>(opts.cell_width),
                                        static_cast<std::uint32_t>(opts.cell_height));
            }
            return decode_font_text(text);
        case output_kind::c_source:
            return decode_c_source(text, header, layout);
        case output_kind::unknown:
            break;
    }
    decoded_output unknown;
    unknown.error = decode_error::unexpected_text;
    return unknown;
}

std::string failure_text(const decoded_output& picture)
{
    std::string text;
    if (picture.line != 0) {
        text += picture.in_header ? cli_texts::header_line_label : cli_texts::line_label;
        text += std::to_string(picture.line) + ": ";
    }
    text += decode_error_text(picture.error);
    return text;
}

}  // namespace

bool decode_output(const options& opts, const planned_output& plan, const cli_streams& streams)
{
    file_error error = file_error::none;
    const std::optional<std::string> text = file_text(plan.input, streams.in, error);
    if (!text) {
        report(streams.err, shown_name(plan.input), with_reason(cli_texts::unreadable, error));
        return false;
    }
    const std::optional<output_kind> kind = kind_of(opts, *text);
    if (kind == output_kind::unknown) {
        report(streams.err, shown_name(plan.input), cli_texts::unknown_output);
        return false;
    }
    std::string header;
    if (kind == output_kind::c_source) {
        const std::string header_path = header_name_for(plan.input);
        const std::optional<std::string> header_text = file_text(header_path, streams.in, error);
        if (!header_text) {
            report(streams.err, header_path, with_reason(cli_texts::unreadable, error));
            return false;
        }
        header = *header_text;
    }
    const decoded_output picture = decoded(opts, *text, header);
    if (picture.error != decode_error::none) {
        report(streams.err, shown_name(plan.input), failure_text(picture));
        return false;
    }
    if (!preview_fits(picture.width, picture.height, opts.preview_scale)) {
        report(streams.err, shown_name(plan.input), cli_texts::preview_too_large);
        return false;
    }
    const std::vector<std::uint8_t> png =
        png_of(preview_of(picture.levels, picture.width, picture.height, opts.preview_scale));
    if (png.empty()) {
        report(streams.err, plan.preview, cli_texts::cannot_write);
        return false;
    }
    return write_made({binary_file(plan.preview, png)}, streams);
}
