#include "image/c_source.h"

#include "console/c_source_text.h"
#include "image/layouts.h"
#include "image/pack_2bpp.h"

#include <vector>


namespace {

// Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about a chain
// of + on string literals.
std::string comment_of(const image_c_info& info)
{
    std::string comment = info.made_from;
    comment += ": ";
    comment += std::to_string(info.width);
    comment += " x ";
    comment += std::to_string(info.height);
    comment += " pixels, ";
    comment += std::to_string(info.levels);
    comment += " gray levels, made by s1dpack.\n";
    if (info.planes) {
        comment += "Two planes of 1 bit a pixel, 8 pixels a byte, the first in bit 7: plane1 holds\n"
                   "the high bit and plane0 the low bit of each pixel's 2-bit value;\n";
    } else {
        comment += "2 bits a pixel, 4 pixels a byte, the first pixel in the high bits (7..6);\n";
    }
    comment += info.inverted ? "11 is the darkest level, 00 the brightest." : "00 is the darkest level, 11 the brightest.";
    comment += " One picture row a line.";
    if (!info.picture.empty()) {
        comment += "\n\nThe picture, brightest to darkest level: ' ' '.' '+' '#'\n\n";
        comment += info.picture;
    }
    return comment;
}

// The arrays of the pair: one of packed rows, or the two planes, high bits
// first.
struct c_array {
    std::string name;
    std::string row_macro;
};

std::vector<c_array> arrays_of(const image_c_info& info)
{
    const std::string macro = macro_prefix(info.name);
    if (!info.planes) return {{info.name, macro + "_ROW_BYTES"}};
    return {{info.name + "_plane1", macro + "_PLANE_BYTES"}, {info.name + "_plane0", macro + "_PLANE_BYTES"}};
}

void put_declarator(text_writer& out, const image_c_info& info, const c_array& array)
{
    out.put("const uint8_t ");
    out.put(array.name);
    out.put("[");
    out.put(macro_prefix(info.name));
    out.put("_HEIGHT * ");
    out.put(array.row_macro);
    out.put("]");
}

std::size_t row_bytes_of(const image_c_info& info)
{
    return info.planes ? plane_row_bytes(info.width) : packed_row_length(info.width);
}

}  // namespace

void put_image_c_header(text_writer& out, const image_c_info& info)
{
    const std::string macro = macro_prefix(info.name);
    image_c_info without_picture = info;  // the picture is for the source's reader
    without_picture.picture.clear();
    put_header_start(out, info.name, comment_of(without_picture));
    put_define(out, macro, "WIDTH", info.width);
    put_define(out, macro, "HEIGHT", info.height);
    put_define(out, macro, info.planes ? "PLANE_BYTES" : "ROW_BYTES", row_bytes_of(info));
    put_define(out, macro, "LEVELS", info.levels);
    out.put("\n");
    for (const c_array& array : arrays_of(info)) {
        out.put("extern ");
        put_declarator(out, info, array);
        out.put(";\n");
    }
    put_header_end(out, info.name);
}

void put_image_c_source(text_writer& out, const image_c_info& info, std::span<const std::uint8_t> bytes)
{
    put_source_start(out, comment_of(info), info.header_file_name);
    const std::size_t row_length = row_bytes_of(info);
    std::size_t at = 0;
    bool first = true;
    for (const c_array& array : arrays_of(info)) {
        if (!first) out.put("\n");
        first = false;
        put_declarator(out, info, array);
        out.put(" S1DPACK_STORAGE = {\n");
        for (std::uint32_t r = 0; r < info.height; ++r, at += row_length) {
            put_byte_line(out, bytes.subspan(at, row_length));
        }
        out.put("};\n");
    }
}
