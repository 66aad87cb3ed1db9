// --names: what a C pair of image, font or screen would define, for build
// rules that must know before anything is converted (the CMake package).
// Each header is written in memory by its own writer from a stand-in for
// the input (a picture of one pixel, a font of one blank glyph, a blank
// screen of the panel's size), so the names are exactly those the real
// pair defines: which macros and arrays a header holds depends on the
// options, never on the pixels.

#include "anim/anim_source.h"
#include "c_text/c_pair.h"
#include "c_text/c_source_text.h"
#include "cli/cli_io.h"
#include "cli/commands/commands.h"
#include "controller/screen_layout.h"
#include "controller/screen_source.h"
#include "font/cgram.h"
#include "font/font_array.h"
#include "font/font_c_source.h"
#include "font/font_cells.h"
#include "font/user_font_writer.h"
#include "image/layout/c_source.h"

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One identifier a line on standard output.
// The header is made as the pair's writer makes it, hash line included.
void print_header_names(std::string_view name, const std::function<void(text_writer&)>& put_header,
                        const cli_streams& streams)
{
    const std::string header = made_header(name, put_header).text;
    for (const std::string& identifier : header_identifiers(header)) {
        std::fputs(identifier.c_str(), streams.out);
        std::fputc('\n', streams.out);
    }
}

std::string header_file_of(const planned_output& plan)
{
    return fs::path(plan.header).filename().string();
}

// A font of one blank glyph, the space, in the box of 8 x 8.
font_bitmaps stand_in_font()
{
    font_bitmaps font;
    font.box = {8, 8, 0, 0};
    font.glyphs.push_back(
        {.code_point = ' ', .present = true, .width = 1, .height = 1, .advance = 8, .levels = {0}});
    return font;
}

void print_font_names(const font_options& opts, const planned_output& plan, const cli_streams& streams)
{
    const std::string& name = plan.name;
    if (opts.cgram_rows != 0) {
        const std::uint32_t space = ' ';
        const font_cells cells = cgram_cells(builtin_cgram_bitmaps(std::span(&space, 1), opts.cgram_rows),
                                             opts.cgram_rows, false, true);
        print_header_names(
            plan.name,
            [&](text_writer& out) { put_cgram_c_header(out, cells, name, opts.first_code, opts.compress); },
            streams);
        return;
    }
    if (plan.input.empty()) {
        const std::vector<std::uint8_t> bytes = builtin_glyph_bytes(opts.bits_per_pixel);
        print_header_names(
            plan.name,
            [&](text_writer& out) {
                put_font_c_header_bytes(out, name, bytes, opts.bits_per_pixel, opts.compress);
            },
            streams);
        return;
    }
    const cell_options layout{0, 0, false, true, opts.bits_per_pixel};
    if (opts.proportional) {
        const proportional_font font = pack_proportional(stand_in_font(), layout);
        print_header_names(
            plan.name, [&](text_writer& out) { put_proportional_c_header(out, font, name); }, streams);
        return;
    }
    const font_cells cells = place_in_cells(stand_in_font(), layout);
    print_header_names(
        plan.name, [&](text_writer& out) { put_cells_c_header(out, cells, name, opts.compress); }, streams);
}

// A blank screen as `opts` plans it: every graphics layer white, a text
// layer of one character.
void print_screen_names(const screen_options& opts, const planned_output& plan, const cli_streams& streams)
{
    screen_request request = screen_request_of(opts);
    if (request.text1) request.text1->characters = 1;
    const layout_result planned = plan_screen(request);
    const screen_layout& layout = planned.layout;
    std::vector<std::vector<std::uint8_t>> layers;
    for (std::size_t i = 0; i < layout.layers.size(); ++i) {
        const std::size_t rows = layout.text1 && i == 0 ? layout.text_rows : opts.height;
        layers.emplace_back(static_cast<std::size_t>(layout.row_bytes) * rows);
    }
    const std::vector<std::span<const std::uint8_t>> spans(layers.begin(), layers.end());
    const std::vector<std::uint8_t> cgram(layout.cgram_bytes);
    screen_data screen =
        make_screen_data(request, layout, display_memory(layout, spans, cgram), opts.compress);
    if (layout.text1) screen.text_characters = {' '};
    const screen_c_info info{plan.name, header_file_of(plan), opts.layers};
    print_header_names(
        plan.name, [&](text_writer& out) { put_screen_c_header(out, info, screen); }, streams);
}

}  // namespace

void print_c_names(const image_options& opts, const planned_output& plan, const cli_streams& streams)
{
    image_c_info info;
    info.name = plan.name;
    info.header_file_name = header_file_of(plan);
    info.width = 1;
    info.height = 1;
    info.levels = opts.picture.levels;
    info.format = opts.picture.format;
    info.scheme = opts.compress;
    const bool compressed = opts.compress != compression::none;
    print_header_names(
        plan.name, [&](text_writer& out) { put_image_c_header(out, info, compressed ? 1 : 0); }, streams);
}

void print_c_names(const font_options& opts, const planned_output& plan, const cli_streams& streams)
{
    print_font_names(opts, plan, streams);
}

void print_c_names(const screen_options& opts, const planned_output& plan, const cli_streams& streams)
{
    print_screen_names(opts, plan, streams);
}

// One blank frame: the names of an animation's pair do not depend on its
// frames, nor on the mode (anim_source.h).
void print_c_names(const anim_options& opts, const planned_output& plan, const cli_streams& streams)
{
    anim_data data;
    data.request.width = opts.width;
    data.request.height = opts.height;
    data.frames.push_back({});
    data.delays_ms.push_back(0);
    data.scheme = opts.compress == compression::automatic ? compression::lzb : opts.compress;
    const anim_c_info info{plan.name, header_file_of(plan), opts.inputs};
    print_header_names(
        plan.name, [&](text_writer& out) { put_anim_c_header(out, info, data); }, streams);
}
