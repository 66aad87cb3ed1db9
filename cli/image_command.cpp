#include "cli/cli_io.h"
#include "cli/cli_texts.h"
#include "cli/commands.h"
#include "console/std_streams.h"
#include "image/c_source.h"
#include "image/dither.h"
#include "image/gamma.h"
#include "image/load_bmp.h"
#include "image/pack_2bpp.h"
#include "image/picture_text.h"
#include "image/png_writer.h"
#include "image/preview.h"
#include "image/transform.h"
#include "image/write_image_array.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <variant>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A picture on standard input is read whole; beyond this it is refused
// rather than held in memory.
constexpr std::size_t kMaxStdinBytes = std::size_t{512} << 20;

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

// Luminance to levels: negate, gamma, then the thresholds or dithering.
void levels_from_luminance(const options& opts, bmp_picture& picture)
{
    if (opts.negate) negate_luminance(picture.pixel_array);
    if (opts.gamma_hundredths != kGammaNeutralHundredths)
        apply_gamma(picture.pixel_array, make_gamma_table(opts.gamma_hundredths));
    dither_levels(picture.pixel_array, picture.width, picture.height, opts.levels, opts.dither);
}

// The packed rows as the panel takes them: inverted (set bit pairs dark, as
// the menu writes them) unless the panel is wired the other way.
std::vector<std::uint8_t> panel_bytes(std::vector<std::uint16_t> levels, std::uint32_t width,
                                      std::uint32_t height, bool invert)
{
    pack_2bpp(levels, width, height);
    const std::size_t size = std::size_t{packed_row_length(width)} * height;
    const unsigned flip = invert ? 0xFFu : 0u;
    std::vector<std::uint8_t> bytes(size);
    std::transform(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(size), bytes.begin(),
                   [flip](std::uint16_t cell) { return static_cast<std::uint8_t>((cell ^ flip) & 0xFFu); });
    return bytes;
}

std::string made_from(const std::string& input)
{
    return is_stdio(input) ? "stdin" : fs::path(input).filename().string();
}

}  // namespace

bool convert_image(const options& opts, const planned_output& plan, const cli_streams& streams)
{
    auto loaded = load_input(plan.input, streams.in);
    if (const auto* failure = std::get_if<std::string_view>(&loaded)) {
        report(streams.err, shown_name(plan.input), *failure);
        return false;
    }
    bmp_picture& picture = std::get<bmp_picture>(loaded);
    const std::uint32_t width = picture.width;
    const std::uint32_t height = picture.height;
    levels_from_luminance(opts, picture);
    const std::vector<std::uint16_t>& levels = picture.pixel_array;
    const std::vector<std::uint8_t> bytes = panel_bytes(levels, width, height, opts.invert);

    std::vector<made_file> files;
    switch (opts.format) {
        case output_format::array:
            files.push_back(text_file(plan.source, [&](text_writer& out) {
                put_image_array_lines(out, bytes, static_cast<std::uint16_t>(height),
                                      static_cast<std::uint16_t>(width), height);
            }));
            break;
        case output_format::bin:
            files.push_back(binary_file(plan.source, bytes));
            break;
        case output_format::c: {
            image_c_info info{plan.name,
                              fs::path(plan.header).filename().string(),
                              made_from(plan.input),
                              width,
                              height,
                              opts.levels,
                              opts.invert,
                              {}};
            if (width <= kPictureTextMaxWidth) info.picture = picture_text(levels, width, height, "|");
            files.push_back(text_file(
                plan.source, [info, &bytes](text_writer& out) { put_image_c_source(out, info, bytes); }));
            files.push_back(
                text_file(plan.header, [info](text_writer& out) { put_image_c_header(out, info); }));
            break;
        }
    }
    std::vector<std::uint8_t> png;
    if (!plan.preview.empty()) {
        if (!preview_fits(width, height, opts.preview_scale)) {
            report(streams.err, shown_name(plan.input), cli_texts::preview_too_large);
            return false;
        }
        png = png_of(preview_of(levels, width, height, opts.preview_scale));
        if (png.empty()) {
            report(streams.err, plan.preview, cli_texts::cannot_write);
            return false;
        }
        files.push_back(binary_file(plan.preview, png));
    }
    return write_made(files, streams);
}
