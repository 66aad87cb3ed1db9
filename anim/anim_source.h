#pragma once

// The C pair of an animation (s1dpack anim -f c), for the driver's
// s1d13700_anim (NAME_ANIM_INIT sets one up). The header NAME.h:
//   #define NAME_WIDTH 320u             pixels
//   #define NAME_HEIGHT 240u            lines
//   #define NAME_BPP 1u
//   #define NAME_AP 40u                 bytes from one row to the next: the row's
//   #define NAME_FRAME_COUNT 3u
//   #define NAME_MODE 0u                S1DPACK_ANIM_FLIP 0, S1DPACK_ANIM_STREAM 1
//   #define NAME_PAGES 3u               flip: the frame count; stream: 1 or 2
//   #define NAME_PAGE_BYTES 9600u       AP x HEIGHT; page p starts at p x NAME_PAGE_BYTES
//   #define NAME_SL1 240u               SCROLL's line counts, as the start-up list sends them
//   #define NAME_SL2 240u
//   #define NAME_COMPRESSION 0u         the S1DPACK_COMPRESSION_* number of s1dpack/unpack.h
//   #define NAME_VRAM_BYTES 28800u      display memory used: PAGES x PAGE_BYTES from 0
//   #define NAME_INIT_BYTES 41u         the start-up list, ending with DISP OFF
//   #define NAME_DISPLAY_ON_BYTES 4u    DISP ON, once the pages are written
//   #define NAME_FRAMES_BYTES 28800u    NAME_frames' size: every stream, at least 1
// and for a stream (0 in flip mode, where they are there only so that the
// names do not depend on the mode `auto` chooses)
//   #define NAME_KEY_BYTES 9600u        frame 0 whole, its stream's bytes
//   #define NAME_KEY_RAW_BYTES 9600u    decoded: NAME_PAGE_BYTES
//   #define NAME_KEY_ARRAY_BYTES 9600u  NAME_key's size, at least 1
//   #define NAME_PRIME_BYTES 812u       the prime's stream (0 without one)
//   #define NAME_PRIME_RAW_BYTES 812u   decoded
//   #define NAME_PRIME_ARRAY_BYTES 812u NAME_prime's size, at least 1
// and the arrays, each with S1DPACK_STORAGE:
//   const uint8_t NAME_init[NAME_INIT_BYTES], NAME_display_on[NAME_DISPLAY_ON_BYTES]
//   const uint32_t NAME_delays_ms[NAME_FRAME_COUNT]           how long each frame stays
//   const uint8_t NAME_frames[NAME_FRAMES_BYTES]              the streams one after another
//   const uint32_t NAME_frame_starts[NAME_FRAME_COUNT + 1]     frame k's at [k], [k + 1] its end
//   const uint32_t NAME_frame_raw_bytes[NAME_FRAME_COUNT]      each decoded
//   const uint8_t NAME_key[NAME_KEY_ARRAY_BYTES], NAME_prime[NAME_PRIME_ARRAY_BYTES]
// C has no empty array: an array of no bytes holds one 0 byte, which no
// start or size reaches. A frame's stream is, in flip mode, the frame's
// page; in stream mode its runs (anim_data.h). The uint32_t tables are read
// by the driver a byte at a time, low byte first.
// NAME_ANIM_INIT is the driver's s1d13700_anim in its fields' order, with
// s1d13700_unpack_anim for a compressed pair (NULL for a plain one), and
// the frame and page shown 0.
//
// avr-gcc takes no object over 32767 bytes: NAME_frames of more does not
// build there (the sizes say so before).

#include "anim/anim_data.h"
#include "system/output_file.h"

#include <string>

struct anim_c_info {
    std::string name;              // the C symbol
    std::string header_file_name;  // as the source includes it
    std::vector<std::string> made_from;
};

void put_anim_c_header(text_writer& out, const anim_c_info& info, const anim_data& data);
void put_anim_c_source(text_writer& out, const anim_c_info& info, const anim_data& data);
