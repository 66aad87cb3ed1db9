/*
 * Turns gray levels into the bytes of a picture, with pack_row_of doing the packing of each row.
 * packed_layout and planes_layout handle 2-bit output and invert each pixel's value as it is
 * packed. panel_layout takes any panel_format: it packs the values uninverted and then flips the
 * finished line, so that stride padding is inverted along with the pixels.
 */
#include "image/layout/layouts.h"

#include "system/parallel_rows.h"

#include <algorithm>
#include <cassert>

std::vector<std::uint8_t> packed_layout(std::span<const std::uint16_t> levels, std::uint32_t width,
                                        std::uint32_t height, bool invert)
{
    // Checked only in builds with assertions; elsewhere too few levels would be read past their
    // end.
    assert(levels.size() == std::size_t{width} * height);
    const std::uint32_t row_bytes = packed_row_bytes(width, kLevelBits);
    // Widened before multiplying, since the product may not fit 32 bits.
    std::vector<std::uint8_t> packed(std::size_t{row_bytes} * height);
    const auto value_of = [invert](std::uint16_t level) { return output_value(level, invert); };
    // Each row writes only its own bytes of `packed`, so the ranges need no locking between them.
    for_row_ranges(height, width, [&](std::uint32_t first, std::uint32_t end) {
        for (std::uint32_t row = first; row < end; ++row) {
            // The fill goes through output_value as well, since nothing inverts the row
            // afterwards. Levels 3, 0, 1, 2 inverted become 0, 3, 2, 1, the byte 0x39.
            pack_row_of<kLevelBits>(levels.data() + std::size_t{row} * width, width,
                                    output_value(kFillLevel, invert),
                                    packed.data() + std::size_t{row} * row_bytes, value_of);
        }
    });
    return packed;
}

bit_planes planes_layout(std::span<const std::uint16_t> levels, std::uint32_t width, std::uint32_t height,
                         bool invert)
{
    assert(levels.size() == std::size_t{width} * height);
    const std::uint32_t row_bytes = plane_row_bytes(width);
    bit_planes planes;
    planes.plane1.resize(std::size_t{row_bytes} * height);
    planes.plane0.resize(std::size_t{row_bytes} * height);
    // The value is inverted first and split after: level 2 inverted is 1, so its high bit is 0 and
    // its low bit 1.
    const auto high_bit = [invert](std::uint16_t level) { return output_value(level, invert) >> 1; };
    const auto low_bit = [invert](std::uint16_t level) { return output_value(level, invert) & 1u; };
    for (std::uint32_t row = 0; row < height; ++row) {
        const std::uint16_t* in = levels.data() + std::size_t{row} * width;
        const std::size_t row_start = std::size_t{row} * row_bytes;
        pack_row_of<1>(in, width, 0, planes.plane1.data() + row_start, high_bit);
        pack_row_of<1>(in, width, 0, planes.plane0.data() + row_start, low_bit);
    }
    return planes;
}

namespace {

// The bits of the values of plane `bit` (0 the lowest) of one row.
template <typename ValueOf>
auto plane_bit_of(const ValueOf& value_of, unsigned bit)
{
    // Holds `value_of` by reference, so the caller's function must outlive the returned one.
    return [&value_of, bit](std::uint16_t level) { return value_of(level) >> bit & 1u; };
}

// Packs one row of values of `Bits` bits (1 for a plane row), completes its
// last byte with `fill`, pads it to the line with 0xFF (the brightest code
// before inverting) and inverts the line by `mask`.
template <unsigned Bits, typename ValueOf>
void put_line(const std::uint16_t* in, std::uint32_t width, unsigned fill, std::uint8_t* line,
              std::uint32_t line_length, unsigned mask, const ValueOf& value_of)
{
    pack_row_of<Bits>(in, width, fill, line, value_of);
    const std::uint32_t row_bytes = packed_row_bytes(width, Bits);
    // The line must be at least as long as the row, or this range would run backwards.
    std::fill(line + row_bytes, line + line_length, std::uint8_t{0xFF});
    // Flipping the whole line covers pixels, fill and padding at once: levels 3, 0, 1 at 2 bits
    // with fill 3 pack to 0xC7 and become 0x38, and a padding byte becomes 0x00.
    for (std::uint32_t b = 0; b < line_length; ++b) line[b] = static_cast<std::uint8_t>(line[b] ^ mask);
}

// `Bits` must equal format.bits_per_pixel, because the line length comes from the format and the
// packing from `Bits`.
template <unsigned Bits>
void put_packed_lines(std::span<const std::uint16_t> levels, std::uint32_t width, std::uint32_t height,
                      const panel_format& format, std::uint8_t* out)
{
    const std::uint32_t length = line_bytes(format, width);
    const auto value_of = [](std::uint16_t level) { return value_of_level(level, Bits); };
    for_row_ranges(height, width, [&](std::uint32_t first, std::uint32_t end) {
        for (std::uint32_t row = first; row < end; ++row) {
            put_line<Bits>(levels.data() + std::size_t{row} * width, width, largest_value(Bits),
                           out + std::size_t{row} * length, length, invert_mask(format), value_of);
        }
    });
}

void put_plane_lines(std::span<const std::uint16_t> levels, std::uint32_t width, std::uint32_t height,
                     const panel_format& format, std::uint8_t* out)
{
    const unsigned bits = format.bits_per_pixel;
    const std::uint32_t length = line_bytes(format, width);
    const auto value_of = [bits](std::uint16_t level) { return value_of_level(level, bits); };
    // The 2-bit planes keep the 0 bits they have always been completed with.
    const bool zero_fill = bits == kLevelBits;
    for (unsigned plane = 0; plane < bits; ++plane) {
        const unsigned bit = bits - 1 - plane;  // the highest bit's plane first
        // put_line flips the fill together with the line, so an inverted 2-bit plane needs 1 here
        // to end up with 0.
        const unsigned fill = zero_fill ? (format.invert ? 1u : 0u) : 1u;
        // Planes follow one another, height * length bytes each: at 4 bits with 2 rows of 1 byte,
        // bit 3 starts at byte 0 and bit 0 at byte 6.
        std::uint8_t* plane_out = out + std::size_t{plane} * height * length;
        for (std::uint32_t row = 0; row < height; ++row) {
            put_line<1>(levels.data() + std::size_t{row} * width, width, fill,
                        plane_out + std::size_t{row} * length, length, invert_mask(format),
                        plane_bit_of(value_of, bit));
        }
    }
}

}  // namespace

std::vector<std::uint8_t> panel_layout(std::span<const std::uint16_t> levels, std::uint32_t width,
                                       std::uint32_t height, const panel_format& format)
{
    assert(levels.size() == std::size_t{width} * height);
    // put_line relies on this: a narrower stride would let a row spill over its line.
    assert(format.stride == 0 || format.stride >= picture_row_bytes(format, width));
    std::vector<std::uint8_t> bytes(line_count(format, height) * line_bytes(format, width));
    // At 1 bit the single plane equals the packed rows, and line_count is the height either way,
    // so the packed path serves.
    if (format.planes && format.bits_per_pixel != 1) {
        put_plane_lines(levels, width, height, format, bytes.data());
        return bytes;
    }
    // Turns the run-time bit count into the template argument that the packing needs.
    switch (format.bits_per_pixel) {
        case 1:
            put_packed_lines<1>(levels, width, height, format, bytes.data());
            break;
        case 4:
            put_packed_lines<4>(levels, width, height, format, bytes.data());
            break;
        default:
            put_packed_lines<2>(levels, width, height, format, bytes.data());
            break;
    }
    return bytes;
}
