#pragma once

// What the files of s1dpack's command line share: the strings CLI11 reads
// the arguments into, the checks that more than one command makes, and each
// command's declaration and check (one file a command). Only cli/'s option
// files include it; the programs see cli/options/options.h.

#include "cli/options/options.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace CLI {
class App;
}

namespace option_parsing {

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
    std::optional<std::string> mode;
    std::optional<std::string> delay;
};

// A usage error's text, or nullopt when the option is well.
using check_error = std::optional<std::string>;

// A decimal number of at most 9 digits (so no overflow), digits only.
std::optional<std::uint32_t> whole_number(std::string_view text);
// "X,Y,W,H", all whole numbers, W and H at least 1.
std::optional<crop_rect> crop_of(std::string_view text);
// "WxH"; with `one_side`, also "Wx" and "xH" (the other side 0: keep the
// aspect ratio).
std::optional<resize_step> size_of(std::string_view text, resize_mode mode, bool one_side);
// "12.5": a positive decimal with up to three digits after the point, in
// thousandths; nullopt for anything else or above `max_thousandths`.
std::optional<std::uint32_t> thousandths_of(std::string_view text, std::uint32_t max_thousandths);

parsed_command_line usage_error(const std::string& text, std::string_view command = {});
// The options, or the first usage error of `errors` (in the order the
// command line is checked in; each check reads only its own options).
parsed_command_line checked(command_options opts, std::initializer_list<check_error> errors);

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

// The checks of options that more than one command takes.
check_error check_bpp(const raw_options& raw, unsigned& bits_per_pixel);
check_error check_levels(const raw_options& raw, unsigned bits_per_pixel, unsigned& levels);
check_error check_stride(const raw_options& raw, std::uint32_t& stride);
check_error check_has_input(const raw_options& raw);
check_error check_transforms(const raw_options& raw, transform_steps& steps);
check_error check_compress(const raw_options& raw, bool allowed, std::string_view refusal,
                           compression& scheme);
check_error check_layout(const raw_options& raw, bool& planes);
check_error check_background(const raw_options& raw, std::uint8_t& background);
check_error check_gamma(const raw_options& raw, std::uint32_t& gamma_hundredths);
check_error check_dither(const raw_options& raw, dither_mode& dither);
check_error check_preview_scale(const raw_options& raw, unsigned& preview_scale);
check_error check_cell(const raw_options& raw, std::int32_t& width, std::int32_t& height);
check_error check_missing(const raw_options& raw, bool& missing_blank);
// The panel, the clock and the format of a screen, which an animation
// shares (screen_options.cpp).
template <typename Options>
check_error check_panel(const raw_options& raw, Options& opts);
template <typename Options>
check_error check_clock(const raw_options& raw, Options& opts);
check_error check_screen_format(const raw_options& raw, data_format& format);

// The picture steps of `picture_options`, for every command that converts
// pictures: declared (with the command's own help for --dither) and checked
// in one place. The levels and bits a pixel are checked by each command, in
// its own order, into the same struct.
void add_picture_options(CLI::App& command, raw_options& raw, std::string_view dither_help);
check_error check_picture_options(const raw_options& raw, picture_options& picture);

// Each command's options declared in CLI11 (image_options.cpp and its
// siblings), and its strings checked into its options.
CLI::App* add_image_command(CLI::App& app, raw_options& raw);
CLI::App* add_font_command(CLI::App& app, raw_options& raw);
CLI::App* add_decode_command(CLI::App& app, raw_options& raw);
CLI::App* add_screen_command(CLI::App& app, raw_options& raw);
CLI::App* add_anim_command(CLI::App& app, raw_options& raw);
parsed_command_line checked_image(const raw_options& raw);
parsed_command_line checked_font(const raw_options& raw);
parsed_command_line checked_decode(const raw_options& raw);
parsed_command_line checked_screen(const raw_options& raw);
parsed_command_line checked_anim(const raw_options& raw);

}  // namespace option_parsing
