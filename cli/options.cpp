#include "cli/options.h"

#include "cli/cli_texts.h"

#include <CLI/CLI.hpp>

#include <algorithm>

#ifndef S1DCONV_VERSION
#error "the build defines S1DCONV_VERSION"
#endif

namespace {

// The strings as CLI11 takes them before they are checked.
struct raw_options {
    std::vector<std::string> inputs;
    std::string levels = "4";
    std::string format = "array";
    std::optional<std::string> output;
    std::optional<std::string> name;
};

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
    CLI::App* image = app.add_subcommand("image", std::string(cli_texts::image_command));
    image->add_option("-l,--levels", raw.levels, std::string(cli_texts::levels_help))->type_name("N");
    image->add_option("-f,--format", raw.format, std::string(cli_texts::format_help))->type_name("F");
    image->add_option("-o,--output", raw.output, std::string(cli_texts::image_output_help))->type_name("PATH");
    image->add_option("-n,--name", raw.name, std::string(cli_texts::image_name_help))->type_name("NAME");
    image->add_option("INPUT", raw.inputs, std::string(cli_texts::inputs_help))->type_name("");
    return image;
}

CLI::App* add_font_command(CLI::App& app, raw_options& raw)
{
    CLI::App* font = app.add_subcommand("font", std::string(cli_texts::font_command));
    font->add_option("-f,--format", raw.format, std::string(cli_texts::format_help))->type_name("F");
    font->add_option("-o,--output", raw.output, std::string(cli_texts::font_output_help))->type_name("PATH");
    font->add_option("-n,--name", raw.name, std::string(cli_texts::font_name_help))->type_name("NAME");
    return font;
}

parsed_command_line usage_error(const std::string& text)
{
    parsed_command_line parsed;
    parsed.exit_status = 2;
    parsed.err_text = usage_error_text(text);
    return parsed;
}

// The checked options, or the usage error they make.
parsed_command_line checked(const raw_options& raw, cli_command command)
{
    options checked_options;
    checked_options.command = command;
    checked_options.inputs = raw.inputs;
    checked_options.output = raw.output;
    checked_options.name = raw.name;
    if (raw.levels == "2" || raw.levels == "3" || raw.levels == "4") {
        checked_options.levels = static_cast<unsigned>(raw.levels[0] - '0');
    } else {
        return usage_error(std::string(cli_texts::bad_levels) + raw.levels);
    }
    if (raw.format == "array") {
        checked_options.format = output_format::array;
    } else if (raw.format == "c") {
        checked_options.format = output_format::c;
    } else {
        return usage_error(std::string(cli_texts::bad_format) + raw.format);
    }
    if (command == cli_command::image && raw.inputs.empty()) return usage_error(std::string(cli_texts::no_input));
    parsed_command_line parsed;
    parsed.run = std::move(checked_options);
    return parsed;
}

}  // namespace

std::string usage_error_text(const std::string& text)
{
    return std::string(cli_texts::program) + ": " + text + "\n" + std::string(cli_texts::see_help) + "\n";
}

parsed_command_line parse_command_line(std::span<const std::string> args)
{
    CLI::App app{std::string(cli_texts::description), std::string(cli_texts::program)};
    use_german_labels(app);
    app.option_defaults()->group(std::string(cli_texts::options_group));
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.set_help_flag("-h,--help", std::string(cli_texts::help_flag));
    app.set_version_flag("--version", std::string(cli_texts::program) + " " + S1DCONV_VERSION,
                         std::string(cli_texts::version_flag));
    app.footer(std::string(cli_texts::footer));
    // Unknown arguments are collected and reported in our words below.
    app.allow_extras();

    raw_options raw;
    CLI::App* image = add_image_command(app, raw);
    CLI::App* font = add_font_command(app, raw);
    for (CLI::App* command : {image, font}) {
        command->group(std::string(cli_texts::commands_group));
        command->allow_extras();
        command->footer(std::string(cli_texts::footer));
        // The help flag is copied from the program before the option
        // defaults apply to it.
        command->get_help_ptr()->group(std::string(cli_texts::options_group));
    }

    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        return {std::nullopt, 0, app.help(), {}};
    } catch (const CLI::CallForVersion& version) {
        return {std::nullopt, 0, std::string(version.what()) + "\n", {}};
    } catch (const CLI::ArgumentMismatch&) {
        return usage_error(std::string(cli_texts::missing_value) + (args.empty() ? "" : args.back()));
    } catch (const CLI::ParseError&) {
        return usage_error(std::string(cli_texts::bad_usage));
    }

    const std::vector<std::string> extras = app.remaining(true);
    if (!extras.empty()) return usage_error(std::string(cli_texts::unknown_argument) + extras.front());
    if (image->parsed()) return checked(raw, cli_command::image);
    if (font->parsed()) return checked(raw, cli_command::font);
    return usage_error(std::string(cli_texts::no_command));
}
