#pragma once

// Room set aside in a file before it is written. A file system that is told
// how large a file will grow can give it its blocks at once instead of
// finding room for each write; where the system cannot, nothing changes.

#include <cstdint>
#include <cstdio>

/// Asks for room for `bytes` bytes in all in `file`, without changing its
/// size. True when room was set aside, which release_unused_space must then
/// give back.
bool reserve_file_space(std::FILE* file, std::uint64_t bytes);

/// Writes what `file` buffers and gives back the room beyond its end that
/// reserve_file_space set aside. False when that fails.
bool release_unused_space(std::FILE* file);
