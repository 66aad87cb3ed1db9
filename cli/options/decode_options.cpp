/*
 * Declares the decode command's options and checks them along one of three paths: a captured bus
 * recording, a log of bus commands, or an ordinary input file. checked_decode picks the path,
 * looking for --capture first, then --commands. The paths fill a fresh decode_options through
 * small check functions that return an error text or nothing, and pass it with the list of results
 * to checked(). The capture and log paths share the memory, panel and frames checks, and both
 * refuse options that describe how an output file was written.
 */
#include "cli/options/option_parsing.h"

#include "cli/cli_texts.h"
#include "controller/commands.h"
#include "image/picture/picture.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace option_parsing {

namespace {

// The size of a bin input.
check_error check_dimensions(const raw_options& raw, std::optional<std::uint32_t>& width,
                             std::optional<std::uint32_t>& height)
{
    // Pairs of pointers let one loop body serve both sizes and still write to the caller's
    // variables. The first star on text reaches the optional, the second its string. Width is
    // looked at first, so its text is the one quoted when both are bad.
    for (const auto& [text, size] : {std::pair{&raw.width, &width}, std::pair{&raw.height, &height}}) {
        if (!*text) continue;
        const std::optional<std::uint32_t> value = whole_number(**text);
        if (!value || *value > kMaxDimension) return std::string(cli_texts::bad_dimension) + **text;
        *size = *value;
    }
    return std::nullopt;
}

// The display memory a bus log is run in: 1 to 65536 bytes, the addresses
// the controller's 16-bit cursor reaches.
check_error check_vram(const raw_options& raw, std::uint32_t& memory_bytes)
{
    if (!raw.vram) return std::nullopt;
    const std::optional<std::uint32_t> value = whole_number(*raw.vram);
    // Both ends are included: 1 and 65536 pass, 0 and 65537 are refused. An absent option returned
    // earlier and keeps the default size from decode_options.
    if (!value || *value < 1 || *value > s1d::kAddressSpace)
        return std::string(cli_texts::bad_vram) + *raw.vram;
    memory_bytes = *value;
    return std::nullopt;
}

// The options that say how an output was written, which a bus log has no
// use for: the first one given, if any.
std::optional<std::string_view> output_option_given(const raw_options& raw)
{
    // The order of this table, not that of the command line, decides which option is named: "--bpp
    // 2 --width 8" reports --width. A new option that describes an output's format belongs here
    // too, or the log and capture paths would ignore it without a word. The returned views point
    // at string literals, so they stay valid after the function ends.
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
    // Width and height are stored together after the whole text has parsed, so a bad size leaves
    // both panel fields untouched.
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
    // The overload with an error code returns false where the other would throw, so a path that
    // can't be examined gives the same message as one that isn't a directory.
    if (!std::filesystem::is_directory(*raw.frames, error))
        return std::string(cli_texts::frames_not_directory) + *raw.frames;
    frames = *raw.frames;
    return std::nullopt;
}

// decode --commands LOG: the log is the one input.
parsed_command_line checked_decode_commands(const raw_options& raw)
{
    // Expects raw.commands to be set, as it is dereferenced without a test; checked_decode calls
    // this after checking it.
    decode_options opts;
    opts.commands = true;
    opts.inputs = {*raw.commands};
    opts.strict = raw.strict;
    opts.output = raw.output.value_or("");
    const std::optional<std::string_view> output_option = output_option_given(raw);
    // The explicit check_error around each message is needed because std::nullopt and a string
    // have no common type for the conditional operator. inputs.front() is evaluated just when the
    // list isn't empty. --output is required here even when --frames is given, unlike for an
    // ordinary input.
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

// --clock MHZ with --capture: the controller's system clock, as screen
// takes it (up to 60 MHz, three places after the point), in kHz.
check_error check_clock(const raw_options& raw, std::optional<std::uint32_t>& clock_khz)
{
    if (!raw.clock) return std::nullopt;
    // The result is assigned before it is tested, so a refused value leaves clock_khz empty. As an
    // example, 12.5 MHz becomes 12500 kHz.
    clock_khz = thousandths_of(*raw.clock, s1d::kMaxClockKhz);
    if (!clock_khz) return std::string(cli_texts::bad_clock) + *raw.clock;
    return std::nullopt;
}

// --bus and then --pins, whose names depend on the bus.
check_error check_bus_pins(const raw_options& raw, decode_options& opts)
{
    // The names are compared exactly. An unknown bus returns before the pins are read, so they are
    // never parsed against a bus the user didn't ask for; without --bus the default in opts.bus
    // applies.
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
    // parse_pin_list takes the bus as settled above, so this step can't move ahead of the --bus
    // one.
    const std::optional<std::vector<pin_choice>> pins = parse_pin_list(*raw.pins, opts.bus);
    if (!pins) return std::string(cli_texts::bad_pins) + *raw.pins;
    opts.pins = *pins;
    return std::nullopt;
}

// decode --capture FILE: the capture is the one input; the controller runs
// its writes as --commands runs a log's.
parsed_command_line checked_decode_capture(const raw_options& raw)
{
    // Expects raw.capture to be set, which checked_decode has tested.
    decode_options opts;
    opts.capture = true;
    opts.strict = raw.strict;
    opts.inputs = {*raw.capture};
    opts.output = raw.output.value_or("");
    // Passed on as it is, since a capture may be decoded without writing its log; --output, by
    // contrast, is required below.
    opts.log_out = raw.log_out;
    const std::optional<std::string_view> output_option = output_option_given(raw);
    // Giving --commands as well is reported here because checked_decode comes this way whenever
    // --capture is set, without looking at --commands. The bus, pin and clock checks belong to
    // this path alone; the remaining ones match those of a command log.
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

}  // namespace

// The options of all three paths are declared side by side, and the parser accepts them in any
// mixture; checked_decode sorts out which may go together. As with anim, CLI11 holds references
// into raw, which must live until parsing is over.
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

// The order of these tests carries the rules. --capture goes first because its path also accepts
// --vram, --panel and --strict, which are refused further down. Past the --commands test, neither
// a log nor a capture is present, so those three have nothing to act on. These refusals return at
// once, so one misplaced option is reported at a time.
parsed_command_line checked_decode(const raw_options& raw)
{
    if (raw.capture) return checked_decode_capture(raw);
    // These four have a use with a capture alone, so they are refused before the --commands path
    // could drop them silently.
    if (raw.pins || raw.bus || raw.clock || raw.log_out)
        return usage_error(std::string(cli_texts::capture_options_need_capture), kDecodeCommand);
    if (raw.commands) return checked_decode_commands(raw);
    if (raw.vram) return usage_error(std::string(cli_texts::vram_needs_commands), kDecodeCommand);
    if (raw.panel) return usage_error(std::string(cli_texts::panel_needs_commands), kDecodeCommand);
    if (raw.strict) return usage_error(std::string(cli_texts::strict_needs_commands), kDecodeCommand);
    decode_options opts;
    opts.inputs = raw.inputs;
    opts.output = raw.output.value_or("");
    // The flag is negative and the field positive: without --no-invert, invert is true.
    opts.layout.invert = !raw.no_invert;
    // Comparing the two has_value() results catches a lone size: --width without --height gives
    // true against false, an error, while both or neither pass. A given width also rules out
    // --frames, and it is what permits --compress. Either --output or --frames is enough on this
    // path.
    const std::initializer_list<check_error> errors = {
        check_has_input(raw),
        raw.inputs.size() > 1 ? check_error(cli_texts::decode_one_input) : std::nullopt,
        // An animation's frames may be all that is asked for.
        raw.output || raw.frames ? std::nullopt : check_error(cli_texts::decode_needs_output),
        raw.frames && raw.width ? check_error(cli_texts::frames_needs_commands) : std::nullopt,
        check_frames(raw, opts.frames),
        raw.width.has_value() != raw.height.has_value() ? check_error(cli_texts::decode_needs_both_sizes)
                                                        : std::nullopt,
        check_layout(raw, opts.layout.planes),
        check_bpp(raw, opts.layout.bits_per_pixel),
        check_stride(raw, opts.layout.stride),
        check_preview_scale(raw, opts.preview_scale),
        check_dimensions(raw, opts.width, opts.height),
        check_cell(raw, opts.cell_width, opts.cell_height),
        check_compress(raw, raw.width.has_value(), cli_texts::decode_compress_needs_size, opts.compress),
    };
    // The move has to follow the list, whose checks hold references into opts while they run.
    return checked(std::move(opts), errors);
}

}  // namespace option_parsing
