#include "image/formats/bmp_header.h"

#include <algorithm>
#include <climits>

namespace {

// Offsets from the file's start, as drawn in the header.
constexpr std::size_t kOffBitsAt = 10;
constexpr std::size_t kInfoSizeAt = kBmpFileHeaderBytes;
constexpr std::size_t kWidthAt = 18;
constexpr std::size_t kHeightAt = 22;
constexpr std::size_t kCoreHeightAt = 20;
constexpr std::size_t kCoreBitCountAt = 24;
constexpr std::size_t kBitCountAt = 28;
constexpr std::size_t kCompressionAt = 30;
constexpr std::size_t kColoursUsedAt = 46;
constexpr std::size_t kMasksAt = 54;

constexpr std::uint32_t kKnownHeaders[] = {kBmpCoreHeader, kBmpInfoHeader, 52, 56, kBmpOs2Header, 108, 124};

std::uint32_t u16_at(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return bytes[at] | static_cast<std::uint32_t>(bytes[at + 1]) << 8;
}

std::uint32_t u32_at(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return u16_at(bytes, at) | u16_at(bytes, at + 2) << 16;
}

bool is_core(std::span<const std::uint8_t> head)
{
    return u32_at(head, kInfoSizeAt) == kBmpCoreHeader;
}

bmp_size size_in_core(std::span<const std::uint8_t> head)
{
    return {u16_at(head, kWidthAt), u16_at(head, kCoreHeightAt), false, true};
}

// No picture is less than 0 pixels wide, nor has -2^31 (whose magnitude is
// no s32) rows.
bmp_size size_in_info(std::span<const std::uint8_t> head)
{
    const auto width = static_cast<std::int32_t>(u32_at(head, kWidthAt));
    const auto height = static_cast<std::int32_t>(u32_at(head, kHeightAt));
    if (width < 0 || height == INT32_MIN) return {0, 0, false, false};
    return {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height < 0 ? -height : height),
            height < 0, true};
}

bmp_header_fields core_fields(std::span<const std::uint8_t> head)
{
    bmp_header_fields fields;
    fields.pixel_offset = u32_at(head, kOffBitsAt);
    fields.info_size = u32_at(head, kInfoSizeAt);
    fields.size = size_in_core(head);
    fields.bit_count = u16_at(head, kCoreBitCountAt);
    return fields;
}

bmp_header_fields info_fields(std::span<const std::uint8_t> head)
{
    bmp_header_fields fields;
    fields.pixel_offset = u32_at(head, kOffBitsAt);
    fields.info_size = u32_at(head, kInfoSizeAt);
    fields.size = size_in_info(head);
    fields.bit_count = u16_at(head, kBitCountAt);
    fields.compression = u32_at(head, kCompressionAt);
    if (head.size() >= kColoursUsedAt + 4) fields.colours_used = u32_at(head, kColoursUsedAt);
    return fields;
}

}  // namespace

bool has_bmp_signature(std::span<const std::uint8_t> head)
{
    return head.size() >= 2 && head[0] == 'B' && head[1] == 'M';
}

bool is_known_bmp_header(std::uint32_t info_size)
{
    return std::find(std::begin(kKnownHeaders), std::end(kKnownHeaders), info_size) !=
           std::end(kKnownHeaders);
}

bool is_windows_info_header(std::uint32_t info_size)
{
    return is_known_bmp_header(info_size) && info_size != kBmpCoreHeader && info_size != kBmpOs2Header;
}

std::optional<std::uint32_t> peek_bmp_info_size(std::span<const std::uint8_t> head)
{
    if (head.size() < kInfoSizeAt + 4) return std::nullopt;
    return u32_at(head, kInfoSizeAt);
}

std::optional<bmp_size> peek_bmp_size(std::span<const std::uint8_t> head)
{
    if (head.size() < kBmpSizeBytes) return std::nullopt;
    return is_core(head) ? size_in_core(head) : size_in_info(head);
}

std::optional<bmp_header_fields> peek_bmp_header(std::span<const std::uint8_t> head)
{
    if (head.size() >= kBmpSizeBytes && is_core(head)) return core_fields(head);
    return peek_bmp_info_header(head);
}

std::optional<bmp_header_fields> peek_bmp_info_header(std::span<const std::uint8_t> head)
{
    if (head.size() < kBmpHeadBytes) return std::nullopt;
    return info_fields(head);
}

std::optional<bmp_masks> peek_bmp_masks(std::span<const std::uint8_t> file, std::size_t count)
{
    bmp_masks masks;
    masks.end = kMasksAt + 4 * count;
    if (count > masks.masks.size() || masks.end > file.size()) return std::nullopt;
    for (std::size_t i = 0; i < count; ++i) masks.masks[i] = u32_at(file, kMasksAt + 4 * i);
    return masks;
}
