#include "tests/bmp_builder.h"

namespace {

constexpr std::size_t kHeadersSize = 54;  // file header + BITMAPINFOHEADER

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

std::string build(const bmp_fields& f, std::uint32_t width, std::uint32_t height, const pixel_at& pixel)
{
    std::string bmp(kHeadersSize + f.gap, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    put_le(bmp, 10, static_cast<std::uint64_t>(f.off_bits.value_or(kHeadersSize + f.gap)), 4);
    put_le(bmp, 14, 40, 4);
    put_le(bmp, 18, static_cast<std::uint64_t>(f.width.value_or(std::int64_t{width})), 4);
    const std::int64_t rows = height;
    put_le(bmp, 22, static_cast<std::uint64_t>(f.height.value_or(f.top_down ? -rows : rows)), 4);
    put_le(bmp, 26, 1, 2);  // planes
    put_le(bmp, 28, f.bit_count, 2);
    put_le(bmp, 30, f.compression, 4);
    put_le(bmp, 38, 2835, 4);  // 72 dpi, for viewers that care
    put_le(bmp, 42, 2835, 4);

    bmp.reserve(bmp.size() + (std::size_t{width} * 3 + 3) * height);
    for (std::uint32_t stored = 0; stored < height; ++stored) {
        const std::uint32_t y = f.top_down ? stored : height - 1 - stored;
        for (std::uint32_t x = 0; x < width; ++x) {
            const rgb p = pixel(x, y);
            bmp += static_cast<char>(p.b);
            bmp += static_cast<char>(p.g);
            bmp += static_cast<char>(p.r);
        }
        if (stored + 1 < height || f.last_row_fill) bmp.append(fill_of(width), '\0');
    }
    put_le(bmp, 2, bmp.size(), 4);
    put_le(bmp, 34, bmp.size() - kHeadersSize - f.gap, 4);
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
