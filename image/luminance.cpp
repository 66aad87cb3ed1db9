#include "image/luminance.h"

#include "image/parallel_rows.h"

void luminance_of_bgr(const std::uint8_t* bgr, std::uint16_t* out, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i, bgr += 3) out[i] = luminance(bgr[0], bgr[1], bgr[2]);
}

void luminance_of_bgr(const std::uint8_t* bgr, std::uint8_t* out, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i, bgr += 3)
        out[i] = static_cast<std::uint8_t>(luminance(bgr[0], bgr[1], bgr[2]));
}

void luminance_of_rgb(const std::uint8_t* rgb, std::uint16_t* out, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i, rgb += 3) out[i] = luminance(rgb[2], rgb[1], rgb[0]);
}

cell_array luminance_cells(const rgb_picture& picture)
{
    cell_array cells(std::size_t{picture.width} * picture.height);
    for_row_ranges(picture.height, picture.width, [&](std::uint32_t first, std::uint32_t end) {
        const std::size_t start = std::size_t{first} * picture.width;
        luminance_of_rgb(picture.rgb.data() + 3 * start, cells.data() + start,
                         std::size_t{end - first} * picture.width);
    });
    return cells;
}
