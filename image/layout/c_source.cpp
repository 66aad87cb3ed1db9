/*
 * Writes a picture as C text, a header of macros and declarations and a source with the bytes,
 * both through a text_writer. The two entry points open with the same descriptive comment and then
 * part on is_stream(): a stream is one array, while plain bytes become one array of rows or one
 * per plane. arrays_of and put_declarator serve both files, so that declarations and definitions
 * agree in name, order and extent. Rows are turned into text in blocks on several threads but
 * reach the writer in order.
 */
#include "image/layout/c_source.h"

#include "c_text/c_fields.h"
#include "c_text/c_source_text.h"
#include "c_text/crc16_text.h"
#include "image/layout/layouts.h"
#include "image/layout/picture_text.h"

#include "system/parallel_rows.h"
#include "system/thread_policy.h"

#include <algorithm>
#include <vector>

namespace {

// More than the text around the arrays of a source file takes, in the room
// set aside for the file.
constexpr std::uint64_t kReservedAround = 64 * 1024;

// Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about a chain
// of + on string literals.
// How the bytes hold the pixels, for the comment.
std::string layout_note(const image_c_info& info)
{
    // One bit a pixel needs no plane case, as its single plane is the packed rows. The default
    // stands for 2 bits.
    switch (info.format.bits_per_pixel) {
        case 1:
            return "1 bit a pixel, 8 pixels a byte, the first pixel in bit 7;\n";
        case 4:
            if (info.format.planes) {
                return "Four planes of 1 bit a pixel, 8 pixels a byte, the first in bit 7: plane3\n"
                       "holds the highest bit and plane0 the lowest of each pixel's 4-bit value;\n";
            }
            return "4 bits a pixel, 2 pixels a byte, the first pixel in the high bits (7..4);\n";
        default:
            if (info.format.planes) {
                return "Two planes of 1 bit a pixel, 8 pixels a byte, the first in bit 7: plane1 holds\n"
                       "the high bit and plane0 the low bit of each pixel's 2-bit value;\n";
            }
            return "2 bits a pixel, 4 pixels a byte, the first pixel in the high bits (7..6);\n";
    }
}

// The darkest and brightest codes, as the comment names them.
std::string ends_note(const image_c_info& info)
{
    // One digit for each bit of a code: at 2 bits, inverted, the sentence reads "11 is the darkest
    // level, 00 the brightest."
    const std::string all_set(info.format.bits_per_pixel, '1');
    const std::string none_set(info.format.bits_per_pixel, '0');
    return info.format.invert ? all_set + " is the darkest level, " + none_set + " the brightest."
                              : none_set + " is the darkest level, " + all_set + " the brightest.";
}

// The characters of the picture in the comment, brightest first.
std::string picture_key(const image_c_info& info)
{
    if (info.format.bits_per_pixel == 1) return "' ' '#'";
    // The key follows the bits a pixel and not the levels in use, so a 2-bit picture of 2 or 3
    // levels still lists four characters.
    if (info.format.bits_per_pixel != 4) return "' ' '.' '+' '#'";
    std::string key;
    for (const char c : kSixteenLevelChars) {
        if (!key.empty()) key += ' ';
        key += '\'';
        key += c;
        key += '\'';
    }
    return key;
}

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
    comment += layout_note(info);
    comment += ends_note(info);
    // Three cases: plain rows, a stream that holds the bytes as they are, and a compressed one.
    // The scheme's name also completes the decoder's name, so both come from compression_name.
    if (!info.is_stream()) {
        comment += " One picture row a line.";
    } else if (info.scheme == compression::none) {
        comment += "\nOne stream, not compressed: no scheme made it smaller.";
    } else {
        comment += "\nCompressed (";
        comment += compression_name(info.scheme);
        comment += "): decode with s1dpack_unpack_";
        comment += compression_name(info.scheme);
        comment += " of s1dpack/unpack.h.";
    }
    // Said only when the stride really widens the rows: 6 pixels at 2 bits take 2 bytes, so a
    // stride of 2 adds no note and one of 4 does.
    if (info.format.stride != 0 && info.format.stride != picture_row_bytes(info.format, info.width)) {
        comment += "\nEach row takes ";
        comment += std::to_string(info.format.stride);
        comment += " bytes; those after the picture's hold the brightest level.";
    }
    // An empty picture leaves out the whole section, which is how the header gets the same comment
    // without the drawing.
    if (!info.picture.empty()) {
        comment += "\n\nThe picture, brightest to darkest level: ";
        comment += picture_key(info);
        comment += "\n\n";
        comment += info.picture;
    }
    return comment;
}

// The arrays of the pair: one of packed rows, or the two planes, high bits
// first.
struct c_array {
    std::string name;
    // Names the macro for the bytes of one row of this array; put_declarator multiplies it by the
    // height.
    std::string row_macro;
};

std::vector<c_array> arrays_of(const image_c_info& info)
{
    const std::string macro = macro_prefix(info.name);
    if (!info.format.planes) return {{info.name, c_fields::macro_of(macro, c_fields::row_bytes)}};
    std::vector<c_array> arrays;
    // The test comes before the decrement takes effect, so the unsigned counter runs from bits - 1
    // down to 0 without wrapping. The order must match the planes in the bytes, because
    // put_image_c_source hands them out in turn.
    for (unsigned plane = info.format.bits_per_pixel; plane-- > 0;)
        arrays.push_back({info.name + std::string(c_fields::plane_array) + std::to_string(plane),
                          c_fields::macro_of(macro, c_fields::plane_bytes)});
    return arrays;
}

// Ends after the bracket, so that the header can add a semicolon and the source an initializer.
// The extent is that of one array, a single plane's rows when there are planes.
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

// Includes the stride, so the macro in the header and the line length in the source cannot differ.
std::size_t row_bytes_of(const image_c_info& info)
{
    return line_bytes(info.format, info.width);
}

// Lines are formatted on a few cores (kTextMakers) in blocks of about
// kBlockText while this thread writes the blocks before them, as the array
// text is.

// One byte line for every `row_length` bytes of `bytes`.
void put_byte_lines(text_writer& out, std::span<const std::uint8_t> bytes, std::size_t row_length)
{
    // A zero length would divide by zero below. Bytes that do not fill a whole row at the end get
    // no line.
    if (row_length == 0) return;
    const std::size_t lines = bytes.size() / row_length;
    const std::size_t line_text = byte_line_length(row_length);
    // At least one line, even when the text of a single line exceeds kBlockText; otherwise the
    // block count would divide by zero.
    const std::size_t lines_per_block = std::max<std::size_t>(1, kBlockText / line_text);
    // The block count is rounded up: 10 lines at 4 a block make 3 blocks, the last with 2 lines.
    const block_pipeline pipeline{(lines + lines_per_block - 1) / lines_per_block,
                                  std::uint64_t{lines_per_block} * row_length, kTextMakers};
    struct formatted {
        std::vector<char> text;
        // The characters really written, which may differ from the size of the buffer made for
        // them.
        std::size_t size = 0;
    };
    // Buffers belong to slots, not blocks, so they are used again and the memory stays bounded
    // however long the picture is. The second callback reads the slot that the first one filled
    // for the same block.
    std::vector<formatted> slots(block_slots(pipeline));
    out.reserve(std::uint64_t{lines} * line_text + kReservedAround);
    for_blocks_in_order(
        pipeline,
        [&](std::size_t block, std::size_t slot) {
            const std::size_t first = block * lines_per_block;
            const std::size_t end = std::min(lines, first + lines_per_block);
            formatted& piece = slots[slot];
            piece.text.resize((end - first) * line_text);
            char* at = piece.text.data();
            // format_byte_line returns the place after its text, where the next line begins.
            for (std::size_t line = first; line < end; ++line)
                at = format_byte_line(at, bytes.subspan(line * row_length, row_length));
            piece.size = static_cast<std::size_t>(at - piece.text.data());
            return true;
        },
        [&](std::size_t, std::size_t slot) {
            out.put({slots[slot].text.data(), slots[slot].size});
            return true;
        });
}

}  // namespace

void put_image_c_header(text_writer& out, const image_c_info& info, std::size_t compressed_bytes)
{
    const std::string macro = macro_prefix(info.name);
    image_c_info without_picture = info;  // the picture is for the source's reader
    without_picture.picture.clear();
    put_header_start(out, info.name, comment_of(without_picture));
    put_define(out, macro, c_fields::width, info.width);
    put_define(out, macro, c_fields::height, info.height);
    // Only the macro's name depends on the planes; row_bytes_of already gives the bytes of a plane
    // row when there are any.
    put_define(out, macro, info.format.planes ? c_fields::plane_bytes : c_fields::row_bytes,
               row_bytes_of(info));
    put_define(out, macro, c_fields::levels, info.levels);
    if (info.format.bits_per_pixel != kLevelBits)
        put_define(out, macro, c_fields::bpp, info.format.bits_per_pixel);
    if (info.is_stream()) {
        // The size after decoding covers every plane: a 6 x 2 picture at 2 bits has 2 rows of 2
        // bytes packed, or 4 plane rows of 1 byte, 4 bytes either way.
        const std::size_t decoded = row_bytes_of(info) * line_count(info.format, info.height);
        // `compressed_bytes` is written as passed, so the caller must give it for a stream, an
        // uncompressed one included; the default of 0 suits plain rows.
        put_compression_defines(out, macro, static_cast<unsigned>(compression_number(info.scheme)), decoded,
                                compressed_bytes);
        out.put("\nextern ");
        put_stream_declarator(out, info.name);
        out.put(";\n");
        put_crc16_declaration(out, info.name);
        put_header_end(out, info.name);
        return;
    }
    out.put("\n");
    for (const c_array& array : arrays_of(info)) {
        out.put("extern ");
        put_declarator(out, info, array);
        out.put(";\n");
    }
    put_crc16_declaration(out, info.name);
    put_header_end(out, info.name);
}

void put_image_c_source(text_writer& out, const image_c_info& info, std::span<const std::uint8_t> bytes)
{
    put_source_start(out, comment_of(info), info.header_file_name);
    // A stream has no rows, so its bytes go out as one array whatever the format says about
    // planes.
    if (info.is_stream()) {
        put_stream_definition(out, info.name, bytes);
        put_crc16_definition(out, info.name, info.crc16);
        return;
    }
    const std::size_t row_length = row_bytes_of(info);
    std::size_t at = 0;
    bool first = true;
    for (const c_array& array : arrays_of(info)) {
        if (!first) out.put("\n");
        first = false;
        put_declarator(out, info, array);
        out.put(" ");
        out.put(c_fields::storage);
        out.put(" = {\n");
        // `bytes` must hold row_length * height bytes for each array, as subspan does not check.
        // With two planes of 2 rows of 1 byte, the first array takes bytes 0 and 1, the second 2
        // and 3.
        put_byte_lines(out, bytes.subspan(at, row_length * info.height), row_length);
        at += row_length * info.height;
        out.put("};\n");
    }
    out.put("\n");
    put_crc16_definition(out, info.name, info.crc16);
}
