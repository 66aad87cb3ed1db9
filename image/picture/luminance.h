#pragma once

// Luminance by ITU-R BT.601:  Y = trunc((R * 0.299 + G * 0.587) + B * 0.114)
// in IEEE double precision, each product and each sum rounded to double, the
// red and green products added first.
//
// The rounding is part of the result: for 65 of the 256 neutral grays (v,v,v)
// the sum lies just below v and Y is v - 1. A fused multiply-add, or x87
// registers holding 64-bit significands, would round differently and move
// those grays across the level thresholds. So the products are worked out
// once, by the compiler, into tables of doubles, and at run time only two
// double additions remain, which nothing can fuse. The build additionally
// forces SSE arithmetic on 32-bit x86 so those additions round to double.
// The AVX2 path multiplies at run time instead, each product rounded to
// double in its own lane; its file is compiled without FMA for that reason.

#include "image/picture/picture.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace luminance_detail {

constexpr std::array<double, 256> products(double weight)
{
    std::array<double, 256> table{};
    for (unsigned value = 0; value < 256; ++value) table[value] = value * weight;
    return table;
}

inline constexpr double red_weight = 0.299;
inline constexpr double green_weight = 0.587;
inline constexpr double blue_weight = 0.114;

inline constexpr std::array<double, 256> red = products(red_weight);
inline constexpr std::array<double, 256> green = products(green_weight);
inline constexpr std::array<double, 256> blue = products(blue_weight);

}  // namespace luminance_detail

/// Luminance 0..255 of a pixel given by its three bytes in BMP order.
inline std::uint16_t luminance(std::uint8_t blue, std::uint8_t green, std::uint8_t red)
{
    const double sum =
        (luminance_detail::red[red] + luminance_detail::green[green]) + luminance_detail::blue[blue];
    return static_cast<std::uint16_t>(sum);  // truncates toward zero
}

/// The luminance of `count` pixels stored as B G R bytes (a BMP's order)
/// from `bgr` on, into `out`.
void luminance_of_bgr(const std::uint8_t* bgr, std::uint16_t* out, std::size_t count);

/// The same, one byte a pixel.
void luminance_of_bgr(const std::uint8_t* bgr, std::uint8_t* out, std::size_t count);

/// The same for pixels stored as R G B bytes.
void luminance_of_rgb(const std::uint8_t* rgb, std::uint16_t* out, std::size_t count);

/// The ways the functions above can compute, both to the same values: the
/// tables alone, or whole groups of pixels in AVX2 double lanes with the
/// tables for the pixels left over.
enum class luminance_path : std::uint8_t { tables, avx2 };

/// True when this build and this processor can take `path`.
bool has_luminance_path(luminance_path path);

/// The path the functions above take: the fastest one there is,
/// decided once per run.
luminance_path chosen_luminance_path();

/// luminance_of_bgr by `path`, which has_luminance_path must allow.
void luminance_of_bgr(luminance_path path, const std::uint8_t* bgr, std::uint16_t* out, std::size_t count);

/// The same, one byte a pixel.
void luminance_of_bgr(luminance_path path, const std::uint8_t* bgr, std::uint8_t* out, std::size_t count);

/// luminance_of_rgb by `path`, which has_luminance_path must allow.
void luminance_of_rgb(luminance_path path, const std::uint8_t* rgb, std::uint16_t* out, std::size_t count);

/// The luminance of every pixel of `picture` (R G B bytes), row-major, top
/// row first, as cells of the pixel array.
cell_array luminance_cells(const rgb_picture& picture);
