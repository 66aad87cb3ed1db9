#include "c_text/c_pair.h"
#include "cli/cli_io.h"
#include "cli/cli_texts.h"
#include "cli/commands/commands.h"
#include "cli/plan.h"
#include "controller/commands.h"
#include "controller/screen_layout.h"
#include "controller/screen_source.h"
#include "controller/text_codes.h"
#include "font/cgram.h"
#include "image/convert_job.h"
#include "image/formats/stated_size.h"
#include "image/layout/png_writer.h"
#include "image/layout/preview.h"
#include "image/picture/picture.h"
#include "image/steps/transform.h"
#include "system/set_manifest.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The conversion of one layer's picture, as `s1dpack image` converts it,
// at the screen's depth; its rows stay in memory.
convert_job layer_job(const screen_options& opts, const std::string& input, const cli_streams& streams)
{
    convert_job job = picture_job(input, streams);
    const picture_options& picture = opts.picture;
    job.background = picture.background;
    job.picture_steps = picture.transforms;
    job.luminance = {picture.negate, picture.gamma_hundredths};
    // The rows as they are: the layout places them AP apart.
    job.levels = {picture.levels, picture.dither, picture.format};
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

// "Ebene 1: Bild groesser als das Panel (W x H Pixel, Panel W x H Pixel)".
std::string larger_than_panel_text(const screen_options& opts, std::size_t layer, std::uint32_t width,
                                   std::uint32_t height)
{
    return layer_text(layer, std::string(cli_texts::larger_than_panel_head) + size_text(width, height) +
                                 std::string(cli_texts::panel_head) + size_text(opts.width, opts.height) +
                                 std::string(cli_texts::pixels_tail));
}

// A graphics layer whose header already states a picture larger than the
// panel, after the picture steps, is refused before any layer is decoded
// (a 65535 x 1500 layer would take half a gigabyte first); true when none
// is. A header that says nothing is left to the reader.
bool layers_fit_as_stated(const screen_options& opts, const cli_streams& streams)
{
    for (std::size_t i = opts.text1 ? 1 : 0; i < opts.layers.size(); ++i) {
        const std::string& input = opts.layers[i];
        if (is_stdio(input)) continue;
        const auto size = stated_size(input);
        if (!size || !within_size_limit(size->first, size->second)) continue;
        const transform_check check = check_transforms(opts.picture.transforms, size->first, size->second);
        if (check.error != transform_error::none) continue;
        const auto width = static_cast<std::uint32_t>(check.size.width);
        const auto height = static_cast<std::uint32_t>(check.size.height);
        if (width > opts.width || height > opts.height) {
            report(streams.err, shown_name(input), larger_than_panel_text(opts, i, width, height));
            return false;
        }
    }
    return true;
}

// Every graphics layer's rows, full panel size, or nullopt when one failed
// (reported). A text layer 1 is left empty here.
std::optional<std::vector<std::vector<std::uint8_t>>> layer_rows(const screen_options& opts,
                                                                 const cli_streams& streams)
{
    std::vector<std::vector<std::uint8_t>> layers;
    if (opts.text1) layers.emplace_back();
    for (std::size_t i = layers.size(); i < opts.layers.size(); ++i) {
        const std::string& input = opts.layers[i];
        held_rows rows = panel_rows_of(layer_job(opts, input, streams), canvas_size{opts.width, opts.height});
        if (rows.report.fault == input_fault::larger_than_canvas) {
            report(streams.err, shown_name(input), larger_than_panel_text(opts, i, rows.width, rows.height));
            return std::nullopt;
        }
        if (rows.report.fault != input_fault::none) {
            report(streams.err, shown_name(input), layer_text(i, picture_fault_text(rows.report)));
            return std::nullopt;
        }
        if (rows.report.collapse)
            report_note(streams.err, shown_name(input), layer_text(i, collapse_note(*rows.report.collapse)));
        layers.push_back(std::move(rows.bytes));
    }
    return layers;
}

// Far more than a screen's text: a larger file is refused unread.
constexpr std::size_t kMaxTextBytes = std::size_t{1} << 20;

struct text_layer {
    std::vector<std::uint8_t> codes;
    bool mixed = false;                     // M0 = 0, beside the ROM
    std::vector<std::uint32_t> characters;  // of each CGRAM glyph, in the codes' order
    std::vector<std::uint8_t> glyphs;       // theirs, cell height bytes each
};

// The glyphs of `characters` from the text layer's font; a space the font
// lacks is blank, as the empty cells it fills must be.
std::variant<font_bitmaps, std::string> text_glyphs(const screen_options& opts,
                                                    const std::vector<std::uint32_t>& characters)
{
    using kind = screen_options::text_font;
    auto glyphs = opts.font_kind == kind::builtin
                      ? std::variant<font_bitmaps, std::string>(builtin_cgram_bitmaps(
                            characters, static_cast<std::int32_t>(opts.text_cell_height)))
                      : one_bit_font_glyphs(opts.text_font_file, opts.font_kind == kind::bdf, opts.text_size,
                                            characters);
    if (font_bitmaps* font = std::get_if<font_bitmaps>(&glyphs)) {
        for (glyph_bitmap& glyph : font->glyphs) {
            if (glyph.code_point == ' ' && !glyph.present)
                glyph = {.code_point = ' ', .present = true, .levels = {}};
        }
    }
    return glyphs;
}

// "Zeile 2, Spalte 5: " of where `code_point` is first in the text: the
// glyphs are numbered in the order met, row by row, so its code's first
// cell is its first place, and a row of codes is a line of the text.
std::string first_place_of(std::uint32_t code_point, const text_codes& codes, std::uint32_t columns)
{
    const auto character = std::find(codes.characters.begin(), codes.characters.end(), code_point);
    const auto glyph = static_cast<unsigned>(character - codes.characters.begin());
    const std::uint8_t code = codes.mixed ? s1d::mixed_cgram_code(glyph) : static_cast<std::uint8_t>(glyph);
    const auto cell = static_cast<std::uint32_t>(std::find(codes.codes.begin(), codes.codes.end(), code) -
                                                 codes.codes.begin());
    return std::string(cli_texts::line_label) + std::to_string(cell / columns + 1) +
           std::string(cli_texts::column_label) + std::to_string(cell % columns + 1) + ": ";
}

// Layer 1's text read, numbered and drawn into CGRAM glyphs, or nullopt
// when that failed (reported).
std::optional<text_layer> text_layer_of(const screen_options& opts, const screen_layout& layout,
                                        const cli_streams& streams)
{
    const std::string& path = opts.layers.front();
    const whole_input file = read_whole_input(path, streams.in, kMaxTextBytes);
    if (file.result != whole_input::outcome::read) {
        report(streams.err, shown_name(path), unread_text(file, kMaxTextBytes));
        return std::nullopt;
    }
    const text_grid grid{layout.row_bytes, layout.text_rows, opts.width / kCgramGlyphWidth,
                         opts.height / opts.text_cell_height};
    const std::string_view text(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
    text_codes codes = text_layer_codes(text, grid, opts.text_cell_height);
    if (codes.error != text_error::none) {
        report(streams.err, shown_name(path), text_error_text(codes, grid));
        return std::nullopt;
    }
    auto glyphs = text_glyphs(opts, codes.characters);
    const std::string font_name = opts.text_font_file.empty() ? shown_name(path) : opts.text_font_file;
    if (const auto* failure = std::get_if<std::string>(&glyphs)) {
        report(streams.err, font_name, *failure);
        return std::nullopt;
    }
    const font_cells cells =
        cgram_cells(std::get<font_bitmaps>(glyphs), static_cast<std::int32_t>(opts.text_cell_height), false,
                    opts.missing_blank);
    // A character the font lacks is the text's to mend, where it stands.
    if (cells.error == cell_error::missing) {
        report(streams.err, shown_name(path),
               first_place_of(cells.code_point, codes, layout.row_bytes) +
                   cell_message(cells.error, cells.code_point) +
                   (opts.text_font_file.empty() ? "" : " " + opts.text_font_file));
        return std::nullopt;
    }
    if (cells.error != cell_error::none) {
        report(streams.err, font_name, cell_message(cells.error, cells.code_point));
        return std::nullopt;
    }
    return text_layer{std::move(codes.codes), codes.mixed, std::move(codes.characters), cells.bytes};
}

}  // namespace

bool convert_screen(const screen_options& opts, const planned_output& plan, const cli_streams& streams)
{
    screen_request request = screen_request_of(opts);
    layout_result planned = plan_screen(request);  // refused already when it cannot be
    if (!layers_fit_as_stated(opts, streams)) return false;
    std::optional<text_layer> text;
    if (opts.text1) {
        text = text_layer_of(opts, planned.layout, streams);
        if (!text) return false;
        // Planned again with the CGRAM of the text's characters.
        request.text1->characters = static_cast<std::uint32_t>(text->characters.size());
        request.text1->mixed = text->mixed;
        planned = plan_screen(request);
        if (planned.error != layout_error::none) {
            report(streams.err, plan.source, layout_error_text(planned, request));
            return false;
        }
    }
    std::optional<std::vector<std::vector<std::uint8_t>>> layers = layer_rows(opts, streams);
    if (!layers) return false;
    if (text) (*layers)[0] = text->codes;
    for (const std::string& note : planned.layout.notes) report_note(streams.err, plan.source, note);
    std::vector<std::span<const std::uint8_t>> spans(layers->begin(), layers->end());
    const std::vector<std::uint8_t> cgram =
        text ? cgram_block(planned.layout, text->glyphs) : std::vector<std::uint8_t>{};
    screen_data screen = make_screen_data(request, planned.layout,
                                          display_memory(planned.layout, spans, cgram), opts.compress);
    if (text) screen.text_characters = text->characters;

    std::vector<made_file> files;
    std::vector<std::uint8_t> memory_file;
    std::vector<std::uint8_t> init_file;
    std::vector<std::uint8_t> display_on_file;
    if (opts.format == data_format::c_source) {
        screen_c_info info;
        info.name = plan.name;
        info.header_file_name = fs::path(plan.header).filename().string();
        for (const std::string& input : opts.layers) info.made_from.push_back(made_from(input));
        files = c_pair_outputs(
            plan.source, plan.header, info.name,
            [info, &screen](text_writer& out) { put_screen_c_source(out, info, screen); },
            [&info, &screen](text_writer& out) { put_screen_c_header(out, info, screen); });
    } else {
        memory_file = screen_memory_file(screen);
        init_file = startup_values(screen.layout.startup);
        display_on_file = startup_values(screen.layout.display_on);
        files.push_back(binary_file(plan.source, memory_file));
        files.push_back(binary_file(plan.init, init_file));
        files.push_back(binary_file(plan.display_on, display_on_file));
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
    // Bare bytes cannot say which run made them: a manifest says it.
    if (!plan.manifest.empty()) files = with_manifest(plan.manifest, files);
    if (!write_made(files, streams)) return false;
    if (opts.compress != compression::none && opts.compress != compression::automatic) {
        if (opts.format == data_format::c_source) {
            for (std::size_t i = 0; i < screen.streams.size(); ++i) {
                const layer_place& place = screen.layout.layers[i];
                note_no_smaller(streams.err, shown_name(opts.layers[i]), screen.streams[i].size(),
                                place.bytes);
            }
        } else {
            note_no_smaller(streams.err, shown_name(plan.source), memory_file.size(), screen.memory.size());
        }
    }
    return true;
}
