#pragma once

// A virtual screen: layers larger than the panel, AP bytes a row, of which
// the panel shows a window whose top left is pixel (x, y). Moving the window
// is one SCROLL (every layer's start address, SAD) and, at one bit a pixel,
// one HDOT SCR:
//
//   AP          = the virtual row's bytes, width x bits / 8 rounded up
//   SAD of a layer = its start + y x AP + the bytes left of x
//   1 bit:      bytes = x / 8, HDOT SCR = x mod 8: the controller shifts
//               the whole screen, every layer together, left by that many
//               pixels, so the view moves right over the virtual screen
//               (HFS p.66, Sec. 15.3). It fetches one byte more than it
//               shows for that: C/R = the visible bytes + 1 (HFS p.66).
//   2, 4 bits:  HDOT SCR must be 0 (HFS p.69); the HFS lets the view move
//               across in whole characters only (p.8, p.93), TM03 not at
//               all (p.1). A character is read here as the cell of FX + 1
//               = 8 pixels (FX = 7 is required at these depths, HFS p.69),
//               the width that text and the cursor take: 2 bytes at 2 bits,
//               4 at 4 bits. (One byte, 4 or 2 pixels, would be the other
//               reading; nothing in either document measures a character
//               in bytes.)
// Vertically the window moves by whole lines at every depth.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

struct virtual_screen {
    std::uint32_t panel_width = 0;  // pixels the panel shows
    std::uint32_t panel_height = 0;
    std::uint32_t width = 0;  // pixels of the virtual screen, at least the panel's
    std::uint32_t height = 0;
    unsigned bits_per_pixel = 1;
    std::span<const std::uint32_t> layer_starts;  // 1..3: each layer's address of pixel (0, 0)
};

enum class view_error {
    none,
    bad_screen,           // depth not 1, 2 or 4; no layer or more than 3; smaller than the panel
    outside,              // the window would reach past the virtual screen
    not_whole_character,  // x not a multiple of 8 at 2 or 4 bits
    beyond_addresses,     // a start address past FFFFh
};

/// SCROLL's start addresses and HDOT SCR's dots for one window position.
struct view_registers {
    view_error error = view_error::none;
    std::array<std::uint16_t, 4> sad{};  // SAD1..SAD3 the layers', SAD4 0 (two-panel drive only)
    std::uint8_t hdot = 0;
};

/// Pixels a character is wide at 2 and 4 bits: the steps the window moves across.
inline constexpr std::uint32_t kCharacterPixels = 8;

/// AP: bytes of one row of the virtual screen.
std::uint32_t virtual_row_bytes(const virtual_screen& screen);

/// Bytes the controller fetches a line, C/R + 1 of the register: the
/// panel's bytes, and one more at one bit when the view moves by pixels.
std::uint32_t fetched_row_bytes(const virtual_screen& screen, bool pixel_scrolling);

/// The registers that show the window at (x, y), or why it cannot be shown.
view_registers view_at(const virtual_screen& screen, std::uint32_t x, std::uint32_t y);

/// SCROLL's ten parameters (HFS p.55-58) for `view`, with the layout's SL1
/// and SL2: SAD1 low, high, SL1, SAD2 low, high, SL2, SAD3 low, high, SAD4
/// low, high.
std::array<std::uint8_t, 10> scroll_parameters(const view_registers& view, std::uint8_t sl1,
                                               std::uint8_t sl2);

/// True when the view can move across at 2 or 4 bits, which TM03 does not
/// allow: a note for the user (screen_texts::gray_across_note).
bool moves_across_in_gray(const virtual_screen& screen);

/// The German text of `error`, for "s1dpack: FILE: text".
std::string_view view_error_text(view_error error);
