#pragma once

// The picture between the readers and the levels, and the size limit that
// every reader and every size-changing step checks before it allocates.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

/// Largest width or height accepted: the array file stores both in 16 bits.
inline constexpr std::uint32_t kMaxDimension = 65535;

/// Most pixels a picture of s1dpack may have (128 Mi, e.g. 11585 x 11585):
/// its RGB bytes and luminance cells then still fit the address space of a
/// 32-bit process. The menu checks only kMaxDimension, as it always has.
inline constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 27;

/// True when a picture of this size is within both limits.
constexpr bool within_size_limit(std::uint64_t width, std::uint64_t height)
{
    return width <= kMaxDimension && height <= kMaxDimension && width * height <= kMaxPixels;
}

/// std::allocator, except that new elements are left uninitialised: for
/// arrays that are written whole right after they are made. Clearing them
/// first would touch every page twice, and all on one core.
template <typename T>
struct uninitialised_allocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = uninitialised_allocator<U>;
    };
    template <typename U>
    void construct(U* at) noexcept
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

/// One 16-bit cell per pixel, row-major, top row first: luminance, then
/// levels. A new array's cells hold no value until they are written.
using cell_array = std::vector<std::uint16_t, uninitialised_allocator<std::uint16_t>>;

/// One byte per pixel, row-major, top row first: the luminance, for the
/// menu's pictures, which need no other value. New bytes hold no value
/// until they are written.
using luminance_bytes = std::vector<std::uint8_t, uninitialised_allocator<std::uint8_t>>;

/// A decoded picture, opaque: any alpha has already been put onto the
/// background. Three bytes a pixel, R G B, rows top first, no padding.
struct rgb_picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb;
};
