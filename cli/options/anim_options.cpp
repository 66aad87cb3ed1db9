/*
 * Declares the anim command's options and turns their text into checked anim_options. The parser
 * fills raw_options with plain text first; checked_anim then copies the fields that need no test
 * and hands the others to check functions. A check returns an error text or nothing, and on
 * success writes its result into opts. The order counts in two places: bits per pixel are settled
 * before levels, and the default dither is chosen after both. The finished options and the list of
 * results go together to checked().
 */
#include "cli/options/option_parsing.h"

#include "cli/cli_texts.h"
#include "image/formats/decoded_animation.h"

#include <CLI/CLI.hpp>

#include <array>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace option_parsing {

namespace {

// An absent --mode returns early and leaves the caller's mode as anim_options set it. A new mode
// needs a row in the table, a larger array size, and its name in the help text of
// add_anim_command.
check_error check_mode(const raw_options& raw, anim_mode_choice& mode)
{
    if (!raw.mode) return std::nullopt;
    constexpr std::array<std::pair<std::string_view, anim_mode_choice>, 3> names = {{
        {"auto", anim_mode_choice::automatic},
        {"flip", anim_mode_choice::flip},
        {"stream", anim_mode_choice::stream},
    }};
    return check_choice(names, *raw.mode, cli_texts::bad_anim_mode, mode);
}

// --delay MS: 1 to a GIF's longest, 655350 ms.
check_error check_delay(const raw_options& raw, std::optional<std::uint32_t>& delay_ms)
{
    if (!raw.delay) return std::nullopt;
    const std::optional<std::uint32_t> value = whole_number(*raw.delay);
    // The empty test has to come first, since reading an empty optional is undefined. Zero is
    // refused separately from text that isn't a number, and delay_ms stays unset in both cases.
    if (!value || *value == 0 || *value > kMaxDelayMs) return std::string(cli_texts::bad_delay) + *raw.delay;
    delay_ms = *value;
    return std::nullopt;
}

// --vram and --tcr as whole numbers; their ranges are the screen's to check.
check_error check_memory(const raw_options& raw, anim_options& opts)
{
    // --vram is handled before --tcr and a bad value returns at once, so with both wrong the
    // message quotes the --vram text.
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
    return std::nullopt;
}

}  // namespace

// CLI11 keeps references to the fields of raw and writes them during parsing, so raw must outlive
// the parse. Values are kept as text so that the checks can quote exactly what the user typed. The
// type_name strings change the help output and restrict nothing. The returned pointer is owned by
// app.
CLI::App* add_anim_command(CLI::App& app, raw_options& raw)
{
    CLI::App* anim = app.add_subcommand(std::string(kAnimCommand), std::string(cli_texts::anim_command));
    anim->add_option("--panel", raw.panel, std::string(cli_texts::panel_help))->type_name("WxH");
    anim->add_option("--mode", raw.mode, std::string(cli_texts::anim_mode_help))
        ->type_name("auto|flip|stream");
    anim->add_option("--delay", raw.delay, std::string(cli_texts::anim_delay_help))->type_name("MS");
    anim->add_option("--bpp", raw.bpp, std::string(cli_texts::anim_bpp_help))->type_name("1|2|4");
    anim->add_option("--vram", raw.vram, std::string(cli_texts::vram_help))->type_name("BYTES");
    anim->add_option("--tcr", raw.tcr, std::string(cli_texts::tcr_help))->type_name("N");
    anim->add_option("--clock", raw.clock, std::string(cli_texts::clock_help))->type_name("MHZ");
    anim->add_option("--clock-div", raw.clock_div, std::string(cli_texts::clock_div_help))
        ->type_name("4|8|16");
    anim->add_option("--frame-rate", raw.frame_rate, std::string(cli_texts::frame_rate_help))
        ->type_name("HZ");
    anim->add_option("-l,--levels", raw.levels, std::string(cli_texts::screen_levels_help))->type_name("N");
    anim->add_option("-f,--format", raw.screen_format, std::string(cli_texts::anim_format_help))
        ->type_name("F");
    anim->add_option("-o,--output", raw.output, std::string(cli_texts::anim_output_help))->type_name("PATH");
    anim->add_option("-n,--name", raw.name, std::string(cli_texts::screen_name_help))->type_name("NAME");
    anim->add_flag("--no-invert", raw.no_invert, std::string(cli_texts::no_invert_help));
    add_picture_options(*anim, raw, cli_texts::screen_dither_help);
    anim->add_option("--preview", raw.preview, std::string(cli_texts::anim_preview_help))
        ->type_name("PATH.png");
    anim->add_option("--preview-scale", raw.preview_scale, std::string(cli_texts::preview_scale_help))
        ->type_name("N");
    anim->add_option("--compress", raw.compress, std::string(cli_texts::anim_compress_help))
        ->type_name("SCHEME");
    anim->add_flag("--names", raw.names, std::string(cli_texts::names_help));
    // A name without dashes makes this a positional argument, and the empty type name keeps a type
    // label out of the help.
    anim->add_option("INPUT", raw.inputs, std::string(cli_texts::anim_inputs_help))->type_name("");
    return anim;
}

parsed_command_line checked_anim(const raw_options& raw)
{
    anim_options opts;
    opts.names = raw.names;
    opts.inputs = raw.inputs;
    opts.output = raw.output;
    opts.name = raw.name;
    opts.preview = raw.preview;
    // Elements of a braced list are evaluated left to right, so check_levels sees the bits per
    // pixel that check_bpp has just stored; swapping the two would give it the default depth.
    // Every check runs, even after one has failed. Naming the list also keeps its backing array
    // alive until the return.
    const std::initializer_list<check_error> errors = {
        check_panel(raw, opts),
        check_has_input(raw),
        check_mode(raw, opts.mode),
        check_delay(raw, opts.delay_ms),
        check_bpp(raw, opts.picture.format.bits_per_pixel),
        check_levels(raw, opts.picture.format.bits_per_pixel, opts.picture.levels),
        check_memory(raw, opts),
        check_clock(raw, opts),
        check_screen_format(raw, opts.format),
        check_preview_scale(raw, opts.preview_scale),
        check_picture_options(raw, opts.picture),
        check_compress(raw, true, {}, opts.compress),
    };
    // As a screen's layer: two levels cut at the middle gray unless a
    // dither is asked for.
    if (!raw.dither && opts.picture.levels == 2) opts.picture.dither = dither_mode::nearest;
    // opts is moved once the list is complete, because the checks above write into it by
    // reference.
    return checked(std::move(opts), errors);
}

}  // namespace option_parsing
