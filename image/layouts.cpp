#include "image/layouts.h"

#include "system/parallel_rows.h"

#include <cassert>

std::vector<std::uint8_t> packed_layout(std::span<const std::uint16_t> levels, std::uint32_t width,
                                        std::uint32_t height, bool invert)
{
    assert(levels.size() == std::size_t{width} * height);
    const std::uint32_t row_bytes = packed_row_bytes(width, kLevelBits);
    std::vector<std::uint8_t> packed(std::size_t{row_bytes} * height);
    const auto value_of = [invert](std::uint16_t level) { return output_value(level, invert); };
    for_row_ranges(height, width, [&](std::uint32_t first, std::uint32_t end) {
        for (std::uint32_t row = first; row < end; ++row) {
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
