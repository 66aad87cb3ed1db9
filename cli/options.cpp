#include "cli/options.h"

#include "cli/cli_texts.h"
#include "controller/commands.h"
#include "font/cgram.h"
#include "image/layout/layouts.h"
#include "image/layout/preview.h"
#include "image/picture/picture.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <utility>

#ifndef S1DCONV_VERSION
#error "the build defines S1DCONV_VERSION"
#endif

namespace {

// The strings as CLI11 takes them before they are checked.
struct raw_options {
    std::vector<std::string> inputs;
    std::optional<std::string> levels;
    std::optional<std::string> bpp;
    std::optional<std::string> stride;
    std::string format = "array";
    std::optional<std::string> output;
    std::optional<std::string> name;
    bool no_invert = false;
    std::optional<std::string> crop;
    std::optional<std::string> resize;
    std::optional<std::string> fit;
    bool pad = false;
    std::optional<std::string> rotate;
    std::optional<std::string> flip;
    bool negate = false;
    std::optional<std::string> gamma;
    std::optional<std::string> dither;
    std::optional<std::string> preview;
    std::optional<std::string> preview_scale;
    std::optional<std::string> width;
    std::optional<std::string> height;
    std::optional<std::string> font_levels;
    std::optional<std::string> layout;
    std::optional<std::string> background;
    std::optional<std::string> bdf;
    std::optional<std::string> ttf;
    std::optional<std::string> size;
    std::optional<std::string> chars;
    std::optional<std::string> missing;
    std::optional<std::string> cell;
    bool clip = false;
    bool strict = false;
    bool proportional = false;
    bool names = false;
    std::optional<std::string> compress;
    std::optional<std::string> cgram;
    std::optional<std::string> first_code;
    bool beside_rom = false;
    std::string screen_format = "c";
    std::optional<std::string> panel;
    std::array<std::optional<std::string>, 3> layers;
    std::optional<std::string> overlay;
    std::optional<std::string> vram;
    std::optional<std::string> tcr;
    std::optional<std::string> clock;
    std::optional<std::string> clock_div;
    std::optional<std::string> frame_rate;
    std::optional<std::string> commands;
    std::optional<std::string> capture;
    std::optional<std::string> pins;
    std::optional<std::string> bus;
    std::optional<std::string> log_out;
    std::optional<std::string> frames;
    std::optional<std::string> text1;
    std::optional<std::string> text_font;
    std::optional<std::string> text_size;
};

// A decimal number of at most 9 digits (so no overflow), digits only.
std::optional<std::uint32_t> whole_number(std::string_view text)
{
    if (text.empty() || text.size() > 9) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value;
}

// "X,Y,W,H", all whole numbers, W and H at least 1.
std::optional<crop_rect> crop_of(std::string_view text)
{
    std::array<std::uint32_t, 4> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::size_t comma = i + 1 < values.size() ? text.find(',') : text.size();
        if (comma == std::string_view::npos) return std::nullopt;
        const std::optional<std::uint32_t> value = whole_number(text.substr(0, comma));
        if (!value) return std::nullopt;
        values[i] = *value;
        text.remove_prefix(std::min(comma + 1, text.size()));
    }
    if (values[2] == 0 || values[3] == 0) return std::nullopt;
    return crop_rect{values[0], values[1], values[2], values[3]};
}

// "WxH"; with `one_side`, also "Wx" and "xH" (the other side 0: keep the
// aspect ratio). Sides at least 1, the size within the tool's limit.
std::optional<resize_step> size_of(std::string_view text, resize_mode mode, bool one_side)
{
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const std::string_view w = text.substr(0, x);
    const std::string_view h = text.substr(x + 1);
    if (!one_side && (w.empty() || h.empty())) return std::nullopt;
    if (w.empty() && h.empty()) return std::nullopt;
    const std::optional<std::uint32_t> width = w.empty() ? std::optional<std::uint32_t>{0} : whole_number(w);
    const std::optional<std::uint32_t> height = h.empty() ? std::optional<std::uint32_t>{0} : whole_number(h);
    if (!width || !height) return std::nullopt;
    if ((!w.empty() && *width == 0) || (!h.empty() && *height == 0)) return std::nullopt;
    return resize_step{mode, *width, *height};
}

void use_german_labels(CLI::App& app)
{
    const auto formatter = app.get_formatter();
    formatter->label("Usage", std::string(cli_texts::usage_label));
    formatter->label("OPTIONS", std::string(cli_texts::options_label));
    formatter->label("SUBCOMMAND", std::string(cli_texts::command_label));
    formatter->label("SUBCOMMANDS", std::string(cli_texts::command_label));
    formatter->label("Positionals", std::string(cli_texts::positionals_label));
    formatter->label("REQUIRED", std::string(cli_texts::required_label));
    formatter->column_width(28);
}

CLI::App* add_image_command(CLI::App& app, raw_options& raw)
{
    CLI::App* image = app.add_subcommand(std::string(kImageCommand), std::string(cli_texts::image_command));
    image->add_option("-l,--levels", raw.levels, std::string(cli_texts::levels_help))->type_name("N");
    image->add_option("--bpp", raw.bpp, std::string(cli_texts::bpp_help))->type_name("1|2|4");
    image->add_option("--stride", raw.stride, std::string(cli_texts::stride_help))->type_name("BYTES");
    image->add_option("-f,--format", raw.format, std::string(cli_texts::image_format_help))->type_name("F");
    image->add_option("-o,--output", raw.output, std::string(cli_texts::image_output_help))
        ->type_name("PATH");
    image->add_option("-n,--name", raw.name, std::string(cli_texts::image_name_help))->type_name("NAME");
    image->add_flag("--no-invert", raw.no_invert, std::string(cli_texts::no_invert_help));
    image->add_option("--layout", raw.layout, std::string(cli_texts::layout_help))
        ->type_name("packed|planes");
    image->add_option("--background", raw.background, std::string(cli_texts::background_help))
        ->type_name("white|black");
    image->add_option("--crop", raw.crop, std::string(cli_texts::crop_help))->type_name("X,Y,W,H");
    image->add_option("--resize", raw.resize, std::string(cli_texts::resize_help))->type_name("WxH");
    image->add_option("--fit", raw.fit, std::string(cli_texts::fit_help))->type_name("WxH");
    image->add_flag("--pad", raw.pad, std::string(cli_texts::pad_help));
    image->add_option("--rotate", raw.rotate, std::string(cli_texts::rotate_help))->type_name("90|180|270");
    image->add_option("--flip", raw.flip, std::string(cli_texts::flip_help))->type_name("h|v");
    image->add_flag("--negate", raw.negate, std::string(cli_texts::negate_help));
    image->add_option("--gamma", raw.gamma, std::string(cli_texts::gamma_help))->type_name("G");
    image->add_option("--dither", raw.dither, std::string(cli_texts::dither_help))->type_name("MODE");
    image->add_option("--preview", raw.preview, std::string(cli_texts::preview_help))->type_name("PATH.png");
    image->add_option("--preview-scale", raw.preview_scale, std::string(cli_texts::preview_scale_help))
        ->type_name("N");
    image->add_option("--compress", raw.compress, std::string(cli_texts::compress_help))->type_name("SCHEME");
    image->add_flag("--names", raw.names, std::string(cli_texts::names_help));
    image->add_option("INPUT", raw.inputs, std::string(cli_texts::inputs_help))->type_name("");
    return image;
}

CLI::App* add_decode_command(CLI::App& app, raw_options& raw)
{
    CLI::App* decode =
        app.add_subcommand(std::string(kDecodeCommand), std::string(cli_texts::decode_command));
    decode->add_option("-o,--output", raw.output, std::string(cli_texts::decode_output_help))
        ->type_name("OUT.png");
    decode->add_option("--preview-scale", raw.preview_scale, std::string(cli_texts::preview_scale_help))
        ->type_name("N");
    decode->add_option("--width", raw.width, std::string(cli_texts::decode_width_help))->type_name("W");
    decode->add_option("--height", raw.height, std::string(cli_texts::decode_height_help))->type_name("H");
    decode->add_flag("--no-invert", raw.no_invert, std::string(cli_texts::decode_no_invert_help));
    decode->add_option("--layout", raw.layout, std::string(cli_texts::decode_layout_help))
        ->type_name("packed|planes");
    decode->add_option("--bpp", raw.bpp, std::string(cli_texts::decode_bpp_help))->type_name("1|2|4");
    decode->add_option("--stride", raw.stride, std::string(cli_texts::decode_stride_help))
        ->type_name("BYTES");
    decode->add_option("--cell", raw.cell, std::string(cli_texts::decode_cell_help))->type_name("WxH");
    decode->add_option("--compress", raw.compress, std::string(cli_texts::decode_compress_help))
        ->type_name("lz|rle");
    decode->add_option("--commands", raw.commands, std::string(cli_texts::decode_commands_help))
        ->type_name("FILE");
    decode->add_option("--vram", raw.vram, std::string(cli_texts::decode_vram_help))->type_name("BYTES");
    decode->add_option("--panel", raw.panel, std::string(cli_texts::decode_panel_help))->type_name("WxH");
    decode->add_option("--capture", raw.capture, std::string(cli_texts::decode_capture_help))
        ->type_name("FILE");
    decode->add_option("--pins", raw.pins, std::string(cli_texts::decode_pins_help))
        ->type_name("PIN=KANAL,...");
    decode->add_option("--bus", raw.bus, std::string(cli_texts::decode_bus_help))->type_name("8080|6800");
    decode->add_option("--clock", raw.clock, std::string(cli_texts::decode_clock_help))->type_name("MHZ");
    decode->add_option("--log-out", raw.log_out, std::string(cli_texts::decode_log_out_help))
        ->type_name("FILE");
    decode->add_flag("--strict", raw.strict, std::string(cli_texts::decode_strict_help));
    decode->add_option("--frames", raw.frames, std::string(cli_texts::decode_frames_help))->type_name("DIR");
    decode->add_option("INPUT", raw.inputs, std::string(cli_texts::decode_input_help))->type_name("");
    return decode;
}

CLI::App* add_font_command(CLI::App& app, raw_options& raw)
{
    CLI::App* font = app.add_subcommand(std::string(kFontCommand), std::string(cli_texts::font_command));
    font->add_option("-f,--format", raw.format, std::string(cli_texts::font_format_help))->type_name("F");
    font->add_option("-o,--output", raw.output, std::string(cli_texts::font_output_help))->type_name("PATH");
    font->add_option("-n,--name", raw.name, std::string(cli_texts::font_name_help))->type_name("NAME");
    font->add_option("--bdf", raw.bdf, std::string(cli_texts::bdf_help))->type_name("FILE");
    font->add_option("--ttf", raw.ttf, std::string(cli_texts::ttf_help))->type_name("FILE");
    font->add_option("--size", raw.size, std::string(cli_texts::size_help))->type_name("PX");
    font->add_option("--bpp", raw.bpp, std::string(cli_texts::font_bpp_help))->type_name("1|2|4");
    font->add_option("-l,--levels", raw.font_levels, std::string(cli_texts::font_levels_help))
        ->type_name("N");
    font->add_option("--chars", raw.chars, std::string(cli_texts::chars_help))->type_name("LIST");
    font->add_option("--missing", raw.missing, std::string(cli_texts::missing_help))
        ->type_name("error|blank");
    font->add_option("--cell", raw.cell, std::string(cli_texts::cell_help))->type_name("WxH");
    font->add_flag("--clip", raw.clip, std::string(cli_texts::clip_help));
    font->add_flag("--proportional", raw.proportional, std::string(cli_texts::proportional_help));
    font->add_flag("--names", raw.names, std::string(cli_texts::names_help));
    font->add_option("--compress", raw.compress, std::string(cli_texts::font_compress_help))
        ->type_name("SCHEME");
    font->add_option("--cgram", raw.cgram, std::string(cli_texts::cgram_help))->type_name("8x8|8x16");
    font->add_option("--first-code", raw.first_code, std::string(cli_texts::first_code_help))->type_name("N");
    font->add_flag("--beside-rom", raw.beside_rom, std::string(cli_texts::beside_rom_help));
    return font;
}

CLI::App* add_screen_command(CLI::App& app, raw_options& raw)
{
    CLI::App* screen =
        app.add_subcommand(std::string(kScreenCommand), std::string(cli_texts::screen_command));
    screen->add_option("--panel", raw.panel, std::string(cli_texts::panel_help))->type_name("WxH");
    for (std::size_t i = 0; i < raw.layers.size(); ++i) {
        screen
            ->add_option("--layer" + std::to_string(i + 1), raw.layers[i],
                         std::string(cli_texts::layer_help[i]))
            ->type_name("FILE");
    }
    screen->add_option("--text1", raw.text1, std::string(cli_texts::text1_help))->type_name("FILE.txt");
    screen->add_option("--text-font", raw.text_font, std::string(cli_texts::text_font_help))
        ->type_name("builtin|FILE.bdf|FILE.ttf");
    screen->add_option("--text-size", raw.text_size, std::string(cli_texts::text_size_help))->type_name("PX");
    screen->add_option("--cgram", raw.cgram, std::string(cli_texts::screen_cgram_help))
        ->type_name("8x8|8x16");
    screen->add_option("--missing", raw.missing, std::string(cli_texts::screen_missing_help))
        ->type_name("error|blank");
    screen->add_option("--bpp", raw.bpp, std::string(cli_texts::screen_bpp_help))->type_name("1|2|4");
    screen->add_option("--overlay", raw.overlay, std::string(cli_texts::overlay_help))
        ->type_name("or|xor|and|por");
    screen->add_option("--vram", raw.vram, std::string(cli_texts::vram_help))->type_name("BYTES");
    screen->add_option("--tcr", raw.tcr, std::string(cli_texts::tcr_help))->type_name("N");
    screen->add_option("--clock", raw.clock, std::string(cli_texts::clock_help))->type_name("MHZ");
    screen->add_option("--clock-div", raw.clock_div, std::string(cli_texts::clock_div_help))
        ->type_name("4|8|16");
    screen->add_option("--frame-rate", raw.frame_rate, std::string(cli_texts::frame_rate_help))
        ->type_name("HZ");
    screen->add_option("--stride", raw.stride, std::string(cli_texts::screen_stride_help))
        ->type_name("BYTES");
    screen->add_option("-l,--levels", raw.levels, std::string(cli_texts::screen_levels_help))->type_name("N");
    screen->add_option("-f,--format", raw.screen_format, std::string(cli_texts::screen_format_help))
        ->type_name("F");
    screen->add_option("-o,--output", raw.output, std::string(cli_texts::screen_output_help))
        ->type_name("PATH");
    screen->add_option("-n,--name", raw.name, std::string(cli_texts::screen_name_help))->type_name("NAME");
    screen->add_flag("--no-invert", raw.no_invert, std::string(cli_texts::no_invert_help));
    screen->add_option("--background", raw.background, std::string(cli_texts::background_help))
        ->type_name("white|black");
    screen->add_option("--crop", raw.crop, std::string(cli_texts::crop_help))->type_name("X,Y,W,H");
    screen->add_option("--resize", raw.resize, std::string(cli_texts::resize_help))->type_name("WxH");
    screen->add_option("--fit", raw.fit, std::string(cli_texts::fit_help))->type_name("WxH");
    screen->add_flag("--pad", raw.pad, std::string(cli_texts::pad_help));
    screen->add_option("--rotate", raw.rotate, std::string(cli_texts::rotate_help))->type_name("90|180|270");
    screen->add_option("--flip", raw.flip, std::string(cli_texts::flip_help))->type_name("h|v");
    screen->add_flag("--negate", raw.negate, std::string(cli_texts::negate_help));
    screen->add_flag("--names", raw.names, std::string(cli_texts::names_help));
    screen->add_option("--gamma", raw.gamma, std::string(cli_texts::gamma_help))->type_name("G");
    screen->add_option("--dither", raw.dither, std::string(cli_texts::screen_dither_help))->type_name("MODE");
    screen->add_option("--preview", raw.preview, std::string(cli_texts::screen_preview_help))
        ->type_name("PATH.png");
    screen->add_option("--preview-scale", raw.preview_scale, std::string(cli_texts::preview_scale_help))
        ->type_name("N");
    screen->add_option("--compress", raw.compress, std::string(cli_texts::screen_compress_help))
        ->type_name("SCHEME");
    return screen;
}

parsed_command_line usage_error(const std::string& text, std::string_view command = {})
{
    parsed_command_line parsed;
    parsed.exit_status = 2;
    parsed.err_text = usage_error_text(text, command);
    return parsed;
}

// A usage error's text, or nullopt when the option is well.
using check_error = std::optional<std::string>;

check_error check_bpp(const raw_options& raw, unsigned& bits_per_pixel)
{
    if (!raw.bpp) return std::nullopt;
    if (*raw.bpp != "1" && *raw.bpp != "2" && *raw.bpp != "4")
        return std::string(cli_texts::bad_bpp) + *raw.bpp;
    bits_per_pixel = static_cast<unsigned>((*raw.bpp)[0] - '0');
    return std::nullopt;
}

// -l of a picture: 2, 3 or 4 at 2 bits a pixel; only 2 at 1 bit and only
// 16 at 4, each its default there. `bits_per_pixel` is already checked.
check_error check_levels(const raw_options& raw, unsigned bits_per_pixel, unsigned& levels)
{
    levels = default_level_count(bits_per_pixel);
    if (!raw.levels) return std::nullopt;
    if (bits_per_pixel != kLevelBits) {
        if (*raw.levels != std::to_string(levels))
            return std::string(cli_texts::levels_need_bpp_2) + *raw.levels;
        return std::nullopt;
    }
    if (*raw.levels != "2" && *raw.levels != "3" && *raw.levels != "4")
        return std::string(cli_texts::bad_levels) + *raw.levels;
    levels = static_cast<unsigned>((*raw.levels)[0] - '0');
    return std::nullopt;
}

// Bytes a row in display memory: 1 to 65535 (the address pitch's 16 bits).
check_error check_stride(const raw_options& raw, std::uint32_t& stride)
{
    if (!raw.stride) return std::nullopt;
    const std::optional<std::uint32_t> value = whole_number(*raw.stride);
    if (!value || *value < 1 || *value > kMaxStride) return std::string(cli_texts::bad_stride) + *raw.stride;
    stride = *value;
    return std::nullopt;
}

// The choice `text` of an option whose values are named by `names` into
// `value`, or `refusal` and the text.
template <typename Value, std::size_t Count>
check_error check_choice(const std::array<std::pair<std::string_view, Value>, Count>& names,
                         const std::string& text, std::string_view refusal, Value& value)
{
    const auto named =
        std::find_if(names.begin(), names.end(), [&](const auto& entry) { return entry.first == text; });
    if (named == names.end()) return std::string(refusal) + text;
    value = named->second;
    return std::nullopt;
}

// "array", "c" and "bin" for a picture.
check_error check_format(const raw_options& raw, output_format& format)
{
    constexpr std::array<std::pair<std::string_view, output_format>, 3> names = {{
        {"array", output_format::array},
        {"c", output_format::c},
        {"bin", output_format::bin},
    }};
    return check_choice(names, raw.format, cli_texts::bad_image_format, format);
}

// "array", "c" and "bdf" for a font.
check_error check_format(const raw_options& raw, font_format& format)
{
    constexpr std::array<std::pair<std::string_view, font_format>, 3> names = {{
        {"array", font_format::array},
        {"c", font_format::c},
        {"bdf", font_format::bdf},
    }};
    return check_choice(names, raw.format, cli_texts::bad_font_format, format);
}

check_error check_has_input(const raw_options& raw)
{
    if (raw.inputs.empty()) return std::string(cli_texts::no_input);
    return std::nullopt;
}

// The picture steps. The padding's colour is the background's, which the
// command's options give it once every option is checked.
check_error check_transforms(const raw_options& raw, transform_steps& steps)
{
    if (raw.crop) {
        steps.crop = crop_of(*raw.crop);
        if (!steps.crop) return std::string(cli_texts::bad_crop) + *raw.crop;
    }
    if (raw.resize && raw.fit) return std::string(cli_texts::resize_and_fit);
    if (raw.pad && !raw.fit) return std::string(cli_texts::pad_needs_fit);
    if (raw.resize || raw.fit) {
        const std::string& text = raw.resize ? *raw.resize : *raw.fit;
        const resize_mode mode = raw.resize ? resize_mode::exact
                                 : raw.pad  ? resize_mode::fit_and_pad
                                            : resize_mode::fit;
        steps.resize = size_of(text, mode, raw.resize.has_value());
        if (!steps.resize) return std::string(cli_texts::bad_size) + text;
        const std::uint64_t w = std::max<std::uint64_t>(steps.resize->width, 1);
        const std::uint64_t h = std::max<std::uint64_t>(steps.resize->height, 1);
        if (!within_size_limit(w, h)) return std::string(cli_texts::size_over_limit) + text;
    }
    if (raw.rotate) {
        if (*raw.rotate == "90") {
            steps.rotate = rotation::cw90;
        } else if (*raw.rotate == "180") {
            steps.rotate = rotation::cw180;
        } else if (*raw.rotate == "270") {
            steps.rotate = rotation::cw270;
        } else {
            return std::string(cli_texts::bad_rotate) + *raw.rotate;
        }
    }
    if (raw.flip) {
        if (*raw.flip == "h") {
            steps.flip = flip_axis::horizontal;
        } else if (*raw.flip == "v") {
            steps.flip = flip_axis::vertical;
        } else {
            return std::string(cli_texts::bad_flip) + *raw.flip;
        }
    }
    return std::nullopt;
}

// The scheme of --compress; `allowed`: whether the format takes one (a
// usage error with `refusal` otherwise).
check_error check_compress(const raw_options& raw, bool allowed, std::string_view refusal,
                           compression& scheme)
{
    if (!raw.compress) return std::nullopt;
    const std::optional<compression> named = compression_from_name(*raw.compress);
    if (!named) return std::string(cli_texts::bad_compress) + *raw.compress;
    if (*named != compression::none && !allowed) return std::string(refusal);
    scheme = *named;
    return std::nullopt;
}

check_error check_layout(const raw_options& raw, bool& planes)
{
    if (!raw.layout) return std::nullopt;
    if (*raw.layout != "packed" && *raw.layout != "planes")
        return std::string(cli_texts::bad_layout) + *raw.layout;
    planes = *raw.layout == "planes";
    return std::nullopt;
}

check_error check_background(const raw_options& raw, std::uint8_t& background)
{
    if (!raw.background) return std::nullopt;
    if (*raw.background != "white" && *raw.background != "black")
        return std::string(cli_texts::bad_background) + *raw.background;
    background = *raw.background == "white" ? 255 : 0;
    return std::nullopt;
}

check_error check_gamma(const raw_options& raw, std::uint32_t& gamma_hundredths)
{
    if (!raw.gamma) return std::nullopt;
    const std::optional<std::uint32_t> hundredths = gamma_hundredths_of(*raw.gamma);
    if (!hundredths) return std::string(cli_texts::bad_gamma) + *raw.gamma;
    gamma_hundredths = *hundredths;
    return std::nullopt;
}

check_error check_dither(const raw_options& raw, dither_mode& dither)
{
    if (!raw.dither) return std::nullopt;
    return check_choice(dither_mode_names, *raw.dither, cli_texts::bad_dither, dither);
}

check_error check_preview_scale(const raw_options& raw, unsigned& preview_scale)
{
    if (!raw.preview_scale) return std::nullopt;
    const std::optional<std::uint32_t> scale = whole_number(*raw.preview_scale);
    if (!scale || *scale < 1 || *scale > kMaxPreviewScale)
        return std::string(cli_texts::bad_preview_scale) + *raw.preview_scale;
    preview_scale = *scale;
    return std::nullopt;
}

// The size of a bin input.
check_error check_dimensions(const raw_options& raw, std::optional<std::uint32_t>& width,
                             std::optional<std::uint32_t>& height)
{
    for (const auto& [text, size] : {std::pair{&raw.width, &width}, std::pair{&raw.height, &height}}) {
        if (!*text) continue;
        const std::optional<std::uint32_t> value = whole_number(**text);
        if (!value || *value > kMaxDimension) return std::string(cli_texts::bad_dimension) + **text;
        *size = *value;
    }
    return std::nullopt;
}

// A glyph's cell, "WxH", each side at most 1024: for the font and for
// decoding a font array.
check_error check_cell(const raw_options& raw, std::int32_t& width, std::int32_t& height)
{
    if (!raw.cell) return std::nullopt;
    const std::optional<resize_step> cell = size_of(*raw.cell, resize_mode::exact, false);
    if (!cell || cell->width > 1024 || cell->height > 1024)
        return std::string(cli_texts::bad_cell) + *raw.cell;
    width = static_cast<std::int32_t>(cell->width);
    height = static_cast<std::int32_t>(cell->height);
    return std::nullopt;
}

// Characters for the character-generator RAM: 8 pixels wide at one bit,
// from the built-in font as well as from a file.
check_error check_cgram(const raw_options& raw, font_options& opts)
{
    if (raw.first_code && !raw.cgram) return std::string(cli_texts::first_code_needs_cgram);
    if (raw.beside_rom && (!raw.cgram || *raw.cgram != "8x8"))
        return std::string(cli_texts::beside_rom_needs_8x8);
    if (raw.beside_rom && raw.first_code) return std::string(cli_texts::beside_rom_first_code);
    opts.beside_rom = raw.beside_rom;
    if (!raw.cgram) return std::nullopt;
    if (*raw.cgram != "8x8" && *raw.cgram != "8x16") return std::string(cli_texts::bad_cgram) + *raw.cgram;
    opts.cgram_rows = *raw.cgram == "8x8" ? 8 : 16;
    if (raw.cell || raw.proportional || raw.bpp || raw.format == "bdf")
        return std::string(cli_texts::cgram_not_with);
    opts.bits_per_pixel = 1;
    if (raw.first_code) {
        const std::optional<std::uint32_t> code = whole_number(*raw.first_code);
        if (!code || *code >= kCgramCodes) return std::string(cli_texts::bad_first_code) + *raw.first_code;
        opts.first_code = *code;
    }
    return std::nullopt;
}

// --missing of a font and of a text layer: what a character the font lacks
// becomes.
check_error check_missing(const raw_options& raw, bool& missing_blank)
{
    if (!raw.missing) return std::nullopt;
    if (*raw.missing != "error" && *raw.missing != "blank")
        return std::string(cli_texts::bad_missing) + *raw.missing;
    missing_blank = *raw.missing == "blank";
    return std::nullopt;
}

// The user's font and how its glyphs are laid out.
check_error check_font(const raw_options& raw, font_options& opts)
{
    const bool user_font = raw.bdf || raw.ttf;
    if (raw.bdf && raw.ttf) return std::string(cli_texts::bdf_and_ttf);
    if (const check_error error = check_cgram(raw, opts)) return error;
    // The CGRAM's characters come from the built-in font too, so its list
    // and the ways to place a glyph need no font file.
    const bool needs_font = raw.size || raw.font_levels || raw.cell || raw.proportional ||
                            (!raw.cgram && (raw.chars || raw.missing || raw.clip));
    if (needs_font && !user_font) return std::string(cli_texts::needs_font_file);
    if (raw.ttf && !raw.size) return std::string(cli_texts::ttf_needs_size);
    if (raw.size && !raw.ttf) return std::string(cli_texts::size_needs_ttf);
    if (raw.size) {
        const std::optional<std::uint32_t> size = whole_number(*raw.size);
        if (!size || *size < 1 || *size > 1024) return std::string(cli_texts::bad_font_size) + *raw.size;
        opts.size = static_cast<std::int32_t>(*size);
    }
    if (const check_error error = check_bpp(raw, opts.bits_per_pixel)) return error;
    // BDF holds one bit of ink a pixel whatever the panel takes.
    if (raw.bpp && raw.format == "bdf") return std::string(cli_texts::bpp_not_with_bdf);
    // TrueType coverage in the levels the bits a pixel hold: 2 for one bit,
    // 16 for four.
    if (opts.bits_per_pixel != kLevelBits) opts.levels = default_level_count(opts.bits_per_pixel);
    if (raw.font_levels) {
        if (opts.bits_per_pixel != kLevelBits) {
            if (*raw.font_levels != std::to_string(opts.levels))
                return std::string(cli_texts::levels_need_bpp_2) + *raw.font_levels;
        } else if (*raw.font_levels != "2" && *raw.font_levels != "4") {
            return std::string(cli_texts::bad_font_levels) + *raw.font_levels;
        } else {
            opts.levels = static_cast<unsigned>((*raw.font_levels)[0] - '0');
        }
    }
    if (const check_error error = check_missing(raw, opts.missing_blank)) return error;
    if (const check_error error = check_cell(raw, opts.cell_width, opts.cell_height)) return error;
    if (raw.proportional && raw.format != "c") return std::string(cli_texts::proportional_needs_c);
    return std::nullopt;
}

// The options, or the first usage error of `errors` (in the order the
// command line is checked in; each check reads only its own options).
parsed_command_line checked(command_options opts, std::initializer_list<check_error> errors)
{
    const std::string_view command = std::visit([](const auto& given) { return command_name(given); }, opts);
    for (const check_error& error : errors) {
        if (error) return usage_error(*error, command);
    }
    // Made in one piece: GCC 12 for 32-bit Windows takes the variant moved
    // into an optional assigned afterwards for one that may be read
    // uninitialised (-Wmaybe-uninitialized), though it never is.
    return parsed_command_line{.run = std::move(opts), .exit_status = 0, .out_text = {}, .err_text = {}};
}

parsed_command_line checked_image(const raw_options& raw)
{
    image_options opts;
    opts.names = raw.names;
    opts.inputs = raw.inputs;
    opts.output = raw.output;
    opts.name = raw.name;
    opts.invert = !raw.no_invert;
    opts.negate = raw.negate;
    opts.preview = raw.preview;
    // A braced list is evaluated in its order.
    const std::initializer_list<check_error> errors = {
        check_bpp(raw, opts.bits_per_pixel),
        check_levels(raw, opts.bits_per_pixel, opts.levels),
        check_stride(raw, opts.stride),
        check_format(raw, opts.format),
        check_has_input(raw),
        check_layout(raw, opts.planes),
        check_background(raw, opts.background),
        check_gamma(raw, opts.gamma_hundredths),
        check_dither(raw, opts.dither),
        check_preview_scale(raw, opts.preview_scale),
        check_transforms(raw, opts.transforms),
        check_compress(raw, raw.format == "c" || raw.format == "bin", cli_texts::compress_needs_c_or_bin,
                       opts.compress),
    };
    opts.transforms.background = {opts.background, opts.background, opts.background};
    return checked(std::move(opts), errors);
}

parsed_command_line checked_font(const raw_options& raw)
{
    font_options opts;
    opts.names = raw.names;
    opts.output = raw.output;
    opts.name = raw.name;
    opts.bdf = raw.bdf;
    opts.ttf = raw.ttf;
    if (raw.chars) opts.chars = *raw.chars;
    opts.clip = raw.clip;
    opts.proportional = raw.proportional;
    const std::initializer_list<check_error> errors = {
        check_format(raw, opts.format),
        check_font(raw, opts),
        check_compress(raw, raw.format == "c", cli_texts::font_compress_needs_c, opts.compress),
        opts.compress != compression::none && raw.proportional
            ? check_error(cli_texts::compress_not_proportional)
            : std::nullopt,
    };
    return checked(std::move(opts), errors);
}

// The display memory a bus log is run in: 1 to 65536 bytes, the addresses
// the controller's 16-bit cursor reaches.
check_error check_vram(const raw_options& raw, std::uint32_t& memory_bytes)
{
    if (!raw.vram) return std::nullopt;
    const std::optional<std::uint32_t> value = whole_number(*raw.vram);
    if (!value || *value < 1 || *value > s1d::kAddressSpace)
        return std::string(cli_texts::bad_vram) + *raw.vram;
    memory_bytes = *value;
    return std::nullopt;
}

// The options that say how an output was written, which a bus log has no
// use for: the first one given, if any.
std::optional<std::string_view> output_option_given(const raw_options& raw)
{
    const std::pair<bool, std::string_view> given[] = {
        {raw.width.has_value(), "--width"}, {raw.height.has_value(), "--height"},
        {raw.no_invert, "--no-invert"},     {raw.layout.has_value(), "--layout"},
        {raw.bpp.has_value(), "--bpp"},     {raw.stride.has_value(), "--stride"},
        {raw.cell.has_value(), "--cell"},   {raw.compress.has_value(), "--compress"},
    };
    for (const auto& [is_given, option] : given) {
        if (is_given) return option;
    }
    return std::nullopt;
}

// --panel WxH of a bus log: the panel the controller's lines are cut to.
check_error check_log_panel(const raw_options& raw, decode_options& opts)
{
    if (!raw.panel) return std::nullopt;
    const std::optional<resize_step> size = size_of(*raw.panel, resize_mode::exact, false);
    if (!size) return std::string(cli_texts::bad_panel) + *raw.panel;
    opts.panel_width = size->width;
    opts.panel_height = size->height;
    return std::nullopt;
}

// --frames DIR: a directory that exists, as for the outputs of several
// pictures.
check_error check_frames(const raw_options& raw, std::string& frames)
{
    if (!raw.frames) return std::nullopt;
    std::error_code error;
    if (!std::filesystem::is_directory(*raw.frames, error))
        return std::string(cli_texts::frames_not_directory) + *raw.frames;
    frames = *raw.frames;
    return std::nullopt;
}

// decode --commands LOG: the log is the one input.
parsed_command_line checked_decode_commands(const raw_options& raw)
{
    decode_options opts;
    opts.commands = true;
    opts.inputs = {*raw.commands};
    opts.strict = raw.strict;
    opts.output = raw.output.value_or("");
    const std::optional<std::string_view> output_option = output_option_given(raw);
    const std::initializer_list<check_error> errors = {
        raw.inputs.empty() ? std::nullopt
                           : check_error(std::string(cli_texts::commands_and_input) + raw.inputs.front()),
        raw.output ? std::nullopt : check_error(cli_texts::decode_needs_output),
        output_option ? check_error(std::string(cli_texts::commands_not_with) + std::string(*output_option))
                      : std::nullopt,
        check_preview_scale(raw, opts.preview_scale),
        check_vram(raw, opts.memory_bytes),
        check_log_panel(raw, opts),
        check_frames(raw, opts.frames),
    };
    return checked(std::move(opts), errors);
}

// "12.5": a positive decimal with up to three digits after the point, in
// thousandths; nullopt for anything else or above `max_thousandths`.
std::optional<std::uint32_t> thousandths_of(std::string_view text, std::uint32_t max_thousandths)
{
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
    if (whole.empty() || fraction.size() > 3 || (point != std::string_view::npos && fraction.empty()))
        return std::nullopt;
    const std::optional<std::uint32_t> units = whole_number(whole);
    std::string digits(fraction);
    digits.resize(3, '0');
    const std::optional<std::uint32_t> parts = whole_number(digits);
    if (!units || !parts || *units > max_thousandths / 1000) return std::nullopt;
    const std::uint64_t value = std::uint64_t{*units} * 1000 + *parts;
    if (value == 0 || value > max_thousandths) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

// --clock MHZ with --capture: the controller's system clock, as screen
// takes it (up to 60 MHz, three places after the point), in kHz.
check_error check_clock(const raw_options& raw, std::optional<std::uint32_t>& clock_khz)
{
    if (!raw.clock) return std::nullopt;
    clock_khz = thousandths_of(*raw.clock, s1d::kMaxClockKhz);
    if (!clock_khz) return std::string(cli_texts::bad_clock) + *raw.clock;
    return std::nullopt;
}

// --bus and then --pins, whose names depend on the bus.
check_error check_bus_pins(const raw_options& raw, decode_options& opts)
{
    if (raw.bus) {
        if (*raw.bus == "8080") {
            opts.bus = bus_mode::i8080;
        } else if (*raw.bus == "6800") {
            opts.bus = bus_mode::m6800;
        } else {
            return std::string(cli_texts::bad_bus) + *raw.bus;
        }
    }
    if (!raw.pins) return std::nullopt;
    const std::optional<std::vector<pin_choice>> pins = parse_pin_list(*raw.pins, opts.bus);
    if (!pins) return std::string(cli_texts::bad_pins) + *raw.pins;
    opts.pins = *pins;
    return std::nullopt;
}

// decode --capture FILE: the capture is the one input; the controller runs
// its writes as --commands runs a log's.
parsed_command_line checked_decode_capture(const raw_options& raw)
{
    decode_options opts;
    opts.capture = true;
    opts.strict = raw.strict;
    opts.inputs = {*raw.capture};
    opts.output = raw.output.value_or("");
    opts.log_out = raw.log_out;
    const std::optional<std::string_view> output_option = output_option_given(raw);
    const std::initializer_list<check_error> errors = {
        raw.inputs.empty() ? std::nullopt
                           : check_error(std::string(cli_texts::capture_and_input) + raw.inputs.front()),
        raw.commands ? check_error(cli_texts::capture_and_commands) : std::nullopt,
        raw.output ? std::nullopt : check_error(cli_texts::decode_needs_output),
        output_option ? check_error(std::string(cli_texts::capture_not_with) + std::string(*output_option))
                      : std::nullopt,
        check_preview_scale(raw, opts.preview_scale),
        check_vram(raw, opts.memory_bytes),
        check_log_panel(raw, opts),
        check_frames(raw, opts.frames),
        check_bus_pins(raw, opts),
        check_clock(raw, opts.clock_khz),
    };
    return checked(std::move(opts), errors);
}

parsed_command_line checked_decode(const raw_options& raw)
{
    if (raw.capture) return checked_decode_capture(raw);
    if (raw.pins || raw.bus || raw.clock || raw.log_out)
        return usage_error(std::string(cli_texts::capture_options_need_capture), kDecodeCommand);
    if (raw.commands) return checked_decode_commands(raw);
    if (raw.vram) return usage_error(std::string(cli_texts::vram_needs_commands), kDecodeCommand);
    if (raw.panel) return usage_error(std::string(cli_texts::panel_needs_commands), kDecodeCommand);
    if (raw.strict) return usage_error(std::string(cli_texts::strict_needs_commands), kDecodeCommand);
    if (raw.frames) return usage_error(std::string(cli_texts::frames_needs_commands), kDecodeCommand);
    decode_options opts;
    opts.inputs = raw.inputs;
    opts.output = raw.output.value_or("");
    opts.invert = !raw.no_invert;
    const std::initializer_list<check_error> errors = {
        check_has_input(raw),
        raw.inputs.size() > 1 ? check_error(cli_texts::decode_one_input) : std::nullopt,
        raw.output ? std::nullopt : check_error(cli_texts::decode_needs_output),
        raw.width.has_value() != raw.height.has_value() ? check_error(cli_texts::decode_needs_both_sizes)
                                                        : std::nullopt,
        check_layout(raw, opts.planes),
        check_bpp(raw, opts.bits_per_pixel),
        check_stride(raw, opts.stride),
        check_preview_scale(raw, opts.preview_scale),
        check_dimensions(raw, opts.width, opts.height),
        check_cell(raw, opts.cell_width, opts.cell_height),
        check_compress(raw, raw.width.has_value(), cli_texts::decode_compress_needs_size, opts.compress),
    };
    return checked(std::move(opts), errors);
}

// --panel WxH, each side a whole number; the sides the controller takes are
// checked with the rest of the screen.
check_error check_panel(const raw_options& raw, screen_options& opts)
{
    if (!raw.panel) return std::string(cli_texts::screen_needs_panel);
    const std::optional<resize_step> size = size_of(*raw.panel, resize_mode::exact, false);
    if (!size) return std::string(cli_texts::bad_panel) + *raw.panel;
    opts.width = size->width;
    opts.height = size->height;
    return std::nullopt;
}

// --layer1 or --text1, then --layer2 and --layer3 in turn, none left out
// between.
check_error check_layers(const raw_options& raw, std::vector<std::string>& layers)
{
    if (raw.text1 && raw.layers[0]) return std::string(cli_texts::text1_and_layer1);
    if (!raw.layers[0] && !raw.text1) return std::string(cli_texts::screen_needs_layer1);
    for (std::size_t i = 0; i < raw.layers.size(); ++i) {
        const std::optional<std::string>& layer = i == 0 && raw.text1 ? raw.text1 : raw.layers[i];
        if (!layer) continue;
        if (i != layers.size()) return std::string(cli_texts::layer_gap[i]);
        layers.push_back(*layer);
    }
    return std::nullopt;
}

// Whether `text` ends in `end` (lower case), in either case.
bool ends_with(std::string_view text, std::string_view end)
{
    if (text.size() < end.size()) return false;
    return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                      [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b); });
}

// The text layer's font, known by its file name's ending, and its cell.
check_error check_text_layer(const raw_options& raw, screen_options& opts)
{
    opts.text1 = raw.text1.has_value();
    if (!raw.text1) {
        if (raw.text_font || raw.text_size || raw.cgram || raw.missing)
            return std::string(cli_texts::text_options_need_text1);
        return std::nullopt;
    }
    using kind = screen_options::text_font;
    if (raw.text_font && *raw.text_font != "builtin") {
        if (ends_with(*raw.text_font, ".bdf")) {
            opts.font_kind = kind::bdf;
        } else if (ends_with(*raw.text_font, ".ttf") || ends_with(*raw.text_font, ".otf")) {
            opts.font_kind = kind::ttf;
        } else {
            return std::string(cli_texts::bad_text_font) + *raw.text_font;
        }
        opts.text_font_file = *raw.text_font;
    }
    if (opts.font_kind == kind::ttf && !raw.text_size) return std::string(cli_texts::text_ttf_needs_size);
    if (opts.font_kind != kind::ttf && raw.text_size) return std::string(cli_texts::text_size_needs_ttf);
    if (raw.text_size) {
        const std::optional<std::uint32_t> size = whole_number(*raw.text_size);
        if (!size || *size < 1 || *size > 1024) return std::string(cli_texts::bad_font_size) + *raw.text_size;
        opts.text_size = static_cast<std::int32_t>(*size);
    }
    if (raw.cgram) {
        if (*raw.cgram != "8x8" && *raw.cgram != "8x16")
            return std::string(cli_texts::bad_cgram) + *raw.cgram;
        opts.text_cell_height = *raw.cgram == "8x8" ? 8 : 16;
    }
    return check_missing(raw, opts.missing_blank);
}

check_error check_overlay(const raw_options& raw, composition& mix)
{
    if (!raw.overlay) return std::nullopt;
    constexpr std::array<std::pair<std::string_view, composition>, 4> names = {{
        {"or", composition::or_mix},
        {"xor", composition::xor_mix},
        {"and", composition::and_mix},
        {"por", composition::priority_or},
    }};
    return check_choice(names, *raw.overlay, cli_texts::bad_overlay, mix);
}

// --vram and --tcr as whole numbers; their ranges are the screen's to check.
check_error check_screen_numbers(const raw_options& raw, screen_options& opts)
{
    if (raw.vram) {
        const std::optional<std::uint32_t> value = whole_number(*raw.vram);
        if (!value) return std::string(cli_texts::bad_vram) + *raw.vram;
        opts.memory_bytes = *value;
    }
    if (raw.tcr) {
        const std::optional<std::uint32_t> value = whole_number(*raw.tcr);
        if (!value) return std::string(cli_texts::bad_tcr) + *raw.tcr;
        opts.tcr = *value;
    }
    if (raw.stride) {
        std::uint32_t stride = 0;
        if (const check_error error = check_stride(raw, stride)) return error;
        opts.stride = stride;
    }
    return std::nullopt;
}

// --clock, --clock-div and --frame-rate; whether the rate can be reached
// is the screen's to check.
check_error check_clock(const raw_options& raw, screen_options& opts)
{
    if (raw.clock) {
        opts.clock_khz = thousandths_of(*raw.clock, s1d::kMaxClockKhz);
        if (!opts.clock_khz) return std::string(cli_texts::bad_clock) + *raw.clock;
    }
    if (raw.clock_div) {
        if (!raw.clock) return std::string(cli_texts::clock_div_needs_clock);
        const std::optional<std::uint32_t> value = whole_number(*raw.clock_div);
        const auto& divisors = s1d::kClockDivisors;
        if (!value || std::find(std::begin(divisors), std::end(divisors), *value) == std::end(divisors))
            return std::string(cli_texts::bad_clock_div) + *raw.clock_div;
        opts.clock_divisor = *value;
    }
    if (raw.frame_rate) {
        if (!raw.clock) return std::string(cli_texts::frame_rate_needs_clock);
        if (raw.tcr) return std::string(cli_texts::tcr_with_frame_rate);
        const std::optional<std::uint32_t> value = thousandths_of(*raw.frame_rate, 999999999);
        if (!value) return std::string(cli_texts::bad_frame_rate) + *raw.frame_rate;
        opts.frame_rate = *value / 1000.0;
    }
    return std::nullopt;
}

// "c" and "bin" for a screen.
check_error check_screen_format(const raw_options& raw, output_format& format)
{
    constexpr std::array<std::pair<std::string_view, output_format>, 2> names = {{
        {"c", output_format::c},
        {"bin", output_format::bin},
    }};
    return check_choice(names, raw.screen_format, cli_texts::bad_screen_format, format);
}

parsed_command_line checked_screen(const raw_options& raw)
{
    screen_options opts;
    opts.names = raw.names;
    opts.output = raw.output;
    opts.name = raw.name;
    opts.invert = !raw.no_invert;
    opts.negate = raw.negate;
    opts.preview = raw.preview;
    const std::initializer_list<check_error> errors = {
        check_panel(raw, opts),
        check_layers(raw, opts.layers),
        check_text_layer(raw, opts),
        check_bpp(raw, opts.bits_per_pixel),
        check_levels(raw, opts.bits_per_pixel, opts.levels),
        check_overlay(raw, opts.mix),
        check_screen_numbers(raw, opts),
        check_clock(raw, opts),
        check_screen_format(raw, opts.format),
        raw.output ? std::nullopt : check_error(cli_texts::screen_needs_output),
        check_background(raw, opts.background),
        check_gamma(raw, opts.gamma_hundredths),
        check_dither(raw, opts.dither),
        check_preview_scale(raw, opts.preview_scale),
        check_transforms(raw, opts.transforms),
        check_compress(raw, true, {}, opts.compress),
    };
    // Two levels by the menu's thresholds keep only white light, so an
    // ordinary picture's layer would be all dark; a screen cuts at the
    // middle gray instead, which keeps lines and text sharp (a dither is the
    // user's choice for a photo).
    if (!raw.dither && opts.levels == 2) opts.dither = dither_mode::nearest;
    opts.transforms.background = {opts.background, opts.background, opts.background};
    return checked(std::move(opts), errors);
}

// An option that takes one value, given more than once in `command`: CLI11
// would keep the last without a word, so the values are named instead.
check_error repeated_option(const CLI::App& command)
{
    for (const CLI::Option* option : command.get_options()) {
        if (option->get_items_expected_max() != 1 || option->count() < 2) continue;
        const std::vector<std::string>& values = option->results();
        std::string text = option->get_name() +
                           std::string(values.size() == 2 ? cli_texts::given_twice : cli_texts::given_often);
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i != 0) text += i + 1 == values.size() ? cli_texts::given_and : cli_texts::given_comma;
            text += values[i];
        }
        return text + std::string(cli_texts::given_tail);
    }
    return std::nullopt;
}

}  // namespace

std::string usage_error_text(const std::string& text, std::string_view command)
{
    const std::string help =
        command.empty() ? std::string(cli_texts::see_help)
                        : std::string(cli_texts::see_command_help) + std::string(command) + " --help";
    return std::string(cli_texts::program) + ": " + text + "\n" + help + "\n";
}

parsed_command_line parse_command_line(std::span<const std::string> args)
{
    CLI::App app{std::string(cli_texts::description), std::string(cli_texts::program)};
    use_german_labels(app);
    app.option_defaults()->group(std::string(cli_texts::options_group));
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.set_help_flag("-h,--help", std::string(cli_texts::help_flag));
    const std::string version_text = std::string(cli_texts::program) + " " + S1DCONV_VERSION;
    app.set_version_flag("--version", version_text, std::string(cli_texts::version_flag));
    app.footer(std::string(cli_texts::footer) + std::string(cli_texts::exit_status_footer));
    // Unknown arguments are collected and reported in our words below.
    app.allow_extras();

    raw_options raw;
    CLI::App* image = add_image_command(app, raw);
    CLI::App* font = add_font_command(app, raw);
    CLI::App* decode = add_decode_command(app, raw);
    CLI::App* screen = add_screen_command(app, raw);
    for (CLI::App* command : {image, font, decode, screen}) {
        command->group(std::string(cli_texts::commands_group));
        command->allow_extras();
        const std::string_view own_footer = command == image    ? cli_texts::image_footer
                                            : command == font   ? cli_texts::font_footer
                                            : command == decode ? cli_texts::decode_footer
                                                                : cli_texts::screen_footer;
        const bool has_steps = command == image || command == screen;
        command->footer(std::string(own_footer) + std::string(has_steps ? cli_texts::steps_footer : "") +
                        std::string(cli_texts::exit_status_footer));
        // The help flag is copied from the program before the option
        // defaults apply to it.
        command->get_help_ptr()->group(std::string(cli_texts::options_group));
        // Wherever --help is taken, so is --version (CLI11 copies only the
        // help flag to a subcommand).
        command->set_version_flag("--version", version_text, std::string(cli_texts::version_flag))
            ->group(std::string(cli_texts::options_group));
    }

    // The command being read, as far as the reading came: its own help is
    // the one to point to.
    const auto command_given = [&]() -> std::string_view {
        if (image->parsed()) return kImageCommand;
        if (font->parsed()) return kFontCommand;
        if (decode->parsed()) return kDecodeCommand;
        if (screen->parsed()) return kScreenCommand;
        return {};
    };
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        return {std::nullopt, 0, app.help(), {}};
    } catch (const CLI::CallForVersion& version) {
        return {std::nullopt, 0, std::string(version.what()) + "\n", {}};
    } catch (const CLI::ArgumentMismatch&) {
        return usage_error(std::string(cli_texts::missing_value) + (args.empty() ? "" : args.back()),
                           command_given());
    } catch (const CLI::ParseError&) {
        return usage_error(std::string(cli_texts::bad_usage), command_given());
    }

    // CLI11 files the "--" that ends the options among the extras; the
    // arguments after it are already taken as inputs.
    std::vector<std::string> extras = app.remaining(true);
    std::erase(extras, "--");
    if (!extras.empty())
        return usage_error(std::string(cli_texts::unknown_argument) + extras.front(), command_given());
    for (const CLI::App* command : {image, font, decode, screen}) {
        if (!command->parsed()) continue;
        if (const check_error error = repeated_option(*command)) return usage_error(*error, command_given());
    }
    if (image->parsed()) return checked_image(raw);
    if (font->parsed()) return checked_font(raw);
    if (decode->parsed()) return checked_decode(raw);
    if (screen->parsed()) return checked_screen(raw);
    return usage_error(std::string(cli_texts::no_command));
}
