#pragma once

// The display memory map and the start-up commands of a screen of one to
// three graphics layers, or a text layer and at most one graphics layer.
//
// The layers lie one after another, each `stride` (AP) bytes a row and
// `height` rows:
//   SAD1 = 0,  SAD2 = SAD1 + stride x height,  SAD3 = SAD2 + stride x height
// A row holds width x bits_per_pixel / 8 bytes, rounded up, the first pixel
// in the high bits: the packed rows of image/layout/pack.h (packed_row_bytes).
// C/R and AP count bytes of the display memory at every depth: the
// controller fetches [C/R] bytes for a line, at two bits a pixel width / 8 x
// 2 (TM03 p.22), so a line of 320 pixels is 80 bytes (C/R = 79), at four
// bits 160.
//
// Two and four bits a pixel: one layer only. The HFS's change log (p.129)
// names layer 1 alone and neither document says how gray codes of several
// layers would combine, so a screen that would rely on it is refused.
//
// The start-up lists: for each command its byte, the number of its
// parameter bytes, the parameters; a 0 byte (no command has it) ends a
// list. The first, in the order of Epson's examples (HFS Tbl 15-2
// p.104-107; TM03 p.71-74), sets every register and ends with DISP OFF
// (with the layers' attributes); the firmware then writes the layers and the
// CGRAM, and sends the second list, DISP ON with the same attributes.
//
// Layer 1 may be text (one bit a pixel only): one character code a byte,
// `columns` = the row's bytes codes a text row (C/R = columns - 1), AP
// bytes from one text row to the next, ceil(height / cell height) text rows,
// so that a row the panel shows only in part is still the layer's. The
// character generator (commands.h):
// - cells 8 x 8 and at most 64 characters: M0 = 0, the characters at codes
//   80h.. and E0h.. beside the internal ROM, whose blank code 00h fills the
//   empty cells. The CGRAM block runs from code 80h's glyph to the last code
//   used, the 64 glyphs of A0h-DFh (the ROM's) zero between, and lies after
//   the layers, at 400h at the least:
//     CGRAM address = max(the layers' end, 400h),  SAG = CGRAM address - 400h
// - more characters, or cells 8 x 16: M0 = 1 with SAG = 0 (HFS p.99), the
//   glyphs of codes 0 .. n - 1 from address 0 and the layers after them:
//     CGRAM address = SAG = 0,  SAD1 = n x cell height
// CGRAM ADR sets SAG and OVLAY's DM1 = 0 makes block 1 text.
//
// A virtual screen (virtual_screen.h): the graphics layers are laid out
// larger than the panel, which shows a window of them. Each layer is then
// AP = the virtual row's bytes a row and the virtual height rows long,
// one after another as above; SCROLL's start addresses and HDOT SCR put the
// window at the view asked for, SL1 and SL2 still the panel's lines. At one
// bit a pixel with a virtual screen wider than the panel the window can
// move by single pixels, and the controller fetches one byte more than the
// panel shows for that: C/R = the visible bytes + 1 (HFS p.66). At two and
// four bits the window moves across in whole characters of 8 pixels (a
// note: TM03 allows none). Text layers are not laid out virtually.

#include "controller/composition.h"
#include "screen/virtual_screen.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

inline constexpr std::uint32_t kMaxScreenLines = 256;  // L/F is 8 bits
inline constexpr std::uint32_t kMaxTcr = 255;          // TC/R is 8 bits
inline constexpr unsigned kMaxLayers = 3;

/// Layer 1 as text: cells 8 pixels wide and 8 or 16 high, `characters`
/// glyphs in the CGRAM (0 while the text is unread: no CGRAM yet), beside
/// the ROM (`mixed`, M0 = 0: at most 64, cells 8 x 8) or alone (at most 256).
struct text_request {
    std::uint32_t cell_height = 8;
    std::uint32_t characters = 0;
    bool mixed = true;
};

/// The system clock, for a frame rate: kHz (MHz to three decimals), divided
/// by 4, 8 or 16 (CNF[1:0]).
struct clock_request {
    std::uint32_t khz = 0;
    unsigned divisor = 4;
};

/// The virtual screen a panel shows a window of: its pixels, at least the
/// panel's and at most 65535 a side (the driver's view holds them in 16
/// bits), and the window's top left at start.
struct virtual_request {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t view_x = 0;
    std::uint32_t view_y = 0;
};

/// The largest side of a virtual screen.
inline constexpr std::uint32_t kMaxVirtualSide = 65535;

struct screen_request {
    std::uint32_t width = 0;   // pixels
    std::uint32_t height = 0;  // lines
    unsigned bits_per_pixel = 1;
    unsigned layer_count = 1;
    composition mix = composition::or_mix;
    std::optional<std::uint32_t> stride;  // AP in bytes; the row's bytes when not given
    std::uint32_t memory_bytes = 32768;
    std::optional<unsigned> tcr;  // TC/R's register value; the smallest allowed when not given
    std::optional<clock_request> clock;
    std::optional<double> frame_rate;             // Hz, with a clock: TC/R chosen for it (frame_rate.h)
    std::optional<text_request> text1;            // layer 1 as text instead of graphics
    std::optional<virtual_request> virtual_size;  // the layers larger than the panel; no stride then
};

enum class layout_error {
    none,
    bad_size,         // width 0, or height 0 or above 256
    bad_depth,        // bits per pixel not 1, 2 or 4
    bad_layer_count,  // not 1..3
    gray_layers,      // more than one layer at 2 or 4 bits a pixel
    row_too_long,     // more than 240 bytes a line (P4 over EFh)
    stride_too_small,
    stride_too_large,  // AP over 7FFFh
    tcr_too_small,     // below C/R + 4
    tcr_too_large,
    bad_memory,        // 0 or beyond the 64 KiB the addresses reach
    text_depth,        // a text layer at 2 or 4 bits a pixel
    bad_text,          // a cell not 8 or 16 high, or too many characters
    text_with_two,     // a text layer and two graphics layers
    rate_unreachable,  // no TC/R gives the frame rate
    does_not_fit,
    bad_virtual,   // smaller than the panel, a side over 65535, with a text layer or a stride
    view_refused,  // the view outside the virtual screen, or between characters at 2 and 4 bits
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
    std::uint32_t row_bytes = 0;        // C/R + 1
    std::uint32_t stride = 0;           // AP
    std::uint32_t layer_row_bytes = 0;  // a row of a layer's picture: row_bytes, or AP on a virtual screen
    std::uint32_t layer_height = 0;     // a graphics layer's rows: the lines, or the virtual height
    unsigned tcr = 0;
    std::optional<double> frame_rate;  // Hz, when the clock is known
    std::vector<layer_place> layers;
    std::uint64_t total_bytes = 0;         // the layers and the CGRAM (three virtual layers pass 2^32)
    std::vector<startup_byte> startup;     // ends with DISP OFF
    std::vector<startup_byte> display_on;  // DISP ON, after the memory is written
    // With a text layer 1: its text rows and the CGRAM.
    bool text1 = false;
    bool mixed_cgram = false;  // M0 = 0: codes 80h.. and E0h.. beside the ROM
    std::uint32_t cell_height = 0;
    std::uint32_t text_rows = 0;
    std::uint32_t cgram_start = 0;  // where the CGRAM block is written (code 80h's glyph with M0 = 0)
    std::uint32_t cgram_bytes = 0;
    std::uint32_t sag = 0;
    // SCROLL's start addresses and HDOT SCR's dots: each layer's start, or
    // on a virtual screen the window's at the view.
    view_registers view;
    // What holds but is worth a word: the German texts of each note.
    std::vector<std::string> notes;
};

struct layout_result {
    layout_error error = layout_error::none;
    screen_layout layout;  // with does_not_fit: the layers and the total, no start-up list
    // With rate_unreachable: the frame rates the shortest and the longest line give.
    double lowest_rate = 0, highest_rate = 0;
    view_error view = view_error::none;  // with view_refused
};

/// The memory map and the start-up list of `request`, or why it cannot be.
layout_result plan_screen(const screen_request& request);

/// The German text of a refusal, for "s1dpack: FILE: text": with
/// does_not_fit every layer's bytes, the total and the memory.
std::string layout_error_text(const layout_result& result, const screen_request& request);

/// A start-up list's values alone, as the firmware driver reads them.
std::vector<std::uint8_t> startup_values(std::span<const startup_byte> list);

/// The code of the CGRAM block's glyph `slot` (0 for the block's first).
std::uint32_t cgram_code_of_slot(const screen_layout& layout, std::uint32_t slot);

/// The CGRAM block of `layout` from `glyphs` (cell height bytes each, in
/// the order of the characters' codes): with M0 = 0 the glyphs of codes
/// 80h..9Fh, the A0h..DFh gap zero, then E0h..; else the glyphs as given.
std::vector<std::uint8_t> cgram_block(const screen_layout& layout, std::span<const std::uint8_t> glyphs);

/// The display memory of a planned screen, layout.total_bytes from address
/// 0: layer i's rows (`layers[i]`, layer_height rows of layer_row_bytes packed
/// bytes each, the codes as the controller shows them) at SAD_i + y x AP,
/// the bytes between a row's end and the next row 0 (clear). There must be
/// a layer for each place of the layout, each of its full size. A text
/// layer 1 is its text_rows rows of row_bytes character codes, and
/// `cgram` (cgram_block's, cgram_bytes) goes to cgram_start.
std::vector<std::uint8_t> display_memory(const screen_layout& layout,
                                         std::span<const std::span<const std::uint8_t>> layers,
                                         std::span<const std::uint8_t> cgram = {});

/// What the panel shows of `memory` (as display_memory makes it) by the
/// start-up list of `layout`: the layers composed as the controller does,
/// of a virtual screen the window at the view.
screen_levels screen_of_memory(const screen_layout& layout, const screen_request& request,
                               std::span<const std::uint8_t> memory);
