#include "bench/bench_picture.h"

#include "tests/bmp_builder.h"

#include <cstddef>

namespace {

// splitmix64's finaliser: cheap, and every input bit reaches every output bit.
std::uint64_t mixed(std::uint64_t value)
{
    value = (value ^ value >> 30) * 0xbf58476d1ce4e5b9u;
    value = (value ^ value >> 27) * 0x94d049bb133111ebu;
    return value ^ value >> 31;
}

// Diagonal bands of noise over gradients: red runs left to right, green top
// to bottom, blue wobbles by a few steps so level edges are ragged.
rgb pixel_of(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height)
{
    const std::uint64_t noise = mixed(std::uint64_t{y} << 32 | x);
    if ((x / 64 + y / 64) % 3 == 0) {
        return {static_cast<std::uint8_t>(noise >> 16), static_cast<std::uint8_t>(noise >> 8),
                static_cast<std::uint8_t>(noise)};
    }
    return {static_cast<std::uint8_t>(std::uint64_t{x} * 256 / width),
            static_cast<std::uint8_t>(std::uint64_t{y} * 256 / height),
            static_cast<std::uint8_t>(128 + (noise & 63) - 32)};
}

}  // namespace

std::vector<std::uint8_t> bench_picture_bmp(std::uint32_t width, std::uint32_t height)
{
    const std::string bytes = make_bmp(
        width, height, [=](std::uint32_t x, std::uint32_t y) { return pixel_of(x, y, width, height); });
    return {bytes.begin(), bytes.end()};
}

rgb_picture bench_picture_rgb(std::uint32_t width, std::uint32_t height)
{
    rgb_picture picture{width, height, {}};
    picture.rgb.reserve(std::size_t{width} * height * 3);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const rgb pixel = pixel_of(x, y, width, height);
            picture.rgb.insert(picture.rgb.end(), {pixel.r, pixel.g, pixel.b});
        }
    }
    return picture;
}
