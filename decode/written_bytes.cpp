// The bytes as written, packed or in planes, read into kept levels.

#include "decode/written_bytes.h"

#include "image/layout/pack.h"

// Converts between the byte layouts of an output and the packed levels of a decoded_levels. The
// sizes come from the layout helpers, and picture_of uses them to walk the written bytes, taking
// each code with code_at and storing its level with set_level. Pixels fill a byte from its highest
// bits down, in the written rows and in the kept ones alike, so level_at can read the picture back
// with code_at too.
std::size_t packed_bytes_of(std::uint32_t width, unsigned bits)
{
    return packed_row_bytes(width, bits);
}

std::size_t row_bytes_of(std::uint32_t width, panel_format layout)
{
    return line_bytes(layout, width);
}

std::size_t byte_rows_of(std::uint32_t height, panel_format layout)
{
    return line_count(layout, height);
}

unsigned kept_bits_of(unsigned bits_per_pixel)
{
    return bits_per_pixel == 4 ? 4 : kLevelBits;
}

decoded_levels failure(decode_error error, std::size_t line, bool in_header)
{
    decoded_levels picture;
    picture.error = error;
    picture.line = line;
    picture.in_header = in_header;
    return picture;
}

void set_level(decoded_levels& picture, std::size_t x, std::size_t y, unsigned level)
{
    const unsigned bits = picture.bits;
    const std::size_t per_byte = 8 / bits;
    std::uint8_t& byte = picture.packed[y * packed_bytes_of(picture.width, bits) + x / per_byte];
    // At 2 bits, x = 5 lies in byte 1 with shift 8 - 2 * 2 = 4, which is bits 5 and 4.
    const unsigned shift = 8 - bits * (1 + static_cast<unsigned>(x % per_byte));
    const unsigned mask = largest_value(bits);
    // Only this pixel's bits are replaced, so pixels can be set in any order and more than once.
    byte = static_cast<std::uint8_t>((byte & ~(mask << shift)) | (level & mask) << shift);
}

unsigned code_at(const std::uint8_t* line, std::size_t x, unsigned bits)
{
    const std::size_t per_byte = 8 / bits;
    const unsigned shift = 8 - bits * (1 + static_cast<unsigned>(x % per_byte));
    return unsigned{line[x / per_byte]} >> shift & largest_value(bits);
}

decoded_levels picture_of(std::vector<std::uint8_t> bytes, std::uint32_t width, std::uint32_t height,
                          panel_format layout)
{
    decoded_levels picture;
    picture.width = width;
    picture.height = height;
    const unsigned bits = layout.bits_per_pixel;
    picture.bits = kept_bits_of(bits);
    const std::size_t line_length = row_bytes_of(width, layout);
    // One-bit codes are excluded because they are kept at more bits than they were written with.
    if (!layout.planes && bits != 1 && layout.stride == 0) {
        // Already the kept levels' layout; a level is the largest value
        // minus the code when inverted.
        if (layout.invert) {
            // Flipping every bit inverts all codes of the byte at once: at 2 bits, code 1 becomes
            // 2, which is 3 - 1.
            for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(~byte);
        }
        picture.packed = std::move(bytes);
        return picture;
    }
    const unsigned planes = plane_count(layout);
    const unsigned code_bits = layout.planes ? 1 : bits;
    const std::size_t plane_size = line_length * height;
    // set_level writes into existing bytes, so the picture needs its full size first.
    picture.packed.assign(packed_bytes_of(width, picture.bits) * height, 0);
    for (std::uint32_t row = 0; row < height; ++row) {
        // The reads are unchecked: bytes must hold plane_size bytes for each plane.
        const std::uint8_t* line = bytes.data() + std::size_t{row} * line_length;
        for (std::uint32_t x = 0; x < width; ++x) {
            unsigned value = 0;
            // The first plane gives the highest bit: plane bits 1 then 0 make the value 2.
            for (unsigned plane = 0; plane < planes; ++plane)
                value = value << code_bits | code_at(line + plane * plane_size, x, code_bits);
            // Inversion applies to the whole value, once its planes are joined and before it
            // becomes a level.
            if (layout.invert) value = largest_value(bits) - value;
            set_level(picture, x, row, level_of_value(value, bits));
        }
    }
    return picture;
}

unsigned level_at(const decoded_levels& picture, std::size_t x, std::size_t y)
{
    return code_at(picture.packed.data() + y * packed_bytes_of(picture.width, picture.bits), x, picture.bits);
}

void reserve_announced(std::vector<std::uint8_t>& bytes, std::size_t announced)
{
    // This sets capacity only; the vector's size is unchanged, and growth beyond the cap is left
    // to later appends.
    bytes.reserve(std::min(announced, kMostReservedBytes));
}
