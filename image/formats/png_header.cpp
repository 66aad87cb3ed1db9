/*
 * Tells a PNG and its stated size from the first 24 bytes alone, without checking that the first
 * chunk is IHDR.
 */
#include "image/formats/png_header.h"

#include <algorithm>

namespace {

constexpr std::size_t kWidthAt = 16;
constexpr std::size_t kHeightAt = 20;

}  // namespace

bool has_png_signature(std::span<const std::uint8_t> head)
{
    return head.size() >= kPngSignatureBytes &&
           std::equal(std::begin(kPngSignature), std::end(kPngSignature), head.begin());
}

std::uint32_t png_u32_at(std::span<const std::uint8_t> bytes, std::size_t at)
{
    std::uint32_t value = 0;
    // The first byte ends up highest: 00 00 01 02 gives 0x0102, 258.
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | bytes[at + i];
    return value;
}

std::optional<png_size> peek_png_size(std::span<const std::uint8_t> head)
{
    if (!has_png_signature(head) || head.size() < kPngSizeBytes) return std::nullopt;
    return png_size{png_u32_at(head, kWidthAt), png_u32_at(head, kHeightAt)};
}
