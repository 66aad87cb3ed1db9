#pragma once

// Reading a file at a given offset without moving a shared position, so
// that several threads can read the parts of one open file at once.

#include <cstdint>
#include <cstdio>
#include <span>

/// Reads into `to` the bytes of `file` from `offset` on; the count read,
/// which is less than to.size() only at the file's end or on an error.
std::size_t read_at(std::FILE* file, std::uint64_t offset, std::span<std::uint8_t> to);
