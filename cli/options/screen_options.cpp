/*
 * Binds the screen command's options to raw_options through CLI11, then turns those raw values
 * into a screen_options. add_screen_command runs before the parse and checked_screen after it.
 * Each check gives back nothing on success or the complete message to show, and writes its result
 * straight into the options, so an option left out keeps the default of its field. The panel and
 * clock checks are templates shared with the anim command, and are instantiated here for both
 * option types.
 */
#include "cli/options/option_parsing.h"

#include "cli/cli_texts.h"
#include "controller/commands.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace option_parsing {

namespace {

// --layer1 or --text1, then --layer2 and --layer3 in turn, none left out
// between.
check_error check_layers(const raw_options& raw, std::vector<std::string>& layers)
{
    // Both options fill the first layer, so giving the two together is refused rather than letting
    // one win.
    if (raw.text1 && raw.layers[0]) return std::string(cli_texts::text1_and_layer1);
    if (!raw.layers[0] && !raw.text1) return std::string(cli_texts::screen_needs_layer1);
    for (std::size_t i = 0; i < raw.layers.size(); ++i) {
        const std::optional<std::string>& layer = i == 0 && raw.text1 ? raw.text1 : raw.layers[i];
        if (!layer) continue;
        // layers.size() counts the layers taken so far and equals i only while none was skipped.
        // With --layer1 and --layer3 alone, i is 2 but the size is 1, so layer_gap[2] is reported.
        // This relies on layers being empty on entry.
        if (i != layers.size()) return std::string(cli_texts::layer_gap[i]);
        layers.push_back(*layer);
    }
    return std::nullopt;
}

// Whether `text` ends in `end` (lower case), in either case.
bool ends_with(std::string_view text, std::string_view end)
{
    // Without this test a text shorter than the ending would put the start iterator below before
    // the beginning of the text.
    if (text.size() < end.size()) return false;
    // Only the letters A to Z of the text are folded, so FONT.BDF matches .bdf. The ending itself
    // is compared as it stands, which is why it has to be passed in lower case.
    return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                      [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b); });
}

// The text layer's font, known by its file name's ending, and its cell.
check_error check_text_layer(const raw_options& raw, screen_options& opts)
{
    opts.text1 = raw.text1.has_value();
    // Without --text1 there is no text layer for these options to act on, so any of them is an
    // error instead of being ignored.
    if (!raw.text1) {
        if (raw.text_font || raw.text_size || raw.cgram || raw.missing)
            return std::string(cli_texts::text_options_need_text1);
        return std::nullopt;
    }
    using kind = screen_options::text_font;
    // Naming builtin is the same as leaving the option out: the kind stays builtin and no file
    // name is stored.
    if (raw.text_font && *raw.text_font != "builtin") {
        if (ends_with(*raw.text_font, ".bdf")) {
            opts.font_kind = kind::bdf;
        } else if (ends_with(*raw.text_font, ".ttf") || ends_with(*raw.text_font, ".otf")) {
            opts.font_kind = kind::ttf;
        } else {
            return std::string(cli_texts::bad_text_font) + *raw.text_font;
        }
        // Reached only with a known ending. The font file is not opened here; its name alone has
        // decided the kind.
        opts.text_font_file = *raw.text_font;
    }
    // These two tests need font_kind settled above. A TrueType or OpenType font must come with a
    // size, and the other kinds must not have one.
    if (opts.font_kind == kind::ttf && !raw.text_size) return std::string(cli_texts::text_ttf_needs_size);
    if (opts.font_kind != kind::ttf && raw.text_size) return std::string(cli_texts::text_size_needs_ttf);
    if (raw.text_size) {
        const std::optional<std::uint32_t> size = whole_number(*raw.text_size);
        // The upper limit also keeps the value well within int32_t for the cast below.
        if (!size || *size < 1 || *size > 1024) return std::string(cli_texts::bad_font_size) + *raw.text_size;
        opts.text_size = static_cast<std::int32_t>(*size);
    }
    if (raw.cgram) {
        if (*raw.cgram != "8x8" && *raw.cgram != "8x16")
            return std::string(cli_texts::bad_cgram) + *raw.cgram;
        // Only two spellings get this far, so whatever is not 8x8 is 8x16.
        opts.text_cell_height = *raw.cgram == "8x8" ? 8 : 16;
    }
    return check_missing(raw, opts.missing_blank);
}

// Without --overlay, mix is left untouched and the layers are combined by or, the default in
// screen_options.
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
        // Read into a plain number first, so that opts.stride stays empty when the option is
        // absent and is set only once the check has passed.
        std::uint32_t stride = 0;
        if (const check_error error = check_stride(raw, stride)) return error;
        opts.stride = stride;
    }
    return std::nullopt;
}

}  // namespace

// --panel WxH, each side a whole number; the sides the controller takes are
// checked with the rest of the screen.
std::string_view needs_panel(const screen_options&)
{
    return cli_texts::screen_needs_panel;
}

// The argument only selects the overload: check_panel gets the message of the right command from
// the type of its options, and the value is never read.
std::string_view needs_panel(const anim_options&)
{
    return cli_texts::anim_needs_panel;
}

// Shared by the screen and anim commands; Options must have width and height and a needs_panel
// overload.
template <typename Options>
check_error check_panel(const raw_options& raw, Options& opts)
{
    if (!raw.panel) return std::string(needs_panel(opts));
    // Borrows the parser of the resize steps for its WxH form; only the two sides of the result
    // are used.
    const std::optional<resize_step> size = size_of(*raw.panel, resize_mode::exact, false);
    if (!size) return std::string(cli_texts::bad_panel) + *raw.panel;
    opts.width = size->width;
    opts.height = size->height;
    return std::nullopt;
}

// --clock, --clock-div and --frame-rate; whether the rate can be reached
// is the screen's to check.
template <typename Options>
check_error check_clock(const raw_options& raw, Options& opts)
{
    if (raw.clock) {
        // Megahertz with decimals become whole kilohertz, so 1.5 is stored as 1500. A text that
        // cannot be read leaves the optional empty, which the next line reports.
        opts.clock_khz = thousandths_of(*raw.clock, s1d::kMaxClockKhz);
        if (!opts.clock_khz) return std::string(cli_texts::bad_clock) + *raw.clock;
    }
    if (raw.clock_div) {
        // A divisor means nothing without a clock, so it is refused alone, even though
        // clock_divisor has a default of 4.
        if (!raw.clock) return std::string(cli_texts::clock_div_needs_clock);
        const std::optional<std::uint32_t> value = whole_number(*raw.clock_div);
        const auto& divisors = s1d::kClockDivisors;
        if (!value || std::find(std::begin(divisors), std::end(divisors), *value) == std::end(divisors))
            return std::string(cli_texts::bad_clock_div) + *raw.clock_div;
        opts.clock_divisor = *value;
    }
    if (raw.frame_rate) {
        if (!raw.clock) return std::string(cli_texts::frame_rate_needs_clock);
        // The frame rate and TCR are alternatives: the user gives one or the other, not both.
        if (raw.tcr) return std::string(cli_texts::tcr_with_frame_rate);
        const std::optional<std::uint32_t> value = thousandths_of(*raw.frame_rate, 999999999);
        if (!value) return std::string(cli_texts::bad_frame_rate) + *raw.frame_rate;
        // Read as whole thousandths and scaled back, so 70.5 passes through as 70500 and at most
        // three decimals count.
        opts.frame_rate = *value / 1000.0;
    }
    return std::nullopt;
}

// "c" and "bin" for a screen.
check_error check_screen_format(const raw_options& raw, data_format& format)
{
    const check_error error =
        check_choice(data_format_names, raw.screen_format, cli_texts::bad_screen_format, format);
    // The shared table of format names also knows the text array, which a screen cannot be written
    // as, so that name is turned down after it has been recognised.
    if (!error && format == data_format::array_text)
        return std::string(cli_texts::bad_screen_format) + raw.screen_format;
    return error;
}

// The template bodies live in this source file, so other files can link only against the types
// listed here. A further command using these checks needs its own lines, and a needs_panel
// overload for check_panel.
template check_error check_panel(const raw_options&, screen_options&);
template check_error check_panel(const raw_options&, anim_options&);
template check_error check_clock(const raw_options&, screen_options&);
template check_error check_clock(const raw_options&, anim_options&);

// CLI11 keeps references to the fields of raw and fills them during the parse, so raw has to
// outlive it. The returned subcommand is owned by app.
CLI::App* add_screen_command(CLI::App& app, raw_options& raw)
{
    CLI::App* screen =
        app.add_subcommand(std::string(kScreenCommand), std::string(cli_texts::screen_command));
    screen->add_option("--panel", raw.panel, std::string(cli_texts::panel_help))->type_name("WxH");
    // The options count from 1 and the array from 0: --layer1 fills layers[0].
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
    add_picture_options(*screen, raw, cli_texts::screen_dither_help);
    screen->add_option("--preview", raw.preview, std::string(cli_texts::screen_preview_help))
        ->type_name("PATH.png");
    screen->add_option("--preview-scale", raw.preview_scale, std::string(cli_texts::preview_scale_help))
        ->type_name("N");
    screen->add_option("--compress", raw.compress, std::string(cli_texts::screen_compress_help))
        ->type_name("SCHEME");
    screen->add_flag("--names", raw.names, std::string(cli_texts::names_help));
    return screen;
}

parsed_command_line checked_screen(const raw_options& raw)
{
    screen_options opts;
    opts.names = raw.names;
    opts.output = raw.output;
    opts.name = raw.name;
    opts.preview = raw.preview;
    // A braced list is evaluated from left to right, which function arguments would not guarantee.
    // check_levels depends on this, as it is handed the bits a pixel that check_bpp fills in just
    // before. Every check runs even after one has failed, so later ones must cope with options
    // left at their defaults.
    const std::initializer_list<check_error> errors = {
        check_panel(raw, opts),
        check_layers(raw, opts.layers),
        check_text_layer(raw, opts),
        check_bpp(raw, opts.picture.format.bits_per_pixel),
        check_levels(raw, opts.picture.format.bits_per_pixel, opts.picture.levels),
        check_overlay(raw, opts.mix),
        check_screen_numbers(raw, opts),
        check_clock(raw, opts),
        check_screen_format(raw, opts.format),
        raw.output ? std::nullopt : check_error(cli_texts::screen_needs_output),
        check_preview_scale(raw, opts.preview_scale),
        check_picture_options(raw, opts.picture),
        check_compress(raw, true, {}, opts.compress),
    };
    // Two levels by the menu's thresholds keep only white light, so an
    // ordinary picture's layer would be all dark; a screen cuts at the
    // middle gray instead, which keeps lines and text sharp (a dither is the
    // user's choice for a photo).
    if (!raw.dither && opts.picture.levels == 2) opts.picture.dither = dither_mode::nearest;
    // The options are handed over here, so any adjustment has to come earlier. The dither default
    // above must also follow the checks, since it looks at the checked levels.
    return checked(std::move(opts), errors);
}

}  // namespace option_parsing
