#pragma once

// The start of a PNG file, every number big-endian:
//
//   offset size
//        0    8  signature 89 50 4E 47 0D 0A 1A 0A
//        8    4  length of the first chunk's data (13: IHDR's)
//       12    4  its type, "IHDR"
//       16    4  width
//       20    4  height
//       24    1  bits a sample
//       25    1  colour type: 0 gray, 2 RGB, 3 palette, 4 gray + alpha, 6 RGBA
// Every chunk is a u32 length, a 4-byte type, the data and a u32 CRC.
// Decoding is stb's (png_reader); this is what can be told without it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

inline constexpr std::size_t kPngSignatureBytes = 8;
inline constexpr std::uint8_t kPngSignature[kPngSignatureBytes] = {0x89, 'P',  'N',  'G',
                                                                   '\r', '\n', 0x1A, '\n'};
inline constexpr std::size_t kPngColourTypeAt = 25;

/// Bytes from the file's start holding the picture's size.
inline constexpr std::size_t kPngSizeBytes = 24;

/// The picture's size as IHDR states it.
struct png_size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

/// True when `head` starts with the signature.
bool has_png_signature(std::span<const std::uint8_t> head);

/// The big-endian u32 at `at` in `bytes`, which hold it.
std::uint32_t png_u32_at(std::span<const std::uint8_t> bytes, std::size_t at);

/// The size that a file starting with `head` states; nullopt when it has no
/// signature or ends before the size.
std::optional<png_size> peek_png_size(std::span<const std::uint8_t> head);
