#pragma once

// NAME.anim (s1dpack anim -f bin): an animation in one file, laid out in
// the order a loader uses it, so that it can be streamed from the start.
// Every number little-endian; offsets in bytes.
//
//    0  8 bytes  "S1DANIM" and the format's version, 01h
//    8  u16      width, pixels
//   10  u16      height, lines (1..255)
//   12  u8       bits a pixel: 1, 2 or 4
//   13  u8       mode: 0 flip, 1 stream (anim_data.h)
//   14  u8       compression of every stream: the S1DPACK_COMPRESSION_*
//                number of s1dpack/unpack.h (0 none, 1 lz, 2 rle, 3 lzb)
//   15  u8       pages: flip the frame count, stream 1 or 2
//   16  u16      frame count N, 1..1000
//   18  u16      page bytes P: the row's bytes x height; page p at p x P
//   20  u8       SL1, u8 SL2: SCROLL's line counts
//   22  u16      I, bytes of the start-up list
//   24  u16      O, bytes of the display-on list
//   26  u16      0
//   28  u32      the display memory's bytes the animation was made for
//   32  u32      K, bytes of the key's stream (0 in flip mode)
//   36  u32      R, bytes of the prime's stream (0 without a prime)
//   40  u32      the prime's raw bytes
//   44           the start-up list (I bytes), then the display-on list
//                (O bytes), in the screen's form: command, parameter
//                count, parameters; a 0 byte ends each
//                N x u32: each frame's delay in milliseconds (1..655350)
//                N x (u32 stream bytes, u32 raw bytes): each frame's
//                the key (K bytes; decoded P bytes), the prime (R bytes),
//                then every frame's stream, frame 0 first
//                and nothing after the last frame's stream.
// A frame's raw bytes are its page (flip) or its runs (stream).

#include "anim/anim_data.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

/// The bytes of NAME.anim for `data`.
std::vector<std::uint8_t> anim_file_bytes(const anim_data& data);

/// True when `head` starts as NAME.anim does.
bool has_anim_signature(std::span<const std::uint8_t> head);

/// The animation of a NAME.anim file, or nullopt when it is not one or is
/// damaged: a size outside its range, the parts not exactly the file.
/// The streams are not decoded here (anim_bus.h does it).
std::optional<anim_data> read_anim_file(std::span<const std::uint8_t> file);
