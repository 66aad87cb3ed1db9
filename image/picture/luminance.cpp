#include "image/picture/luminance.h"

#include "image/picture/luminance_lanes.h"
#include "system/large_pages.h"
#include "system/parallel_rows.h"

namespace {

template <pixel_order order, typename Out>
void luminance_by_tables(const std::uint8_t* pixels, Out* out, std::size_t count)
{
    constexpr int red = order == pixel_order::bgr ? 2 : 0;
    for (std::size_t i = 0; i < count; ++i, pixels += 3)
        out[i] = static_cast<Out>(luminance(pixels[2 - red], pixels[1], pixels[red]));
}

template <pixel_order order, typename Out>
void luminance_by(luminance_path path, const std::uint8_t* pixels, Out* out, std::size_t count)
{
    const std::size_t done = luminance_in_lanes(path, order, pixels, out, count);
    luminance_by_tables<order>(pixels + 3 * done, out + done, count - done);
}

}  // namespace

luminance_path chosen_luminance_path()
{
    static const luminance_path chosen = fastest_luminance_path();
    return chosen;
}

void luminance_of_bgr(luminance_path path, const std::uint8_t* bgr, std::uint16_t* out, std::size_t count)
{
    luminance_by<pixel_order::bgr>(path, bgr, out, count);
}

void luminance_of_bgr(luminance_path path, const std::uint8_t* bgr, std::uint8_t* out, std::size_t count)
{
    luminance_by<pixel_order::bgr>(path, bgr, out, count);
}

void luminance_of_rgb(luminance_path path, const std::uint8_t* rgb, std::uint16_t* out, std::size_t count)
{
    luminance_by<pixel_order::rgb>(path, rgb, out, count);
}

void luminance_of_bgr(const std::uint8_t* bgr, std::uint16_t* out, std::size_t count)
{
    luminance_of_bgr(chosen_luminance_path(), bgr, out, count);
}

void luminance_of_bgr(const std::uint8_t* bgr, std::uint8_t* out, std::size_t count)
{
    luminance_of_bgr(chosen_luminance_path(), bgr, out, count);
}

void luminance_of_rgb(const std::uint8_t* rgb, std::uint16_t* out, std::size_t count)
{
    luminance_of_rgb(chosen_luminance_path(), rgb, out, count);
}

cell_array luminance_cells(const rgb_picture& picture)
{
    const std::size_t count = std::size_t{picture.width} * picture.height;
    cell_array cells;
    // Reserved first, so the advice comes before the first touch.
    cells.reserve(count);
    prefer_large_pages(cells.data(), count * sizeof cells[0]);
    cells.resize(count);
    for_row_ranges(picture.height, picture.width, [&](std::uint32_t first, std::uint32_t end) {
        const std::size_t start = std::size_t{first} * picture.width;
        luminance_of_rgb(picture.rgb.data() + 3 * start, cells.data() + start,
                         std::size_t{end - first} * picture.width);
    });
    return cells;
}
