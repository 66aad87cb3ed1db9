#pragma once

// Animated PNG files (APNG) of gray frames, built in memory, so that the
// caller decides where the bytes go. Every number big-endian; a chunk is
// u32 length, 4-byte type, data, u32 CRC-32 of type and data:
//
//   signature, IHDR (8-bit gray, of the first frame)
//   acTL  u32 frames, u32 plays (0: for ever)
//   fcTL  u32 sequence, u32 width, height, x, y (0, 0: the whole screen),
//         u16 delay numerator, u16 denominator (seconds = num / den),
//         u8 dispose_op 0 (none), u8 blend_op 0 (source)
//   IDAT  the first frame, also the picture of viewers without APNG
//   then for every further frame: fcTL, fdAT (u32 sequence, then the data
//   an IDAT would hold)
//   IEND
// Sequence numbers count fcTL and fdAT chunks together from 0. A delay in
// milliseconds is written as ms / 1000; one above 65535 ms, which a u16
// cannot hold, in the finest of hundredths, tenths or seconds that it can
// (rounded to nearest; 655.35 s, a GIF's longest, is 65535 / 100).

#include "image/layout/preview.h"

#include <cstdint>
#include <span>
#include <vector>

/// The APNG of `frames` (all of one size, at least one), frame k shown for
/// delays_ms[k], played for ever; empty when it could not be made (sizes
/// or counts differ, no memory, a size the encoder cannot take).
std::vector<std::uint8_t> apng_of(std::span<const gray_picture> frames,
                                  std::span<const std::uint32_t> delays_ms);
