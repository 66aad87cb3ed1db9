#include "anim/anim_bus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bytes = std::vector<std::uint8_t>;

// A panel of 16 x 2 pixels at one bit: 2 bytes a row, pages of 4 bytes.
anim_data tiny(const std::vector<bytes>& frames, std::vector<std::uint32_t> delays, anim_mode mode,
               unsigned pages)
{
    screen_request request;
    request.width = 16;
    request.height = 2;
    const layout_result planned = plan_screen(request);
    return make_anim_data(request, planned.layout, frames, delays, mode, pages, compression::none);
}

// The log after the display-on list (C 59, D 04): what playing does.
std::string played_part(const anim_data& data)
{
    const std::string log = bus_log_text(*anim_bus_log(data));
    const std::string on = "C 59\nD 04\n";
    return log.substr(log.find(on) + on.size());
}

TEST(anim_bus_log, starts_as_the_driver_does)
{
    const anim_data data = tiny({{1, 2, 3, 4}}, {100}, anim_mode::flip, 1);
    const std::string log = bus_log_text(*anim_bus_log(data));
    // RESET# low 1 ms, released, 3 ms (HFS Tbl 7-2 p.25), then SYSTEM SET.
    EXPECT_EQ(log.substr(0, 20), "R 0\nW 1\nR 1\nW 3\nC 40");
    // The page: CSRDIR right, CSRW 0000h, MWRITE, its bytes, then display on.
    EXPECT_NE(log.find("C 4C\nC 46\nD 00\nD 00\nC 42\nD 01\nD 02\nD 03\nD 04\nC 59\nD 04\n"),
              std::string::npos);
}

TEST(anim_bus_log, shows_each_frame_with_one_scroll_and_waits_its_delay)
{
    struct log_case {
        const char* what;
        anim_data data;
        std::string played;  // worked out by hand
    };
    // SCROLL (44h): SAD1 low, high, SL1 = 2, SAD2 0, SL2 = 2, SAD3 0, SAD4 0.
    const auto scroll = [](const std::string& sad1_low) {
        return "C 44\nD " + sad1_low + "\nD 00\nD 02\nD 00\nD 00\nD 02\nD 00\nD 00\nD 00\nD 00\n";
    };
    const std::vector<log_case> cases = {
        // Page 1 at 4, page 2 at 8; frame 0's delay first, the last SCROLL
        // (frame 0 again) without one.
        {"flip", tiny({{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}}, {10, 20, 30}, anim_mode::flip, 3),
         "W 10\n" + scroll("04") + "W 20\n" + scroll("08") + "W 30\n" + scroll("00")},
        // One page: frame 1's change (byte 1 to 5) written at 0001h, then
        // frame 0's (back to 0); the same SAD each time.
        {"stream, one page", tiny({{0, 0, 0, 0}, {0, 5, 0, 0}}, {10, 20}, anim_mode::stream, 1),
         "W 10\nC 46\nD 01\nD 00\nC 42\nD 05\n" + scroll("00") + "W 20\nC 46\nD 01\nD 00\nC 42\nD 00\n" +
             scroll("00")},
        // Two pages, two frames: page 1 holds frame 1 from the start, a
        // frame is one SCROLL of no change.
        {"stream, two pages", tiny({{0, 0, 0, 0}, {0, 5, 0, 0}}, {10, 20}, anim_mode::stream, 2),
         "W 10\n" + scroll("04") + "W 20\n" + scroll("00")},
        // 70000 ms: 65535 + 4465; 131070 ms: 65535 + 65535.
        {"long delays", tiny({{0, 0, 0, 0}, {1, 0, 0, 0}}, {70000, 131070}, anim_mode::flip, 2),
         "W 65535\nW 4465\n" + scroll("04") + "W 65535\nW 65535\n" + scroll("00")},
    };
    for (const log_case& c : cases) EXPECT_EQ(played_part(c.data), c.played) << c.what;
}

TEST(anim_bus_log, counts_the_bytes_a_frame_sends)
{
    // Flip: the SCROLL and its 10 parameters.
    const anim_data flip = tiny({{0, 0, 0, 0}, {1, 0, 0, 0}}, {10, 10}, anim_mode::flip, 2);
    EXPECT_EQ(frame_bus_bytes(flip, 1), 11u);
    // Stream: CSRW and 2 bytes, MWRITE, 1 byte, then the 11 of the SCROLL.
    const anim_data stream = tiny({{0, 0, 0, 0}, {0, 5, 0, 0}}, {10, 10}, anim_mode::stream, 1);
    EXPECT_EQ(frame_bus_bytes(stream, 1), 16u);
}

TEST(anim_bus_log, refuses_damaged_streams)
{
    anim_data data = tiny({{0, 0, 0, 0}, {0, 5, 0, 0}}, {10, 20}, anim_mode::stream, 1);
    data.frames[1].bytes = {0x03, 0x00, 0x02, 0x00, 0x01, 0x02};  // past the page's 4 bytes
    data.frames[1].raw_bytes = 6;
    EXPECT_FALSE(anim_bus_log(data));
    EXPECT_EQ(shown_frames(data).failure, "Animationsdaten beschaedigt");
    // Runs of a 4-byte page have at most 4 + 4 x (4 / 5 + 1) = 8 bytes: a
    // size beyond is refused before anything is decoded.
    data = tiny({{0, 0, 0, 0}, {0, 5, 0, 0}}, {10, 20}, anim_mode::stream, 1);
    data.frames[1].raw_bytes = 0xFFFFFFFFu;
    EXPECT_FALSE(anim_bus_log(data));
    // A start-up list whose last command's parameters run past its end.
    data = tiny({{0, 0, 0, 0}}, {10}, anim_mode::flip, 1);
    data.layout.startup = {{0x40, {}}, {0x08, {}}, {0x30, {}}};
    EXPECT_FALSE(anim_bus_log(data));
    // A list that drives a narrower screen than the animation's: no frame.
    data = tiny({{0, 0, 0, 0}}, {10}, anim_mode::flip, 1);
    data.request.width = 24;
    EXPECT_EQ(shown_frames(data).failure, "Animationsdaten beschaedigt");
    data = tiny({{0, 0, 0, 0}}, {10}, anim_mode::flip, 1);
    data.frames[0].raw_bytes = 5;  // a flip frame is a whole page
    EXPECT_FALSE(anim_bus_log(data));
}

}  // namespace
