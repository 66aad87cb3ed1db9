/*
 * Declares the options of the font command in CLI11 and turns the strings they collect into
 * font_options or a usage error. add_font_command binds the options to members of raw_options, and
 * once the arguments are parsed checked_font copies the plain values and runs the checks. The
 * checks write what they accept into one font_options and return a text when they refuse. Their
 * order matters, since the bits a pixel that check_cgram sets are read again further down
 * check_font, and the compression check comes before the test that uses its result.
 */
#include "cli/options/option_parsing.h"

#include "cli/cli_texts.h"
#include "font/cgram.h"
#include "image/layout/layouts.h"

#include <CLI/CLI.hpp>

#include <array>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace option_parsing {

namespace {

// "array", "c" and "bdf" for a font.
check_error check_format(const raw_options& raw, font_format& format)
{
    constexpr std::array<std::pair<std::string_view, font_format>, 3> names = {{
        {"array", font_format::array},
        {"c", font_format::c},
        {"bdf", font_format::bdf},
    }};
    // raw.format starts as "array", so a command line without -f passes here like one that names
    // it.
    return check_choice(names, raw.format, cli_texts::bad_font_format, format);
}

// Characters for the character-generator RAM: 8 pixels wide at one bit,
// from the built-in font as well as from a file.
check_error check_cgram(const raw_options& raw, font_options& opts)
{
    // The dependent options are tested before the return for a missing --cgram below; after it, a
    // --first-code without --cgram would be dropped without a word.
    if (raw.first_code && !raw.cgram) return std::string(cli_texts::first_code_needs_cgram);
    // Only the exact text "8x8" passes, so --beside-rom with --cgram 8x9 gets this message and not
    // the one for a bad --cgram.
    if (raw.beside_rom && (!raw.cgram || *raw.cgram != "8x8"))
        return std::string(cli_texts::beside_rom_needs_8x8);
    if (raw.beside_rom && raw.first_code) return std::string(cli_texts::beside_rom_first_code);
    opts.beside_rom = raw.beside_rom;
    if (!raw.cgram) return std::nullopt;
    if (*raw.cgram != "8x8" && *raw.cgram != "8x16") return std::string(cli_texts::bad_cgram) + *raw.cgram;
    opts.cgram_rows = *raw.cgram == "8x8" ? 8 : 16;
    // --bpp is refused whatever its value, even 1, because the depth is fixed just below.
    if (raw.cell || raw.proportional || raw.bpp || raw.format == "bdf")
        return std::string(cli_texts::cgram_not_with);
    // check_font calls check_bpp later, which leaves this 1 alone because --bpp was refused above.
    // The level count is then derived from it.
    opts.bits_per_pixel = 1;
    if (raw.first_code) {
        // Digits only, so "0x10" and "-1" are refused. kCgramCodes itself is already out of range:
        // the highest code taken is one less.
        const std::optional<std::uint32_t> code = whole_number(*raw.first_code);
        if (!code || *code >= kCgramCodes) return std::string(cli_texts::bad_first_code) + *raw.first_code;
        opts.first_code = *code;
    }
    return std::nullopt;
}

// The user's font and how its glyphs are laid out.
check_error check_font(const raw_options& raw, font_options& opts)
{
    const bool user_font = raw.bdf || raw.ttf;
    if (raw.bdf && raw.ttf) return std::string(cli_texts::bdf_and_ttf);
    // Comes before the general checks because it may set the bits a pixel, on which the levels
    // below depend.
    if (const check_error error = check_cgram(raw, opts)) return error;
    // The CGRAM's characters come from the built-in font too, so its list
    // and the ways to place a glyph need no font file.
    const bool needs_font = raw.size || raw.font_levels || raw.cell || raw.proportional ||
                            (!raw.cgram && (raw.chars || raw.missing || raw.clip));
    // --chars alone ends here, while --chars with --cgram 8x8 goes on without a font file. --size,
    // --levels, --cell and --proportional want a file in either case.
    if (needs_font && !user_font) return std::string(cli_texts::needs_font_file);
    // This test and the next make --ttf and --size a pair. The second is reached with --bdf and
    // --size, since --size without any file was already refused above.
    if (raw.ttf && !raw.size) return std::string(cli_texts::ttf_needs_size);
    if (raw.size && !raw.ttf) return std::string(cli_texts::size_needs_ttf);
    if (raw.size) {
        // "0" is a whole number and has to be refused by the range. The limit of 1024 also makes
        // the cast to a signed type lossless.
        const std::optional<std::uint32_t> size = whole_number(*raw.size);
        if (!size || *size < 1 || *size > 1024) return std::string(cli_texts::bad_font_size) + *raw.size;
        opts.size = static_cast<std::int32_t>(*size);
    }
    // Without --bpp the value stays as it is: the default of font_options, or the 1 that
    // check_cgram set.
    if (const check_error error = check_bpp(raw, opts.bits_per_pixel)) return error;
    // BDF holds one bit of ink a pixel whatever the panel takes.
    if (raw.bpp && raw.format == "bdf") return std::string(cli_texts::bpp_not_with_bdf);
    // TrueType coverage in the levels the bits a pixel hold: 2 for one bit,
    // 16 for four.
    if (opts.bits_per_pixel != kLevelBits) opts.levels = default_level_count(opts.bits_per_pixel);
    if (raw.font_levels) {
        // Away from kLevelBits the level count follows from the depth, so --levels may only repeat
        // it. The texts are compared, not the numbers: at one bit "2" passes and "02" does not.
        if (opts.bits_per_pixel != kLevelBits) {
            if (*raw.font_levels != std::to_string(opts.levels))
                return std::string(cli_texts::levels_need_bpp_2) + *raw.font_levels;
        } else if (*raw.font_levels != "2" && *raw.font_levels != "4") {
            // A font takes 2 or 4 levels here; the 3 that check_levels accepts for a picture is
            // refused.
            return std::string(cli_texts::bad_font_levels) + *raw.font_levels;
        } else {
            // The text is one digit by now, so its first character is the whole number: '4' - '0'
            // is 4.
            opts.levels = static_cast<unsigned>((*raw.font_levels)[0] - '0');
        }
    }
    if (const check_error error = check_missing(raw, opts.missing_blank)) return error;
    if (const check_error error = check_cell(raw, opts.cell_width, opts.cell_height)) return error;
    if (raw.proportional && raw.format != "c") return std::string(cli_texts::proportional_needs_c);
    return std::nullopt;
}

}  // namespace

// The options keep references to the members of raw, so raw has to outlive the parse. The returned
// pointer is not the caller's to delete, as app owns its subcommands.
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
    // Goes into font_levels and not into levels, which the image command uses, as the two accept
    // different numbers.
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

parsed_command_line checked_font(const raw_options& raw)
{
    font_options opts;
    opts.names = raw.names;
    opts.output = raw.output;
    opts.name = raw.name;
    opts.bdf = raw.bdf;
    opts.ttf = raw.ttf;
    // Assigned only when given, so that the default of font_options stays otherwise.
    if (raw.chars) opts.chars = *raw.chars;
    opts.clip = raw.clip;
    opts.proportional = raw.proportional;
    // A braced list is evaluated from left to right, so opts.compress is already set when the last
    // entry reads it. All entries run even after one has failed; checked then picks the first
    // error.
    const std::initializer_list<check_error> errors = {
        check_format(raw, opts.format),
        check_font(raw, opts),
        check_compress(raw, raw.format == "c", cli_texts::font_compress_needs_c, opts.compress),
        opts.compress != compression::none && raw.proportional
            ? check_error(cli_texts::compress_not_proportional)
            : std::nullopt,
    };
    // A statement of its own, so that opts is moved only after the checks have written into it.
    return checked(std::move(opts), errors);
}

}  // namespace option_parsing
