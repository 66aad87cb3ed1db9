#include "font/font_file.h"

#include "font/bdf_reader.h"
#include "font/font_cells.h"
#include "font/ttf_reader.h"

#include <utility>

std::variant<font_bitmaps, std::string> font_file_glyphs(std::span<const std::uint8_t> file,
                                                         const font_file_request& request,
                                                         const std::vector<std::uint32_t>& wanted)
{
    if (request.kind == font_file_kind::bdf) {
        bdf_font font = read_bdf(file, wanted);
        if (font.error != bdf_error::none) return bdf_message(font);
        // BDF ink is level 3, the ink of sixteen levels 15.
        if (request.bits_per_pixel == 4) widen_to_sixteen_levels(font.font);
        return std::move(font.font);
    }
    ttf_font font = read_ttf(file, wanted, request.ttf_size, static_cast<int>(request.levels));
    if (font.error != ttf_error::none) return ttf_message(font);
    return std::move(font.font);
}

std::variant<font_bitmaps, std::string> one_bit_font_glyphs(std::span<const std::uint8_t> file,
                                                            font_file_kind kind, std::int32_t ttf_size,
                                                            const std::vector<std::uint32_t>& wanted)
{
    return font_file_glyphs(file, {kind, ttf_size, 2, 1}, wanted);
}
