#include "image/pack_2bpp.h"

void pack_2bpp(std::span<std::uint16_t> pixel_array, std::uint32_t width, std::uint32_t height)
{
    const std::uint32_t whole_bytes = width / 4;
    const std::uint32_t left_over = width % 4;
    // Every byte consumes at least one cell, so the write position never
    // overtakes the read position and each cell is read before it is reused.
    std::uint16_t* out = pixel_array.data();
    const std::uint16_t* in = pixel_array.data();
    for (std::uint32_t row = 0; row < height; ++row) {
        for (std::uint32_t b = 0; b < whole_bytes; ++b, in += 4) {
            *out++ = static_cast<std::uint16_t>(in[0] << 6 | in[1] << 4 | in[2] << 2 | in[3]);
        }
        if (left_over != 0) {
            unsigned tail = 0;
            for (std::uint32_t i = 0; i < 4; ++i) tail = tail << 2 | (i < left_over ? in[i] : 3u);
            *out++ = static_cast<std::uint16_t>(tail);
            in += left_over;
        }
    }
}
