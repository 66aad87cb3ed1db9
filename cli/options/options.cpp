/*
 * Reads the command line from the arguments to one command's checked options, or to a text and an
 * exit status. parse_command_line declares the commands in CLI11, which stores the values as
 * strings in one raw_options; then it reports unknown and repeated arguments and calls the checked
 * function of the command that was given. The checks in the middle are shared by the commands:
 * each leaves its target alone or sets a default when the option is absent, and returns an error
 * text when the value is refused. checked turns the first such text into a usage error with status
 * 2. The small parsers at the top and thousandths_of do the reading of numbers and sizes for them.
 */
#include "cli/options/options.h"

#include "cli/cli_texts.h"
#include "cli/options/option_parsing.h"
#include "image/layout/layouts.h"
#include "image/layout/preview.h"
#include "image/picture/picture.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>
#include <utility>

#ifndef S1DCONV_VERSION
#error "the build defines S1DCONV_VERSION"
#endif

namespace option_parsing {

// A decimal number of at most 9 digits (so no overflow), digits only.
std::optional<std::uint32_t> whole_number(std::string_view text)
{
    // An empty text is refused and not read as 0. Nine digits reach 999999999, which 32 bits hold.
    if (text.empty() || text.size() > 9) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        // Signs, blanks and points end here. Leading zeros pass, so "007" is 7, but they count
        // towards the nine digits.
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
        // The first three numbers must end at a comma and the fourth takes all that is left. With
        // "1,2,3,4,5" the fourth is "4,5", which whole_number refuses for its comma.
        const std::size_t comma = i + 1 < values.size() ? text.find(',') : text.size();
        if (comma == std::string_view::npos) return std::nullopt;
        const std::optional<std::uint32_t> value = whole_number(text.substr(0, comma));
        if (!value) return std::nullopt;
        values[i] = *value;
        // Removes the number and its comma. After the fourth number comma is the text's length,
        // and without the minimum one character more than there is would be removed, which a
        // string_view does not allow.
        text.remove_prefix(std::min(comma + 1, text.size()));
    }
    // X and Y may be 0. Whether the rectangle lies within a picture cannot be told from the text
    // alone.
    if (values[2] == 0 || values[3] == 0) return std::nullopt;
    return crop_rect{values[0], values[1], values[2], values[3]};
}

// "WxH"; with `one_side`, also "Wx" and "xH" (the other side 0: keep the
// aspect ratio). Sides at least 1, the size within the tool's limit.
std::optional<resize_step> size_of(std::string_view text, resize_mode mode, bool one_side)
{
    // Splits at the first "x"; a second one, as in "8x8x8", stays in the height and is refused
    // there as not a number.
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const std::string_view w = text.substr(0, x);
    const std::string_view h = text.substr(x + 1);
    if (!one_side && (w.empty() || h.empty())) return std::nullopt;
    if (w.empty() && h.empty()) return std::nullopt;
    // A side left out becomes 0 without going through whole_number, which refuses an empty text.
    // "320x" gives the width 320 and the height 0.
    const std::optional<std::uint32_t> width = w.empty() ? std::optional<std::uint32_t>{0} : whole_number(w);
    const std::optional<std::uint32_t> height = h.empty() ? std::optional<std::uint32_t>{0} : whole_number(h);
    if (!width || !height) return std::nullopt;
    // A written 0 is refused, so a 0 in the result can only mean a side that was left out.
    if ((!w.empty() && *width == 0) || (!h.empty() && *height == 0)) return std::nullopt;
    return resize_step{mode, *width, *height};
}

// run stays empty, which tells this result from a command that can be carried out. Without a
// command the text points to the program's own help.
parsed_command_line usage_error(const std::string& text, std::string_view command)
{
    parsed_command_line parsed;
    parsed.exit_status = 2;
    parsed.err_text = usage_error_text(text, command);
    return parsed;
}

check_error check_bpp(const raw_options& raw, unsigned& bits_per_pixel)
{
    // The caller's value has to survive a missing --bpp: check_cgram may have set it to 1 before.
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
    // Stored before -l is looked at, so that the default follows the depth even when the option is
    // missing.
    levels = default_level_count(bits_per_pixel);
    if (!raw.levels) return std::nullopt;
    if (bits_per_pixel != kLevelBits) {
        // Compared as text with the one count the depth allows: at 4 bits "16" passes, while "4"
        // and "016" are refused.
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
    // Only the range is checked here, not whether a row of the picture fits into the stride.
    if (!raw.stride) return std::nullopt;
    const std::optional<std::uint32_t> value = whole_number(*raw.stride);
    if (!value || *value < 1 || *value > kMaxStride) return std::string(cli_texts::bad_stride) + *raw.stride;
    stride = *value;
    return std::nullopt;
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
        // A refused text leaves steps.crop empty, and the error returned next keeps the caller
        // from taking that for no crop.
        steps.crop = crop_of(*raw.crop);
        if (!steps.crop) return std::string(cli_texts::bad_crop) + *raw.crop;
    }
    if (raw.resize && raw.fit) return std::string(cli_texts::resize_and_fit);
    if (raw.pad && !raw.fit) return std::string(cli_texts::pad_needs_fit);
    if (raw.resize || raw.fit) {
        // Exactly one of the two is given at this point, as both together were refused above.
        const std::string& text = raw.resize ? *raw.resize : *raw.fit;
        // --pad counts only on the --fit branch; with --resize alone it was already refused.
        const resize_mode mode = raw.resize ? resize_mode::exact
                                 : raw.pad  ? resize_mode::fit_and_pad
                                            : resize_mode::fit;
        // Only --resize may leave out a side: "--resize 320x" is taken and "--fit 320x" refused.
        steps.resize = size_of(text, mode, raw.resize.has_value());
        if (!steps.resize) return std::string(cli_texts::bad_size) + text;
        // A side left out is 0 here and its real length depends on the picture, so it counts as 1
        // for the limit. The 64 bits leave room for an area: two sides of 999999999 multiply to
        // just under 10 to the 18th.
        const std::uint64_t w = std::max<std::uint64_t>(steps.resize->width, 1);
        const std::uint64_t h = std::max<std::uint64_t>(steps.resize->height, 1);
        if (!within_size_limit(w, h)) return std::string(cli_texts::size_over_limit) + text;
    }
    // The texts are compared exactly, so "0", "-90" and "090" are refused. Without the option
    // steps.rotate keeps its default.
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
    // The name is looked up before the format is considered, so an unknown scheme is reported as
    // such even where no scheme is allowed.
    const std::optional<compression> named = compression_from_name(*raw.compress);
    if (!named) return std::string(cli_texts::bad_compress) + *raw.compress;
    // A name that stands for compression::none passes with every format, since it asks for nothing
    // the format would have to carry.
    if (*named != compression::none && !allowed) return std::string(refusal);
    scheme = *named;
    return std::nullopt;
}

check_error check_layout(const raw_options& raw, bool& planes)
{
    if (!raw.layout) return std::nullopt;
    if (*raw.layout != "packed" && *raw.layout != "planes")
        return std::string(cli_texts::bad_layout) + *raw.layout;
    // Only the two names are left here, so whatever is not "planes" is "packed".
    planes = *raw.layout == "planes";
    return std::nullopt;
}

check_error check_background(const raw_options& raw, std::uint8_t& background)
{
    if (!raw.background) return std::nullopt;
    if (*raw.background != "white" && *raw.background != "black")
        return std::string(cli_texts::bad_background) + *raw.background;
    // One grey value; check_picture_options repeats it for the three channels of the padding's
    // colour.
    background = *raw.background == "white" ? 255 : 0;
    return std::nullopt;
}

check_error check_gamma(const raw_options& raw, std::uint32_t& gamma_hundredths)
{
    if (!raw.gamma) return std::nullopt;
    const std::optional<std::uint32_t> hundredths = gamma_hundredths_of(*raw.gamma);
    // The refusal quotes the text as it was typed, since a failed conversion leaves no number to
    // show.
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
    // Both ends belong to the range: 1 and kMaxPreviewScale are taken, 0 is not.
    if (!scale || *scale < 1 || *scale > kMaxPreviewScale)
        return std::string(cli_texts::bad_preview_scale) + *raw.preview_scale;
    preview_scale = *scale;
    return std::nullopt;
}

// A glyph's cell, "WxH", each side at most 1024: for the font and for
// decoding a font array.
check_error check_cell(const raw_options& raw, std::int32_t& width, std::int32_t& height)
{
    if (!raw.cell) return std::nullopt;
    // size_of is used only for its two numbers, and the mode passed in is dropped with the rest of
    // the step. Without one_side both sides are present and at least 1.
    const std::optional<resize_step> cell = size_of(*raw.cell, resize_mode::exact, false);
    if (!cell || cell->width > 1024 || cell->height > 1024)
        return std::string(cli_texts::bad_cell) + *raw.cell;
    // At most 1024 after the test above, so nothing is lost in the signed type.
    width = static_cast<std::int32_t>(cell->width);
    height = static_cast<std::int32_t>(cell->height);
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

// Only declares: that --pad needs --fit, or that --resize and --fit exclude each other, is not
// told to CLI11 but refused by check_transforms in the program's own words. The options refer to
// raw, which has to outlive the parse.
void add_picture_options(CLI::App& command, raw_options& raw, std::string_view dither_help)
{
    command.add_option("--background", raw.background, std::string(cli_texts::background_help))
        ->type_name("white|black");
    command.add_option("--crop", raw.crop, std::string(cli_texts::crop_help))->type_name("X,Y,W,H");
    command.add_option("--resize", raw.resize, std::string(cli_texts::resize_help))->type_name("WxH");
    command.add_option("--fit", raw.fit, std::string(cli_texts::fit_help))->type_name("WxH");
    command.add_flag("--pad", raw.pad, std::string(cli_texts::pad_help));
    command.add_option("--rotate", raw.rotate, std::string(cli_texts::rotate_help))->type_name("90|180|270");
    command.add_option("--flip", raw.flip, std::string(cli_texts::flip_help))->type_name("h|v");
    command.add_flag("--negate", raw.negate, std::string(cli_texts::negate_help));
    command.add_option("--gamma", raw.gamma, std::string(cli_texts::gamma_help))->type_name("G");
    command.add_option("--dither", raw.dither, std::string(dither_help))->type_name("MODE");
}

check_error check_picture_options(const raw_options& raw, picture_options& picture)
{
    // The option is the negative one, so a command line without it inverts.
    picture.format.invert = !raw.no_invert;
    picture.negate = raw.negate;
    const std::initializer_list<check_error> errors = {
        check_background(raw, picture.background),
        check_gamma(raw, picture.gamma_hundredths),
        check_dither(raw, picture.dither),
        check_transforms(raw, picture.transforms),
    };
    // Has to follow the list, because check_background writes picture.background there. With
    // --background black the colour becomes 0, 0, 0; set any earlier, it would still be the
    // default's.
    picture.transforms.background = {picture.background, picture.background, picture.background};
    for (const check_error& error : errors) {
        if (error) return error;
    }
    return std::nullopt;
}

// The options, or the first usage error of `errors` (in the order the
// command line is checked in; each check reads only its own options).
parsed_command_line checked(command_options opts, std::initializer_list<check_error> errors)
{
    // Taken while opts still holds the command's options, so that an error can point to that
    // command's help.
    const std::string_view command = std::visit([](const auto& given) { return command_name(given); }, opts);
    // The order of the list decides which of several mistakes is shown; the others appear only
    // once it is corrected. On an error opts is dropped, so half-filled options do not get out.
    for (const check_error& error : errors) {
        if (error) return usage_error(*error, command);
    }
    // Made in one piece: GCC 12 for 32-bit Windows takes the variant moved
    // into an optional assigned afterwards for one that may be read
    // uninitialised (-Wmaybe-uninitialized), though it never is.
    return parsed_command_line{.run = std::move(opts), .exit_status = 0, .out_text = {}, .err_text = {}};
}

// "12.5": a positive decimal with up to three digits after the point, in
// thousandths; nullopt for anything else or above `max_thousandths`.
std::optional<std::uint32_t> thousandths_of(std::string_view text, std::uint32_t max_thousandths)
{
    // Without a point the position is npos, and the substring up to it is the whole text.
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
    // "12" has an empty fraction and is taken, but "12." has a point with nothing behind it and is
    // refused, as is ".5" with nothing before it.
    if (whole.empty() || fraction.size() > 3 || (point != std::string_view::npos && fraction.empty()))
        return std::nullopt;
    const std::optional<std::uint32_t> units = whole_number(whole);
    std::string digits(fraction);
    // Fills the fraction up to three digits, so that it counts thousandths whatever its length.
    // For "12.5" the "5" becomes "500", and 12 * 1000 + 500 gives 12500.
    digits.resize(3, '0');
    const std::optional<std::uint32_t> parts = whole_number(digits);
    // Compares the whole units first, which bounds the product below. At a limit of 65500, "66"
    // ends here, while "65.9" goes on and is refused as 65900.
    if (!units || !parts || *units > max_thousandths / 1000) return std::nullopt;
    // 64 bits, because under the largest possible limit 4294967 units may pass the test above, and
    // with 999 thousandths they make 4294967999, more than 32 bits hold.
    const std::uint64_t value = std::uint64_t{*units} * 1000 + *parts;
    if (value == 0 || value > max_thousandths) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

}  // namespace option_parsing

namespace {

using namespace option_parsing;

// CLI11 subcommands take over the program's formatter, so labels set once here also serve the help
// of each command.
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

// An option that takes one value, given more than once in `command`: CLI11
// would keep the last without a word, so the values are named instead.
check_error repeated_option(const CLI::App& command)
{
    for (const CLI::Option* option : command.get_options()) {
        // Flags take no value and INPUT takes many, so neither counts as repeated here.
        if (option->get_items_expected_max() != 1 || option->count() < 2) continue;
        // results still holds all the values, although the policy hands only the last one to
        // raw_options.
        const std::vector<std::string>& values = option->results();
        std::string text = option->get_name() +
                           std::string(values.size() == 2 ? cli_texts::given_twice : cli_texts::given_often);
        for (std::size_t i = 0; i < values.size(); ++i) {
            // The last value is joined by given_and and those between by given_comma: three values
            // get the comma before the second and the "and" before the third, two values only the
            // "and".
            if (i != 0) text += i + 1 == values.size() ? cli_texts::given_and : cli_texts::given_comma;
            text += values[i];
        }
        return text + std::string(cli_texts::given_tail);
    }
    return std::nullopt;
}

}  // namespace

// Two lines, each with its line end: the program's name with the error, then the help to look at.
// An empty command selects the program's own help.
std::string usage_error_text(const std::string& text, std::string_view command)
{
    const std::string help =
        command.empty() ? std::string(cli_texts::see_help)
                        : std::string(cli_texts::see_command_help) + std::string(command) + " --help";
    return std::string(cli_texts::program) + ": " + text + "\n" + help + "\n";
}

// args holds the arguments without the program's name, since CLI11 does not skip one when it is
// given a vector.
parsed_command_line parse_command_line(std::span<const std::string> args)
{
    CLI::App app{std::string(cli_texts::description), std::string(cli_texts::program)};
    use_german_labels(app);
    // Option defaults reach only what is declared afterwards, and a subcommand copies them when it
    // is created. Both therefore have to be set before the commands are added.
    app.option_defaults()->group(std::string(cli_texts::options_group));
    // CLI11's own policy would throw an ArgumentMismatch for a repeated option, which is reported
    // below as a missing value. Taking the last lets the parse finish, and repeated_option then
    // names the values.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.set_help_flag("-h,--help", std::string(cli_texts::help_flag));
    const std::string version_text = std::string(cli_texts::program) + " " + S1DCONV_VERSION;
    app.set_version_flag("--version", version_text, std::string(cli_texts::version_flag));
    app.footer(std::string(cli_texts::footer) + std::string(cli_texts::exit_status_footer));
    // Unknown arguments are collected and reported in our words below.
    app.allow_extras();

    // The declared options refer to this object, so it has to stay in place until the parse and
    // the checks are done.
    raw_options raw;
    CLI::App* image = add_image_command(app, raw);
    CLI::App* font = add_font_command(app, raw);
    CLI::App* decode = add_decode_command(app, raw);
    CLI::App* screen = add_screen_command(app, raw);
    CLI::App* anim = add_anim_command(app, raw);
    for (CLI::App* command : {image, font, decode, screen, anim}) {
        command->group(std::string(cli_texts::commands_group));
        command->allow_extras();
        const std::string_view own_footer = command == image    ? cli_texts::image_footer
                                            : command == font   ? cli_texts::font_footer
                                            : command == decode ? cli_texts::decode_footer
                                            : command == screen ? cli_texts::screen_footer
                                                                : cli_texts::anim_footer;
        // The commands that convert pictures also explain the picture steps in their footer.
        const bool has_steps = command == image || command == screen || command == anim;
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
        if (anim->parsed()) return kAnimCommand;
        // The parse stopped before any command, and usage_error takes the empty name as the
        // program itself.
        return {};
    };
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    // ParseError is the base of the other three, so it has to be caught last or it would take the
    // help and the version for bad usage.
    try {
        // The parse uses up the vector it is given; args stays whole for the message below.
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // Help is not an error: status 0 and the text for the output. CLI11 passes the call on to
        // the command that was given, so "font --help" shows that command's help.
        return {std::nullopt, 0, app.help(), {}};
    } catch (const CLI::CallForVersion& version) {
        return {std::nullopt, 0, std::string(version.what()) + "\n", {}};
    } catch (const CLI::ArgumentMismatch&) {
        // The last argument is looked at only when there is one, as back on an empty span is
        // undefined.
        return usage_error(std::string(cli_texts::missing_value) + (args.empty() ? "" : args.back()),
                           command_given());
    } catch (const CLI::ParseError&) {
        return usage_error(std::string(cli_texts::bad_usage), command_given());
    }

    // CLI11 files the "--" that ends the options among the extras; the
    // arguments after it are already taken as inputs.
    std::vector<std::string> extras = app.remaining(true);
    std::erase(extras, "--");
    // Only the first unknown argument is named, and before any value is checked: "--bogus --bpp 3"
    // reports --bogus and not the bad depth.
    if (!extras.empty())
        return usage_error(std::string(cli_texts::unknown_argument) + extras.front(), command_given());
    // Has to come before the checks, which see only the last value: of "--bpp 3 --bpp 2" check_bpp
    // would get the 2 and be content.
    for (const CLI::App* command : {image, font, decode, screen, anim}) {
        if (!command->parsed()) continue;
        if (const check_error error = repeated_option(*command)) return usage_error(*error, command_given());
    }
    // From here on CLI11 is done, and the command's own function turns the strings into its
    // options or the first error.
    if (image->parsed()) return checked_image(raw);
    if (font->parsed()) return checked_font(raw);
    if (decode->parsed()) return checked_decode(raw);
    if (screen->parsed()) return checked_screen(raw);
    if (anim->parsed()) return checked_anim(raw);
    // Reached when the arguments hold no command, an empty command line included. No name is
    // passed, so the text points to the general help.
    return usage_error(std::string(cli_texts::no_command));
}
