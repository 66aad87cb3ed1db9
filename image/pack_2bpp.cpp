#include "image/pack_2bpp.h"

#include <cassert>

void pack_2bpp(std::span<std::uint16_t> pixel_array, std::uint32_t width, std::uint32_t height)
{
    assert(packable_width(width));
    const std::uint32_t whole_bytes = width / 4;
    const bool has_tail = width % 4 == 2;
    // Every byte consumes at least two cells, so the write position never
    // overtakes the read position and each cell is read before it is reused.
    std::uint16_t* out = pixel_array.data();
    const std::uint16_t* in = pixel_array.data();
    for (std::uint32_t row = 0; row < height; ++row) {
        for (std::uint32_t b = 0; b < whole_bytes; ++b, in += 4) {
            *out++ = static_cast<std::uint16_t>(in[0] << 6 | in[1] << 4 | in[2] << 2 | in[3]);
        }
        if (has_tail) {
            *out++ = static_cast<std::uint16_t>(in[0] << 6 | in[1] << 4 | 0x0F);
            in += 2;
        }
    }
}
