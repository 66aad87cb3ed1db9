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

/// The schemes; `automatic` is no scheme of its own but the choice, for
/// each stream, of the one that makes it smallest (none unless another
/// makes it smaller).
enum class compression { none, lz, rle, lzb, automatic };

/// The scheme's name on the command line and in the C headers: "none", "lz",
/// "rle", "lzb", "auto".
std::string_view compression_name(compression scheme);

/// The scheme of that name, if there is one.
std::optional<compression> compression_from_name(std::string_view name);

/// The number the generated C headers give the scheme (S1DPACK_COMPRESSION_*),
/// which also leads a bin file that `auto` writes; -1 for automatic.
int compression_number(compression scheme);

/// The scheme of that number, if there is one (automatic has none).
std::optional<compression> compression_of_number(int number);

/// `data` compressed with `scheme`; none gives the bytes as they are, and
/// automatic the stream of packed_stream below.
std::vector<std::uint8_t> compress_bytes(compression scheme, std::span<const std::uint8_t> data);

/// A stream and the scheme it is in (never automatic).
struct packed_stream {
    compression scheme = compression::none;
    std::vector<std::uint8_t> bytes;
};

/// `data` in `scheme`, or for automatic in the scheme that gives the
/// fewest bytes: none unless another gives fewer than `data` has, and of
/// equal sizes the one that decodes fastest (rle, then lz, then lzb).
packed_stream pack_stream(compression scheme, std::span<const std::uint8_t> data);

/// `stream` decoded with `scheme` into exactly `decoded_length` bytes, by the
/// decoders the firmware uses; nothing when the stream is damaged.
std::optional<std::vector<std::uint8_t>> decompress_bytes(compression scheme,
                                                          std::span<const std::uint8_t> stream,
                                                          std::size_t decoded_length);

/// The CRC-16 of `data` that the C headers carry (NAME_CRC16), by the
/// firmware's own s1dpack_crc16_update (CRC-16/CCITT-FALSE).
std::uint16_t crc16_of(std::span<const std::uint8_t> data);
