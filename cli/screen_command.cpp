#include "cli/cli_io.h"
#include "cli/cli_texts.h"
#include "cli/commands.h"
#include "console/std_streams.h"
#include "controller/screen_layout.h"
#include "controller/screen_source.h"
#include "image/convert_job.h"
#include "image/picture_reader.h"
#include "image/png_writer.h"
#include "image/preview.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The conversion of one layer's picture, as `s1dpack image` converts it,
// at the screen's depth; its rows stay in memory.
convert_job layer_job(const screen_options& opts, const std::string& input, const cli_streams& streams)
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
    job.background = opts.background;
    job.picture_steps = opts.transforms;
    job.luminance = {opts.negate, opts.gamma_hundredths};
    // The rows as they are: the layout places them AP apart.
    job.levels = {opts.levels, opts.dither, opts.invert, false, opts.bits_per_pixel, 0};
    return job;
}

// "Ebene 2: " before what failed of that layer.
std::string layer_text(std::size_t layer, const std::string& text)
{
    return std::string(cli_texts::layer_label) + std::to_string(layer + 1) + ": " + text;
}

std::string size_text(std::uint32_t width, std::uint32_t height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

// Every layer's rows, full panel size, or nullopt when one failed (reported).
std::optional<std::vector<std::vector<std::uint8_t>>> layer_rows(const screen_options& opts,
                                                                 const cli_streams& streams)
{
    std::vector<std::vector<std::uint8_t>> layers;
    for (std::size_t i = 0; i < opts.layers.size(); ++i) {
        const std::string& input = opts.layers[i];
        held_rows rows = panel_rows_of(layer_job(opts, input, streams), canvas_size{opts.width, opts.height});
        if (rows.report.fault == input_fault::larger_than_canvas) {
            report(
                streams.err, shown_name(input),
                layer_text(i, std::string(cli_texts::larger_than_panel_head) +
                                  size_text(rows.width, rows.height) + std::string(cli_texts::panel_head) +
                                  size_text(opts.width, opts.height) + std::string(cli_texts::pixels_tail)));
            return std::nullopt;
        }
        if (rows.report.fault != input_fault::none) {
            report(streams.err, shown_name(input), layer_text(i, picture_fault_text(rows.report)));
            return std::nullopt;
        }
        layers.push_back(std::move(rows.bytes));
    }
    return layers;
}

std::string file_name_of(const std::string& input)
{
    return is_stdio(input) ? "stdin" : fs::path(input).filename().string();
}

}  // namespace

bool convert_screen(const screen_options& opts, const planned_output& plan, const cli_streams& streams)
{
    const screen_request request = screen_request_of(opts);
    const layout_result planned = plan_screen(request);  // refused already when it cannot be
    const std::optional<std::vector<std::vector<std::uint8_t>>> layers = layer_rows(opts, streams);
    if (!layers) return false;
    std::vector<std::span<const std::uint8_t>> spans(layers->begin(), layers->end());
    const screen_data screen =
        make_screen_data(request, planned.layout, display_memory(planned.layout, spans), opts.compress);

    std::vector<made_file> files;
    std::vector<std::uint8_t> memory_file;
    std::vector<std::uint8_t> init_file;
    if (opts.format == output_format::c) {
        screen_c_info info;
        info.name = plan.name;
        info.header_file_name = fs::path(plan.header).filename().string();
        for (const std::string& input : opts.layers) info.made_from.push_back(file_name_of(input));
        files.push_back(text_file(
            plan.source, [info, &screen](text_writer& out) { put_screen_c_source(out, info, screen); }));
        files.push_back(text_file(
            plan.header, [info, &screen](text_writer& out) { put_screen_c_header(out, info, screen); }));
    } else {
        memory_file = screen_memory_file(screen);
        init_file = startup_values(screen.layout);
        files.push_back(binary_file(plan.source, memory_file));
        files.push_back(binary_file(plan.init, init_file));
    }
    std::vector<std::uint8_t> png;
    if (!plan.preview.empty()) {
        // Its size fits (plan_outputs).
        const screen_levels shown = screen_of_memory(screen.layout, request, screen.memory);
        png = png_of(
            preview_of(shown.levels, shown.width, shown.height, opts.preview_scale, shown.level_count));
        if (png.empty()) {
            report(streams.err, plan.preview, cli_texts::cannot_write);
            return false;
        }
        files.push_back(binary_file(plan.preview, png));
    }
    return write_made(files, streams);
}
