#pragma once

// CRC-32 as zlib, PNG and Ethernet compute it: the polynomial 0x04C11DB7
// taken bit-reversed (0xEDB88320, the lowest bit first), the register
// starting at all ones and inverted at the end. Its check value, of the nine
// bytes "123456789", is 0xCBF43926. It marks the files of a set, so that a
// file from another run is told apart from its partners.

#include <cstdint>
#include <span>
#include <string_view>

/// The CRC-32 of what `crc` covered followed by `bytes`; start from 0 for
/// the first piece (as zlib's crc32()).
std::uint32_t crc32_update(std::uint32_t crc, std::span<const std::uint8_t> bytes);

/// crc32_update of the characters of `text`.
std::uint32_t crc32_update(std::uint32_t crc, std::string_view text);
