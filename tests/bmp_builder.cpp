#include "tests/bmp_builder.h"

#include <algorithm>

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kMasksAt = 54;  // right after a 40-byte info header

void put_le(std::string& out, std::size_t at, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// Stored rows of a picture `width` pixels wide: B G R each, padded to 4 bytes.
std::size_t fill_of(std::size_t width)
{
    return (4 - width * 3 % 4) % 4;
}

std::string stored_rows(const bmp_fields& f, std::uint32_t width, std::uint32_t height, const pixel_at& pixel)
{
    std::string rows;
    rows.reserve((std::size_t{width} * 3 + 3) * height);
    for (std::uint32_t stored = 0; stored < height; ++stored) {
        const std::uint32_t y = f.top_down ? stored : height - 1 - stored;
        for (std::uint32_t x = 0; x < width; ++x) {
            const rgb p = pixel(x, y);
            rows += static_cast<char>(p.b);
            rows += static_cast<char>(p.g);
            rows += static_cast<char>(p.r);
        }
        if (stored + 1 < height || f.last_row_fill) rows.append(fill_of(width), '\0');
    }
    return rows;
}

// The 12-byte OS/2 header: u32 size, u16 width, u16 height, u16 planes,
// u16 bit count.
void put_core_header(std::string& bmp, const bmp_fields& f, std::uint32_t width, std::uint32_t height)
{
    put_le(bmp, 18, static_cast<std::uint64_t>(f.width.value_or(std::int64_t{width})), 2);
    put_le(bmp, 20, static_cast<std::uint64_t>(f.height.value_or(std::int64_t{height})), 2);
    put_le(bmp, 22, 1, 2);  // planes
    put_le(bmp, 24, f.bit_count, 2);
}

void put_info_header(std::string& bmp, const bmp_fields& f, std::uint32_t width, std::uint32_t height,
                     std::size_t pixel_bytes)
{
    put_le(bmp, 18, static_cast<std::uint64_t>(f.width.value_or(std::int64_t{width})), 4);
    const std::int64_t rows = height;
    put_le(bmp, 22, static_cast<std::uint64_t>(f.height.value_or(f.top_down ? -rows : rows)), 4);
    put_le(bmp, 26, 1, 2);  // planes
    put_le(bmp, 28, f.bit_count, 2);
    put_le(bmp, 30, f.compression, 4);
    put_le(bmp, 34, pixel_bytes, 4);
    put_le(bmp, 38, 2835, 4);  // 72 dpi, for viewers that care
    put_le(bmp, 42, 2835, 4);
    put_le(bmp, 46, f.colours_used.value_or(static_cast<std::uint32_t>(f.palette.size())), 4);
}

std::string build(const bmp_fields& f, std::uint32_t width, std::uint32_t height, const pixel_at& pixel)
{
    const bool core = f.header_size == 12;
    // Any size other than 12 gets at least the fields of the 40-byte header.
    const std::size_t header_end =
        kFileHeaderSize + (core ? f.header_size : std::max<std::size_t>(f.header_size, 40));
    const std::size_t masks_end =
        f.masks.empty() ? header_end : std::max(header_end, kMasksAt + 4 * f.masks.size());
    const std::size_t entry_size = core ? 3 : 4;
    const std::size_t palette_end = masks_end + entry_size * f.palette.size();
    const std::string pixels = f.pixels ? *f.pixels : stored_rows(f, width, height, pixel);

    std::string bmp(palette_end + f.gap, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    put_le(bmp, 10, static_cast<std::uint64_t>(f.off_bits.value_or(static_cast<std::int64_t>(bmp.size()))),
           4);
    put_le(bmp, 14, f.header_size, 4);
    if (core) {
        put_core_header(bmp, f, width, height);
    } else {
        put_info_header(bmp, f, width, height, pixels.size());
    }
    for (std::size_t i = 0; i < f.masks.size(); ++i) put_le(bmp, kMasksAt + 4 * i, f.masks[i], 4);
    for (std::size_t i = 0; i < f.palette.size(); ++i) {
        const std::size_t at = masks_end + entry_size * i;
        bmp[at] = static_cast<char>(f.palette[i].b);
        bmp[at + 1] = static_cast<char>(f.palette[i].g);
        bmp[at + 2] = static_cast<char>(f.palette[i].r);
    }
    bmp += pixels;
    put_le(bmp, 2, bmp.size(), 4);
    if (f.cut_to < bmp.size()) bmp.resize(f.cut_to);
    return bmp;
}

}  // namespace

std::string make_bmp(const bmp_fields& f)
{
    const auto height = static_cast<std::uint32_t>(f.rows.size());
    const auto width = static_cast<std::uint32_t>(height == 0 ? 0 : f.rows[0].size());
    return build(f, width, height, [&](std::uint32_t x, std::uint32_t y) { return f.rows[y][x]; });
}

std::string make_bmp(std::uint32_t width, std::uint32_t height, const pixel_at& pixel)
{
    return build({}, width, height, pixel);
}

std::vector<std::vector<rgb>> plain_rows(int width, int height, rgb colour)
{
    return std::vector<std::vector<rgb>>(static_cast<std::size_t>(height),
                                         std::vector<rgb>(static_cast<std::size_t>(width), colour));
}
