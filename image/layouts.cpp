#include "image/layouts.h"

#include "system/parallel_rows.h"

#include <cassert>

namespace {

constexpr unsigned kFillLevel = 3;

}  // namespace

std::vector<std::uint8_t> packed_layout(std::span<const std::uint16_t> levels, std::uint32_t width,
                                        std::uint32_t height, bool invert)
{
    assert(levels.size() == std::size_t{width} * height);
    const std::uint32_t row_bytes = packed_row_bytes(width);
    std::vector<std::uint8_t> packed(std::size_t{row_bytes} * height);
    for_row_ranges(height, width, [&](std::uint32_t first, std::uint32_t end) {
        const std::uint16_t* in = levels.data() + std::size_t{first} * width;
        std::uint8_t* out = packed.data() + std::size_t{first} * row_bytes;
        for (std::uint32_t row = first; row < end; ++row, in += width) {
            for (std::uint32_t b = 0; b < row_bytes; ++b) {
                unsigned byte = 0;
                for (std::uint32_t x = 4 * b; x < 4 * b + 4; ++x) {
                    const unsigned level = x < width ? in[x] : kFillLevel;
                    byte = byte << 2 | output_value(level, invert);
                }
                *out++ = static_cast<std::uint8_t>(byte);
            }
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
    planes.plane1.assign(std::size_t{row_bytes} * height, 0);
    planes.plane0.assign(std::size_t{row_bytes} * height, 0);
    for (std::uint32_t row = 0; row < height; ++row) {
        const std::uint16_t* in = levels.data() + std::size_t{row} * width;
        const std::size_t row_start = std::size_t{row} * row_bytes;
        for (std::uint32_t x = 0; x < width; ++x) {
            const unsigned value = output_value(in[x], invert);
            const auto bit = static_cast<std::uint8_t>(0x80u >> (x % 8));
            if (value & 2u) planes.plane1[row_start + x / 8] |= bit;
            if (value & 1u) planes.plane0[row_start + x / 8] |= bit;
        }
    }
    return planes;
}
