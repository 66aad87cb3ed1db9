// Processors without x86 vector lanes, and WebAssembly: the tables alone.

#include "image/picture/luminance_lanes.h"

bool has_luminance_path(luminance_path path)
{
    return path == luminance_path::tables;
}

luminance_path fastest_luminance_path()
{
    return luminance_path::tables;
}

std::size_t luminance_in_lanes(luminance_path, pixel_order, const std::uint8_t*, std::uint16_t*, std::size_t)
{
    return 0;
}

std::size_t luminance_in_lanes(luminance_path, pixel_order, const std::uint8_t*, std::uint8_t*, std::size_t)
{
    return 0;
}
