#include "controller/scroll_frames.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::string data_lines(const std::vector<unsigned>& bytes)
{
    std::string lines;
    const char* digits = "0123456789ABCDEF";
    for (const unsigned b : bytes) lines += std::string("D ") + digits[b >> 4] + digits[b & 15] + "\n";
    return lines;
}

// SCROLL with SAD1 = `sad1` (one line: 8 lines, the line count), the other
// blocks at 0.
std::string scroll(unsigned sad1)
{
    return "C 44\n" + data_lines({sad1 & 0xFF, sad1 >> 8, 0x08, 0, 0, 0x08, 0, 0, 0, 0});
}

// A 16 x 8 panel at one bit (C/R 1: two bytes a line, TC/R 5, L/F 7, AP
// 2) over a memory of 16 lines, line n holding one dot at x = n: the
// window of SAD1 = 2k shows the dots from x = k on its first line.
std::string diagonal_screen()
{
    std::vector<unsigned> lines;
    for (unsigned n = 0; n < 16; ++n) {
        lines.push_back(n < 8 ? 0x80u >> n : 0u);
        lines.push_back(n < 8 ? 0u : 0x80u >> (n - 8));
    }
    return "C 40\n" + data_lines({0x30, 0x87, 0x07, 0x01, 0x05, 0x07, 0x02, 0x00}) + scroll(0) +
           "C 5B\nD 0C\n"  // OVLAY: graphics, OR
           "C 4C\nC 46\nD 00\nD 00\nC 42\n" +
           data_lines(lines) +  // the 32 bytes from 0
           "C 59\nD 04\n";      // DISP ON: SAD1 on, no cursor
}

std::string drawn(const screen_levels& screen)
{
    std::string rows;
    for (std::uint32_t i = 0; i < screen.levels.size(); ++i) {
        rows += screen.levels[i] == 0 ? '#' : '.';
        if ((i + 1) % screen.width == 0) rows += '\n';
    }
    return rows;
}

// The frames of `log` as frame_before takes them, and the end state.
std::vector<std::string> frames_of(const std::string& log)
{
    software_controller controller = make_controller();
    scroll_watch watch;
    std::vector<std::string> frames;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        const bus_line parsed = parse_bus_line(line);
        if (frame_before(watch, controller, parsed)) frames.push_back(drawn(screen_of(controller).screen));
        EXPECT_EQ(feed_bus_line(controller, parsed).error, bus_error::none) << line;
    }
    finish_bus_log(controller);
    frames.push_back(drawn(screen_of(controller).screen));
    return frames;
}

TEST(frame_before, takes_a_frame_after_each_run_of_scrolling_once_the_display_is_on)
{
    // The SCROLL of the start-up list, before DISP ON, takes none. Then:
    // SAD1 = 2 and a wait; SAD1 = 4, HDOT SCR 0 and SAD1 = 6 as one run,
    // ended by CSRDIR; SAD1 = 8 at the log's end, its end state.
    const std::string log = diagonal_screen() + scroll(2) + "W 100\n" + scroll(4) + "C 5A\nD 00\n" +
                            scroll(6) + "C 4C\n" + scroll(8);
    const std::vector<std::string> frames = frames_of(log);
    ASSERT_EQ(frames.size(), 3u);
    // SAD1 = 2: lines 1 to 8, dots at x = 1 to 8.
    EXPECT_EQ(frames[0],
              ".#..............\n"
              "..#.............\n"
              "...#............\n"
              "....#...........\n"
              ".....#..........\n"
              "......#.........\n"
              ".......#........\n"
              "........#.......\n");
    // SAD1 = 6: lines 3 to 10 (SAD1 = 4 is not shown on its own).
    EXPECT_EQ(frames[1],
              "...#............\n"
              "....#...........\n"
              ".....#..........\n"
              "......#.........\n"
              ".......#........\n"
              "........#.......\n"
              ".........#......\n"
              "..........#.....\n");
    // SAD1 = 8: lines 4 to 11.
    EXPECT_EQ(frames[2],
              "....#...........\n"
              ".....#..........\n"
              "......#.........\n"
              ".......#........\n"
              "........#.......\n"
              ".........#......\n"
              "..........#.....\n"
              "...........#....\n");
}

TEST(frame_before, ends_a_run_at_other_commands_waits_and_resets_only)
{
    // After SCROLL with the display on, the next line is one of these.
    struct {
        const char* next;
        bool frame;
    } const cases[] = {
        {"D 00", false},                                              // a parameter: the run goes on
        {"", false},                                                  // a blank line
        {"C 44", false},                                              // SCROLL again
        {"C 5A", false},                                              // HDOT SCR
        {"C 42", true},                                               // MWRITE
        {"C 59", true},                                               // DISP ON again
        {"W 20", true},  {"R 0", true}, {"R 1", true}, {"X", false},  // malformed: the log fails there
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next);
        software_controller controller = make_controller();
        std::istringstream in(diagonal_screen() + scroll(2));
        ASSERT_EQ(run_bus_log(controller, in).error, bus_error::none);
        scroll_watch watch{true};
        EXPECT_EQ(frame_before(watch, controller, parse_bus_line(c.next)), c.frame);
    }
    // With the display off (DISP OFF) or in power save, a run takes none.
    for (const std::string off : {"C 58\nD 04\n", "C 53\n"}) {
        SCOPED_TRACE(off);
        software_controller controller = make_controller();
        std::istringstream in(diagonal_screen() + off + scroll(2));
        ASSERT_EQ(run_bus_log(controller, in).error, bus_error::none);
        scroll_watch watch{true};
        EXPECT_FALSE(frame_before(watch, controller, parse_bus_line("C 42")));
    }
}

}  // namespace
