#include "image/load_bmp.h"

#include "image/luminance.h"

#include <climits>
#include <cstddef>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// The header fields read, as little-endian values at these file offsets.
constexpr std::size_t kOffBitsAt = 10;      // u32: first pixel row
constexpr std::size_t kWidthAt = 18;        // s32
constexpr std::size_t kHeightAt = 22;       // s32: negative = rows stored top-down
constexpr std::size_t kBitCountAt = 28;     // u16
constexpr std::size_t kCompressionAt = 30;  // u32: 0 = uncompressed
constexpr std::size_t kHeaderEnd = 34;

constexpr int kBytesPerPixel = 3;  // B, G, R

std::uint32_t u16_at(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return bytes[at] | static_cast<std::uint32_t>(bytes[at + 1]) << 8;
}

std::uint32_t u32_at(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return u16_at(bytes, at) | u16_at(bytes, at + 2) << 16;
}

std::int32_t s32_at(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::int32_t>(u32_at(bytes, at));
}

// Faulting a large array in 4 KiB pages costs more than computing what goes
// in it (several microseconds a page on a virtual machine); 2 MiB pages cut
// the faults 512-fold. Only advice: where it is refused, nothing changes.
void prefer_huge_pages([[maybe_unused]] void* start, [[maybe_unused]] std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::size_t kWorthIt = std::size_t{4} << 20;
    const long page = sysconf(_SC_PAGESIZE);
    if (bytes < kWorthIt || page <= 0) return;
    const auto page_mask = static_cast<std::uintptr_t>(page) - 1;
    const auto first = (reinterpret_cast<std::uintptr_t>(start) + page_mask) & ~page_mask;
    const auto end = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~page_mask;
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#endif
}

void luminance_row(const std::uint8_t* source, std::uint16_t* cell, std::uint32_t columns)
{
    for (std::uint32_t column = 0; column < columns; ++column, source += kBytesPerPixel) {
        cell[column] = luminance(source[0], source[1], source[2]);
    }
}

bmp_picture refused(bmp_error error)
{
    bmp_picture picture;
    picture.error = error;
    return picture;
}

}  // namespace

bmp_picture load_bmp(std::span<const std::uint8_t> file_image)
{
    if (file_image.size() < kHeaderEnd) return refused(bmp_error::damaged);
    if (u32_at(file_image, kCompressionAt) != 0) return refused(bmp_error::compressed);
    if (u16_at(file_image, kBitCountAt) != 24) return refused(bmp_error::bit_depth);

    const std::int32_t width = s32_at(file_image, kWidthAt);
    const std::int32_t signed_height = s32_at(file_image, kHeightAt);
    if (width < 0 || signed_height == INT32_MIN) return refused(bmp_error::damaged);
    const bool top_down = signed_height < 0;
    const auto columns = static_cast<std::uint32_t>(width);
    const auto rows = static_cast<std::uint32_t>(top_down ? -signed_height : signed_height);
    if (columns > kMaxDimension || rows > kMaxDimension) return refused(bmp_error::too_large);

    // Each stored row is padded to a multiple of 4 bytes; for 3-byte pixels
    // the fill is exactly width mod 4 bytes. The fill after the last row is
    // never read, so it need not be there. 64-bit sums cannot overflow here.
    const std::uint64_t offset = u32_at(file_image, kOffBitsAt);
    const std::uint64_t row_bytes = std::uint64_t{columns} * kBytesPerPixel;
    const std::uint64_t npad = columns % 4;
    if (columns > 0 && rows > 0) {
        const std::uint64_t end = offset + (rows - 1) * (row_bytes + npad) + row_bytes;
        if (end > file_image.size()) return refused(bmp_error::damaged);
    }

    bmp_picture picture;
    try {
        picture.pixel_array.reserve(std::size_t{columns} * rows);
    } catch (const std::bad_alloc&) {
        return refused(bmp_error::out_of_memory);
    }
    picture.width = columns;
    picture.height = rows;
    if (columns == 0 || rows == 0) return picture;
    prefer_huge_pages(picture.pixel_array.data(), picture.pixel_array.capacity() * sizeof(std::uint16_t));

    // The array grows a row at a time, top row first, so each cell is
    // written while its row is still in the cache instead of being zeroed
    // across the whole picture first and written again later.
    const std::uint8_t* first_stored = file_image.data() + offset;
    const std::size_t stride = static_cast<std::size_t>(row_bytes + npad);
    for (std::uint32_t row = 0; row < rows; ++row) {
        // Bottom-up files store the bottom row first.
        const std::uint32_t stored = top_down ? row : rows - 1 - row;
        const std::size_t start = picture.pixel_array.size();
        picture.pixel_array.resize(start + columns);  // within the reserved capacity
        luminance_row(first_stored + stored * stride, picture.pixel_array.data() + start, columns);
    }
    return picture;
}
