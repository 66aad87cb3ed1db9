#include "image/convert_bmp.h"

#include "image/convert_job.h"
#include "image/formats/load_bmp.h"
#include "image/layout/pack.h"
#include "image/layout/write_image_array.h"
#include "image/picture/image_texts.h"
#include "image/steps/quantise_levels.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace {

std::string_view refusal_text(bmp_error error)
{
    switch (error) {
        case bmp_error::damaged:
            return image_texts::bmp_damaged;
        case bmp_error::compressed:
            return image_texts::bmp_compressed;
        case bmp_error::bit_depth:
            return image_texts::bmp_bit_depth;
        case bmp_error::too_large:
            return image_texts::bmp_too_large;
        case bmp_error::out_of_memory:
            return image_texts::out_of_memory;
        case bmp_error::unreadable:
        case bmp_error::none:
            break;
    }
    return {};
}

// The typed gray-level choice, or nullopt (after the refusal) when it is
// none of 0, 1, 2. Typing no number at all means 0, as "%d" leaves it.
std::optional<unsigned> ask_gray_choice(console_input& console_in, std::ostream& console)
{
    console << image_texts::gray_menu;
    const std::int64_t typed = console_in.read_decimal().value_or(0);
    if (typed < 0 || typed > kMaxGrayChoice) {
        console << image_texts::gray_refused;
        return std::nullopt;
    }
    return static_cast<unsigned>(typed);
}

bool same_file(const std::string& a, const std::string& b)
{
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

// The menu writes its one file as its dialogue does, printing every message
// itself, so the failure returned says nothing more.
std::optional<output_failure> write_announced(std::ostream& console, const std::vector<output_job>& files)
{
    const output_job& file = files.front();
    if (!write_announced_file(console, file.path, file.write)) return output_failure{file.path, {}};
    return std::nullopt;
}

}  // namespace

std::string output_name_for(std::string_view path)
{
    const std::size_t name_start = path.find_last_of("/\\") + 1;  // npos + 1 == 0
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string_view::npos || dot < name_start) return std::string(path) + ".c";
    return std::string(path.substr(0, dot + 1)) + "c";
}

void convert_bmp(console_input& console_in, std::ostream& console, std::string_view path)
{
    const std::string input_path(path);
    bmp_picture picture = load_bmp_file(input_path);
    // Also a file that changed while it was read: it could not be loaded as
    // one picture.
    if (picture.error == bmp_error::unreadable) {
        console << image_texts::load_failed << image_texts::closing;
        console_in.read_char();  // the user acknowledges with Enter
        return;
    }
    if (picture.error != bmp_error::none) {
        console << refusal_text(picture.error);
        return;
    }

    const std::optional<unsigned> choice = ask_gray_choice(console_in, console);
    if (!choice) return;
    if (!packable_width(picture.width)) {
        console << image_texts::npad_refused;
        return;
    }
    const std::string output_name = output_name_for(path);
    if (same_file(input_path, output_name)) {
        console << image_texts::same_file;
        return;
    }
    // The menu's thresholds, packed and inverted, as an array text: the
    // levels, packing and text in one pass over each row, on every core.
    convert_job job;
    job.input.held = held_luminance{picture.pixel_array, picture.width, picture.height};
    job.levels.levels = *choice + 2;  // the level count the choice keeps, as gray_choice_of reads it
    job.data.path = output_name;
    run_convert_job(job,
                    [&](const std::vector<output_job>& files) { return write_announced(console, files); });
}
