#pragma once

// The "lz" scheme: LZ77 over a window of the last 256 bytes, with a token
// that joins a literal run and a match, and a match that takes the last
// distance again without naming it (packed rows repeat at their pitch).

#include <cstdint>
#include <span>
#include <vector>

/// `data` as an "lz" stream: the shortest the parse below finds, the same
/// bytes on every platform.
std::vector<std::uint8_t> compress_lz(std::span<const std::uint8_t> data);
