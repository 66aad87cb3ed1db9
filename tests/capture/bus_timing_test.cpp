#include "capture/bus_timing.h"

#include "tests/capture/capture_builder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kNs = 1000;
constexpr std::uint64_t kUs = 1000 * kNs;
constexpr std::uint64_t kMs = 1000 * kUs;
constexpr std::uint32_t kAllPins = (1u << 13) - 1;

struct timing_run {
    std::vector<bus_event> events;
    capture_findings findings;
};

timing_run run(const std::vector<pin_step>& steps, std::optional<std::uint32_t> clock_khz,
               std::uint64_t resolution_ps = 0, bus_mode bus = bus_mode::i8080,
               std::uint32_t captured = kAllPins)
{
    timing_run out;
    bus_timing timing = make_bus_timing(bus, limits_at_clock(clock_khz), resolution_ps, captured);
    for (const pin_step& step : steps) {
        feed_pins(timing, step.time_ps, step.pins, out.findings, [&](const bus_event& event) {
            out.events.push_back(event);
            return true;
        });
    }
    return out;
}

struct expected_finding {
    capture_rule rule;
    std::uint64_t measured;
    std::uint64_t limit;
    std::uint8_t byte;
};

std::vector<expected_finding> found(const capture_findings& findings)
{
    std::vector<expected_finding> out;
    for (const rule_finding& f : findings.shown) out.push_back({f.rule, f.measured, f.limit, f.byte});
    return out;
}

bool operator==(const expected_finding& a, const expected_finding& b)
{
    return a.rule == b.rule && a.measured == b.measured && a.limit == b.limit && a.byte == b.byte;
}

void PrintTo(const expected_finding& f, std::ostream* os)
{
    *os << "{rule " << static_cast<int>(f.rule) << ", " << f.measured << " ps, limit " << f.limit
        << " ps, byte " << static_cast<int>(f.byte) << "}";
}

// Two writes, C 40 then D 30, the second's pause and cycle measured from the first.
const std::vector<bus_write> kTwoWrites{{true, 0x40}, {false, 0x30}};

// At 20 MHz Ts = 50 ns, so the HFS's limits (Tbl 7-4 p.29) are, by hand:
//   strobe 5 Ts = 250 ns; pause write->write 2 Ts + 2 ns = 102 ns;
//   cycle 7 Ts + 2 ns = 352 ns; setup 2 Ts + 5 ns = 105 ns; hold 5 ns.
// The builder's default timing: lead 100, strobe 300, hold 100, gap 200 ns:
// setup 400, pause 100 + 200 + 100 = 400, cycle 700 ns: all within.
struct timing_case {
    const char* name;
    write_timing timing;
    std::optional<std::uint32_t> clock_khz;
    std::uint64_t resolution_ps;
    std::vector<expected_finding> expected;
};

TEST(bus_timing, each_rule_of_the_write_cycle)
{
    const std::vector<timing_case> cases{
        {"clean at 20 MHz", {}, 20'000, 0, {}},
        {"strobe 240 ns < 250 ns, both writes",
         {100 * kNs, 240 * kNs, 100 * kNs, 200 * kNs},
         20'000,
         0,
         {{capture_rule::strobe_low, 240 * kNs, 250 * kNs, 0x40},
          {capture_rule::strobe_low, 240 * kNs, 250 * kNs, 0x30}}},
        {"strobe exactly 250 ns is kept", {100 * kNs, 250 * kNs, 100 * kNs, 200 * kNs}, 20'000, 0, {}},
        // pause 20 + 40 + 40 = 100 ns < 102; cycle 40 + 300 + 20 + 40 = 400 ns.
        {"pause 100 ns < 102 ns",
         {40 * kNs, 300 * kNs, 20 * kNs, 40 * kNs},
         20'000,
         0,
         {{capture_rule::strobe_high_write_write, 100 * kNs, 102 * kNs, 0x30}}},
        // cycle 10 + 250 + 10 + 80 = 350 ns < 352; pause 10 + 80 + 10 = 100 < 102.
        {"cycle 350 ns < 352 ns",
         {10 * kNs, 250 * kNs, 10 * kNs, 80 * kNs},
         20'000,
         0,
         {{capture_rule::strobe_high_write_write, 100 * kNs, 102 * kNs, 0x30},
          {capture_rule::cycle_write_write, 350 * kNs, 352 * kNs, 0x30}}},
        {"setup 100 ns < 105 ns",
         {100 * kNs, 300 * kNs, 100 * kNs, 200 * kNs, 100 * kNs},
         20'000,
         0,
         {{capture_rule::data_setup, 100 * kNs, 105 * kNs, 0x40},
          {capture_rule::data_setup, 100 * kNs, 105 * kNs, 0x30}}},
        {"hold 4 ns < 5 ns",
         {100 * kNs, 300 * kNs, 4 * kNs, 300 * kNs},
         20'000,
         0,
         {{capture_rule::data_hold, 4 * kNs, 5 * kNs, 0x40},
          {capture_rule::data_hold, 4 * kNs, 5 * kNs, 0x30}}},
        {"hold exactly 5 ns is kept", {100 * kNs, 300 * kNs, 5 * kNs, 300 * kNs}, 20'000, 0, {}},
        // Without a clock only the rules that need none: the hold.
        {"no clock: a short strobe is not judged, a short hold is",
         {100 * kNs, 100 * kNs, 4 * kNs, 300 * kNs},
         std::nullopt,
         0,
         {{capture_rule::data_hold, 4 * kNs, 5 * kNs, 0x40},
          {capture_rule::data_hold, 4 * kNs, 5 * kNs, 0x30}}},
        // 8.6 MHz: Ts = 10^9 / 8600 ps = 116279.07 ps, 5 Ts = 581395.35 ps,
        // rounded up to 581396 ps.
        {"8.6 MHz: strobe 581 ns < 581.396 ns",
         {100 * kNs, 581 * kNs, 100 * kNs, 400 * kNs},
         8'600,
         0,
         {{capture_rule::strobe_low, 581 * kNs, 581'396, 0x40},
          {capture_rule::strobe_low, 581 * kNs, 581'396, 0x30}}},
        // Sampled at 24 MHz (41.667 ns, rounded up to 41667 ps): 208 ns +
        // 41.667 = 249.667 ns still below 250: broken beyond doubt.
        {"sampled: 208 ns is short even with a sample's doubt",
         {125 * kNs, 208 * kNs, 125 * kNs, 250 * kNs},
         20'000,
         41'667,
         {{capture_rule::strobe_low, 208 * kNs, 250 * kNs, 0x40},
          {capture_rule::strobe_low, 208 * kNs, 250 * kNs, 0x30}}},
    };
    for (const timing_case& c : cases) {
        SCOPED_TRACE(c.name);
        const timing_run out = run(steps_of_writes(kTwoWrites, c.timing), c.clock_khz, c.resolution_ps);
        EXPECT_EQ(found(out.findings), c.expected);
        ASSERT_EQ(out.events.size(), 2u);
        EXPECT_TRUE(out.events[0].command);
        EXPECT_EQ(out.events[0].byte, 0x40);
        EXPECT_FALSE(out.events[1].command);
        EXPECT_EQ(out.events[1].byte, 0x30);
    }
}

// A resolution too coarse to decide says so instead of passing the rule.
TEST(bus_timing, a_measurement_within_a_sample_of_the_limit_is_undecided)
{
    // 250 ns measured at 41.667 ns a sample: the true strobe lies between
    // 208.333 and 291.667 ns, on both sides of 250 ns.
    const timing_run out =
        run(steps_of_writes(kTwoWrites, {125 * kNs, 250 * kNs, 125 * kNs, 250 * kNs}), 20'000, 41'667);
    EXPECT_TRUE(out.findings.shown.empty());
    EXPECT_EQ(out.findings.unjudged[static_cast<std::size_t>(capture_rule::strobe_low)], 2u);
    // The hold of 5 ns cannot be decided at all: 125 ns measured is kept.
    EXPECT_EQ(out.findings.unjudged[static_cast<std::size_t>(capture_rule::data_hold)], 0u);
}

TEST(bus_timing, reads_between_writes)
{
    // C 43 (MREAD) written (strobe 1100..1400 ns), then a read (RD# low
    // 1600..1900 ns), then a write from 1960 ns. At 20 MHz:
    //   write->read pause 5 Ts + 2 ns = 252 ns > 1600 - 1400 = 200 ns;
    //   write->read cycle 10 Ts + 2 ns = 502 ns > 1600 - 1100 = 500 ns;
    //   after a read pause 1 Ts = 50 ns <= 1960 - 1900 = 60 ns, cycle 6 Ts =
    //   300 ns <= 1960 - 1600 = 360 ns: kept.
    constexpr std::uint32_t kRd = 1u << 11, kWr = 1u << 9, kCs = 1u << 10, kA0 = 1u << 8;
    const std::uint32_t idle = kAllPins & ~0xFFu;
    const std::uint32_t write = (idle | 0x43 | kA0);
    const std::vector<pin_step> steps{
        {0, kAllPins},
        {1000 * kNs, write},
        {1100 * kNs, write & ~(kWr | kCs)},
        {1400 * kNs, write},
        {1600 * kNs, idle & ~(kRd | kCs)},
        {1900 * kNs, idle},
        {1960 * kNs, (idle | 0x01) & ~(kWr | kCs)},
        {2260 * kNs, idle | 0x01},
    };
    const timing_run out = run(steps, 20'000);
    EXPECT_EQ(found(out.findings), (std::vector<expected_finding>{
                                       {capture_rule::strobe_high_write_read, 200 * kNs, 252 * kNs, 0},
                                       {capture_rule::cycle_write_read, 500 * kNs, 502 * kNs, 0},
                                   }));
    ASSERT_EQ(out.findings.shown.size(), 2u);
    EXPECT_FALSE(out.findings.shown[0].has_byte);  // a read
    ASSERT_EQ(out.events.size(), 2u);              // the read is no write
    EXPECT_EQ(out.events[1].byte, 0x01);
}

TEST(bus_timing, the_6800_bus_latches_as_e_falls_with_r_w_low)
{
    // E is the pin RD# sits at, R/W# the one of WR#; E is active high.
    constexpr std::uint32_t kE = 1u << 11, kRw = 1u << 9, kCs = 1u << 10, kA0 = 1u << 8;
    const std::uint32_t idle = kAllPins & ~kE & ~kA0 & ~0xFFu;
    const std::vector<pin_step> steps{
        {0, idle},
        {1000 * kNs, (idle | 0x5B | kA0) & ~kRw & ~kCs},       // R/W# low, CS# low, data
        {1100 * kNs, (idle | 0x5B | kA0 | kE) & ~kRw & ~kCs},  // E rises
        {1340 * kNs, (idle | 0x5B | kA0) & ~kRw & ~kCs},       // E falls after 240 ns: latched
        {1400 * kNs, (idle | 0x04) & ~kRw & ~kCs},
        {1500 * kNs, (idle | 0x04 | kE) & ~kRw & ~kCs},
        {1800 * kNs, (idle | 0x04) & ~kRw & ~kCs},
        {2300 * kNs, (idle | 0x00 | kE) & ~kCs},  // R/W# high: a read, no write
        {2600 * kNs, idle},
    };
    const timing_run out = run(steps, 20'000, 0, bus_mode::m6800);
    ASSERT_EQ(out.events.size(), 2u);
    EXPECT_TRUE(out.events[0].command);
    EXPECT_EQ(out.events[0].byte, 0x5B);
    EXPECT_EQ(out.events[0].time_ps, 1340 * kNs);
    EXPECT_FALSE(out.events[1].command);
    EXPECT_EQ(out.events[1].byte, 0x04);
    // E high 240 ns < 5 Ts = 250 ns (HFS Tbl 7-7, the limits of Tbl 7-4).
    EXPECT_EQ(found(out.findings),
              (std::vector<expected_finding>{{capture_rule::strobe_low, 240 * kNs, 250 * kNs, 0x5B}}));
}

struct reset_case {
    const char* name;
    std::uint64_t low_ps;
    std::uint64_t wait_ps;
    std::vector<expected_finding> expected;
};

TEST(bus_timing, reset_pulse_and_oscillator_wait)
{
    // HFS Tbl 7-2 p.25: RESET# low >= 1 ms, then >= 3 ms to the first
    // access. The first access starts lead (100 ns) after the wait.
    const std::vector<reset_case> cases{
        {"1 ms and 3 ms kept", 1 * kMs, 3 * kMs - 100 * kNs, {}},
        {"pulse 0.5 ms", kMs / 2, 3 * kMs, {{capture_rule::reset_pulse, kMs / 2, 1 * kMs, 0}}},
        {"wait 2 ms + 100 ns",
         1 * kMs,
         2 * kMs,
         {{capture_rule::oscillator_wait, 2 * kMs + 100 * kNs, 3 * kMs, 0x40}}},
    };
    for (const reset_case& c : cases) {
        SCOPED_TRACE(c.name);
        const timing_run out = run(steps_with_reset(kTwoWrites, {}, c.low_ps, c.wait_ps), std::nullopt);
        EXPECT_EQ(found(out.findings), c.expected);
        ASSERT_EQ(out.events.size(), 4u);
        EXPECT_EQ(out.events[0].kind, bus_event_kind::reset_low);
        EXPECT_EQ(out.events[0].time_ps, 1 * kUs);
        EXPECT_EQ(out.events[1].kind, bus_event_kind::reset_high);
        EXPECT_EQ(out.events[1].time_ps, 1 * kUs + c.low_ps);
    }
}

TEST(bus_timing, an_access_begun_in_reset_is_not_the_first_after_it)
{
    // WR# falls at 0.501 ms while RESET# is low (1 us .. 1.501 ms) and rises
    // after the release; the oscillator's wait is the next access's, 3.5 ms
    // later. Sampled at 10 MHz, as the fuzz target found it: an access
    // begun before the release has no wait (not 2^64 ps less one).
    constexpr std::uint32_t kRes = 1u << 12, kWr = 1u << 9, kCs = 1u << 10, kA0 = 1u << 8;
    const std::uint32_t data = (kAllPins & ~0xFFu) | kA0 | 0x40;
    std::vector<pin_step> steps{
        {0, kAllPins},
        {1 * kUs, kAllPins & ~kRes},
        {501 * kUs, data & ~kRes & ~(kWr | kCs)},
        {1501 * kUs, data & ~(kWr | kCs)},
        {1501 * kUs + 300 * kNs, data},
    };
    const std::vector<pin_step> next = steps_of_writes(kTwoWrites, {}, 5001 * kUs);
    steps.insert(steps.end(), next.begin() + 1, next.end());
    for (const std::uint64_t resolution : {std::uint64_t{0}, 100 * kNs}) {
        SCOPED_TRACE(resolution);
        const timing_run out = run(steps, std::nullopt, resolution);
        EXPECT_TRUE(out.findings.shown.empty());
        ASSERT_EQ(out.events.size(), 5u);  // R 0, R 1, three writes
        EXPECT_EQ(out.events[2].byte, 0x40);
    }
}

TEST(bus_timing, a_res_pin_not_captured_never_resets)
{
    // The writes with RESET# low from the first on: captured, a reset
    // (whose writes the controller in software ignores); not captured, the
    // bit means nothing.
    constexpr std::uint32_t kRes = 1u << 12;
    std::vector<pin_step> steps = steps_of_writes(kTwoWrites, {});
    for (pin_step& step : steps) step.pins &= ~kRes;
    steps.front().pins |= kRes;
    const timing_run captured = run(steps, std::nullopt);
    ASSERT_EQ(captured.events.size(), 3u);
    EXPECT_EQ(captured.events[0].kind, bus_event_kind::reset_low);
    const timing_run uncaptured = run(steps, std::nullopt, 0, bus_mode::i8080, kAllPins & ~kRes);
    EXPECT_TRUE(uncaptured.findings.shown.empty());
    ASSERT_EQ(uncaptured.events.size(), 2u);
    EXPECT_EQ(uncaptured.events[0].kind, bus_event_kind::write);
}

TEST(bus_timing, only_the_first_twenty_findings_are_kept)
{
    std::vector<bus_write> writes;
    for (int i = 0; i < 30; ++i) writes.emplace_back(false, static_cast<std::uint8_t>(i));
    const timing_run out = run(steps_of_writes(writes, {100 * kNs, 100 * kNs, 100 * kNs, 100 * kNs}), 20'000);
    EXPECT_EQ(out.findings.shown.size(), 20u);
    EXPECT_EQ(out.findings.total, 30u);
}

TEST(bus_timing, limits_of_the_hfs_table_at_20_mhz)
{
    // Ts = 50 ns; every limit of HFS Tbl 7-4 p.29 worked out by hand.
    const timing_limits limits = limits_at_clock(20'000);
    const std::vector<std::pair<capture_rule, std::uint64_t>> expected{
        {capture_rule::strobe_low, 250 * kNs},
        {capture_rule::strobe_high_after_read, 50 * kNs},
        {capture_rule::strobe_high_write_write, 102 * kNs},
        {capture_rule::strobe_high_write_read, 252 * kNs},
        {capture_rule::cycle_after_read, 300 * kNs},
        {capture_rule::cycle_write_write, 352 * kNs},
        {capture_rule::cycle_write_read, 502 * kNs},
        {capture_rule::data_setup, 105 * kNs},
        {capture_rule::data_hold, 5 * kNs},
        {capture_rule::reset_pulse, 1 * kMs},
        {capture_rule::oscillator_wait, 3 * kMs},
    };
    for (const auto& [rule, limit] : expected)
        EXPECT_EQ(limits.limit_ps[static_cast<std::size_t>(rule)], limit) << static_cast<int>(rule);
}

}  // namespace
