#include "cli/s1dpack.h"

#include "cli/cli_texts.h"
#include "cli/options.h"
#include "console/c_source_text.h"
#include "console/output_file.h"
#include "console/std_streams.h"
#include "font/font_array.h"
#include "font/font_c_source.h"
#include "font/font_texts.h"
#include "font/glyph_table.h"
#include "image/c_source.h"
#include "image/convert_bmp.h"
#include "image/load_bmp.h"
#include "image/pack_2bpp.h"
#include "image/quantise_levels.h"
#include "image/write_image_array.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <set>
#include <variant>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kStdio = "-";
constexpr std::string_view kFontName = "font_16x24";

// A picture on standard input is read whole; beyond this it is refused
// rather than held in memory.
constexpr std::size_t kMaxStdinBytes = std::size_t{512} << 20;

// Where one conversion writes: `source` (the array text or the C source) and,
// for the C format, `header`. A source of "-" is standard output.
struct planned_output {
    std::string input;
    std::string source;
    std::string header;
    std::string name;
};

bool is_stdio(const std::string& path)
{
    return path == kStdio;
}

// "bild.c" -> "bild.h": the header beside its source, by the same rule that
// names the source after the picture.
std::string header_name_for(const std::string& source)
{
    std::string header = output_name_for(source);
    header.back() = 'h';
    return header;
}

// Beside the picture, its extension replaced: "c" for the text formats, as
// the menu names its file, "bin" for the bare bytes.
std::string output_for(const std::string& input, output_format format)
{
    std::string name = output_name_for(input);
    if (format == output_format::bin) name.replace(name.size() - 1, 1, "bin");
    return name;
}

std::string stem_of(const std::string& input)
{
    if (is_stdio(input)) return "stdin";
    return fs::path(input).stem().string();
}

std::string shown_name(const std::string& input)
{
    return is_stdio(input) ? std::string(cli_texts::stdin_name) : input;
}

void report(std::ostream& err, const std::string& file, std::string_view text)
{
    err << cli_texts::program << ": " << file << ": " << text << '\n';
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

std::optional<std::string> plan_error(const options& opts, const std::vector<planned_output>& plans)
{
    std::set<std::string> inputs;
    for (const std::string& input : opts.inputs) {
        if (!is_stdio(input)) inputs.insert(file_key(input));
    }
    std::set<std::string> outputs;
    for (const planned_output& plan : plans) {
        if (is_stdio(plan.source) && opts.format == output_format::c)
            return std::string(cli_texts::stdout_needs_array);
        if (is_stdio(plan.source)) continue;
        for (const std::string* output : {&plan.source, &plan.header}) {
            if (output->empty()) continue;
            const std::string key = file_key(*output);
            if (!outputs.insert(key).second) return std::string(cli_texts::same_output) + *output;
            if (inputs.count(key) != 0) return std::string(cli_texts::output_is_input) + *output;
        }
    }
    return std::nullopt;
}

planned_output plan_for_image(const options& opts, const std::string& input)
{
    planned_output plan;
    plan.input = input;
    const std::string beside = is_stdio(input) ? std::string(kStdio) : output_for(input, opts.format);
    if (!opts.output) {
        plan.source = beside;
    } else if (opts.inputs.size() == 1) {
        plan.source = *opts.output;
    } else {
        const std::string file_name =
            fs::path(is_stdio(input) ? output_for("stdin", opts.format) : beside).filename().string();
        plan.source = (fs::path(*opts.output) / file_name).string();
    }
    if (opts.format == output_format::c && !is_stdio(plan.source)) plan.header = header_name_for(plan.source);
    plan.name = opts.name.value_or(c_identifier_from(stem_of(input)));
    return plan;
}

// Every output, decided before anything is read or written; or the usage
// error that the command line makes.
std::optional<std::string> plan_images(const options& opts, std::vector<planned_output>& plans)
{
    const bool several = opts.inputs.size() > 1;
    if (several && opts.name) return std::string(cli_texts::name_with_several);
    std::error_code error;
    if (several && opts.output && !fs::is_directory(*opts.output, error))
        return std::string(cli_texts::output_not_directory) + *opts.output;
    if (std::count(opts.inputs.begin(), opts.inputs.end(), std::string(kStdio)) > 1)
        return std::string(cli_texts::stdin_twice);
    for (const std::string& input : opts.inputs) plans.push_back(plan_for_image(opts, input));
    return plan_error(opts, plans);
}

std::optional<std::string> plan_font(const options& opts, std::vector<planned_output>& plans)
{
    planned_output plan;
    plan.name = opts.name.value_or(std::string(kFontName));
    const bool c_format = opts.format == output_format::c;
    plan.source = opts.output.value_or(c_format ? std::string(kFontName) + ".c" : std::string(font_texts::file_name));
    if (c_format && !is_stdio(plan.source)) plan.header = header_name_for(plan.source);
    plans.push_back(plan);
    return plan_error(opts, plans);
}

// --- reading ---------------------------------------------------------------------

std::string_view load_failure_text(bmp_error error)
{
    switch (error) {
        case bmp_error::unreadable:
            return cli_texts::unreadable;
        case bmp_error::damaged:
            return cli_texts::damaged;
        case bmp_error::compressed:
            return cli_texts::compressed;
        case bmp_error::bit_depth:
            return cli_texts::bit_depth;
        case bmp_error::too_large:
            return cli_texts::too_large;
        case bmp_error::out_of_memory:
            return cli_texts::out_of_memory;
        case bmp_error::none:
            break;
    }
    return {};
}

bool has_bmp_signature(std::span<const std::uint8_t> head)
{
    return head.size() >= 2 && head[0] == 'B' && head[1] == 'M';
}

// All of standard input; nullopt when it holds more than a picture may.
std::optional<std::vector<std::uint8_t>> read_all(std::FILE* in)
{
    set_binary_mode(in);
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, 64 * 1024> block;
    std::size_t got = 0;
    while ((got = std::fread(block.data(), 1, block.size(), in)) > 0) {
        if (bytes.size() + got > kMaxStdinBytes) return std::nullopt;
        bytes.insert(bytes.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got));
    }
    return bytes;
}

// The picture's luminance, or the reason it cannot be had.
std::variant<bmp_picture, std::string_view> load_input(const std::string& input, std::FILE* in)
{
    if (is_stdio(input)) {
        const std::optional<std::vector<std::uint8_t>> bytes = read_all(in);
        if (!bytes) return cli_texts::too_large;
        if (!has_bmp_signature(*bytes)) return cli_texts::not_bmp;
        bmp_picture picture = load_bmp(*bytes);
        if (picture.error != bmp_error::none) return load_failure_text(picture.error);
        return picture;
    }
    std::array<std::uint8_t, 2> head{};
    std::size_t head_size = 0;
    std::error_code error;
    if (fs::is_regular_file(input, error)) {
        if (std::FILE* file = std::fopen(input.c_str(), "rb")) {
            head_size = std::fread(head.data(), 1, head.size(), file);
            std::fclose(file);
        }
    }
    bmp_picture picture = load_bmp_file(input);
    if (picture.error == bmp_error::unreadable) return cli_texts::unreadable;
    if (!has_bmp_signature({head.data(), head_size})) return cli_texts::not_bmp;
    if (picture.error != bmp_error::none) return load_failure_text(picture.error);
    return picture;
}

// --- writing ---------------------------------------------------------------------

// The menu's gray-level choice for a number of levels: 2 -> 0, 3 -> 1, 4 -> 2.
unsigned gray_choice_for(unsigned levels)
{
    return levels - 2;
}

bool write_to_stdout(std::FILE* out, const std::function<void(text_writer&)>& put)
{
    text_writer writer(out);
    put(writer);
    return writer.finish() && std::fflush(out) == 0;
}

std::function<bool(std::FILE*)> text_job(std::function<void(text_writer&)> put)
{
    return [put = std::move(put)](std::FILE* file) {
        text_writer writer(file);
        put(writer);
        return writer.finish();
    };
}

// Writes `source` (and `header`, when set), reporting a failure.
bool write_planned(const planned_output& plan, const cli_streams& streams,
                   const std::function<void(text_writer&)>& put_source,
                   const std::function<void(text_writer&)>& put_header)
{
    if (is_stdio(plan.source)) {
        if (write_to_stdout(streams.out, put_source)) return true;
        report(streams.err, std::string(cli_texts::stdin_name), cli_texts::cannot_write);
        return false;
    }
    std::vector<output_job> jobs;
    jobs.push_back({plan.source, true, text_job(put_source)});
    if (!plan.header.empty()) jobs.push_back({plan.header, true, text_job(put_header)});
    const outputs_written written = write_outputs(jobs);
    if (written.result == write_result::written) return true;
    report(streams.err, written.failed_path,
           written.result == write_result::open_failed ? cli_texts::cannot_create : cli_texts::cannot_write);
    return false;
}

// The packed rows as the panel takes them: inverted (set bit pairs dark, as
// the menu writes them) unless the panel is wired the other way.
std::vector<std::uint8_t> panel_bytes(std::span<const std::uint16_t> packed, bool invert)
{
    const unsigned flip = invert ? 0xFFu : 0u;
    std::vector<std::uint8_t> bytes(packed.size());
    std::transform(packed.begin(), packed.end(), bytes.begin(),
                   [flip](std::uint16_t cell) { return static_cast<std::uint8_t>((cell ^ flip) & 0xFFu); });
    return bytes;
}

bool write_planned_binary(const planned_output& plan, const cli_streams& streams,
                          std::span<const std::uint8_t> bytes)
{
    const auto put = [bytes](std::FILE* file) {
        return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    };
    if (is_stdio(plan.source)) {
        set_binary_mode(streams.out);
        if (put(streams.out) && std::fflush(streams.out) == 0) return true;
        report(streams.err, std::string(cli_texts::stdin_name), cli_texts::cannot_write);
        return false;
    }
    const outputs_written written = write_outputs({{plan.source, false, put}});
    if (written.result == write_result::written) return true;
    report(streams.err, written.failed_path,
           written.result == write_result::open_failed ? cli_texts::cannot_create : cli_texts::cannot_write);
    return false;
}

bool convert_image(const options& opts, const planned_output& plan, const cli_streams& streams)
{
    auto loaded = load_input(plan.input, streams.in);
    if (const auto* failure = std::get_if<std::string_view>(&loaded)) {
        report(streams.err, shown_name(plan.input), *failure);
        return false;
    }
    bmp_picture& picture = std::get<bmp_picture>(loaded);
    quantise_levels(picture.pixel_array, gray_choice_for(opts.levels));
    pack_2bpp(picture.pixel_array, picture.width, picture.height);
    const std::size_t packed_size = std::size_t{packed_row_length(picture.width)} * picture.height;
    const std::vector<std::uint8_t> bytes =
        panel_bytes(std::span<const std::uint16_t>(picture.pixel_array).first(packed_size), opts.invert);

    switch (opts.format) {
        case output_format::array:
            return write_planned(plan, streams, [&](text_writer& out) {
                put_image_array_lines(out, bytes, static_cast<std::uint16_t>(picture.height),
                                      static_cast<std::uint16_t>(picture.width), picture.height);
            }, {});
        case output_format::bin:
            return write_planned_binary(plan, streams, bytes);
        case output_format::c:
            break;
    }
    const image_c_info info{plan.name, fs::path(plan.header).filename().string(),
                            is_stdio(plan.input) ? "stdin" : fs::path(plan.input).filename().string(),
                            picture.width, picture.height, opts.levels, opts.invert};
    return write_planned(plan, streams, [&](text_writer& out) { put_image_c_source(out, info, bytes); },
                         [&](text_writer& out) { put_image_c_header(out, info); });
}

bool convert_font(const options& opts, const planned_output& plan, const cli_streams& streams)
{
    std::vector<std::uint16_t> words(kGlyphTableSize);
    for (std::size_t i = 0; i < kGlyphTableSize; ++i) words[i] = expand_to_2bpp(glyph_table[i]);
    if (opts.format == output_format::array) {
        return write_planned(plan, streams, [&](text_writer& out) { put_font_array(out, words); }, {});
    }
    const std::string header_file = fs::path(plan.header).filename().string();
    return write_planned(plan, streams,
                         [&](text_writer& out) { put_font_c_source(out, plan.name, header_file, words); },
                         [&](text_writer& out) { put_font_c_header(out, plan.name); });
}

}  // namespace

int run_s1dpack(std::span<const std::string> args, const cli_streams& streams)
{
    const parsed_command_line parsed = parse_command_line(args);
    if (!parsed.run) {
        std::fputs(parsed.out_text.c_str(), streams.out);
        std::fflush(streams.out);
        streams.err << parsed.err_text;
        return parsed.exit_status;
    }
    const options& opts = *parsed.run;
    if (opts.name && !is_c_identifier(*opts.name)) {
        streams.err << usage_error_text(std::string(cli_texts::bad_name) + *opts.name);
        return 2;
    }
    std::vector<planned_output> plans;
    const std::optional<std::string> usage =
        opts.command == cli_command::image ? plan_images(opts, plans) : plan_font(opts, plans);
    if (usage) {
        streams.err << usage_error_text(*usage);
        return 2;
    }
    bool all_written = true;
    for (const planned_output& plan : plans) {
        const bool written = opts.command == cli_command::image ? convert_image(opts, plan, streams)
                                                                : convert_font(opts, plan, streams);
        all_written = written && all_written;
    }
    return all_written ? 0 : 1;
}
