#pragma once

// The "lzb" scheme: LZ77 over a window of the last 256 bytes, coded in bits:
// a bit chooses between literals and matches, lengths are Elias-gamma
// codes, and a match after literals may take the last distance again
// without naming it (packed rows repeat at their pitch).

#include <cstdint>
#include <span>
#include <vector>

/// `data` as an "lzb" stream: the shortest the parse below finds, the same
/// bytes on every platform.
std::vector<std::uint8_t> compress_lzb(std::span<const std::uint8_t> data);
