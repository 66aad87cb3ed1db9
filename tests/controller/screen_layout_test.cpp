#include "controller/screen_layout.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<std::uint8_t>;

screen_request panel(std::uint32_t width, std::uint32_t height, unsigned bits, unsigned layers,
                     composition mix = composition::or_mix, std::optional<std::uint32_t> stride = {},
                     std::uint32_t memory = 32768, std::optional<unsigned> tcr = {})
{
    screen_request request;
    request.width = width, request.height = height, request.bits_per_pixel = bits,
    request.layer_count = layers;
    request.mix = mix, request.stride = stride, request.memory_bytes = memory, request.tcr = tcr;
    return request;
}

// The start-up lists worked out by hand from the command layouts (SED1335 /
// S1D13700 command set as in controller/commands.h: SYSTEM SET P1 = 0 0 IV 1
// W/S M2 M1 M0, P2 = WF 0 0 0 0 FX, C/R = bytes a line - 1, TC/R = C/R + 4,
// L/F = lines - 1, AP low / high; SCROLL SAD1 L H SL1 SAD2 L H SL2 SAD3 L H
// SAD4 L H; OVLAY 0 0 0 OV DM2 DM1 MX; DISP ON FP5-4 FP3-2 FP1-0 FC).
struct startup_case {
    const char* name;
    screen_request request;
    bytes expected;
};

TEST(plan_screen, writes_the_startup_list_of_each_panel)
{
    // clang-format off: one command a line
    const startup_case cases[] = {
        // 320 x 240, one bit: 40 bytes a line (C/R 0x27, TC/R 0x2B), layers of
        // 9600 = 0x2580 bytes.
        {"320x240 two layers OR",
         panel(320, 240, 1, 2, composition::or_mix),
         {0x40, 8,  0x30, 0x87, 0x07, 0x27, 0x2B, 0xEF, 0x28, 0x00,              // SYSTEM SET
          0x44, 10, 0x00, 0x00, 0xEF, 0x80, 0x25, 0xEF, 0x00, 0x00, 0x00, 0x00,  // SCROLL
          0x5D, 2,  0x07, 0x87,                                                  // CSRFORM
          0x4C, 0,                                                               // CSRDIR right
          0x5A, 1,  0x00,                                                        // HDOT SCR
          0x5B, 1,  0x0C,                                                        // OVLAY: DM1, DM2, OR
          0x60, 1,  0x00,                                                        // GRAYSCALE 1 bit
          0x59, 1,  0x14,                                                        // DISP ON: blocks 1, 2
          0x00}},
        // Three layers: SAD3 = 19200 = 0x4B00, OV and XOR, block 3 on as well.
        {"320x240 three layers XOR",
         panel(320, 240, 1, 3, composition::xor_mix),
         {0x40, 8,    0x30, 0x87, 0x07, 0x27, 0x2B, 0xEF, 0x28, 0x00, 0x44, 10,   0x00, 0x00,
          0xEF, 0x80, 0x25, 0xEF, 0x00, 0x4B, 0x00, 0x00, 0x5D, 2,    0x07, 0x87, 0x4C, 0,
          0x5A, 1,    0x00, 0x5B, 1,    0x1D, 0x60, 1,    0x00, 0x59, 1,    0x54, 0x00}},
        // 240 x 128 at four bits: 120 bytes a line (C/R 0x77, TC/R 0x7B),
        // L/F 0x7F, GRAYSCALE 2, block 1 alone.
        {"240x128 four bits",
         panel(240, 128, 4, 1, composition::or_mix),
         {0x40, 8,    0x30, 0x87, 0x07, 0x77, 0x7B, 0x7F, 0x78, 0x00, 0x44, 10,   0x00, 0x00,
          0x7F, 0x00, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x00, 0x5D, 2,    0x07, 0x87, 0x4C, 0,
          0x5A, 1,    0x00, 0x5B, 1,    0x0C, 0x60, 1,    0x02, 0x59, 1,    0x04, 0x00}},
        // 100 x 8 at two bits: 25 bytes a line (C/R 0x18), a stride of 0x120 =
        // 288 and TC/R 90 given; AND asked for, OR written, as for every
        // single layer.
        {"100x8 two bits, stride and TC/R given",
         panel(100, 8, 2, 1, composition::and_mix, 288, 32768, 90),
         {0x40, 8,    0x30, 0x87, 0x07, 0x18, 0x5A, 0x07, 0x20, 0x01, 0x44, 10,   0x00, 0x00,
          0x07, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x5D, 2,    0x07, 0x87, 0x4C, 0,
          0x5A, 1,    0x00, 0x5B, 1,    0x0C, 0x60, 1,    0x01, 0x59, 1,    0x04, 0x00}},
    };
    // clang-format on
    for (const startup_case& c : cases) {
        SCOPED_TRACE(c.name);
        const layout_result result = plan_screen(c.request);
        ASSERT_EQ(result.error, layout_error::none);
        EXPECT_EQ(startup_values(result.layout.startup), c.expected);
        for (const startup_byte& byte : result.layout.startup) EXPECT_FALSE(byte.comment.empty());
    }
}

TEST(plan_screen, places_the_layers_one_after_another_from_address_0)
{
    const layout_result three = plan_screen(panel(320, 240, 1, 3));
    ASSERT_EQ(three.error, layout_error::none);
    ASSERT_EQ(three.layout.layers.size(), 3u);
    EXPECT_EQ(three.layout.layers[0].start, 0u);
    EXPECT_EQ(three.layout.layers[1].start, 9600u);
    EXPECT_EQ(three.layout.layers[2].start, 19200u);
    EXPECT_EQ(three.layout.layers[2].bytes, 9600u);
    EXPECT_EQ(three.layout.total_bytes, 28800u);
    // A width that ends inside a byte rounds the row up: 13 pixels at one bit
    // are 2 bytes, at four bits 7.
    EXPECT_EQ(plan_screen(panel(13, 4, 1, 2)).layout.layers[1].start, 8u);
    EXPECT_EQ(plan_screen(panel(13, 4, 4, 1)).layout.row_bytes, 7u);
    // Exactly full memory fits.
    EXPECT_EQ(plan_screen(panel(320, 240, 1, 3, composition::or_mix, std::nullopt, 28800)).error,
              layout_error::none);
}

TEST(plan_screen, names_where_the_startup_bytes_come_from)
{
    const layout_result result = plan_screen(panel(320, 240, 1, 2));
    ASSERT_GT(result.layout.startup.size(), 7u);
    EXPECT_EQ(result.layout.startup[0].comment, "SYSTEM SET");
    EXPECT_EQ(result.layout.startup[5].comment, "P4: C/R = 39 (40 bytes a line)");
    EXPECT_EQ(result.layout.startup[6].comment, "P5: TC/R = 43 (C/R + 4)");
}

struct refusal_case {
    const char* name;
    screen_request request;
    layout_error error;
    const char* text;
};

TEST(plan_screen, refuses_what_the_controller_cannot_show)
{
    const refusal_case cases[] = {
        {"four bits over the memory", panel(320, 240, 4, 1), layout_error::does_not_fit,
         "passt nicht in den Anzeigespeicher (Ebene 1: 38400 Bytes, zusammen 38400 Bytes, Speicher 32768 "
         "Bytes)"},
        {"three layers over a smaller memory",
         panel(320, 240, 1, 3, composition::or_mix, std::nullopt, 16384), layout_error::does_not_fit,
         "passt nicht in den Anzeigespeicher (Ebene 1: 9600 Bytes, Ebene 2: 9600 Bytes, Ebene 3: 9600 Bytes, "
         "zusammen 28800 Bytes, Speicher 16384 Bytes)"},
        {"one byte over", panel(320, 240, 1, 3, composition::or_mix, std::nullopt, 28799),
         layout_error::does_not_fit,
         "passt nicht in den Anzeigespeicher (Ebene 1: 9600 Bytes, Ebene 2: 9600 Bytes, Ebene 3: 9600 Bytes, "
         "zusammen 28800 Bytes, Speicher 28799 Bytes)"},
        {"two layers at two bits", panel(160, 80, 2, 2), layout_error::gray_layers,
         "bei 2 und 4 Bit je Pixel zeigt der Controller nur eine Ebene"},
        {"three bits", panel(160, 80, 3, 1), layout_error::bad_depth,
         "Farbtiefe nicht moeglich (1, 2 oder 4 Bit je Pixel)"},
        {"no layer", panel(160, 80, 1, 0), layout_error::bad_layer_count,
         "Anzahl der Ebenen nicht moeglich (1 bis 3)"},
        {"four layers", panel(160, 80, 1, 4), layout_error::bad_layer_count,
         "Anzahl der Ebenen nicht moeglich (1 bis 3)"},
        {"257 lines", panel(160, 257, 1, 1), layout_error::bad_size,
         "Bildschirmgroesse nicht moeglich (Breite ab 1, Hoehe 1 bis 256 Zeilen)"},
        {"no width", panel(0, 8, 1, 1), layout_error::bad_size,
         "Bildschirmgroesse nicht moeglich (Breite ab 1, Hoehe 1 bis 256 Zeilen)"},
        // 253 bytes would need TC/R 256.
        {"2024 pixels at one bit", panel(2024, 8, 1, 1), layout_error::row_too_long,
         "Zeile zu lang (253 Bytes; hoechstens 252, damit TC/R >= C/R + 4 passt)"},
        {"stride below the row", panel(320, 8, 1, 1, composition::or_mix, 39), layout_error::stride_too_small,
         "Zeilenabstand kleiner als eine Zeile (40 Bytes)"},
        {"stride beyond 16 bits", panel(320, 1, 1, 1, composition::or_mix, 65536, 65536),
         layout_error::stride_too_large, "Zeilenabstand zu gross (hoechstens 65535 Bytes)"},
        {"TC/R = C/R + 3", panel(320, 8, 1, 1, composition::or_mix, std::nullopt, 32768, 42),
         layout_error::tcr_too_small, "TC/R zu klein (mindestens C/R + 4 = 43)"},
        {"TC/R 256", panel(320, 8, 1, 1, composition::or_mix, std::nullopt, 32768, 256),
         layout_error::tcr_too_large, "TC/R zu gross (hoechstens 255)"},
        {"memory beyond 64 KiB", panel(320, 8, 1, 1, composition::or_mix, std::nullopt, 65537),
         layout_error::bad_memory, "Speichergroesse nicht moeglich (1 bis 65536 Bytes)"},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        const layout_result result = plan_screen(c.request);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(layout_error_text(result, c.request), c.text);
        EXPECT_TRUE(result.layout.startup.empty());
    }
    // The widest line and the smallest and largest TC/R that still fit.
    EXPECT_EQ(plan_screen(panel(2016, 8, 1, 1)).layout.tcr, 255u);
    EXPECT_EQ(plan_screen(panel(320, 8, 1, 1, composition::or_mix, std::nullopt, 32768, 43)).error,
              layout_error::none);
    EXPECT_EQ(plan_screen(panel(320, 8, 1, 1, composition::or_mix, std::nullopt, 32768, 255)).error,
              layout_error::none);
}

TEST(display_memory, places_each_layers_rows_at_its_start_and_stride)
{
    // 12 x 2 at one bit: rows of 2 bytes, AP 3; layer 1 at 0, layer 2 at 6.
    const layout_result plan = plan_screen(panel(12, 2, 1, 2, composition::xor_mix, 3));
    ASSERT_EQ(plan.error, layout_error::none);
    const std::vector<std::uint8_t> l1 = {0xF0, 0x30, 0x81, 0x10}, l2 = {0xFF, 0xF0, 0x01, 0x00};
    const std::span<const std::uint8_t> layers[] = {l1, l2};
    const std::vector<std::uint8_t> memory = display_memory(plan.layout, layers);
    EXPECT_EQ(memory, (bytes{0xF0, 0x30, 0x00, 0x81, 0x10, 0x00, 0xFF, 0xF0, 0x00, 0x01, 0x00, 0x00}));
    // XOR of the two: F0 ^ FF = 0F, 30 ^ F0 = C0 (its first four pixels);
    // 81 ^ 01 = 80, 10 ^ 00 = 10.
    const screen_levels screen =
        screen_of_memory(plan.layout, panel(12, 2, 1, 2, composition::xor_mix, 3), memory);
    const std::vector<std::uint16_t> expected = {3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 3, 3,  //
                                                 0, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0};
    EXPECT_EQ(screen.levels, expected);
}

screen_request with_text(screen_request request, std::uint32_t cell_height, std::uint32_t characters)
{
    request.text1 = text_request{cell_height, characters};
    return request;
}

// Layer 1 as text, worked out by hand from the command descriptions of the
// S1D13305 Technical Manual (8.2.1 SYSTEM SET: P1 = 0 0 IV 1 W/S M2 M1 M0,
// FY = cell height - 1, C/R = characters a line - 1; 8.3.6 CGRAM ADR: SAG
// low, high; 8.3.5 OVLAY: DM1 = 0 makes block 1 text) and its section 10
// (M0 = 1: every code from the generator at SAG, 8 or 16 bytes a glyph).
TEST(plan_screen, writes_the_startup_list_of_a_text_layer)
{
    // clang-format off: one command a line
    const startup_case cases[] = {
        // 320 x 240, cells 8 x 16: 40 codes a row (C/R 0x27), 15 text rows of
        // AP 40, so layer 1 is 600 bytes and layer 2 starts at 600 = 0x258;
        // the CGRAM after layer 2's 9600, at SAG 10200 = 0x27D8.
        // P1 = 0x10 | IV 0x20 | M2 0x04 | M0 0x01; OVLAY DM2 alone, OR.
        {"320x240 text 8x16 and graphics",
         with_text(panel(320, 240, 1, 2), 16, 20),
         {0x40, 8,  0x35, 0x87, 0x0F, 0x27, 0x2B, 0xEF, 0x28, 0x00,              // SYSTEM SET
          0x44, 10, 0x00, 0x00, 0xEF, 0x58, 0x02, 0xEF, 0x00, 0x00, 0x00, 0x00,  // SCROLL
          0x5D, 2,  0x07, 0x87,                                                  // CSRFORM
          0x5C, 2,  0xD8, 0x27,                                                  // CGRAM ADR
          0x4C, 0,                                                               // CSRDIR right
          0x5A, 1,  0x00,                                                        // HDOT SCR
          0x5B, 1,  0x08,                                                        // OVLAY: DM1 = 0
          0x60, 1,  0x00,                                                        // GRAYSCALE 1 bit
          0x59, 1,  0x14,                                                        // DISP ON: blocks 1, 2
          0x00}},
        // 100 x 20, cells 8 x 8 alone: 13 codes a row (C/R 0x0C, TC/R 0x10,
        // AP 13), 3 text rows (the third shown in part): 39 bytes, SAG 0x27.
        {"100x20 text 8x8 alone",
         with_text(panel(100, 20, 1, 1), 8, 3),
         {0x40, 8,    0x31, 0x87, 0x07, 0x0C, 0x10, 0x13, 0x0D, 0x00, 0x44, 10,   0x00, 0x00, 0x13,
          0x00, 0x00, 0x13, 0x00, 0x00, 0x00, 0x00, 0x5D, 2,    0x07, 0x87, 0x5C, 2,    0x27, 0x00,
          0x4C, 0,    0x5A, 1,    0x00, 0x5B, 1,    0x08, 0x60, 1,    0x00, 0x59, 1,    0x04, 0x00}},
    };
    // clang-format on
    for (const startup_case& c : cases) {
        SCOPED_TRACE(c.name);
        const layout_result result = plan_screen(c.request);
        ASSERT_EQ(result.error, layout_error::none);
        EXPECT_EQ(startup_values(result.layout.startup), c.expected);
        for (const startup_byte& byte : result.layout.startup) EXPECT_FALSE(byte.comment.empty());
    }
    const layout_result text = plan_screen(with_text(panel(320, 240, 1, 2), 16, 20));
    EXPECT_EQ(text.layout.layers[0].bytes, 600u);
    EXPECT_EQ(text.layout.cgram_start, 10200u);
    EXPECT_EQ(text.layout.cgram_bytes, 320u);
    EXPECT_EQ(text.layout.total_bytes, 10520u);
    EXPECT_EQ(
        text.layout.startup[2].comment,
        "P1: IV = 1 (no top-line correction), W/S = 0 (one panel), M2 = 1 (16 bytes a glyph), M1 = 0, M0 = "
        "1 (glyphs from the CGRAM)");
}

TEST(plan_screen, refuses_a_text_layer_the_controller_cannot_show)
{
    const refusal_case cases[] = {
        {"text at two bits", with_text(panel(160, 80, 2, 1), 8, 10), layout_error::text_depth,
         "eine Textebene gibt es nur bei 1 Bit je Pixel"},
        {"257 characters", with_text(panel(160, 80, 1, 1), 8, 257), layout_error::bad_text,
         "Textebene nicht moeglich (Zellen 8x8 oder 8x16, 1 bis 256 Zeichen im CGRAM)"},
        {"cells 12 high", with_text(panel(160, 80, 1, 1), 12, 10), layout_error::bad_text,
         "Textebene nicht moeglich (Zellen 8x8 oder 8x16, 1 bis 256 Zeichen im CGRAM)"},
        // 320 x 240 of 8 x 8: 30 rows of 40 codes, 1200 bytes; two graphics
        // layers of 9600; 256 glyphs of 8 bytes: 2048; together 22448.
        {"the CGRAM one byte over", with_text(panel(320, 240, 1, 3, composition::or_mix, {}, 22447), 8, 256),
         layout_error::does_not_fit,
         "passt nicht in den Anzeigespeicher (Ebene 1: 1200 Bytes, Ebene 2: 9600 Bytes, Ebene 3: 9600 Bytes, "
         "CGRAM: 2048 Bytes, zusammen 22448 Bytes, Speicher 22447 Bytes)"},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        const layout_result result = plan_screen(c.request);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(layout_error_text(result, c.request), c.text);
    }
    EXPECT_EQ(plan_screen(with_text(panel(320, 240, 1, 3, composition::or_mix, {}, 22448), 8, 256)).error,
              layout_error::none);
}

// 16 x 10 with cells 8 x 8 and AP 3: two text rows (the second shown in
// its top two lines) of two codes, one unused byte after each; the CGRAM
// at SAG 6 with two glyphs.
TEST(display_memory, draws_a_text_layer_through_its_cgram)
{
    const screen_request request = with_text(panel(16, 10, 1, 1, composition::or_mix, 3), 8, 2);
    const layout_result plan = plan_screen(request);
    ASSERT_EQ(plan.error, layout_error::none);
    const bytes codes = {1, 0, 0, 1};
    const bytes cgram = {0xF0, 0x90, 0x90, 0xF0, 0, 0, 0, 0,   // code 0: a square at the top left
                         0x81, 0x42, 0x24, 0x18, 0, 0, 0, 0};  // code 1: a V
    const std::span<const std::uint8_t> layers[] = {codes};
    const bytes memory = display_memory(plan.layout, layers, cgram);
    bytes expected = {1, 0, 0, 0, 1, 0};
    expected.insert(expected.end(), cgram.begin(), cgram.end());
    EXPECT_EQ(memory, expected);
    const screen_levels screen = screen_of_memory(plan.layout, request, memory);
    const char* rows[] = {"#......#####....", ".#....#.#..#....", "..#..#..#..#....", "...##...####....",
                          "................", "................", "................", "................",
                          "####....#......#", "#..#.....#....#."};
    for (std::uint32_t y = 0; y < 10; ++y) {
        std::string row;
        for (std::uint32_t x = 0; x < 16; ++x) row += screen.levels[y * 16 + x] == 0 ? '#' : '.';
        EXPECT_EQ(row, rows[y]) << "line " << y;
    }
}

}  // namespace
