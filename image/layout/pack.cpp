#include "image/layout/pack.h"

#include <cassert>

namespace {

struct as_stored {
    unsigned operator()(std::uint16_t cell) const { return cell; }
};

// Calls pack_with.template operator()<Bits>() for the bits a pixel, known
// at compile time, so the loop over a byte's pixels is unrolled.
template <typename PackWith>
void with_bits(unsigned bits_per_pixel, const PackWith& pack_with)
{
    switch (bits_per_pixel) {
        case 1:
            return pack_with.template operator()<1>();
        case 2:
            return pack_with.template operator()<2>();
        case 4:
            return pack_with.template operator()<4>();
        default:
            assert(!"1, 2 or 4 bits a pixel");
    }
}

}  // namespace

void pack_row(std::span<const std::uint16_t> values, unsigned bits_per_pixel, unsigned fill,
              std::span<std::uint8_t> out)
{
    const auto width = static_cast<std::uint32_t>(values.size());
    assert(out.size() >= packed_row_bytes(width, bits_per_pixel));
    with_bits(bits_per_pixel, [&]<unsigned Bits>() {
        pack_row_of<Bits>(values.data(), width, fill, out.data(), as_stored{});
    });
}

void pack_rows_in_place(std::span<std::uint16_t> cells, std::uint32_t width, std::uint32_t height,
                        unsigned bits_per_pixel, unsigned fill)
{
    assert(cells.size() >= std::size_t{width} * height);
    const std::uint32_t row_bytes = packed_row_bytes(width, bits_per_pixel);
    // Each row's bytes start no later than its cells do, so every cell is
    // read before its place is reused.
    with_bits(bits_per_pixel, [&]<unsigned Bits>() {
        for (std::uint32_t row = 0; row < height; ++row) {
            pack_row_of<Bits>(cells.data() + std::size_t{row} * width, width, fill,
                              cells.data() + std::size_t{row} * row_bytes, as_stored{});
        }
    });
}
