#include "screen/screen_layout.h"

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

// The start-up lists worked out by hand from the command layouts (HFS
// p.45-70, TM03 p.14-42: SYSTEM SET P1 = 0 0 IV 1 W/S M2 M1 M0, P2 = WF 0 0 0
// FX, C/R = bytes a line - 1, TC/R = C/R + 4, L/F = lines - 1, AP low /
// high; SCROLL SAD1 L H SL1 SAD2 L H SL2 SAD3 L H SAD4 L H with SL the line
// count as both documents' examples write it; OVLAY 0 0 0 OV DM2 DM1 MX;
// DISP ON/OFF FP5-4 FP3-2 FP1-0 FC), in the order of Epson's examples (HFS
// Tbl 15-2 p.104-107): SYSTEM SET, SCROLL, HDOT SCR, OVLAY, then GRAYSCALE,
// CSRFORM, CSRDIR and DISP OFF last; DISP ON in the second list.
struct startup_case {
    const char* name;
    screen_request request;
    bytes expected;
    bytes display_on;
};

TEST(plan_screen, writes_the_startup_list_of_each_panel)
{
    // clang-format off: one command a line
    const startup_case cases[] = {
        // 320 x 240, one bit: 40 bytes a line (C/R 0x27, TC/R 0x2B), layers of
        // 9600 = 0x2580 bytes; SL = 240 = 0xF0.
        {"320x240 two layers OR",
         panel(320, 240, 1, 2, composition::or_mix),
         {0x40, 8,  0x30, 0x87, 0x07, 0x27, 0x2B, 0xEF, 0x28, 0x00,              // SYSTEM SET
          0x44, 10, 0x00, 0x00, 0xF0, 0x80, 0x25, 0xF0, 0x00, 0x00, 0x00, 0x00,  // SCROLL
          0x5A, 1,  0x00,                                                        // HDOT SCR
          0x5B, 1,  0x0C,                                                        // OVLAY: DM1, DM2, OR
          0x60, 1,  0x00,                                                        // GRAYSCALE 1 bit
          0x5D, 2,  0x07, 0x87,                                                  // CSRFORM
          0x4C, 0,                                                               // CSRDIR right
          0x58, 1,  0x14,                                                        // DISP OFF: blocks 1, 2
          0x00},
         {0x59, 1, 0x14, 0x00}},  // DISP ON: blocks 1, 2
        // Three layers: SAD3 = 19200 = 0x4B00, OV and XOR, block 3 on as well.
        {"320x240 three layers XOR",
         panel(320, 240, 1, 3, composition::xor_mix),
         {0x40, 8,    0x30, 0x87, 0x07, 0x27, 0x2B, 0xEF, 0x28, 0x00, 0x44, 10,   0x00, 0x00,
          0xF0, 0x80, 0x25, 0xF0, 0x00, 0x4B, 0x00, 0x00, 0x5A, 1,    0x00, 0x5B, 1,    0x1D,
          0x60, 1,    0x00, 0x5D, 2,    0x07, 0x87, 0x4C, 0,    0x58, 1,    0x54, 0x00},
         {0x59, 1, 0x54, 0x00}},
        // 240 x 128 at four bits: 120 bytes a line (C/R 0x77, TC/R 0x7B),
        // L/F 0x7F, SL 0x80, GRAYSCALE 2, block 1 alone.
        {"240x128 four bits",
         panel(240, 128, 4, 1, composition::or_mix),
         {0x40, 8,    0x30, 0x87, 0x07, 0x77, 0x7B, 0x7F, 0x78, 0x00, 0x44, 10,   0x00, 0x00,
          0x80, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x5A, 1,    0x00, 0x5B, 1,    0x0C,
          0x60, 1,    0x02, 0x5D, 2,    0x07, 0x87, 0x4C, 0,    0x58, 1,    0x04, 0x00},
         {0x59, 1, 0x04, 0x00}},
        // 100 x 8 at two bits: 25 bytes a line (C/R 0x18), a stride of 0x120 =
        // 288 and TC/R 90 given; AND asked for, OR written, as for every
        // single layer.
        {"100x8 two bits, stride and TC/R given",
         panel(100, 8, 2, 1, composition::and_mix, 288, 32768, 90),
         {0x40, 8,    0x30, 0x87, 0x07, 0x18, 0x5A, 0x07, 0x20, 0x01, 0x44, 10,   0x00, 0x00,
          0x08, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x5A, 1,    0x00, 0x5B, 1,    0x0C,
          0x60, 1,    0x01, 0x5D, 2,    0x07, 0x87, 0x4C, 0,    0x58, 1,    0x04, 0x00},
         {0x59, 1, 0x04, 0x00}},
        // 8 x 256, two layers: a byte a line, layer 2 at 256 = 0x100. The count
        // 256 does not fit SL: FFh; SAD3 = 0 + 255 = 0xFF and SAD4 = 0x100 +
        // 255 = 0x1FF continue the layers in their last line.
        {"8x256 two layers",
         panel(8, 256, 1, 2),
         {0x40, 8,    0x30, 0x87, 0x07, 0x00, 0x04, 0xFF, 0x01, 0x00, 0x44, 10,   0x00, 0x00,
          0xFF, 0x00, 0x01, 0xFF, 0xFF, 0x00, 0xFF, 0x01, 0x5A, 1,    0x00, 0x5B, 1,    0x0C,
          0x60, 1,    0x00, 0x5D, 2,    0x07, 0x87, 0x4C, 0,    0x58, 1,    0x14, 0x00},
         {0x59, 1, 0x14, 0x00}},
    };
    // clang-format on
    for (const startup_case& c : cases) {
        SCOPED_TRACE(c.name);
        const layout_result result = plan_screen(c.request);
        ASSERT_EQ(result.error, layout_error::none);
        EXPECT_EQ(startup_values(result.layout.startup), c.expected);
        EXPECT_EQ(startup_values(result.layout.display_on), c.display_on);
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

screen_request with_clock(screen_request request, std::uint32_t khz, unsigned divisor,
                          std::optional<double> rate)
{
    request.clock = clock_request{khz, divisor};
    request.frame_rate = rate;
    return request;
}

// TC/R for a frame rate by HFS p.101-102, f = 2 x ClockDiv x f_FR x [L/F] x K,
// at one bit with FX = 8: B = [C/R] x 8 / 8, C = 16 x ceil(B / 16),
// E = (16 B / 8 + C - B) / 2, K = [TC/R] - [C/R] + E. 320 x 240: [C/R] =
// 40, B = 40, C = 48, E = (80 + 48 - 40) / 2 = 44, so K = [TC/R] + 4.
// At 10 MHz / 4: f_FR = 10e6 / (2 x 4 x 240 x K) = 5208.33 / K.
//   70 Hz: K = 74.40; [TC/R] 70 (K 74) gives 70.38 Hz, 71 (K 75) 69.44:
//          [TC/R] 70, register 69 = 0x45.
//   60 Hz: K = 86.81; [TC/R] 83 (K 87) 59.87 Hz beats 82 (K 86) 60.56:
//          register 82 = 0x52.
//   90 Hz: K = 57.87; [TC/R] 54 (K 58) 89.80 Hz beats 53 (K 57) 91.37:
//          register 53 = 0x35.
// The ends: register 43 ([TC/R] 44, K 48) 108.5 Hz, 255 ([TC/R] 256, K 260)
// 20.0 Hz. At 10 MHz / 16 a quarter of those.
TEST(plan_screen, chooses_tcr_for_a_frame_rate)
{
    struct rate_case {
        const char* name;
        screen_request request;
        unsigned tcr;
        const char* comment;
    };
    const screen_request base = panel(320, 240, 1, 1);
    const rate_case cases[] = {
        {"70 Hz", with_clock(base, 10000, 4, 70.0), 0x45,
         "P5: TC/R = 69 (C/R + 30), 70.4 Hz at 10.000 MHz / 4 (HFS p.101)"},
        {"60 Hz", with_clock(base, 10000, 4, 60.0), 0x52,
         "P5: TC/R = 82 (C/R + 43), 59.9 Hz at 10.000 MHz / 4 (HFS p.101)"},
        {"90 Hz", with_clock(base, 10000, 4, 90.0), 0x35,
         "P5: TC/R = 53 (C/R + 14), 89.8 Hz at 10.000 MHz / 4 (HFS p.101)"},
        // The clock alone states the rate of TC/R = C/R + 4: 108.5 Hz, / 16: 27.1.
        {"clock alone", with_clock(base, 10000, 16, std::nullopt), 43,
         "P5: TC/R = 43 (C/R + 4), 27.1 Hz at 10.000 MHz / 16 (HFS p.101)"},
    };
    for (const rate_case& c : cases) {
        SCOPED_TRACE(c.name);
        const layout_result result = plan_screen(c.request);
        ASSERT_EQ(result.error, layout_error::none);
        EXPECT_EQ(result.layout.tcr, c.tcr);
        EXPECT_EQ(result.layout.startup[6].value, c.tcr);
        EXPECT_EQ(result.layout.startup[6].comment, c.comment);
    }
    EXPECT_GT(plan_screen(with_clock(base, 10000, 4, 60.0)).layout.tcr,
              plan_screen(with_clock(base, 10000, 4, 90.0)).layout.tcr);
    const rate_case refused[] = {
        {"above the shortest line", with_clock(base, 10000, 4, 108.6), 0,
         "Bildwiederholrate 108.6 Hz nicht erreichbar (bei 10.000 MHz / 4: 20.0 bis 108.5 Hz)"},
        {"below the longest line", with_clock(base, 10000, 4, 19.9), 0,
         "Bildwiederholrate 19.9 Hz nicht erreichbar (bei 10.000 MHz / 4: 20.0 bis 108.5 Hz)"},
    };
    for (const rate_case& c : refused) {
        SCOPED_TRACE(c.name);
        const layout_result result = plan_screen(c.request);
        EXPECT_EQ(result.error, layout_error::rate_unreachable);
        EXPECT_EQ(layout_error_text(result, c.request), c.comment);
    }
    // The ends themselves are reached.
    EXPECT_EQ(plan_screen(with_clock(base, 10000, 4, 108.5)).layout.tcr, 43u);
    EXPECT_EQ(plan_screen(with_clock(base, 10000, 4, 20.0)).layout.tcr, 255u);
}

// What converts but goes beyond what Epson states: a note each, the start-up
// list written all the same.
TEST(plan_screen, notes_what_goes_beyond_the_documents)
{
    struct note_case {
        const char* name;
        screen_request request;
        std::vector<std::string> notes;
    };
    const note_case cases[] = {
        {"800 x 240 at one bit",
         panel(800, 240, 1, 1),
         {"800 x 240 Pixel bei 1 Bit je Pixel: groesser als das groesste Panel, das Epson nennt (640 x 240; "
          "HFS S. 8, TM03 S. 1)"}},
        {"256 x 128 at four bits",
         panel(256, 128, 4, 1),
         {"256 x 128 Pixel bei 4 Bit je Pixel: groesser als das groesste Panel, das Epson nennt (240 x 160; "
          "HFS S. 8, TM03 S. 1)"}},
        {"241 lines at two bits",
         panel(320, 241, 2, 1),
         {"320 x 241 Pixel bei 2 Bit je Pixel: groesser als das groesste Panel, das Epson nennt (320 x 240; "
          "HFS S. 8, TM03 S. 1)"}},
        {"256 lines",
         panel(8, 256, 1, 1),
         {"8 x 256 Pixel bei 1 Bit je Pixel: groesser als das groesste Panel, das Epson nennt (640 x 240; "
          "HFS S. 8, TM03 S. 1)",
          "256 Zeilen: SL1 und SL2 fassen hoechstens 255, FFh geschrieben; SAD3 und SAD4 setzen Ebene 1 und "
          "2 "
          "in der letzten Zeile fort (HFS S. 55-58)"}},
        // Three layers leave SAD3 to layer 3.
        {"256 lines, three layers",
         panel(8, 256, 1, 3),
         {"8 x 256 Pixel bei 1 Bit je Pixel: groesser als das groesste Panel, das Epson nennt (640 x 240; "
          "HFS S. 8, TM03 S. 1)",
          "256 Zeilen: SL1 und SL2 fassen hoechstens 255, FFh geschrieben; liest der Controller SL als "
          "Zeilen "
          "- 1, zeigt die letzte Zeile SAD3 (HFS S. 55-58)"}},
        {"priority-OR",
         panel(320, 240, 1, 2, composition::priority_or),
         {"priority-OR (MX = 3) ist beim S1D13700F01 reserviert (HFS S. 64), nur TM03 S. 37 beschreibt es"}},
        // One layer is written with OR whatever is asked.
        {"priority-OR of one layer", panel(320, 240, 1, 1, composition::priority_or), {}},
        {"the largest stated panels", panel(640, 240, 1, 1), {}},
        {"240 x 160 at four bits", panel(240, 160, 4, 1), {}},
    };
    for (const note_case& c : cases) {
        SCOPED_TRACE(c.name);
        const layout_result result = plan_screen(c.request);
        ASSERT_EQ(result.error, layout_error::none);
        EXPECT_FALSE(result.layout.startup.empty());
        EXPECT_EQ(result.layout.notes, c.notes);
    }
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
        // 2000 / 8 = 250 bytes, P4 would be F9h; 1928 pixels are 241 bytes.
        {"2000 pixels at one bit", panel(2000, 8, 1, 1), layout_error::row_too_long,
         "Zeile zu lang (250 Bytes; hoechstens 240, P4 bis EFh: TM03 S. 22, HFS S. 50)"},
        {"241 bytes at four bits", panel(482, 8, 4, 1), layout_error::row_too_long,
         "Zeile zu lang (241 Bytes; hoechstens 240, P4 bis EFh: TM03 S. 22, HFS S. 50)"},
        {"stride below the row", panel(320, 8, 1, 1, composition::or_mix, 39), layout_error::stride_too_small,
         "Zeilenabstand kleiner als eine Zeile (40 Bytes)"},
        {"AP over 7FFFh", panel(320, 1, 1, 1, composition::or_mix, 32768, 65536),
         layout_error::stride_too_large,
         "Zeilenabstand zu gross (hoechstens 32767 Bytes, AP bis 7FFFh: HFS S. 51)"},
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
    // The widest line (240 bytes, C/R 239, TC/R 243), the largest AP, and the
    // smallest and largest TC/R that still fit.
    EXPECT_EQ(plan_screen(panel(1920, 8, 1, 1)).layout.tcr, 243u);
    EXPECT_EQ(plan_screen(panel(320, 1, 1, 1, composition::or_mix, 32767, 65536)).error, layout_error::none);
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

screen_request with_text(screen_request request, std::uint32_t cell_height, std::uint32_t characters,
                         bool mixed)
{
    request.text1 = text_request{cell_height, characters, mixed};
    return request;
}

// Layer 1 as text, worked out by hand from HFS p.45-48 (P1: M2 bit 2, M0
// bit 0), p.63-64 (OVLAY DM1 = 0 for text), p.95-99 (M0 = 0: codes 80h..
// from SAG + 400h; M0 = 1: SAG = 0) and the list order of the graphics
// screens above.
TEST(plan_screen, writes_the_startup_list_of_a_text_layer)
{
    // clang-format off: one command a line
    const startup_case cases[] = {
        // 320 x 240, cells 8 x 16, M0 = 1: the CGRAM of 20 glyphs x 16 = 320
        // bytes from 0 (SAG 0); 40 codes a row (C/R 0x27), 15 text rows of AP
        // 40, so layer 1 is 600 bytes from 320 = 0x140 and layer 2 starts at
        // 920 = 0x398. P1 = 0x10 | IV 0x20 | M2 0x04 | M0 0x01; OVLAY DM2
        // alone, OR.
        {"320x240 text 8x16 and graphics",
         with_text(panel(320, 240, 1, 2), 16, 20, false),
         {0x40, 8,  0x35, 0x87, 0x0F, 0x27, 0x2B, 0xEF, 0x28, 0x00,              // SYSTEM SET
          0x44, 10, 0x40, 0x01, 0xF0, 0x98, 0x03, 0xF0, 0x00, 0x00, 0x00, 0x00,  // SCROLL
          0x5A, 1,  0x00,                                                        // HDOT SCR
          0x5B, 1,  0x08,                                                        // OVLAY: DM1 = 0
          0x5C, 2,  0x00, 0x00,                                                  // CGRAM ADR: SAG 0
          0x60, 1,  0x00,                                                        // GRAYSCALE 1 bit
          0x5D, 2,  0x07, 0x87,                                                  // CSRFORM
          0x4C, 0,                                                               // CSRDIR right
          0x58, 1,  0x14,                                                        // DISP OFF
          0x00},
         {0x59, 1, 0x14, 0x00}},
        // 320 x 240, cells 8 x 8, 40 characters beside the ROM (M0 = 0): layer
        // 1 30 rows x 40 = 1200 bytes, layer 2 9600 from 1200 = 0x4B0, their end
        // 10800; code 80h's glyph there, SAG = 10800 - 0x400 = 9776 = 0x2630.
        {"320x240 text 8x8 beside the ROM and graphics",
         with_text(panel(320, 240, 1, 2), 8, 40, true),
         {0x40, 8,    0x30, 0x87, 0x07, 0x27, 0x2B, 0xEF, 0x28, 0x00, 0x44, 10,   0x00, 0x00, 0xF0,
          0xB0, 0x04, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x5A, 1,    0x00, 0x5B, 1,    0x08, 0x5C, 2,
          0x30, 0x26, 0x60, 1,    0x00, 0x5D, 2,    0x07, 0x87, 0x4C, 0,    0x58, 1,    0x14, 0x00},
         {0x59, 1, 0x14, 0x00}},
        // 100 x 20, cells 8 x 8 alone, M0 = 0: 13 codes a row (C/R 0x0C, TC/R
        // 0x10, AP 13), 3 text rows (the third shown in part): 39 bytes; code
        // 80h's glyph no lower than 400h, so SAG = 0; SL = 20 = 0x14.
        {"100x20 text 8x8 alone",
         with_text(panel(100, 20, 1, 1), 8, 3, true),
         {0x40, 8,    0x30, 0x87, 0x07, 0x0C, 0x10, 0x13, 0x0D, 0x00, 0x44, 10,   0x00, 0x00, 0x14,
          0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x5A, 1,    0x00, 0x5B, 1,    0x08, 0x5C, 2,
          0x00, 0x00, 0x60, 1,    0x00, 0x5D, 2,    0x07, 0x87, 0x4C, 0,    0x58, 1,    0x04, 0x00},
         {0x59, 1, 0x04, 0x00}},
    };
    // clang-format on
    for (const startup_case& c : cases) {
        SCOPED_TRACE(c.name);
        const layout_result result = plan_screen(c.request);
        ASSERT_EQ(result.error, layout_error::none);
        EXPECT_EQ(startup_values(result.layout.startup), c.expected);
        EXPECT_EQ(startup_values(result.layout.display_on), c.display_on);
        for (const startup_byte& byte : result.layout.startup) EXPECT_FALSE(byte.comment.empty());
    }
    const layout_result text = plan_screen(with_text(panel(320, 240, 1, 2), 16, 20, false));
    EXPECT_EQ(text.layout.layers[0].bytes, 600u);
    EXPECT_EQ(text.layout.cgram_start, 0u);
    EXPECT_EQ(text.layout.cgram_bytes, 320u);
    EXPECT_EQ(text.layout.total_bytes, 10520u);  // 320 + 600 + 9600
    EXPECT_EQ(text.layout.startup[2].comment,
              "P1: IV = 1 (no top-line correction), W/S = 0 (one panel), M2 = 1 (16 bytes a glyph), M0 = 1 "
              "(every code from the CGRAM)");
    // 40 glyphs beside the ROM run from 80h to E7h: 32 + 64 (A0h..DFh) + 8
    // glyphs of 8 bytes, 832, from 10800; 33 = 97 x 8 = 776; 32 = 256.
    struct block_case {
        std::uint32_t characters, bytes;
    };
    for (const block_case c : {block_case{40, 832}, block_case{33, 776}, block_case{32, 256}}) {
        const layout_result mixed = plan_screen(with_text(panel(320, 240, 1, 2), 8, c.characters, true));
        EXPECT_EQ(mixed.layout.cgram_start, 10800u);
        EXPECT_EQ(mixed.layout.sag, 9776u);
        EXPECT_EQ(mixed.layout.cgram_bytes, c.bytes) << c.characters;
        EXPECT_EQ(mixed.layout.total_bytes, 10800u + c.bytes);
    }
}

TEST(plan_screen, refuses_a_text_layer_the_controller_cannot_show)
{
    const refusal_case cases[] = {
        {"text at two bits", with_text(panel(160, 80, 2, 1), 8, 10, true), layout_error::text_depth,
         "eine Textebene gibt es nur bei 1 Bit je Pixel"},
        {"257 characters", with_text(panel(160, 80, 1, 1), 8, 257, false), layout_error::bad_text,
         "Textebene nicht moeglich (Zellen 8x8 oder 8x16, bis 256 Zeichen im CGRAM, bis 64 neben dem ROM)"},
        {"65 beside the ROM", with_text(panel(160, 80, 1, 1), 8, 65, true), layout_error::bad_text,
         "Textebene nicht moeglich (Zellen 8x8 oder 8x16, bis 256 Zeichen im CGRAM, bis 64 neben dem ROM)"},
        {"8x16 beside the ROM", with_text(panel(160, 80, 1, 1), 16, 10, true), layout_error::bad_text,
         "Textebene nicht moeglich (Zellen 8x8 oder 8x16, bis 256 Zeichen im CGRAM, bis 64 neben dem ROM)"},
        {"cells 12 high", with_text(panel(160, 80, 1, 1), 12, 10, false), layout_error::bad_text,
         "Textebene nicht moeglich (Zellen 8x8 oder 8x16, bis 256 Zeichen im CGRAM, bis 64 neben dem ROM)"},
        {"text and two graphics layers", with_text(panel(320, 240, 1, 3), 8, 10, true),
         layout_error::text_with_two,
         "eine Textebene erlaubt nur eine Grafikebene dazu (OVLAY OV = 0, keine dritte Ebene: HFS S. 63-64, "
         "TM03 S. 34-40)"},
        // 320 x 240 of 8 x 8: 30 rows of 40 codes, 1200 bytes; a graphics
        // layer of 9600; 256 glyphs of 8 bytes: 2048; together 12848.
        {"the CGRAM one byte over",
         with_text(panel(320, 240, 1, 2, composition::or_mix, {}, 12847), 8, 256, false),
         layout_error::does_not_fit,
         "passt nicht in den Anzeigespeicher (Ebene 1: 1200 Bytes, Ebene 2: 9600 Bytes, CGRAM: 2048 Bytes, "
         "zusammen 12848 Bytes, Speicher 12847 Bytes)"},
        // 64 beside the ROM: 128 glyph places from 80h to FFh, 1024 bytes
        // after the layers' 10800: 11824.
        {"64 beside the ROM one byte over",
         with_text(panel(320, 240, 1, 2, composition::or_mix, {}, 11823), 8, 64, true),
         layout_error::does_not_fit,
         "passt nicht in den Anzeigespeicher (Ebene 1: 1200 Bytes, Ebene 2: 9600 Bytes, CGRAM ab Adresse "
         "10800: 1024 Bytes, zusammen 11824 Bytes, Speicher 11823 Bytes)"},
        // Before the text is read (no characters yet) only the layers count:
        // no CGRAM named as if it held one glyph.
        {"the layers alone over",
         with_text(panel(320, 240, 1, 2, composition::or_mix, {}, 10000), 8, 0, true),
         layout_error::does_not_fit,
         "passt nicht in den Anzeigespeicher (Ebene 1: 1200 Bytes, Ebene 2: 9600 Bytes, zusammen 10800 "
         "Bytes, "
         "Speicher 10000 Bytes)"},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        const layout_result result = plan_screen(c.request);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(layout_error_text(result, c.request), c.text);
    }
    EXPECT_EQ(
        plan_screen(with_text(panel(320, 240, 1, 2, composition::or_mix, {}, 12848), 8, 256, false)).error,
        layout_error::none);
}

std::string drawn_row(const screen_levels& screen, std::uint32_t y)
{
    std::string row;
    for (std::uint32_t x = 0; x < screen.width; ++x)
        row += screen.levels[y * screen.width + x] == 0 ? '#' : '.';
    return row;
}

// 16 x 10 with cells 8 x 8 and AP 3, every code from the CGRAM (M0 = 1): the
// CGRAM's two glyphs from 0 (SAG 0), then two text rows (the second shown in
// its top two lines) of two codes at 16, one unused byte after each.
TEST(display_memory, draws_a_text_layer_through_its_cgram)
{
    const screen_request request = with_text(panel(16, 10, 1, 1, composition::or_mix, 3), 8, 2, false);
    const layout_result plan = plan_screen(request);
    ASSERT_EQ(plan.error, layout_error::none);
    EXPECT_EQ(plan.layout.layers[0].start, 16u);
    const bytes codes = {1, 0, 0, 1};
    const bytes cgram = {0xF0, 0x90, 0x90, 0xF0, 0, 0, 0, 0,   // code 0: a square at the top left
                         0x81, 0x42, 0x24, 0x18, 0, 0, 0, 0};  // code 1: a V
    const std::span<const std::uint8_t> layers[] = {codes};
    const bytes memory = display_memory(plan.layout, layers, cgram_block(plan.layout, cgram));
    bytes expected = cgram;
    expected.insert(expected.end(), {1, 0, 0, 0, 1, 0});
    EXPECT_EQ(memory, expected);
    const screen_levels screen = screen_of_memory(plan.layout, request, memory);
    const char* rows[] = {"#......#####....", ".#....#.#..#....", "..#..#..#..#....", "...##...####....",
                          "................", "................", "................", "................",
                          "####....#......#", "#..#.....#....#."};
    for (std::uint32_t y = 0; y < 10; ++y) EXPECT_EQ(drawn_row(screen, y), rows[y]) << "line " << y;
}

// 32 x 8 beside the ROM (M0 = 0) with 33 characters: the layer's 4 codes at
// 0, code 80h's glyph at 400h (SAG 0), the 33rd character's at E0h, 60h
// glyphs = 768 bytes on; the block 97 x 8 bytes. The row 80h, 20h (a ROM
// letter: not drawn), E0h, 00h (the ROM's blank).
TEST(display_memory, draws_text_beside_the_rom_from_codes_80h_and_e0h)
{
    const screen_request request = with_text(panel(32, 8, 1, 1), 8, 33, true);
    const layout_result plan = plan_screen(request);
    ASSERT_EQ(plan.error, layout_error::none);
    EXPECT_EQ(plan.layout.cgram_start, 0x400u);
    EXPECT_EQ(plan.layout.cgram_bytes, 776u);
    bytes glyphs(33 * 8, 0);
    for (std::size_t k = 0; k < 8; ++k) glyphs[k] = 0xFF;                               // glyph 0: solid
    for (std::size_t k = 0; k < 8; ++k) glyphs[32 * 8 + k] = k % 2 == 0 ? 0xAA : 0x55;  // glyph 32: checks
    const bytes block = cgram_block(plan.layout, glyphs);
    ASSERT_EQ(block.size(), 776u);
    EXPECT_EQ(block[0], 0xFF);
    EXPECT_EQ(block[32 * 8], 0x00);  // A0h: the ROM's, zero
    EXPECT_EQ(block[0x60 * 8], 0xAA);
    EXPECT_EQ(block[0x60 * 8 + 1], 0x55);
    const bytes codes = {0x80, 0x20, 0xE0, 0x00};
    const std::span<const std::uint8_t> layers[] = {codes};
    const bytes memory = display_memory(plan.layout, layers, block);
    EXPECT_EQ(memory.size(), 0x400u + 776u);
    const screen_levels screen = screen_of_memory(plan.layout, request, memory);
    EXPECT_EQ(drawn_row(screen, 0), "########........#.#.#.#.........");
    EXPECT_EQ(drawn_row(screen, 1), "########.........#.#.#.#........");
}

screen_request on_virtual(screen_request request, std::uint32_t width, std::uint32_t height, std::uint32_t x,
                          std::uint32_t y)
{
    request.virtual_size = virtual_request{width, height, x, y};
    return request;
}

// Virtual screens, worked out as above with AP = the virtual row's bytes,
// each layer AP x the virtual height, SAD = start + y x AP + the bytes left
// of x, and at one bit HDOT SCR = x mod 8 with C/R one byte longer than
// the panel's line when the screen is wider than the panel (HFS p.66).
TEST(plan_screen, writes_the_startup_list_of_a_virtual_screen)
{
    const struct {
        const char* name;
        screen_request request;
        bytes expected;
        std::uint32_t layer_bytes;
        std::size_t notes;
    } cases[] = {
        // 320 x 240 of 512 x 240 at 13,0, two layers: 41 bytes a line (C/R
        // 0x28, TC/R 0x2C), AP 64 = 0x40, layers of 64 x 240 = 15360 = 0x3C00;
        // SAD1 = 13 / 8 = 1, SAD2 = 0x3C01, HDOT SCR 13 mod 8 = 5.
        {"1 bit across",
         on_virtual(panel(320, 240, 1, 2), 512, 240, 13, 0),
         {0x40, 8,    0x30, 0x87, 0x07, 0x28, 0x2C, 0xEF, 0x40, 0x00, 0x44, 10,   0x01, 0x00,
          0xF0, 0x01, 0x3C, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x5A, 1,    0x05, 0x5B, 1,    0x0C,
          0x60, 1,    0x00, 0x5D, 2,    0x07, 0x87, 0x4C, 0,    0x58, 1,    0x14, 0x00},
         15360,
         0},
        // Only taller, 320 x 400 at 0,100: no dot scrolling, 40 bytes a line
        // (C/R 0x27, TC/R 0x2B), AP 40 = 0x28; SAD1 = 100 x 40 = 4000 = 0x0FA0.
        {"1 bit down",
         on_virtual(panel(320, 240, 1, 1), 320, 400, 0, 100),
         {0x40, 8,    0x30, 0x87, 0x07, 0x27, 0x2B, 0xEF, 0x28, 0x00, 0x44, 10,   0xA0, 0x0F,
          0xF0, 0x00, 0x00, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x5A, 1,    0x00, 0x5B, 1,    0x0C,
          0x60, 1,    0x00, 0x5D, 2,    0x07, 0x87, 0x4C, 0,    0x58, 1,    0x04, 0x00},
         16000,
         0},
        // Two bits, 480 x 240 at 24,0: 80 bytes a line (C/R 0x4F, TC/R 0x53),
        // AP 120 = 0x78, 28800 bytes; SAD1 = 24 x 2 / 8 = 6, HDOT SCR 0; the
        // note that TM03 allows no scrolling across.
        {"2 bits across",
         on_virtual(panel(320, 240, 2, 1), 480, 240, 24, 0),
         {0x40, 8,    0x30, 0x87, 0x07, 0x4F, 0x53, 0xEF, 0x78, 0x00, 0x44, 10,   0x06, 0x00,
          0xF0, 0x00, 0x00, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x5A, 1,    0x00, 0x5B, 1,    0x0C,
          0x60, 1,    0x01, 0x5D, 2,    0x07, 0x87, 0x4C, 0,    0x58, 1,    0x04, 0x00},
         28800,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const layout_result result = plan_screen(c.request);
        ASSERT_EQ(result.error, layout_error::none);
        EXPECT_EQ(startup_values(result.layout.startup), c.expected);
        for (const layer_place& place : result.layout.layers) EXPECT_EQ(place.bytes, c.layer_bytes);
        EXPECT_EQ(result.layout.total_bytes, std::uint64_t{c.layer_bytes} * result.layout.layers.size());
        EXPECT_EQ(result.layout.notes.size(), c.notes);
    }
}

// Layer rows of the virtual width (3 bytes: 24 pixels) AP apart, and the
// window at (5, 1) of 16 x 1: pixels 5..20 of row 1.
TEST(display_memory, shows_the_window_of_a_virtual_screen)
{
    const screen_request request = on_virtual(panel(16, 1, 1, 1), 24, 2, 5, 1);
    const layout_result result = plan_screen(request);
    ASSERT_EQ(result.error, layout_error::none);
    // Row 1: 0x81 0x00 0x21 sets pixels 0, 7, 18 and 23.
    const bytes rows = {0x00, 0x00, 0x00, 0x81, 0x00, 0x21};
    const std::span<const std::uint8_t> layer(rows);
    const bytes memory = display_memory(result.layout, std::span(&layer, 1));
    EXPECT_EQ(memory, rows);
    const screen_levels shown = screen_of_memory(result.layout, request, memory);
    ASSERT_EQ(shown.width, 16u);
    ASSERT_EQ(shown.height, 1u);
    // 7 and 18 lie in the window, at 2 and 13; a set bit shows as level 0.
    std::vector<std::uint16_t> expected(16, 3);
    expected[2] = expected[13] = 0;
    EXPECT_EQ(shown.levels, expected);
}

TEST(plan_screen, refuses_a_virtual_screen_or_view_it_cannot_show)
{
    screen_request with_text = on_virtual(panel(64, 16, 1, 1), 128, 16, 0, 0);
    with_text.text1 = text_request{};
    const refusal_case cases[] = {
        {"narrower than the panel", on_virtual(panel(320, 240, 1, 1), 319, 240, 0, 0),
         layout_error::bad_virtual,
         "virtueller Bildschirm nicht moeglich (mindestens so gross wie das Panel, hoechstens 65535 x 65535 "
         "Pixel, nur Grafikebenen, ohne eigenen Zeilenabstand)"},
        {"a text layer", with_text, layout_error::bad_virtual,
         "virtueller Bildschirm nicht moeglich (mindestens so gross wie das Panel, hoechstens 65535 x 65535 "
         "Pixel, nur Grafikebenen, ohne eigenen Zeilenabstand)"},
        {"the view past the right", on_virtual(panel(320, 240, 1, 1), 640, 240, 321, 0),
         layout_error::view_refused, "bei 321,0: Ausschnitt reicht ueber den virtuellen Bildschirm hinaus"},
        {"half a character at four bits", on_virtual(panel(64, 16, 4, 1), 128, 16, 12, 0),
         layout_error::view_refused,
         "bei 12,0: bei 2 und 4 Bit geht der Ausschnitt waagrecht nur in ganzen Zeichen (x ein Vielfaches "
         "von "
         "8)"},
        // 65535 pixels at four bits are 32768 bytes a row.
        {"AP over 7FFFh", on_virtual(panel(64, 1, 4, 1), 65535, 1, 0, 0), layout_error::stride_too_large,
         "Zeilenabstand zu gross (hoechstens 32767 Bytes, AP bis 7FFFh: HFS S. 51)"},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        const layout_result result = plan_screen(c.request);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(layout_error_text(result, c.request), c.text);
        EXPECT_TRUE(result.layout.startup.empty());
    }
}

}  // namespace
