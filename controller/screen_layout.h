#pragma once

// The display memory map and the start-up commands of a screen of one to
// three graphics layers.
//
// The layers lie one after another from address 0, each `stride` (AP) bytes
// a row and `height` rows:
//   SAD1 = 0,  SAD2 = SAD1 + stride x height,  SAD3 = SAD2 + stride x height
// A row holds width x bits_per_pixel / 8 bytes, rounded up, the first pixel
// in the high bits: the packed rows of image/layout/pack.h (packed_row_bytes).
// C/R and AP count bytes of the display
// memory at every depth: the controller fetches C/R + 1 bytes for a line, so at two bits a pixel a line of
// 320 pixels is 80 bytes (C/R = 79), at four bits 160. The Linux driver [L] of commands.h sets C/R and
// addresses its rows so; the vendor header [V] keeps C/R at width / 8 - 1 at every depth, which would fetch a
// quarter of a line at four bits: [L] is followed, as the one that agrees with what C/R means (bytes fetched
// for a line).
//
// Two and four bits a pixel: one layer only. No source found describes how
// the controller would combine gray codes of several layers, so a screen
// that would rely on it is refused instead of guessed.
//
// The start-up list: for each command its byte, the number of its parameter
// bytes, the parameters; a 0 byte (no command has it) ends the list.
//
// Layer 1 may be text (one bit a pixel only): one character code a byte,
// `columns` = the row's bytes codes a text row (C/R = columns - 1, C/R
// counting characters of 8 pixels), AP (the stride) bytes from one text row
// to the next, ceil(height / cell height) text rows, so that a row the
// panel shows only in part is still the layer's. Every code comes from the
// character-generator RAM (SYSTEM SET M0 = 1, commands.h), 8 or 16 bytes a
// glyph (M2 = 0 or 1, FY = 7 or 15, FX = 7); it lies after the layers:
//   SAG = the layers' end, `characters` x cell height bytes
// and codes 0 .. characters - 1 are the characters it holds. CGRAM ADR sets
// SAG and OVLAY's DM1 = 0 makes block 1 text.

#include "controller/composition.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

inline constexpr std::uint32_t kMaxScreenLines = 256;  // L/F and SL are 8 bits
inline constexpr std::uint32_t kMaxTcr = 255;          // TC/R is 8 bits
inline constexpr unsigned kMaxLayers = 3;

/// Layer 1 as text: cells 8 pixels wide and 8 or 16 high, `characters`
/// (1..256) glyphs in the CGRAM.
struct text_request {
    std::uint32_t cell_height = 8;
    std::uint32_t characters = 0;
};

struct screen_request {
    std::uint32_t width = 0;   // pixels
    std::uint32_t height = 0;  // lines
    unsigned bits_per_pixel = 1;
    unsigned layer_count = 1;
    composition mix = composition::or_mix;
    std::optional<std::uint32_t> stride;  // AP in bytes; the row's bytes when not given
    std::uint32_t memory_bytes = 32768;
    std::optional<unsigned> tcr;        // TC/R's register value; the smallest allowed when not given
    std::optional<text_request> text1;  // layer 1 as text instead of graphics
};

enum class layout_error {
    none,
    bad_size,         // width 0, or height 0 or above 256
    bad_depth,        // bits per pixel not 1, 2 or 4
    bad_layer_count,  // not 1..3
    gray_layers,      // more than one layer at 2 or 4 bits a pixel
    row_too_long,     // C/R + 4 would not fit TC/R's 8 bits
    stride_too_small,
    stride_too_large,  // AP is 16 bits
    tcr_too_small,     // below C/R + 4
    tcr_too_large,
    bad_memory,  // 0 or beyond the 64 KiB the addresses reach
    text_depth,  // a text layer at 2 or 4 bits a pixel
    bad_text,    // a cell not 8 or 16 high, or not 1..256 characters
    does_not_fit,
};

struct layer_place {
    std::uint32_t start = 0;  // SAD
    std::uint32_t bytes = 0;
};

/// A byte of the start-up list with the fields it holds, for a C comment.
struct startup_byte {
    std::uint8_t value = 0;
    std::string comment;
};

struct screen_layout {
    std::uint32_t row_bytes = 0;  // C/R + 1
    std::uint32_t stride = 0;     // AP
    unsigned tcr = 0;
    std::vector<layer_place> layers;
    std::uint32_t total_bytes = 0;  // the layers and the CGRAM
    std::vector<startup_byte> startup;
    // With a text layer 1: its text rows and the CGRAM.
    bool text1 = false;
    std::uint32_t cell_height = 0;
    std::uint32_t text_rows = 0;
    std::uint32_t cgram_start = 0;  // SAG
    std::uint32_t cgram_bytes = 0;
};

struct layout_result {
    layout_error error = layout_error::none;
    screen_layout layout;  // with does_not_fit: the layers and the total, no start-up list
};

/// The memory map and the start-up list of `request`, or why it cannot be.
layout_result plan_screen(const screen_request& request);

/// The German text of a refusal, for "s1dpack: FILE: text": with
/// does_not_fit every layer's bytes, the total and the memory.
std::string layout_error_text(const layout_result& result, const screen_request& request);

/// The start-up list's values alone, as the firmware driver reads them.
std::vector<std::uint8_t> startup_values(const screen_layout& layout);

/// The display memory of a planned screen, layout.total_bytes from address
/// 0: layer i's rows (`layers[i]`, height rows of layout.row_bytes packed
/// bytes each, the codes as the controller shows them) at SAD_i + y x AP,
/// the bytes between a row's end and the next row 0 (clear). There must be
/// a layer for each place of the layout, each of its full size. A text
/// layer 1 is its text_rows rows of row_bytes character codes, and
/// `cgram` (cgram_bytes) goes to SAG.
std::vector<std::uint8_t> display_memory(const screen_layout& layout,
                                         std::span<const std::span<const std::uint8_t>> layers,
                                         std::span<const std::uint8_t> cgram = {});

/// What the panel shows of `memory` (as display_memory makes it) by the
/// start-up list of `layout`: the layers composed as the controller does.
screen_levels screen_of_memory(const screen_layout& layout, const screen_request& request,
                               std::span<const std::uint8_t> memory);
