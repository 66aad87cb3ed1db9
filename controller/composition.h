#pragma once

// What the panel shows of up to three layers of the display memory, by the
// controller's composition rules (OVLAY's MX field, controller/commands.h).
//
// A layer is rows of packed codes as the display memory holds them, first
// pixel in the high bits (1 bit: pixel 0 in bit 7; 2 bits: in bits 7..6;
// 4 bits: in bits 7..4): the family's packed pixels ("a pixel of four bits
// is in the four most significant bits of a byte", Epson S1D13705
// Programming Notes X27A-G-002-03, 3 Memory Models, page 12; at one bit D7
// is the leftmost pixel, HFS p.77, p.81). A set bit, and at the gray depths a larger code, is
// darker: the panel shows code c as level top - c (top = 3, or 15 at four
// bits), the levels as the preview draws them (image/layout/preview.h: levels 0..3
// in steps of 85 L, 0..15 in steps of 17 L, 0 darkest).

#include <cstdint>
#include <span>
#include <vector>

/// OVLAY's MX field, by its value.
enum class composition : std::uint8_t { or_mix = 0, xor_mix = 1, and_mix = 2, priority_or = 3 };

/// The method's name in the comments of the generated sources: "OR",
/// "XOR", "AND", "priority-OR".
const char* composition_name(composition mix);

/// One layer as the display memory holds it: row y starts at byte
/// y x stride; a row or byte beyond `bytes` shows nothing (code 0), as does
/// a layer the display keeps off (an empty span).
struct packed_layer {
    std::span<const std::uint8_t> bytes;
    std::uint32_t stride = 0;
};

/// A text block as the display memory holds it and the character generator
/// it is drawn from (controller/commands.h, "character generator"): text
/// row r at byte r x stride, `columns` codes a row, code c's glyph row k at
/// byte c x glyph_bytes + k of `generator`. A code beyond `codes`, a glyph
/// byte beyond `generator` and a code of the ROM show nothing.
struct text_block {
    std::span<const std::uint8_t> codes;
    std::uint32_t stride = 0;  // AP
    std::uint32_t columns = 0;
    std::span<const std::uint8_t> generator;  // the memory from SAG on
    std::uint32_t glyph_bytes = 8;            // 8 (M2 = 0) or 16 (M2 = 1)
    std::uint32_t cell_width = 8;             // FX + 1
    std::uint32_t cell_height = 8;            // FY + 1
    // M0 = 0: only codes 80h..9Fh and E0h..FFh come from the generator; the
    // internal ROM's codes are drawn blank (its glyphs are not modelled).
    bool beside_rom = false;
};

/// The text drawn as a one-bit layer of `width` x `height` pixels, rows of
/// (width + 7) / 8 bytes, the first pixel in bit 7: what compose_layers
/// takes for a text layer.
std::vector<std::uint8_t> draw_text(const text_block& text, std::uint32_t width, std::uint32_t height);

/// The screen as the panel shows it, in preview levels, rows top first.
struct screen_levels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    unsigned level_count = 4;  // 4 at one and two bits a pixel (a set bit is 0, a clear one 3), 16 at four
    std::vector<std::uint16_t> levels;
};

/// The top left width x height pixels of `screen`, which holds at least
/// that many: a panel narrower than the controller's lines, which are
/// whole bytes, shows only their first pixels.
screen_levels top_left_of(const screen_levels& screen, std::uint32_t width, std::uint32_t height);

/// The code of pixel x of a packed row at `bits_per_pixel` (1, 2, 4); 0
/// beyond the row's bytes.
unsigned packed_code(std::span<const std::uint8_t> row, std::uint32_t x, unsigned bits_per_pixel);

/// The screen of `layers` (L1, L2, L3 in that order; fewer is fine), each
/// width x height pixels at `bits_per_pixel`, combined by `mix`:
///   OR  L1 | L2 | L3,  XOR (L1 ^ L2) | L3,  AND (L1 & L2) | L3,
///   priority-OR  L1 over L2 over L3.
/// At two and four bits a pixel the controller shows one layer alone (see
/// screen_layout.h), and only the first layer is read.
screen_levels compose_layers(std::span<const packed_layer> layers, std::uint32_t width, std::uint32_t height,
                             unsigned bits_per_pixel, composition mix);
