#include "screen/frame_rate.h"

#include <gtest/gtest.h>

namespace {

// HFS Tbl 15-1 (p.101): a 512 x 128 panel of 10-pixel characters wants a
// system clock of 8.6 MHz. By the formula of p.101-102, with the frame rate
// of 70 Hz and ClockDiv 4 that the sizing assumes, [FX] = 10, 512 / 10 = 51
// characters of RNDUP(10 / 8) = 2 bytes: [C/R] = 102, and [TC/R] = 120:
//   B = floor(102 x 10 / 8) = floor(127.5) = 127,  C = 16 x ceil(127 / 16) = 128
//   E = (16 x 127 / 10 + 128 - 127) / 2 = (203.2 + 1) / 2 = 102.1
//   K = 120 - 102 + 102.1 = 120.1
//   f = 2 x 4 x 70 x 128 x 120.1 = 8 608 768 Hz, 8.6 MHz.
TEST(frame_rate, reproduces_the_hfs_sizing_table)
{
    const line_timing line{1, 10, 102, 128};
    EXPECT_NEAR(line_clocks(line, 120), 120.1, 1e-9);
    EXPECT_NEAR(frame_rate_of(line, 120, 8'608'768.0, 4), 70.0, 1e-9);
    EXPECT_NEAR(2.0 * 4 * 70 * 128 * line_clocks(line, 120) / 1e6, 8.6, 0.05);
}

// K of each depth's row of the table, worked by hand:
//   1 bit, FX 8, [C/R] 40: B 40, C 48, E = (80 + 48 - 40) / 2 = 44; [TC/R] 44: K 48
//   1 bit, FX 6, [C/R] 40: n 4, B = 60, C 64, E = (8 x 60 / 6 + 64 - 60) / 2 = 42; [TC/R] 44: K 46
//   2 bits, [C/R] 80: B 80, C 80, K = 84 - 80 + 80 + 2 = 86
//   4 bits, [C/R] 120: B = 120 x 8 / 16 = 60, C 64, K = 124 - 120 + 128 + 4 = 136
// and the rates at 10 MHz / 4: 10e6 / (8 x 240 x 86) = 60.56 Hz at two bits,
// 10e6 / (8 x 160 x 136) = 57.44 Hz at four.
TEST(frame_rate, counts_a_lines_clocks_by_depth)
{
    struct depth_case {
        const char* name;
        line_timing line;
        std::uint32_t total;
        double k;
    };
    const depth_case cases[] = {
        {"1 bit, FX 8", {1, 8, 40, 240}, 44, 48},
        {"1 bit, FX 6", {1, 6, 40, 240}, 44, 46},
        {"2 bits", {2, 8, 80, 240}, 84, 86},
        {"4 bits", {4, 8, 120, 160}, 124, 136},
    };
    for (const depth_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(line_clocks(c.line, c.total), c.k, 1e-9);
    }
    EXPECT_NEAR(frame_rate_of({2, 8, 80, 240}, 84, 10e6, 4), 60.56, 0.005);
    EXPECT_NEAR(frame_rate_of({4, 8, 120, 160}, 124, 10e6, 4), 57.44, 0.005);
}

// 320 x 240 at one bit, 10 MHz / 4: K = [TC/R] + 4 (chooses_tcr_for_a_frame_rate
// of screen_layout_test). Register 43 gives 10e6 / (1920 x 48) = 108.51 Hz,
// 255 gives 10e6 / (1920 x 260) = 20.03 Hz.
TEST(frame_rate, names_the_range_it_can_reach)
{
    const line_timing line{1, 8, 40, 240};
    const tcr_choice in = tcr_for_rate(line, 10e6, 4, 70, 43, 255);
    EXPECT_TRUE(in.reachable);
    EXPECT_EQ(in.tcr, 69u);
    EXPECT_NEAR(in.rate, 70.38, 0.005);
    const tcr_choice out = tcr_for_rate(line, 10e6, 4, 120, 43, 255);
    EXPECT_FALSE(out.reachable);
    EXPECT_NEAR(out.highest, 108.51, 0.005);
    EXPECT_NEAR(out.lowest, 20.03, 0.005);
}

}  // namespace
