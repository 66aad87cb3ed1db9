#include "screen/virtual_screen.h"

#include "controller/software_controller.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct view_case {
    const char* comment;
    std::uint32_t panel_width, panel_height, width, height;
    unsigned bits;
    std::vector<std::uint32_t> starts;
    std::uint32_t x, y;
    view_error error;
    std::array<std::uint16_t, 4> sad;
    std::uint8_t hdot;
};

TEST(view_at, gives_every_layers_start_and_the_dots)
{
    const view_case cases[] = {
        // 1 bit, 320 x 240 of 640 x 240: AP = 640 / 8 = 80. x = 8 x bytes +
        // dots.
        {"x 0", 320, 240, 640, 240, 1, {0}, 0, 0, view_error::none, {0, 0, 0, 0}, 0},
        {"x 1", 320, 240, 640, 240, 1, {0}, 1, 0, view_error::none, {0, 0, 0, 0}, 1},
        {"x 7", 320, 240, 640, 240, 1, {0}, 7, 0, view_error::none, {0, 0, 0, 0}, 7},
        {"x 8", 320, 240, 640, 240, 1, {0}, 8, 0, view_error::none, {1, 0, 0, 0}, 0},
        {"x 15", 320, 240, 640, 240, 1, {0}, 15, 0, view_error::none, {1, 0, 0, 0}, 7},
        {"x 319 = 39 x 8 + 7", 320, 240, 640, 240, 1, {0}, 319, 0, view_error::none, {39, 0, 0, 0}, 7},
        {"x 320, the right end", 320, 240, 640, 240, 1, {0}, 320, 0, view_error::none, {40, 0, 0, 0}, 0},
        {"x 321, past it", 320, 240, 640, 240, 1, {0}, 321, 0, view_error::outside, {}, 0},
        // 1 bit, two layers of 400 x 300 (AP 50, 15000 bytes each): x 13 =
        // 1 byte + 5 dots, y 7: 7 x 50 + 1 = 351, 15000 + 351 = 15351.
        {"two layers", 320, 240, 400, 300, 1, {0, 15000}, 13, 7, view_error::none, {351, 15351, 0, 0}, 5},
        {"y 60, the bottom",
         320,
         240,
         400,
         300,
         1,
         {0, 15000},
         0,
         60,
         view_error::none,
         {3000, 18000, 0, 0},
         0},
        {"y 61, past it", 320, 240, 400, 300, 1, {0, 15000}, 0, 61, view_error::outside, {}, 0},
        // Three layers of 320 x 100 (AP 40) at 0, 4000, 8000: x 9 = 1 byte + 1
        // dot, y 2: 2 x 40 + 1 = 81.
        {"three layers",
         160,
         80,
         320,
         100,
         1,
         {0, 4000, 8000},
         9,
         2,
         view_error::none,
         {81, 4081, 8081, 0},
         1},
        // 2 bits, 320 x 240 of 480 x 240: AP = 480 x 2 / 8 = 120; a character
        // (8 pixels) is 2 bytes: x 8 -> 2, x 160 -> 40.
        {"2 bits, x 8", 320, 240, 480, 240, 2, {0}, 8, 0, view_error::none, {2, 0, 0, 0}, 0},
        {"2 bits, x 160", 320, 240, 480, 240, 2, {0}, 160, 0, view_error::none, {40, 0, 0, 0}, 0},
        {"2 bits, x 4", 320, 240, 480, 240, 2, {0}, 4, 0, view_error::not_whole_character, {}, 0},
        // 4 bits, 240 x 160 of 480 x 320: AP = 480 x 4 / 8 = 240; a character
        // is 4 bytes: x 24, y 10 -> 10 x 240 + 12 = 2412.
        {"4 bits", 240, 160, 480, 320, 4, {0}, 24, 10, view_error::none, {2412, 0, 0, 0}, 0},
        {"4 bits, x 12", 240, 160, 480, 320, 4, {0}, 12, 0, view_error::not_whole_character, {}, 0},
        // 0xFFFF is the last address: 65000 + 1 x 80 + 320 / 8 = 65120 fits;
        // 65500 + 80 = 65580 does not.
        {"start near the end", 320, 240, 640, 241, 1, {65000}, 320, 1, view_error::none, {65120, 0, 0, 0}, 0},
        {"past FFFFh", 320, 240, 640, 241, 1, {65500}, 0, 1, view_error::beyond_addresses, {}, 0},
        {"smaller than the panel", 320, 240, 319, 240, 1, {0}, 0, 0, view_error::bad_screen, {}, 0},
        {"3 bits", 320, 240, 640, 240, 3, {0}, 0, 0, view_error::bad_screen, {}, 0},
        {"no layer", 320, 240, 640, 240, 1, {}, 0, 0, view_error::bad_screen, {}, 0},
        {"four layers", 320, 240, 640, 240, 1, {0, 1, 2, 3}, 0, 0, view_error::bad_screen, {}, 0},
    };
    for (const view_case& c : cases) {
        SCOPED_TRACE(c.comment);
        const virtual_screen screen{c.panel_width, c.panel_height, c.width, c.height, c.bits, c.starts};
        const view_registers view = view_at(screen, c.x, c.y);
        EXPECT_EQ(view.error, c.error);
        EXPECT_EQ(view.sad, c.sad);
        EXPECT_EQ(view.hdot, c.hdot);
    }
}

TEST(view_at, gives_ap_and_the_bytes_fetched_a_line)
{
    const std::vector<std::uint32_t> one{0};
    // 640 x 1 / 8 = 80; the panel's 320 / 8 = 40, 41 with pixel scrolling;
    // at 2 bits 480 x 2 / 8 = 120 and 320 x 2 / 8 = 80 either way; 13 pixels
    // round up to 2 bytes.
    EXPECT_EQ(virtual_row_bytes({320, 240, 640, 240, 1, one}), 80u);
    EXPECT_EQ(fetched_row_bytes({320, 240, 640, 240, 1, one}, false), 40u);
    EXPECT_EQ(fetched_row_bytes({320, 240, 640, 240, 1, one}, true), 41u);
    EXPECT_EQ(virtual_row_bytes({320, 240, 480, 240, 2, one}), 120u);
    EXPECT_EQ(fetched_row_bytes({320, 240, 480, 240, 2, one}, true), 80u);
    EXPECT_EQ(virtual_row_bytes({13, 1, 13, 1, 1, one}), 2u);
    EXPECT_TRUE(moves_across_in_gray({320, 240, 480, 240, 2, one}));
    EXPECT_FALSE(moves_across_in_gray({320, 240, 320, 480, 2, one}));
    EXPECT_FALSE(moves_across_in_gray({320, 240, 640, 240, 1, one}));
}

TEST(scroll_parameters, puts_each_address_low_byte_first)
{
    // SAD1 351 = 015Fh, SAD2 15351 = 3BF7h, SAD3 0, SAD4 0.
    const view_registers view{view_error::none, {351, 15351, 0, 0}, 5};
    EXPECT_EQ(scroll_parameters(view, 239, 239),
              (std::array<std::uint8_t, 10>{0x5F, 0x01, 239, 0xF7, 0x3B, 239, 0, 0, 0, 0}));
}

// Dot (x, y) of a 32 x 2 virtual screen: a pattern with no period of 8.
bool dot(std::uint32_t x, std::uint32_t y)
{
    return (x * 7 + y * 3) % 5 == 0;
}

std::string hex_line(const char* kind, unsigned byte)
{
    const char* digits = "0123456789ABCDEF";
    return std::string(kind) + " " + digits[byte >> 4] + digits[byte & 15] + "\n";
}

TEST(view_at, shows_the_window_at_every_pixel_offset_through_the_controller)
{
    // A 16 x 2 panel over 32 x 2 at one bit: AP 4, C/R = 2 + 1 = 3 bytes
    // fetched (P4 = 2), TC/R 6. For every x the controller in software,
    // given the SCROLL and HDOT SCR of view_at, shows pixels x .. x + 15.
    const std::vector<std::uint32_t> starts{0};
    const virtual_screen screen{16, 2, 32, 2, 1, starts};
    ASSERT_EQ(fetched_row_bytes(screen, true), 3u);
    std::string memory = "C 4C\nC 46\nD 00\nD 00\nC 42\n";
    for (std::uint32_t y = 0; y < 2; ++y) {
        for (std::uint32_t byte = 0; byte < 4; ++byte) {
            unsigned value = 0;
            for (std::uint32_t bit = 0; bit < 8; ++bit) value |= dot(byte * 8 + bit, y) ? 0x80u >> bit : 0u;
            memory += hex_line("D", value);
        }
    }
    for (std::uint32_t x = 0; x <= 16; ++x) {
        SCOPED_TRACE(x);
        const view_registers view = view_at(screen, x, 0);
        ASSERT_EQ(view.error, view_error::none);
        std::string log = "C 40\nD 30\nD 87\nD 07\nD 02\nD 06\nD 01\nD 04\nD 00\nC 44\n";
        for (const std::uint8_t b : scroll_parameters(view, 1, 1)) log += hex_line("D", b);
        log += "C 5A\n" + hex_line("D", view.hdot) + "C 5B\nD 0C\n" + memory + "C 59\nD 04\n";
        software_controller controller = make_controller();
        std::istringstream in(log);
        ASSERT_EQ(run_bus_log(controller, in).error, bus_error::none);
        const screen_result shown = screen_of(controller);
        ASSERT_EQ(shown.error, screen_error::none);
        std::string seen, expected;
        for (std::uint32_t y = 0; y < 2; ++y) {
            for (std::uint32_t px = 0; px < 16; ++px) {
                seen += shown.screen.levels[y * shown.screen.width + px] == 0 ? '#' : '.';
                expected += dot(x + px, y) ? '#' : '.';
            }
        }
        EXPECT_EQ(seen, expected);
    }
}

TEST(view_at, moves_across_in_whole_characters_at_two_bits_through_the_controller)
{
    // A 16 x 1 panel over 32 x 1 at two bits: AP 8, 4 bytes fetched (P4 =
    // 3), TC/R 7. Pixel p holds code (3p + 1) mod 4, which the panel shows as
    // level 3 - code; x = 8 and 16 start 2 and 4 bytes on.
    const std::vector<std::uint32_t> starts{0};
    const virtual_screen screen{16, 1, 32, 1, 2, starts};
    std::string memory = "C 4C\nC 46\nD 00\nD 00\nC 42\n";
    for (std::uint32_t byte = 0; byte < 8; ++byte) {
        unsigned value = 0;
        for (std::uint32_t i = 0; i < 4; ++i) value |= ((byte * 4 + i) * 3 + 1) % 4 << (6 - 2 * i);
        memory += hex_line("D", value);
    }
    for (const std::uint32_t x : {0u, 8u, 16u}) {
        SCOPED_TRACE(x);
        const view_registers view = view_at(screen, x, 0);
        ASSERT_EQ(view.error, view_error::none);
        EXPECT_EQ(view.sad[0], x / 4);
        std::string log = "C 40\nD 30\nD 87\nD 07\nD 03\nD 07\nD 00\nD 08\nD 00\nC 44\n";
        for (const std::uint8_t b : scroll_parameters(view, 0, 0)) log += hex_line("D", b);
        log += "C 5B\nD 04\nC 60\nD 01\n" + memory + "C 59\nD 04\n";
        software_controller controller = make_controller();
        std::istringstream in(log);
        ASSERT_EQ(run_bus_log(controller, in).error, bus_error::none);
        const screen_result shown = screen_of(controller);
        ASSERT_EQ(shown.error, screen_error::none);
        ASSERT_EQ(shown.screen.width, 16u);
        for (std::uint32_t px = 0; px < 16; ++px)
            EXPECT_EQ(shown.screen.levels[px], 3 - ((x + px) * 3 + 1) % 4) << px;
    }
}

TEST(view_error_text, has_one_text_for_each_refusal)
{
    EXPECT_EQ(view_error_text(view_error::outside),
              "Ausschnitt reicht ueber den virtuellen Bildschirm hinaus");
    for (const view_error e :
         {view_error::bad_screen, view_error::not_whole_character, view_error::beyond_addresses})
        EXPECT_FALSE(view_error_text(e).empty());
}

}  // namespace
