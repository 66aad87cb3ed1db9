#include "bench/bench_picture.h"

#include <cstddef>

namespace {

constexpr std::size_t kHeaderSize = 54;  // file header + BITMAPINFOHEADER

// splitmix64's finaliser: cheap, and every input bit reaches every output bit.
std::uint64_t mixed(std::uint64_t value)
{
    value = (value ^ value >> 30) * 0xbf58476d1ce4e5b9u;
    value = (value ^ value >> 27) * 0x94d049bb133111ebu;
    return value ^ value >> 31;
}

void put_u16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put_u32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    put_u16(bytes, at, value & 0xFFFF);
    put_u16(bytes, at + 2, value >> 16);
}

void put_header(std::vector<std::uint8_t>& bytes, std::uint32_t width, std::uint32_t height)
{
    const auto file_size = static_cast<std::uint32_t>(bytes.size());
    bytes[0] = 'B';
    bytes[1] = 'M';
    put_u32(bytes, 2, file_size);
    put_u32(bytes, 10, kHeaderSize);
    put_u32(bytes, 14, 40);
    put_u32(bytes, 18, width);
    put_u32(bytes, 22, height);  // positive: bottom row stored first
    put_u16(bytes, 26, 1);       // planes
    put_u16(bytes, 28, 24);      // bits per pixel
    put_u32(bytes, 34, file_size - static_cast<std::uint32_t>(kHeaderSize));
    put_u32(bytes, 38, 2835);  // 72 dpi, for viewers that care
    put_u32(bytes, 42, 2835);
}

// Diagonal bands of noise over gradients: red runs left to right, green top
// to bottom, blue wobbles by a few steps so level edges are ragged.
void put_pixel(std::uint8_t* bgr, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height)
{
    const std::uint64_t noise = mixed(std::uint64_t{y} << 32 | x);
    if ((x / 64 + y / 64) % 3 == 0) {
        bgr[0] = static_cast<std::uint8_t>(noise);
        bgr[1] = static_cast<std::uint8_t>(noise >> 8);
        bgr[2] = static_cast<std::uint8_t>(noise >> 16);
        return;
    }
    bgr[0] = static_cast<std::uint8_t>(128 + (noise & 63) - 32);
    bgr[1] = static_cast<std::uint8_t>(std::uint64_t{y} * 256 / height);
    bgr[2] = static_cast<std::uint8_t>(std::uint64_t{x} * 256 / width);
}

}  // namespace

std::vector<std::uint8_t> bench_picture_bmp(std::uint32_t width, std::uint32_t height)
{
    const std::size_t stride = (std::size_t{width} * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> bytes(kHeaderSize + stride * height);
    put_header(bytes, width, height);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* row = bytes.data() + kHeaderSize + stride * (height - 1 - y);
        for (std::uint32_t x = 0; x < width; ++x) put_pixel(row + std::size_t{x} * 3, x, y, width, height);
    }
    return bytes;
}
