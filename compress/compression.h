#pragma once

// The compression schemes of s1dpack's outputs: byte streams that the C
// decoders of include/s1dpack/unpack.h turn back into the packed bytes, one
// byte at a time, on the microcontroller. That header describes each format
// bit by bit; the encoders here write nothing it does not accept.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

enum class compression { none, lz, rle };

/// The scheme's name on the command line and in the C headers: "none", "lz", "rle".
std::string_view compression_name(compression scheme);

/// The scheme of that name, if there is one.
std::optional<compression> compression_from_name(std::string_view name);

/// The number the generated C headers give the scheme (S1DPACK_COMPRESSION_*).
int compression_number(compression scheme);

/// `data` compressed with `scheme`; none gives the bytes as they are.
std::vector<std::uint8_t> compress_bytes(compression scheme, std::span<const std::uint8_t> data);

/// `stream` decoded with `scheme` into exactly `decoded_length` bytes, by the
/// decoders the firmware uses; nothing when the stream is damaged.
std::optional<std::vector<std::uint8_t>> decompress_bytes(compression scheme,
                                                          std::span<const std::uint8_t> stream,
                                                          std::size_t decoded_length);
