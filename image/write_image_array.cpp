#include "image/write_image_array.h"

#include "app/texts.h"
#include "console/number_text.h"
#include "console/output_file.h"
#include "image/pack_2bpp.h"

#include <string_view>

namespace {

// Plain decimal, no fill: the header values only.
std::string_view decimal_of(unsigned value, char (&digits)[8])
{
    char* end = digits + sizeof digits;
    char* start = end;
    do {
        *--start = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return {start, static_cast<std::size_t>(end - start)};
}

}  // namespace

void write_image_array(std::ostream& console, std::span<const std::uint16_t> cells, std::uint16_t height,
                       std::uint16_t width, const std::string& file_name)
{
    std::FILE* file = open_text_file(console, file_name);
    if (file == nullptr) return;
    console << texts::output_started;

    text_writer out(file);
    char digits[8];
    out.put(texts::image_file_head);
    out.put(decimal_of(height, digits));
    out.put(texts::image_height_note);
    out.put(decimal_of(width, digits));
    out.put(texts::image_width_note);
    out.put(texts::image_data_head);

    const std::size_t row_length = packed_row_length(width);
    const std::uint16_t* cell = cells.data();
    for (std::uint32_t row = 0; row < height; ++row) {
        for (std::size_t c = 0; c < row_length; ++c) out.put(hex_with_comma[~*cell++ & 0xFF]);
        out.put(texts::image_row_end);
    }
    out.put(texts::image_file_tail);

    if (close_text_file(console, file, file_name, out.finish())) console << texts::output_done;
}
