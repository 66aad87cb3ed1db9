#include "cli/plan.h"

#include "c_text/c_names.h"
#include "c_text/c_source_text.h"
#include "cli/cli_io.h"
#include "cli/cli_texts.h"
#include "font/font_texts.h"
#include "image/convert_bmp.h"
#include "image/formats/stated_size.h"
#include "image/layout/preview.h"
#include "image/steps/transform.h"
#include "system/file_identity.h"
#include "system/set_manifest.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFontName = "font_16x24";

// Beside the picture, its extension replaced: "c" for the text formats, as
// the menu names its file, "bin" for the bare bytes, "png" for the preview.
std::string beside(const std::string& input, std::string_view extension)
{
    std::string name = output_name_for(input);
    name.replace(name.size() - 1, 1, extension);
    return name;
}

std::string extension_of(data_format format)
{
    return format == data_format::bin ? "bin" : "c";
}

std::string stem_of(const std::string& input)
{
    if (is_stdio(input)) return "stdin";
    return fs::path(input).stem().string();
}

// One name for each file, whether it exists yet or not: absolute, with "."
// and ".." and the links of its existing part resolved. Worked out once per
// path, so a batch of many pictures costs no more than its length.
std::string file_key(const std::string& path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    const fs::path resolved = fs::weakly_canonical(absolute, error);
    return (error ? absolute : resolved).lexically_normal().string();
}

// The key of a file as file_key gives it, faster for a batch: its files
// mostly share a few directories, so each directory is resolved once (kept in
// `directory_keys`), and a file that is no link (`no_link`: known to be none)
// adds its name to that.
std::string batch_file_key(std::map<std::string, std::string>& directory_keys, const std::string& path,
                           bool no_link)
{
    const fs::path file(path);
    const fs::path name = file.filename();
    std::error_code error;
    if (name.empty() || name == "." || name == ".." ||
        (!no_link && fs::is_symlink(fs::symlink_status(file, error))))
        return file_key(path);
    const std::string directory = file.parent_path().string();
    auto known = directory_keys.find(directory);
    if (known == directory_keys.end())
        known = directory_keys.emplace(directory, file_key(directory.empty() ? "." : directory)).first;
    return (fs::path(known->second) / name).lexically_normal().string();
}

// A file that exists and is neither a regular file nor a directory: a
// device, a FIFO, a socket. A set of outputs whose first file is one would
// write it and make NAME.h or NAME.init beside it (/dev/null.h).
bool is_special_file(const std::string& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    return !error && fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status);
}

// Two outputs of the same file, or an output that is one of the files
// read, `read`; and C data (a source and its header) on standard output
// or on a special file.
std::optional<std::string> clash_of(const std::vector<std::string>& read, data_format format,
                                    const std::vector<planned_output>& plans)
{
    std::map<std::string, std::string> directory_keys;
    // A file that is there and no link is known by one look at it; one that
    // is missing by its resolved path.
    const auto key_of = [&](const std::string& path) {
        const path_look look = look_at_path(path);
        if (look.found == path_look::kind::file) return look.key;
        const bool missing = look.found == path_look::kind::missing;
        const std::string resolved = batch_file_key(directory_keys, path, missing);
        return missing ? resolved : file_identity_key(resolved);
    };
    std::set<std::string> inputs;
    for (const std::string& input : read) {
        if (!is_stdio(input)) inputs.insert(key_of(input));
    }
    std::set<std::string> outputs;
    for (const planned_output& plan : plans) {
        if (is_stdio(plan.source) && format == data_format::c_source)
            return std::string(cli_texts::stdout_needs_array);
        if (!plan.header.empty() && !is_includable(fs::path(plan.header).filename().string()))
            return std::string(cli_texts::header_not_includable) + plan.header;
        if ((!plan.header.empty() || !plan.init.empty()) && is_special_file(plan.source))
            return std::string(cli_texts::set_on_special_file) + plan.source;
        for (const std::string* output :
             {&plan.source, &plan.header, &plan.preview, &plan.init, &plan.display_on, &plan.manifest}) {
            if (output->empty() || is_stdio(*output)) continue;
            const std::string key = key_of(*output);
            if (!outputs.insert(key).second) return std::string(cli_texts::same_output) + *output;
            if (inputs.count(key) != 0) return std::string(cli_texts::output_is_input) + *output;
        }
    }
    return std::nullopt;
}

// A path that names a directory to put the outputs in: one that exists, or
// one ending in a separator ("gen/"), which a make rule writes before the
// directory's first file does.
bool names_directory(const std::string& path)
{
    std::error_code error;
    return !path.empty() && (!fs::path(path).has_filename() || fs::is_directory(path, error));
}

// `given` for one input; the file for `input` in the directory `given` for
// several, or when it names one; beside the input without it.
std::string placed(const std::optional<std::string>& given, bool several, const std::string& input,
                   std::string_view extension)
{
    const std::string own = is_stdio(input) ? std::string(kStdio) : beside(input, extension);
    if (!given) return own;
    if (!several && !names_directory(*given)) return *given;
    const std::string file_name =
        is_stdio(input) ? "stdin." + std::string(extension) : fs::path(own).filename().string();
    return (fs::path(*given) / file_name).string();
}

planned_output plan_for_image(const image_options& opts, const std::string& input)
{
    const bool several = opts.inputs.size() > 1;
    planned_output plan;
    plan.input = input;
    plan.source = placed(opts.output, several, input, extension_of(opts.format));
    if (opts.format == data_format::c_source && !is_stdio(plan.source))
        plan.header = header_name_for(plan.source);
    if (opts.preview) plan.preview = placed(opts.preview, several, is_stdio(input) ? "stdin" : input, "png");
    // Bytes and their preview, both files: a set that bare bytes cannot vouch for.
    if (opts.format == data_format::bin && opts.preview && !is_stdio(plan.source) && !is_stdio(plan.preview))
        plan.manifest = manifest_path_for(plan.source);
    // A picture from standard input is named after its output, the one name
    // the user gave it.
    plan.name = opts.name.value_or(c_identifier_from(stem_of(is_stdio(input) ? plan.source : input)));
    return plan;
}

// What the size a header states already tells: a crop outside the picture,
// a resize or a preview past the size limit are a wrong command line, found
// before anything is decoded or written. A picture that is itself too large
// is left to its reader, which says so.
std::optional<std::string> stated_size_error(const image_options& opts)
{
    if (!opts.picture.transforms.crop && !opts.picture.transforms.resize && !opts.preview)
        return std::nullopt;
    for (const std::string& input : opts.inputs) {
        if (is_stdio(input)) continue;
        const auto size = stated_size(input);
        if (!size || !within_size_limit(size->first, size->second)) continue;
        const transform_check check = check_transforms(opts.picture.transforms, size->first, size->second);
        if (check.error == transform_error::crop_outside || check.error == transform_error::too_large)
            return input + ": " + transform_error_text(check);
        if (check.error == transform_error::none && opts.preview &&
            !preview_fits(static_cast<std::uint32_t>(check.size.width),
                          static_cast<std::uint32_t>(check.size.height), opts.preview_scale))
            return input + ": " + std::string(cli_texts::preview_too_large);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> plan_outputs(const image_options& opts, std::vector<planned_output>& plans)
{
    if (std::optional<std::string> error = stated_size_error(opts)) return error;
    const bool several = opts.inputs.size() > 1;
    if (several && opts.name) return std::string(cli_texts::name_with_several);
    std::error_code error;
    if (several && opts.output && !fs::is_directory(*opts.output, error))
        return std::string(cli_texts::output_not_directory) + *opts.output;
    if (several && opts.preview && !fs::is_directory(*opts.preview, error))
        return std::string(cli_texts::preview_not_directory) + *opts.preview;
    if (std::count(opts.inputs.begin(), opts.inputs.end(), std::string(kStdio)) > 1)
        return std::string(cli_texts::stdin_twice);
    // A picture from standard input with -f c and no -o would go to standard
    // output, which a C pair cannot; the user typed no "-o -" to be told of.
    if (opts.format == data_format::c_source && !opts.output &&
        std::count(opts.inputs.begin(), opts.inputs.end(), std::string(kStdio)) > 0)
        return std::string(cli_texts::stdin_c_needs_output);
    for (const std::string& input : opts.inputs) plans.push_back(plan_for_image(opts, input));
    return clash_of(opts.inputs, opts.format, plans);
}

// The font file's own name, for the files made from it, with the pixel
// height of an outline font ("DejaVuSans.ttf" at 24 gives DejaVuSans_24):
// output files keep the input's name, and only the C symbol is changed to
// be one.
namespace {

std::string font_file_stem_of(const font_options& opts)
{
    if (opts.bdf) return stem_of(*opts.bdf);
    if (opts.ttf) return stem_of(*opts.ttf) + "_" + std::to_string(opts.size);
    // The built-in font halved for the CGRAM: cgram_8x8, cgram_8x16.
    if (opts.cgram_rows != 0) return "cgram_8x" + std::to_string(opts.cgram_rows);
    return std::string(kFontName);
}

// The built-in font's name, or one made from the font file's.
std::string font_name_of(const font_options& opts)
{
    return opts.bdf || opts.ttf || opts.cgram_rows != 0 ? c_identifier_from(font_file_stem_of(opts))
                                                        : std::string(kFontName);
}

}  // namespace

std::optional<std::string> plan_outputs(const font_options& opts, std::vector<planned_output>& plans)
{
    planned_output plan;
    plan.input = opts.bdf.value_or(opts.ttf.value_or(""));
    plan.name = opts.name.value_or(font_name_of(opts));
    const bool c_format = opts.format == font_format::c;
    // The built-in font's array file keeps the menu's name.
    const std::string array_name = plan.input.empty() && opts.cgram_rows == 0
                                       ? std::string(font_texts::file_name)
                                       : font_file_stem_of(opts) + ".txt";
    const std::string own_name = c_format                          ? font_file_stem_of(opts) + ".c"
                                 : opts.format == font_format::bdf ? font_file_stem_of(opts) + ".bdf"
                                                                   : array_name;
    plan.source = opts.output.value_or(own_name);
    if (names_directory(plan.source)) plan.source = (fs::path(plan.source) / own_name).string();
    if (c_format && !is_stdio(plan.source)) plan.header = header_name_for(plan.source);
    plans.push_back(plan);
    std::vector<std::string> fonts;
    for (const std::optional<std::string>& font : {opts.bdf, opts.ttf}) {
        if (font) fonts.push_back(*font);
    }
    return clash_of(fonts, c_format ? data_format::c_source : data_format::array_text, plans);
}

std::optional<std::string> plan_outputs(const decode_options& opts, std::vector<planned_output>& plans)
{
    planned_output plan;
    plan.input = opts.inputs.front();
    plan.preview = opts.output;
    if (names_directory(plan.preview))
        plan.preview = (fs::path(plan.preview) / (stem_of(plan.input) + ".png")).string();
    // decode --capture --log-out: the bus log beside the picture.
    if (opts.log_out) plan.source = *opts.log_out;
    plans.push_back(plan);
    return clash_of(opts.inputs, data_format::array_text, plans);
}

screen_request screen_request_of(const screen_options& opts)
{
    screen_request request;
    request.width = opts.width;
    request.height = opts.height;
    request.bits_per_pixel = opts.picture.format.bits_per_pixel;
    request.layer_count = static_cast<unsigned>(opts.layers.size());
    request.mix = opts.mix;
    request.stride = opts.stride;
    request.memory_bytes = opts.memory_bytes;
    request.tcr = opts.tcr;
    if (opts.clock_khz) request.clock = clock_request{*opts.clock_khz, opts.clock_divisor};
    request.frame_rate = opts.frame_rate;
    request.virtual_size = opts.virtual_size;
    // The text's characters are known once it is read; until then none.
    if (opts.text1) request.text1 = text_request{opts.text_cell_height, 0, opts.text_cell_height == 8};
    return request;
}

std::optional<std::string> plan_outputs(const screen_options& opts, std::vector<planned_output>& plans)
{
    planned_output plan;
    plan.input = opts.layers.front();
    plan.source = *opts.output;
    if (is_stdio(plan.source)) return std::string(cli_texts::screen_no_stdout);
    if (names_directory(plan.source))
        plan.source = (fs::path(plan.source) /
                       (stem_of(plan.input) + (opts.format == data_format::bin ? ".vram" : ".c")))
                          .string();
    if (opts.format == data_format::c_source) {
        plan.header = header_name_for(plan.source);
    } else {
        plan.init = fs::path(plan.source).replace_extension("init").string();
        plan.display_on = fs::path(plan.source).replace_extension("on").string();
        plan.manifest = manifest_path_for(plan.source);
    }
    if (opts.preview) plan.preview = *opts.preview;
    plan.name = opts.name.value_or(c_identifier_from(stem_of(plan.source)));
    const screen_request request = screen_request_of(opts);
    const layout_result layout = plan_screen(request);
    if (layout.error != layout_error::none) return plan.source + ": " + layout_error_text(layout, request);
    if (opts.preview && !preview_fits(opts.width, opts.height, opts.preview_scale))
        return plan.preview + ": " + std::string(cli_texts::preview_too_large);
    if (std::count(opts.layers.begin(), opts.layers.end(), std::string(kStdio)) > 1)
        return std::string(cli_texts::stdin_twice);
    plans.push_back(plan);
    return clash_of(opts.layers, opts.format, plans);
}

std::optional<std::string> plan_outputs(const anim_options& opts, std::vector<planned_output>& plans)
{
    planned_output plan;
    plan.input = opts.inputs.front();
    const bool bin = opts.format == data_format::bin;
    plan.source = placed(opts.output, false, plan.input, bin ? "anim" : "c");
    if (is_stdio(plan.source)) return std::string(cli_texts::anim_no_stdout);
    if (bin) {
        // With a preview, two files: the manifest says they are one set.
        if (opts.preview) plan.manifest = manifest_path_for(plan.source);
    } else {
        plan.header = header_name_for(plan.source);
    }
    if (opts.preview) plan.preview = *opts.preview;
    if (is_stdio(plan.preview)) return std::string(cli_texts::anim_no_stdout);
    plan.name = opts.name.value_or(c_identifier_from(stem_of(plan.source)));
    if (opts.preview && !preview_fits(opts.width, opts.height, opts.preview_scale))
        return plan.preview + ": " + std::string(cli_texts::preview_too_large);
    if (std::count(opts.inputs.begin(), opts.inputs.end(), std::string(kStdio)) > 1)
        return std::string(cli_texts::stdin_twice);
    plans.push_back(plan);
    return clash_of(opts.inputs, opts.format, plans);
}

std::string header_name_for(const std::string& source)
{
    return beside(source, "h");
}
