#include "image/luminance.h"

#include "image/parallel_rows.h"
#include "image/picture.h"

std::vector<std::uint16_t> luminance_cells(const rgb_picture& picture)
{
    std::vector<std::uint16_t> cells(std::size_t{picture.width} * picture.height);
    for_row_ranges(picture.height, picture.width, [&](std::uint32_t first, std::uint32_t end) {
        for (std::size_t i = std::size_t{first} * picture.width; i < std::size_t{end} * picture.width; ++i) {
            const std::uint8_t* p = picture.rgb.data() + 3 * i;
            cells[i] = luminance(p[2], p[1], p[0]);
        }
    });
    return cells;
}
