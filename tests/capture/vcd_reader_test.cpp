/*
 * Checks the reading of VCD text in two passes. read_vcd_header yields the channel names and the
 * resolution, and replay_vcd takes a pin number for each of those channels and calls a sink with
 * the time in picoseconds and the levels of the pins as a bit mask. The tests compare these steps
 * with captures built or computed by hand, and malformed texts with the error and the line it is
 * reported at. The pin list must follow the order of the header's names.
 */
#include "capture/vcd_reader.h"

#include "tests/capture/capture_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct replayed {
    capture_failure failure;
    std::vector<pin_step> steps;
};

// The channel names' pins in order: channel k is pin k, the rest none.
replayed replay(std::string_view text, const channel_pins& pins)
{
    // The sink keeps a copy of each step and returns true, so the replay runs on to the end of the
    // text or to an error.
    replayed out;
    out.failure = replay_vcd(text, pins, [&](std::uint64_t time, std::uint32_t levels) {
        out.steps.push_back({time, levels});
        return true;
    });
    return out;
}

// Pins 0 to 12 all high, 1FFFh. A pin without a channel reads as high, so expected levels start
// from this mask.
constexpr std::uint32_t kIdle = (1u << 13) - 1;

TEST(vcd_reader, the_builders_capture_gives_back_its_steps)
{
    const std::vector<pin_step> steps = steps_of_writes({{true, 0x40}, {false, 0xA5}}, {});
    const std::string vcd = vcd_of(steps, 1000);
    const vcd_header header = read_vcd_header(vcd);
    ASSERT_EQ(header.failure.error, capture_error::none);
    EXPECT_EQ(header.channels.names,
              std::vector<std::string>(std::begin(kBuilderChannels), std::end(kBuilderChannels)));
    EXPECT_EQ(header.channels.resolution_ps, 0u);
    // Channel k is pin k, as in the builder, so the masks can be compared with the builder's steps
    // unchanged.
    const replayed out = replay(vcd, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    ASSERT_EQ(out.failure.error, capture_error::none);
    ASSERT_EQ(out.steps.size(), steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(out.steps[i].time_ps, steps[i].time_ps) << i;
        EXPECT_EQ(out.steps[i].pins, steps[i].pins) << i;
    }
}

TEST(vcd_reader, vectors_scopes_timescales_and_unknown_levels)
{
    // An 8-bit vector [7:0] for the data, one [0:1] reversed, x and z,
    // a real and a comment from sigrok's export with its sample rate.
    const std::string vcd =
        "$comment\n  Acquisition with 3/3 channels at 24 MHz\n$end\n"
        "$timescale 10 ns $end\n$scope module top $end\n$scope module bus $end\n"
        "$var wire 8 # data [7:0] $end\n$var wire 2 % ctl[0:1] $end\n$var real 64 & volts $end\n"
        "$upscope $end\n$upscope $end\n$enddefinitions $end\n"
        "#0\n$dumpvars\nb0 #\nb11 %\nr3.3 &\n$end\n"
        "#3\nb10100101 #\nb01 %\n"
        "#7\nbx #\nb1z %\n"
        "#9\nb1 #\n";
    // A vector becomes one channel per bit, the rightmost digit first. With [7:0] that is data[0],
    // but with [0:1] the right end is index 1, so ctl[1] comes before ctl[0]. The real signal
    // gives no channel, and the scopes leave no trace in the names.
    const vcd_header header = read_vcd_header(vcd);
    ASSERT_EQ(header.failure.error, capture_error::none);
    EXPECT_EQ(header.channels.names,
              (std::vector<std::string>{"data[0]", "data[1]", "data[2]", "data[3]", "data[4]", "data[5]",
                                        "data[6]", "data[7]", "ctl[1]", "ctl[0]"}));
    // 24 MHz: 10^12 / 24e6 = 41666.67 ps, rounded up.
    EXPECT_EQ(header.channels.resolution_ps, 41'667u);
    // data[k] is pin Dk; ctl[0] pin A0 (8), ctl[1] pin WR (9).
    const replayed out = replay(vcd, {0, 1, 2, 3, 4, 5, 6, 7, 9, 8});
    ASSERT_EQ(out.failure.error, capture_error::none);
    // Clears bits 0 to 9, which the ten channels drive. Pins 10 to 12 have no channel and stay
    // high, 1C00h.
    const std::uint32_t high = kIdle & ~0x3FFu;
    // "b01 %": ctl[0] (the left digit) 0, ctl[1] 1. "bx #" keeps the data;
    // "b1z %": ctl[0] = 1, ctl[1] stays. "b1 #" widens with zeros to 01h.
    EXPECT_EQ(out.steps.size(), 4u);
    EXPECT_EQ(out.steps[0].time_ps, 0u);
    // The changes under one time arrive as a single step: data 00h and both bits of ctl, pins 8
    // and 9, high.
    EXPECT_EQ(out.steps[0].pins, high | 0x300);
    // 3 ticks of 10 ns are 30 ns, or 30000 ps.
    EXPECT_EQ(out.steps[1].time_ps, 30'000u);
    EXPECT_EQ(out.steps[1].pins, high | 0xA5 | 0x200);
    EXPECT_EQ(out.steps[2].time_ps, 70'000u);
    EXPECT_EQ(out.steps[2].pins, high | 0xA5 | 0x300);
    EXPECT_EQ(out.steps[3].time_ps, 90'000u);
    EXPECT_EQ(out.steps[3].pins, high | 0x01 | 0x300);
}

// Multiplies a tick count by units from femtoseconds to seconds. A result below one picosecond is
// cut to 0, not rounded up.
TEST(vcd_reader, timescales)
{
    // #5 in each unit, in picoseconds by hand.
    const std::vector<std::pair<std::string, std::uint64_t>> cases{
        {"1 ps", 5},           {"100ps", 500},          {"1 ns", 5000},
        {"10 us", 50'000'000}, {"1 ms", 5'000'000'000}, {"1 s", 5'000'000'000'000},
        {"100 fs", 0},  // 500 fs: below a picosecond
    };
    for (const auto& [scale, ps] : cases) {
        SCOPED_TRACE(scale);
        // The whole capture stands on one line, so blanks must separate its parts as well as line
        // breaks do.
        const std::string vcd =
            "$timescale " + scale + " $end $var wire 1 ! WR $end $enddefinitions $end #0 1! #5 0! #6";
        const replayed out = replay(vcd, {9});
        ASSERT_EQ(out.failure.error, capture_error::none);
        // #6 is followed by no change and gives no step. At 100 fs both steps fall on time 0, and
        // they still arrive as two.
        ASSERT_EQ(out.steps.size(), 2u);
        EXPECT_EQ(out.steps[1].time_ps, ps);
    }
}

// line counts from 1 and is where the reader stood when it found the error, which for a text cut
// short is its last line.
struct error_case {
    const char* name;
    std::string text;
    capture_error error;
    std::uint64_t line;
};

TEST(vcd_reader, malformed_captures_are_refused_with_their_line)
{
    const std::string head = "$var wire 1 ! WR $end\n$enddefinitions $end\n";
    // Without a $timescale a tick is taken as 1 ns. 18446744073709552 ticks are then
    // 18446744073709552000 ps, 384 more than the 18446744073709551615 + 1 at which 64 bits
    // overflow. The range [3:0] names 4 bits where the width says 8, and an index too long for an
    // integer must be refused before the two are subtracted.
    const std::vector<error_case> cases{
        {"empty", "", capture_error::vcd_no_end, 1},
        {"truncated in the header", "$timescale 1 ns $end\n$var wire 1 ! WR", capture_error::vcd_no_end, 2},
        {"no $var", "$enddefinitions $end\n", capture_error::no_channels, 1},
        {"no command", "hello\n", capture_error::vcd_malformed, 1},
        {"timescale 3 ns", "$timescale 3 ns $end\n" + head, capture_error::vcd_bad_timescale, 1},
        {"width 0", "$var wire 0 ! WR $end\n$enddefinitions $end\n", capture_error::vcd_malformed, 1},
        {"range not the width", "$var wire 8 ! D [3:0] $end\n$enddefinitions $end\n",
         capture_error::vcd_malformed, 1},
        // As the fuzz target found it: an index whose difference overflowed.
        {"an index of 62 digits",
         "$var wire 8 ! D [7222222222222222222222222222222222222222222222222222222222222:0] $end\n",
         capture_error::vcd_malformed, 1},
        {"an index with a letter", "$var wire 8 ! D [7x:0] $end\n$enddefinitions $end\n",
         capture_error::vcd_malformed, 1},
        {"5000 channels", "$var wire 5000 ! D $end\n$enddefinitions $end\n", capture_error::too_many_channels,
         1},
        {"undeclared signal", head + "#0\n1!\n1?\n", capture_error::vcd_unknown_signal, 5},
        {"time backwards", head + "#10\n1!\n#9\n", capture_error::vcd_time_backwards, 5},
        {"time beyond 2^64 ps", head + "#18446744073709552\n", capture_error::time_overflow, 3},
        {"bad time", head + "#1a\n", capture_error::vcd_malformed, 3},
        {"bad value", head + "#0\n2!\n", capture_error::vcd_malformed, 4},
        {"vector without id", head + "#0\nb101", capture_error::vcd_malformed, 4},
        {"comment without end", head + "#0\n$comment cut", capture_error::vcd_no_end, 4},
    };
    for (const error_case& c : cases) {
        SCOPED_TRACE(c.name);
        const vcd_header header = read_vcd_header(c.text);
        capture_failure failure = header.failure;
        // The replay needs the header's channel count, so it runs only after a good header. A case
        // whose error lies in the header is judged by that alone.
        if (failure.error == capture_error::none)
            failure = replay(c.text, channel_pins(header.channels.names.size(), 9)).failure;
        EXPECT_EQ(failure.error, c.error);
        EXPECT_EQ(failure.line, c.line);
    }
}

TEST(vcd_reader, a_million_edges_each_reach_the_sink)
{
    // Every change goes to the sink as it is read, none kept (the fuzz
    // target runs under a malloc limit far below this text).
    std::string vcd = "$var wire 1 ! WR $end $enddefinitions $end\n";
    // Even lines set the signal to 0 and odd ones to 1, so each line changes the level and none
    // could be left out as a repetition.
    for (int i = 0; i < 1'000'000; ++i)
        vcd += "#" + std::to_string(i) + " " + (i % 2 == 0 ? "0!" : "1!") + "\n";
    std::uint64_t changes = 0;
    // Counts the calls and stores nothing, so the million steps take no memory in the test itself.
    const capture_failure failure = replay_vcd(vcd, {9}, [&](std::uint64_t, std::uint32_t) {
        ++changes;
        return true;
    });
    EXPECT_EQ(failure.error, capture_error::none);
    EXPECT_EQ(changes, 1'000'000u);
}

}  // namespace
