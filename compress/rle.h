#pragma once

// The "rle" scheme: runs of one byte and runs of literal bytes (PackBits-like),
// decoded without a window.

#include <cstdint>
#include <span>
#include <vector>

/// `data` as an "rle" stream: the shortest there is, for inputs up to 64 KiB;
/// longer ones in parts of 64 KiB, each the shortest.
std::vector<std::uint8_t> compress_rle(std::span<const std::uint8_t> data);
