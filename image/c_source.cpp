#include "image/c_source.h"

#include "console/c_source_text.h"
#include "image/pack_2bpp.h"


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
    comment += "2 bits a pixel, 4 pixels a byte, the first pixel in the high bits (7..6);\n";
    comment += info.inverted ? "11 is the darkest level, 00 the brightest." : "00 is the darkest level, 11 the brightest.";
    comment += " One picture row a line.";
    if (!info.picture.empty()) {
        comment += "\n\nThe picture, brightest to darkest level: ' ' '.' '+' '#'\n\n";
        comment += info.picture;
    }
    return comment;
}

std::string extent_of(const image_c_info& info)
{
    const std::string macro = macro_prefix(info.name);
    std::string extent = "[";
    extent += macro;
    extent += "_HEIGHT * ";
    extent += macro;
    extent += "_ROW_BYTES]";
    return extent;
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
    put_define(out, macro, "ROW_BYTES", packed_row_length(info.width));
    put_define(out, macro, "LEVELS", info.levels);
    out.put("\n");
    out.put("extern const uint8_t ");
    out.put(info.name);
    out.put(extent_of(info));
    out.put(";\n");
    put_header_end(out, info.name);
}

void put_image_c_source(text_writer& out, const image_c_info& info, std::span<const std::uint8_t> bytes)
{
    put_source_start(out, comment_of(info), info.header_file_name);
    out.put("const uint8_t ");
    out.put(info.name);
    out.put(extent_of(info));
    out.put(" S1DPACK_STORAGE = {\n");
    const std::size_t row_length = packed_row_length(info.width);
    for (std::uint32_t r = 0; r < info.height; ++r) put_byte_line(out, bytes.subspan(r * row_length, row_length));
    out.put("};\n");
}
