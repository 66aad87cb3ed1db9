#include "image/c_source.h"

#include "console/c_source_text.h"
#include "image/pack_2bpp.h"

#include <algorithm>
#include <vector>

namespace {

std::string comment_of(const image_c_info& info)
{
    return info.made_from + ": " + std::to_string(info.width) + " x " + std::to_string(info.height) +
           " pixels, " + std::to_string(info.levels) +
           " gray levels, made by s1dpack.\n"
           "2 bits a pixel, 4 pixels a byte, the first pixel in the high bits (7..6);\n"
           "11 is the darkest level, 00 the brightest. One picture row a line.";
}

std::string extent_of(const image_c_info& info)
{
    const std::string macro = macro_prefix(info.name);
    return "[" + macro + "_HEIGHT * " + macro + "_ROW_BYTES]";
}

}  // namespace

void put_image_c_header(text_writer& out, const image_c_info& info)
{
    const std::string macro = macro_prefix(info.name);
    put_header_start(out, info.name, comment_of(info));
    put_define(out, macro, "WIDTH", info.width);
    put_define(out, macro, "HEIGHT", info.height);
    put_define(out, macro, "ROW_BYTES", packed_row_length(info.width));
    put_define(out, macro, "LEVELS", info.levels);
    out.put("\n");
    out.put("extern const uint8_t ");
    out.put(info.name);
    out.put(extent_of(info));
    out.put(";\n");
    put_header_end(out, info.name);
}

void put_image_c_source(text_writer& out, const image_c_info& info, std::span<const std::uint16_t> cells)
{
    put_source_start(out, comment_of(info), info.header_file_name);
    out.put("const uint8_t ");
    out.put(info.name);
    out.put(extent_of(info));
    out.put(" S1DPACK_STORAGE = {\n");
    const std::size_t row_length = packed_row_length(info.width);
    std::vector<std::uint8_t> row(row_length);
    for (std::uint32_t r = 0; r < info.height; ++r) {
        // Inverted as in the image array file: a set bit pair is dark.
        const std::uint16_t* packed = cells.data() + std::size_t{r} * row_length;
        std::transform(packed, packed + row_length, row.begin(),
                       [](std::uint16_t cell) { return static_cast<std::uint8_t>(~cell & 0xFFu); });
        put_byte_line(out, row);
    }
    out.put("};\n");
}
