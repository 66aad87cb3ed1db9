#include "system/crc32.h"

#include <array>

namespace {

// The register after shifting each byte value through eight steps, so that
// a byte takes one look-up instead of eight.
constexpr std::array<std::uint32_t, 256> kByteSteps = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t value = 0; value < 256; ++value) {
        std::uint32_t crc = value;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        table[value] = crc;
    }
    return table;
}();

}  // namespace

std::uint32_t crc32_update(std::uint32_t crc, std::span<const std::uint8_t> bytes)
{
    crc = ~crc;
    for (const std::uint8_t byte : bytes) crc = kByteSteps[(crc ^ byte) & 0xff] ^ (crc >> 8);
    return ~crc;
}

std::uint32_t crc32_update(std::uint32_t crc, std::string_view text)
{
    crc = ~crc;
    for (const char c : text) crc = kByteSteps[(crc ^ static_cast<unsigned char>(c)) & 0xff] ^ (crc >> 8);
    return ~crc;
}
