// The firmware driver's s1d13700_scroll_to (examples/screen/s1d13700.c,
// compiled as C into this test) against view_at: the same SCROLL and HDOT
// SCR on the bus.

#include "examples/screen/s1d13700.h"
#include "screen/virtual_screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// What the driver put on the bus: "C XX" and "D XX" as the host logs them.
std::vector<std::string> bus;

std::string hex(const char* kind, std::uint8_t byte)
{
    const char* digits = "0123456789ABCDEF";
    return std::string(kind) + " " + digits[byte >> 4] + digits[byte & 15];
}

}  // namespace

extern "C" void s1d13700_bus_command(uint8_t byte)
{
    bus.push_back(hex("C", byte));
}

extern "C" void s1d13700_bus_data(uint8_t byte)
{
    bus.push_back(hex("D", byte));
}

extern "C" void s1d13700_bus_reset(uint8_t low)
{
    bus.push_back(low != 0 ? "R 0" : "R 1");
}

extern "C" void s1d13700_delay_ms(uint16_t ms)
{
    bus.push_back("W " + std::to_string(ms));
}

namespace {

TEST(s1d13700_scroll_to, sends_the_scroll_of_a_two_layer_window_by_hand)
{
    // 400 x 300 at one bit over a 320 x 240 panel, AP 50, layer 2 at 15000:
    // (13, 7) is 7 x 50 + 13 / 8 = 351 = 015Fh and 15351 = 3BF7h, 13 mod 8
    // = 5 dots; SL 239.
    s1d13700_view view{{0, 15000, 0}, 2, 1, 50, 400, 300, 320, 240, 239, 239, 0, 0};
    bus.clear();
    ASSERT_EQ(s1d13700_scroll_to(&view, 13, 7), S1D13700_OK);
    EXPECT_EQ(bus, (std::vector<std::string>{"C 44", "D 5F", "D 01", "D EF", "D F7", "D 3B", "D EF", "D 00",
                                             "D 00", "D 00", "D 00", "C 5A", "D 05"}));
    EXPECT_EQ(view.x, 13);
    EXPECT_EQ(view.y, 7);
}

TEST(s1d13700_scroll_to, agrees_with_view_at_and_refuses_as_it_does)
{
    struct {
        const char* comment;
        std::uint16_t panel_width, panel_height, width, height;
        std::uint8_t bits;
        std::vector<std::uint32_t> starts;
        std::uint16_t x, y;
    } const cases[] = {
        {"1 bit, every dot of a byte", 320, 240, 640, 240, 1, {0}, 15, 0},
        {"1 bit, the right end", 320, 240, 640, 240, 1, {0}, 320, 0},
        {"1 bit, past it", 320, 240, 640, 240, 1, {0}, 321, 0},
        {"three layers", 160, 80, 320, 100, 1, {0, 4000, 8000}, 9, 2},
        {"2 bits, a character", 320, 240, 480, 240, 2, {0}, 160, 0},
        {"2 bits, between characters", 320, 240, 480, 240, 2, {0}, 4, 0},
        {"4 bits", 240, 160, 480, 320, 4, {0}, 24, 10},
        {"4 bits, below the end", 240, 160, 480, 320, 4, {0}, 0, 161},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        const virtual_screen screen{c.panel_width, c.panel_height, c.width, c.height, c.bits, c.starts};
        const view_registers expected = view_at(screen, c.x, c.y);
        s1d13700_view view{};
        for (std::size_t i = 0; i < c.starts.size(); ++i)
            view.layer_start[i] = static_cast<std::uint16_t>(c.starts[i]);
        view.layer_count = static_cast<std::uint8_t>(c.starts.size());
        view.bits_per_pixel = c.bits;
        view.ap = static_cast<std::uint16_t>(virtual_row_bytes(screen));
        view.width = c.width;
        view.height = c.height;
        view.panel_width = c.panel_width;
        view.panel_height = c.panel_height;
        view.sl1 = view.sl2 = static_cast<std::uint8_t>(c.panel_height - 1);
        bus.clear();
        const int status = s1d13700_scroll_to(&view, c.x, c.y);
        if (expected.error != view_error::none) {
            EXPECT_EQ(status, S1D13700_ERR_VIEW);
            EXPECT_TRUE(bus.empty());
            continue;
        }
        ASSERT_EQ(status, S1D13700_OK);
        std::vector<std::string> sent{"C 44"};
        for (const std::uint8_t b : scroll_parameters(expected, view.sl1, view.sl2))
            sent.push_back(hex("D", b));
        if (c.bits == 1) sent.insert(sent.end(), {"C 5A", hex("D", expected.hdot)});
        EXPECT_EQ(bus, sent);
    }
}

}  // namespace
