#include "cli/cli_io.h"
#include "cli/cli_texts.h"
#include "cli/commands/commands.h"
#include "cli/plan.h"
#include "console/std_streams.h"
#include "font/font_cells.h"
#include "font/font_file.h"
#include "image/convert_job.h"
#include "image/layout/png_writer.h"
#include "screen/screen_job.h"
#include "screen/screen_layout.h"
#include "screen/text_codes.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// The conversion of one layer's picture, as `s1dpack image` converts it,
// at the screen's depth; its rows stay in memory.
convert_job layer_job(const screen_options& opts, const std::string& input, const cli_streams& streams)
{
    convert_job job = picture_job(input, streams);
    // The rows as they are: the layout places them AP apart.
    put_picture_steps(job, opts.picture);
    return job;
}

// Layer 1's text and the font of its glyphs.
text_layer_input text_input(const screen_options& opts, const cli_streams& streams)
{
    text_layer_input text;
    const std::string& path = opts.layers.front();
    if (is_stdio(path)) {
        set_binary_mode(streams.in);
        text.text.stream = streams.in;
    } else {
        text.text.path = path;
    }
    using kind = screen_options::text_font;
    if (opts.font_kind != kind::builtin)
        text.font = text_font_file{opts.text_font_file,
                                   opts.font_kind == kind::bdf ? font_file_kind::bdf : font_file_kind::ttf,
                                   opts.text_size};
    text.read_font = one_bit_font_glyphs;
    text.missing_blank = opts.missing_blank;
    return text;
}

// The screen the options and the planned names ask for.
screen_job job_for(const screen_options& opts, const planned_output& plan, const cli_streams& streams)
{
    screen_job job;
    job.request = screen_request_of(opts);
    if (opts.text1) job.text1 = text_input(opts, streams);
    for (std::size_t i = opts.text1 ? 1 : 0; i < opts.layers.size(); ++i)
        job.pictures.push_back(layer_job(opts, opts.layers[i], streams));
    screen_outputs& out = job.outputs;
    out.format = opts.format;
    out.path = plan.source;
    out.header_path = plan.header;
    out.init_path = plan.init;
    out.display_on_path = plan.display_on;
    out.manifest_path = plan.manifest;
    out.c_name = plan.name;
    for (const std::string& input : opts.layers) out.made_from.push_back(made_from(input));
    out.scheme = opts.compress;
    // Its size fits (plan_outputs).
    if (!plan.preview.empty()) out.preview = preview_output{plan.preview, opts.preview_scale};
    out.encode_png = png_of;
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

// "Ebene 1: Bild groesser als das Panel (W x H Pixel, Panel W x H Pixel)",
// or "... als der virtuelle Bildschirm (W x H Pixel, virtueller Bildschirm
// W x H Pixel)".
std::string larger_than_canvas_text(const screen_report& report, bool on_virtual)
{
    namespace t = cli_texts;
    return layer_text(report.layer,
                      std::string(on_virtual ? t::larger_than_virtual_head : t::larger_than_panel_head) +
                          size_text(report.width, report.height) +
                          std::string(on_virtual ? t::virtual_head : t::panel_head) +
                          size_text(report.canvas.width, report.canvas.height) + std::string(t::pixels_tail));
}

// "Zeile 2, Spalte 5: ", where a character stands in the text.
std::string place_text(std::uint32_t line, std::uint32_t column)
{
    return std::string(cli_texts::line_label) + std::to_string(line) + std::string(cli_texts::column_label) +
           std::to_string(column) + ": ";
}

// Prints what stopped the screen, in s1dpack's words, at the file it
// belongs to.
void report_fault(const screen_report& report, const screen_options& opts, const planned_output& plan,
                  const cli_streams& streams)
{
    const std::string layer_input = shown_name(opts.layers[report.layer]);
    const std::string text_input = shown_name(opts.layers.front());
    const std::string font_name = opts.text_font_file.empty() ? text_input : opts.text_font_file;
    switch (report.fault) {
        case screen_fault::none:
            break;
        case screen_fault::layer_larger_than_canvas:
            ::report(streams.err, layer_input,
                     larger_than_canvas_text(report, opts.virtual_size.has_value()));
            break;
        case screen_fault::layer_picture:
            ::report(streams.err, layer_input, layer_text(report.layer, picture_fault_text(report.picture)));
            break;
        case screen_fault::text_unread:
            ::report(streams.err, text_input, unread_text(report.unread, kMaxScreenTextBytes));
            break;
        case screen_fault::text_codes:
            ::report(streams.err, text_input, text_error_text(report.codes, report.grid));
            break;
        case screen_fault::font_unread:
            ::report(streams.err, font_name, unread_text(report.unread, kMaxFontFileBytes));
            break;
        case screen_fault::font_refused:
            ::report(streams.err, font_name, report.refusal);
            break;
        case screen_fault::glyph_missing:
            ::report(streams.err, text_input,
                     place_text(report.line, report.column) + cell_message(report.cells, report.code_point) +
                         (opts.text_font_file.empty() ? "" : " " + opts.text_font_file));
            break;
        case screen_fault::glyph_cells:
            ::report(streams.err, font_name, cell_message(report.cells, report.code_point));
            break;
        case screen_fault::layout:
            ::report(streams.err, plan.source, layout_error_text(report.layout, report.request));
            break;
        case screen_fault::preview_unmade:
            ::report(streams.err, plan.preview, cli_texts::cannot_write);
            break;
    }
}

// Prints the report's notes and what failed; true when everything was
// written.
bool reported(const screen_report& report, const screen_options& opts, const planned_output& plan,
              const cli_streams& streams)
{
    for (const layer_collapse& note : report.collapses)
        report_note(streams.err, shown_name(opts.layers[note.layer]),
                    layer_text(note.layer, collapse_note(note.collapse)));
    for (const std::string& note : report.layout_notes) report_note(streams.err, plan.source, note);
    report_fault(report, opts, plan, streams);
    if (report.output) ::report(streams.err, report.output->path, report.output->text);
    for (const screen_no_gain& note : report.no_gain) {
        const std::string file = note.layer ? shown_name(opts.layers[*note.layer]) : shown_name(plan.source);
        note_no_smaller(streams.err, file, note.sizes.stream, note.sizes.raw);
    }
    return report.written();
}

}  // namespace

bool convert_screen(const screen_options& opts, const planned_output& plan, const cli_streams& streams)
{
    const screen_report report =
        run_screen_job(job_for(opts, plan, streams),
                       [&](const std::vector<output_job>& files) -> std::optional<output_failure> {
                           const std::optional<made_failure> failure = write_made_unreported(files, streams);
                           if (!failure) return std::nullopt;
                           return output_failure{failure->path, failure->text};
                       });
    return reported(report, opts, plan, streams);
}
