/*
 * Declares the options of the image command in CLI11 and turns the strings they collect into
 * image_options or a usage error. add_image_command binds the options to raw_options, partly
 * through add_picture_options, and does not judge the values. After the parse, checked_image
 * copies the plain values, lets the checks fill in the rest and hands both the options and the
 * errors to checked, which keeps the first error.
 */
#include "cli/options/option_parsing.h"

#include "cli/cli_texts.h"

#include <CLI/CLI.hpp>

#include <array>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace option_parsing {

namespace {

// "array", "c" and "bin" for a picture.
check_error check_format(const raw_options& raw, data_format& format)
{
    return check_choice(data_format_names, raw.format, cli_texts::bad_image_format, format);
}

}  // namespace

// raw is bound by reference and has to stay alive until the arguments are parsed. INPUT is not
// declared as required, so check_has_input refuses an empty list later.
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
    add_picture_options(*image, raw, cli_texts::dither_help);
    image->add_option("--preview", raw.preview, std::string(cli_texts::preview_help))->type_name("PATH.png");
    image->add_option("--preview-scale", raw.preview_scale, std::string(cli_texts::preview_scale_help))
        ->type_name("N");
    image->add_option("--compress", raw.compress, std::string(cli_texts::compress_help))->type_name("SCHEME");
    image->add_flag("--names", raw.names, std::string(cli_texts::names_help));
    image->add_option("INPUT", raw.inputs, std::string(cli_texts::inputs_help))->type_name("");
    return image;
}

// check_bpp has to stand before check_levels in the list, because the latter takes the bits a
// pixel by value. With --bpp 4 and no -l, the first stores 4 and the second then stores the
// default for 4 bits, 16 levels; the other way round the levels would belong to the default depth.
parsed_command_line checked_image(const raw_options& raw)
{
    image_options opts;
    opts.names = raw.names;
    opts.inputs = raw.inputs;
    opts.output = raw.output;
    opts.name = raw.name;
    opts.preview = raw.preview;
    // A braced list is evaluated in its order.
    const std::initializer_list<check_error> errors = {
        check_bpp(raw, opts.picture.format.bits_per_pixel),
        check_levels(raw, opts.picture.format.bits_per_pixel, opts.picture.levels),
        check_stride(raw, opts.picture.format.stride),
        check_format(raw, opts.format),
        check_has_input(raw),
        check_layout(raw, opts.picture.format.planes),
        check_preview_scale(raw, opts.preview_scale),
        check_picture_options(raw, opts.picture),
        check_compress(raw, raw.format == "c" || raw.format == "bin", cli_texts::compress_needs_c_or_bin,
                       opts.compress),
    };
    // The list holds its own copies of the error texts, so moving opts does not disturb them.
    return checked(std::move(opts), errors);
}

}  // namespace option_parsing
