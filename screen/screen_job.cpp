#include "screen/screen_job.h"

#include "c_text/c_pair.h"
#include "controller/commands.h"
#include "font/cgram.h"
#include "image/formats/stated_size.h"
#include "image/layout/preview.h"
#include "image/picture/picture.h"
#include "image/steps/transform.h"
#include "screen/screen_source.h"
#include "system/set_manifest.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <tuple>
#include <utility>

namespace fs = std::filesystem;

namespace {

// A graphics layer whose header already states a picture larger than the
// canvas, after the picture steps, is refused before any layer is decoded
// (a 65535 x 1500 layer would take half a gigabyte first); true when none
// is. A header that says nothing is left to the reader.
bool pictures_fit_as_stated(const screen_job& job, screen_report& report)
{
    const canvas_size canvas = layer_canvas(job.request);
    const std::size_t first = job.text1 ? 1 : 0;
    for (std::size_t k = 0; k < job.pictures.size(); ++k) {
        const job_input& input = job.pictures[k].input;
        if (input.stream != nullptr || input.path.empty()) continue;
        const auto size = stated_size(input.path);
        if (!size || !within_size_limit(size->first, size->second)) continue;
        const transform_check check =
            check_transforms(job.pictures[k].picture_steps, size->first, size->second);
        if (check.error != transform_error::none) continue;
        const auto width = static_cast<std::uint32_t>(check.size.width);
        const auto height = static_cast<std::uint32_t>(check.size.height);
        if (width > canvas.width || height > canvas.height) {
            report.fault = screen_fault::layer_larger_than_canvas;
            report.layer = first + k;
            report.width = width;
            report.height = height;
            report.canvas = canvas;
            return false;
        }
    }
    return true;
}

// Every layer's rows, canvas size, or nullopt when one failed (in
// `report`). A text layer 1 is left empty here.
std::optional<std::vector<std::vector<std::uint8_t>>> layer_rows(const screen_job& job, screen_report& report)
{
    const canvas_size canvas = layer_canvas(job.request);
    std::vector<std::vector<std::uint8_t>> layers;
    if (job.text1) layers.emplace_back();
    for (const convert_job& picture : job.pictures) {
        const std::size_t layer = layers.size();
        held_rows rows = panel_rows_of(picture, canvas);
        if (rows.report.fault == input_fault::larger_than_canvas) {
            report.fault = screen_fault::layer_larger_than_canvas;
            report.layer = layer;
            report.width = rows.width;
            report.height = rows.height;
            report.canvas = canvas;
            return std::nullopt;
        }
        if (rows.report.fault != input_fault::none) {
            report.fault = screen_fault::layer_picture;
            report.layer = layer;
            report.picture = std::move(rows.report);
            return std::nullopt;
        }
        if (rows.report.collapse) report.collapses.push_back({layer, *rows.report.collapse});
        layers.push_back(std::move(rows.bytes));
    }
    return layers;
}

struct text_layer {
    std::vector<std::uint8_t> codes;
    bool mixed = false;                     // M0 = 0, beside the ROM
    std::vector<std::uint32_t> characters;  // of each CGRAM glyph, in the codes' order
    std::vector<std::uint8_t> glyphs;       // theirs, cell height bytes each
};

// The glyphs of `characters` from the text layer's font, or nullopt when
// its file failed (in `report`); a space the font lacks is blank, as the
// empty cells it fills must be.
std::optional<font_bitmaps> text_glyphs(const text_layer_input& text, std::uint32_t cell_height,
                                        const std::vector<std::uint32_t>& characters, screen_report& report)
{
    font_bitmaps font;
    if (!text.font) {
        font = builtin_cgram_bitmaps(characters, static_cast<std::int32_t>(cell_height));
    } else {
        whole_input file = read_whole_file(text.font->path, nullptr, kMaxFontFileBytes);
        if (file.result != whole_input::outcome::read) {
            report.fault = screen_fault::font_unread;
            report.unread = std::move(file);
            return std::nullopt;
        }
        auto read = text.read_font(file.bytes, text.font->kind, text.font->ttf_size, characters);
        if (std::string* refusal = std::get_if<std::string>(&read)) {
            report.fault = screen_fault::font_refused;
            report.refusal = std::move(*refusal);
            return std::nullopt;
        }
        font = std::move(std::get<font_bitmaps>(read));
    }
    for (glyph_bitmap& glyph : font.glyphs) {
        if (glyph.code_point == ' ' && !glyph.present)
            glyph = {.code_point = ' ', .present = true, .levels = {}};
    }
    return font;
}

// Where `code_point` is first in the text, line and column from 1: the
// glyphs are numbered in the order met, row by row, so its code's first
// cell is its first place, and a row of codes is a line of the text.
std::pair<std::uint32_t, std::uint32_t> first_place_of(std::uint32_t code_point, const text_codes& codes,
                                                       std::uint32_t columns)
{
    const auto character = std::find(codes.characters.begin(), codes.characters.end(), code_point);
    const auto glyph = static_cast<unsigned>(character - codes.characters.begin());
    const std::uint8_t code = codes.mixed ? s1d::mixed_cgram_code(glyph) : static_cast<std::uint8_t>(glyph);
    const auto cell = static_cast<std::uint32_t>(std::find(codes.codes.begin(), codes.codes.end(), code) -
                                                 codes.codes.begin());
    return {cell / columns + 1, cell % columns + 1};
}

// Layer 1's text read, numbered and drawn into CGRAM glyphs, or nullopt
// when that failed (in `report`).
std::optional<text_layer> text_layer_of(const screen_job& job, const screen_layout& layout,
                                        screen_report& report)
{
    const text_layer_input& input = *job.text1;
    const std::uint32_t cell_height = job.request.text1->cell_height;
    whole_input file = read_whole_file(input.text.path, input.text.stream, kMaxScreenTextBytes);
    if (file.result != whole_input::outcome::read) {
        report.fault = screen_fault::text_unread;
        report.unread = std::move(file);
        return std::nullopt;
    }
    const text_grid grid{layout.row_bytes, layout.text_rows, job.request.width / kCgramGlyphWidth,
                         job.request.height / cell_height};
    const std::string_view text(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
    text_codes codes = text_layer_codes(text, grid, cell_height);
    if (codes.error != text_error::none) {
        report.fault = screen_fault::text_codes;
        report.codes = std::move(codes);
        report.grid = grid;
        return std::nullopt;
    }
    const std::optional<font_bitmaps> glyphs = text_glyphs(input, cell_height, codes.characters, report);
    if (!glyphs) return std::nullopt;
    const font_cells cells =
        cgram_cells(*glyphs, static_cast<std::int32_t>(cell_height), false, input.missing_blank);
    if (cells.error != cell_error::none) {
        report.fault =
            cells.error == cell_error::missing ? screen_fault::glyph_missing : screen_fault::glyph_cells;
        report.cells = cells.error;
        report.code_point = cells.code_point;
        // A character the font lacks is the text's to mend, where it stands.
        if (cells.error == cell_error::missing)
            std::tie(report.line, report.column) = first_place_of(cells.code_point, codes, layout.row_bytes);
        return std::nullopt;
    }
    return text_layer{std::move(codes.codes), codes.mixed, std::move(codes.characters), cells.bytes};
}

// The bytes the files of a bin set hold, kept until they are written.
struct bin_files {
    std::vector<std::uint8_t> memory;
    std::vector<std::uint8_t> init;
    std::vector<std::uint8_t> display_on;
};

// The data files of `screen`: the C pair, or the bare bytes (held in `bin`).
std::vector<output_job> data_files(const screen_outputs& outputs, const screen_data& screen, bin_files& bin)
{
    if (outputs.format == data_format::c_source) {
        screen_c_info info;
        info.name = outputs.c_name;
        info.header_file_name = fs::path(outputs.header_path).filename().string();
        info.made_from = outputs.made_from;
        return c_pair_outputs(
            outputs.path, outputs.header_path, info.name,
            [info, &screen](text_writer& out) { put_screen_c_source(out, info, screen); },
            [&info, &screen](text_writer& out) { put_screen_c_header(out, info, screen); });
    }
    bin.memory = screen_memory_file(screen);
    bin.init = startup_values(screen.layout.startup);
    bin.display_on = startup_values(screen.layout.display_on);
    return {binary_output(outputs.path, bin.memory), binary_output(outputs.init_path, bin.init),
            binary_output(outputs.display_on_path, bin.display_on)};
}

// The streams a scheme named by the job (not automatic) made no smaller.
std::vector<screen_no_gain> no_gain_of(const screen_outputs& outputs, const screen_data& screen,
                                       const bin_files& bin)
{
    std::vector<screen_no_gain> no_gain;
    if (outputs.scheme == compression::none || outputs.scheme == compression::automatic) return no_gain;
    if (outputs.format == data_format::c_source) {
        for (std::size_t i = 0; i < screen.streams.size(); ++i) {
            const std::size_t raw = screen.layout.layers[i].bytes;
            if (screen.streams[i].size() >= raw) no_gain.push_back({i, {screen.streams[i].size(), raw}});
        }
    } else if (bin.memory.size() >= screen.memory.size()) {
        no_gain.push_back({std::nullopt, {bin.memory.size(), screen.memory.size()}});
    }
    return no_gain;
}

}  // namespace

canvas_size layer_canvas(const screen_request& request)
{
    if (request.virtual_size) return {request.virtual_size->width, request.virtual_size->height};
    return {request.width, request.height};
}

screen_report run_screen_job(const screen_job& job, const write_files_fn& write_files)
{
    screen_report report;
    screen_request request = job.request;
    layout_result planned = plan_screen(request);  // found possible already
    if (!pictures_fit_as_stated(job, report)) return report;
    std::optional<text_layer> text;
    if (job.text1) {
        text = text_layer_of(job, planned.layout, report);
        if (!text) return report;
        // Planned again with the CGRAM of the text's characters.
        request.text1->characters = static_cast<std::uint32_t>(text->characters.size());
        request.text1->mixed = text->mixed;
        planned = plan_screen(request);
        if (planned.error != layout_error::none) {
            report.fault = screen_fault::layout;
            report.layout = std::move(planned);
            report.request = request;
            return report;
        }
    }
    std::optional<std::vector<std::vector<std::uint8_t>>> layers = layer_rows(job, report);
    if (!layers) return report;
    if (text) (*layers)[0] = text->codes;
    report.layout_notes = planned.layout.notes;
    const std::vector<std::span<const std::uint8_t>> spans(layers->begin(), layers->end());
    const std::vector<std::uint8_t> cgram =
        text ? cgram_block(planned.layout, text->glyphs) : std::vector<std::uint8_t>{};
    screen_data screen = make_screen_data(request, planned.layout,
                                          display_memory(planned.layout, spans, cgram), job.outputs.scheme);
    if (text) screen.text_characters = text->characters;

    bin_files bin;
    std::vector<output_job> files = data_files(job.outputs, screen, bin);
    std::vector<std::uint8_t> png;
    if (job.outputs.preview) {
        const screen_levels shown = screen_of_memory(screen.layout, request, screen.memory);
        if (job.outputs.encode_png)
            png = job.outputs.encode_png(preview_of(shown.levels, shown.width, shown.height,
                                                    job.outputs.preview->scale, shown.level_count));
        if (png.empty()) {
            report.fault = screen_fault::preview_unmade;
            return report;
        }
        files.push_back(binary_output(job.outputs.preview->path, png));
    }
    // Bare bytes cannot say which run made them: a manifest says it.
    if (!job.outputs.manifest_path.empty()) files = outputs_with_manifest(job.outputs.manifest_path, files);
    report.output = write_files(files);
    if (!report.output) report.no_gain = no_gain_of(job.outputs, screen, bin);
    return report;
}
