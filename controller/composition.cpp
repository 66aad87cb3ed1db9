#include "controller/composition.h"

#include "controller/commands.h"

#include <cstddef>

const char* composition_name(composition mix)
{
    switch (mix) {
        case composition::xor_mix:
            return "XOR";
        case composition::and_mix:
            return "AND";
        case composition::priority_or:
            return "priority-OR";
        case composition::or_mix:
            break;
    }
    return "OR";
}

unsigned packed_code(std::span<const std::uint8_t> row, std::uint32_t x, unsigned bits_per_pixel)
{
    const std::size_t bit = static_cast<std::size_t>(x) * bits_per_pixel;
    if (bit / 8 >= row.size()) return 0;
    // The packing of image/layout/pack.h read back: the first pixel of a byte in
    // its high bits.
    const unsigned shift = 8 - bits_per_pixel - static_cast<unsigned>(bit % 8);
    return (static_cast<unsigned>(row[bit / 8]) >> shift) & ((1u << bits_per_pixel) - 1);
}

namespace {

// The bits of glyph row `k` of the code at text row `row`, `column`: the
// byte of the generator, or 0 where the cell is spaced out or the memory
// ends.
unsigned glyph_row(const text_block& text, std::uint32_t row, std::uint32_t column, std::uint32_t k)
{
    if (column >= text.columns || k >= text.glyph_bytes) return 0;
    const std::size_t at = static_cast<std::size_t>(row) * text.stride + column;
    if (at >= text.codes.size()) return 0;
    if (text.beside_rom && !s1d::is_mixed_cgram_code(text.codes[at])) return 0;
    const std::size_t byte = static_cast<std::size_t>(text.codes[at]) * text.glyph_bytes + k;
    return byte < text.generator.size() ? text.generator[byte] : 0u;
}

}  // namespace

std::vector<std::uint8_t> draw_text(const text_block& text, std::uint32_t width, std::uint32_t height)
{
    const std::size_t row_bytes = (static_cast<std::size_t>(width) + 7) / 8;
    std::vector<std::uint8_t> layer(row_bytes * height, 0);
    if (text.cell_width == 0 || text.cell_height == 0) return layer;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t dx = x % text.cell_width;
            const unsigned bits =
                glyph_row(text, y / text.cell_height, x / text.cell_width, y % text.cell_height);
            if (dx < 8 && (bits >> (7 - dx) & 1u) != 0)
                layer[y * row_bytes + x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
        }
    }
    return layer;
}

namespace {

std::span<const std::uint8_t> row_of(const packed_layer& layer, std::uint32_t y)
{
    const std::size_t start = static_cast<std::size_t>(y) * layer.stride;
    if (start >= layer.bytes.size()) return {};
    return layer.bytes.subspan(start);
}

// The dark bits of one pixel, by OVLAY's MX (HFS p.63-64; TM03 p.34-40):
// OR L1 | L2 | L3, (L1 XOR L2) OR L3, (L1 AND L2) OR L3. MX = 3 is reserved
// on the F01 part; TM03 p.37 calls it prioritized OR, the same as OR until
// a layer flashes (then only the top layer that is not blank shows): a
// still screen shows the union.
unsigned mixed_bit(unsigned l1, unsigned l2, unsigned l3, composition mix)
{
    switch (mix) {
        case composition::xor_mix:
            return (l1 ^ l2) | l3;
        case composition::and_mix:
            return (l1 & l2) | l3;
        case composition::or_mix:
        case composition::priority_or:
            break;
    }
    return l1 | l2 | l3;
}

}  // namespace

screen_levels compose_layers(std::span<const packed_layer> layers, std::uint32_t width, std::uint32_t height,
                             unsigned bits_per_pixel, composition mix)
{
    screen_levels screen;
    screen.width = width;
    screen.height = height;
    screen.level_count = bits_per_pixel == 4 ? 16 : 4;
    const unsigned top = screen.level_count - 1;
    screen.levels.resize(static_cast<std::size_t>(width) * height);
    const packed_layer none{};
    const packed_layer& l1 = !layers.empty() ? layers[0] : none;
    const packed_layer& l2 = layers.size() > 1 ? layers[1] : none;
    const packed_layer& l3 = layers.size() > 2 ? layers[2] : none;
    for (std::uint32_t y = 0; y < height; ++y) {
        const auto r1 = row_of(l1, y), r2 = row_of(l2, y), r3 = row_of(l3, y);
        std::uint16_t* out = screen.levels.data() + static_cast<std::size_t>(y) * width;
        for (std::uint32_t x = 0; x < width; ++x) {
            if (bits_per_pixel == 1) {
                const unsigned dark =
                    mixed_bit(packed_code(r1, x, 1), packed_code(r2, x, 1), packed_code(r3, x, 1), mix);
                out[x] = static_cast<std::uint16_t>(dark != 0 ? 0 : top);
            } else {
                out[x] = static_cast<std::uint16_t>(top - packed_code(r1, x, bits_per_pixel));
            }
        }
    }
    return screen;
}

screen_levels top_left_of(const screen_levels& screen, std::uint32_t width, std::uint32_t height)
{
    screen_levels cut{width, height, screen.level_count, {}};
    cut.levels.reserve(std::size_t{width} * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint16_t* row = screen.levels.data() + std::size_t{y} * screen.width;
        cut.levels.insert(cut.levels.end(), row, row + width);
    }
    return cut;
}
