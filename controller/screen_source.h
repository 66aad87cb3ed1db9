#pragma once

// The files of a screen (s1dpack screen): the C pair, or the display memory
// and the start-up list as bare bytes.
//
// The C pair. The header NAME.h:
//   #define NAME_WIDTH 320u          pixels
//   #define NAME_HEIGHT 240u         lines
//   #define NAME_BPP 1u
//   #define NAME_AP 40u              bytes from one row of a layer to the next
//   #define NAME_LAYERS 2u
//   #define NAME_SAD1 0u             one per layer: SAD1, SAD2, SAD3
//   #define NAME_SAD2 9600u
//   #define NAME_LAYER1_BYTES 9600u  one per layer: a graphics layer AP x HEIGHT,
//   #define NAME_LAYER2_BYTES 9600u  a text layer AP x its text rows
//   #define NAME_VRAM_BYTES 19200u   display memory used, from address 0
//   #define NAME_INIT_BYTES 41u      the start-up list, ending with DISP OFF
//   #define NAME_DISPLAY_ON_BYTES 4u DISP ON, sent once the memory is written
//   extern const uint8_t NAME_init[NAME_INIT_BYTES];
//   extern const uint8_t NAME_display_on[NAME_DISPLAY_ON_BYTES];
//   extern const uint8_t NAME_layer1[NAME_LAYER1_BYTES];
//   extern const uint8_t NAME_layer2[NAME_LAYER2_BYTES];
// The source NAME.c: the two lists (screen_layout.h), one byte a line with
// the fields it holds; each layer's bytes as the display memory holds them
// from its SAD on, one row of AP bytes a line.
// Compressed, the header adds NAME_COMPRESSION (the S1DPACK_COMPRESSION_*
// number of s1dpack/unpack.h) and for each layer its stream's size,
// NAME_LAYER1_COMPRESSED_BYTES ...; each NAME_layerN is then that layer's
// NAME_LAYERN_BYTES compressed on its own, so a firmware unpacks one layer
// at a time.
// A plain layer over 32767 bytes (avr-gcc refuses larger objects; only one
// layer of a 32 KiB memory can be) comes in parts instead of NAME_layerN:
//   #define NAME_LAYER_PART_BYTES 16384u
//   #define NAME_LAYER1_PARTS 2u
//   extern const uint8_t NAME_layer1_part1[NAME_LAYER_PART_BYTES];
//   extern const uint8_t NAME_layer1_part2[NAME_LAYER1_BYTES - 1u * NAME_LAYER_PART_BYTES];
// part p + 1 written from SAD1 + p x NAME_LAYER_PART_BYTES: one after the
// other, as one array would be.
//
// A text layer 1 (layout.text1) adds NAME_CGRAM_ADDRESS and NAME_CGRAM_BYTES,
// and the source NAME_cgram[NAME_CGRAM_BYTES], written from
// NAME_CGRAM_ADDRESS (not compressed: at most 4 KiB): with M0 = 0 the
// glyphs of codes 80h.. (at SAG + 400h), the ROM's A0h..DFh zero between
// them and E0h..; with M0 = 1 the glyph of code c at c x cell height, from
// SAG = 0.
//
// The bare bytes: NAME.vram the display memory from address 0 to
// NAME_VRAM_BYTES (compressed, one stream of all of it), NAME.init the
// start-up list and NAME.on the display-on list.

#include "compress/compression.h"
#include "controller/screen_layout.h"
#include "system/output_file.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

/// A planned screen with its display memory (display_memory's), and each
/// layer's stream when compressed.
struct screen_data {
    screen_request request;
    screen_layout layout;
    std::vector<std::uint8_t> memory;
    compression scheme = compression::none;          // as asked for: automatic chooses per layer
    std::vector<std::vector<std::uint8_t>> streams;  // one per layer, compressed only
    std::vector<compression> stream_schemes;         // the scheme of each stream
    std::vector<std::uint32_t> text_characters;      // a text layer 1: the code point of each CGRAM glyph
};

/// The screen of `layout` with `memory`, each layer compressed with `scheme`.
screen_data make_screen_data(const screen_request& request, const screen_layout& layout,
                             std::vector<std::uint8_t> memory, compression scheme);

/// What the pair says of where its screen comes from.
struct screen_c_info {
    std::string name;                    // the C symbol
    std::string header_file_name;        // as the source includes it
    std::vector<std::string> made_from;  // each layer's input, for the comment
};

void put_screen_c_header(text_writer& out, const screen_c_info& info, const screen_data& screen);
void put_screen_c_source(text_writer& out, const screen_c_info& info, const screen_data& screen);

/// One "#define" of a header, its value written with "u", and its note.
struct define_line {
    std::string macro;
    std::uint64_t value = 0;
    std::string note;
};

/// The lines of `lines`, their notes lined up in one column.
void put_define_lines(text_writer& out, const std::vector<define_line>& lines);

/// A start-up list's definition, `declarator` and its bytes, one a line
/// with the fields it holds.
void put_startup_list(text_writer& out, const std::string& declarator, std::span<const startup_byte> list);

/// The bytes of NAME.vram: the display memory, or its one compressed stream
/// (with automatic, after a byte naming the scheme chosen).
std::vector<std::uint8_t> screen_memory_file(const screen_data& screen);
