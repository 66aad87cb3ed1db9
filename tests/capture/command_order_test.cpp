/*
 * Checks the order of commands a display controller must get after a reset. The helpers build byte
 * sequences from commands with their parameter counts and feed them to order_event one event at a
 * time. The state between events lives in command_order, and broken rules are added to
 * capture_findings. The tests compare which rule was broken and at which command byte, so a
 * sequence in the right order must yield no finding.
 */
#include "capture/command_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using writes = std::vector<std::pair<bool, std::uint8_t>>;

// The flag is true for the command byte and false for its parameters. These are zeros because the
// tests depend on how many follow, not on their values.
writes cmd(std::uint8_t code, std::size_t parameters)
{
    writes out{{true, code}};
    out.insert(out.end(), parameters, {false, 0x00});
    return out;
}

writes operator+(writes a, const writes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct expected {
    capture_rule rule;
    std::uint8_t byte;
};

// Starts with a fresh state, so cases cannot affect one another. The time grows by one with each
// event and stands for the order alone; no expectation looks at it.
std::vector<rule_finding> order_of(const writes& sequence, bool reset_first = false)
{
    capture_findings findings;
    command_order order;
    std::uint64_t t = 0;
    if (reset_first) {
        order_event(order, {bus_event_kind::reset_low, t++, false, 0}, findings);
        order_event(order, {bus_event_kind::reset_high, t++, false, 0}, findings);
    }
    for (const auto& [command, byte] : sequence)
        order_event(order, {bus_event_kind::write, t++, command, byte}, findings);
    return findings.shown;
}

struct order_case {
    const char* name;
    writes sequence;
    std::vector<expected> found;
};

TEST(command_order, the_rules_of_the_start_up)
{
    // The HFS's order (Tbl 15-2 p.104-107): SYSTEM SET (8 parameters),
    // SCROLL (10), OVLAY (1), DISP OFF (1), the layers (CSRW 2, MWRITE),
    // then DISP ON (1).
    const writes start = cmd(0x40, 8) + cmd(0x44, 10) + cmd(0x5B, 1) + cmd(0x58, 1);
    // CSRW with its 2 parameters, then MWRITE with 40 data bytes. Where the set-up is incomplete,
    // the finding is expected once, at the 42h, and not again for the data.
    const writes layers = cmd(0x46, 2) + cmd(0x42, 40);
    // A command counts as done only with its full number of parameters: SYSTEM SET with 7 of 8 is
    // judged like one that never came. A write that came too early still counts as writing the
    // layers, so the DISP ON after it brings no second finding.
    const std::vector<order_case> cases{
        {"the HFS's order", start + layers + cmd(0x59, 1), {}},
        {"CSRW before SYSTEM SET",
         cmd(0x46, 2) + start + layers + cmd(0x59, 1),
         {{capture_rule::system_set_first, 0x46}}},
        {"SYSTEM SET with 7 parameters is not complete",
         cmd(0x40, 7) + cmd(0x44, 10) + layers + cmd(0x59, 1),
         {{capture_rule::write_before_setup, 0x42}}},
        {"SCROLL with 9 neither",
         cmd(0x40, 8) + cmd(0x44, 9) + layers + cmd(0x59, 1),
         {{capture_rule::write_before_setup, 0x42}}},
        {"MWRITE before SCROLL",
         cmd(0x40, 8) + layers + cmd(0x44, 10) + cmd(0x59, 1),
         {{capture_rule::write_before_setup, 0x42}}},
        {"DISP ON before the layers",
         start + cmd(0x59, 1) + layers,
         {{capture_rule::display_on_before_layers, 0x59}}},
        {"a second SYSTEM SET wants the layers again",
         start + layers + cmd(0x59, 1) + cmd(0x40, 8) + cmd(0x59, 1),
         {{capture_rule::display_on_before_layers, 0x59}}},
        {"MWRITE takes any count", start + layers + cmd(0x42, 0) + cmd(0x59, 1), {}},
    };
    for (const order_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<rule_finding> shown = order_of(c.sequence, true);
        // Stops the test on a wrong count, since the loop below indexes both lists with the same
        // i.
        ASSERT_EQ(shown.size(), c.found.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].rule, c.found[i].rule) << i;
            EXPECT_EQ(shown[i].byte, c.found[i].byte) << i;
        }
    }
}

TEST(command_order, a_reset_starts_the_rules_afresh)
{
    // Each start-up after its own reset is judged alone: the second one's
    // CSRW first is found, though the first start-up had its SYSTEM SET.
    capture_findings findings;
    command_order order;
    std::uint64_t t = 0;
    auto feed = [&](const writes& sequence) {
        for (const auto& [command, byte] : sequence)
            order_event(order, {bus_event_kind::write, t++, command, byte}, findings);
    };
    // No OVLAY, DISP OFF or CSRW is sent here, and none is missed: SYSTEM SET, SCROLL and one
    // MWRITE are enough for DISP ON.
    feed(cmd(0x40, 8) + cmd(0x44, 10) + cmd(0x42, 4) + cmd(0x59, 1));
    // The falling edge alone resets the state; no reset_high follows before the next command.
    order_event(order, {bus_event_kind::reset_low, t++, false, 0}, findings);
    feed(cmd(0x46, 2));
    // Both start-ups share the findings, so a count of one also shows that the first brought none.
    ASSERT_EQ(findings.shown.size(), 1u);
    EXPECT_EQ(findings.shown[0].rule, capture_rule::system_set_first);
    EXPECT_EQ(findings.shown[0].byte, 0x46);
}

}  // namespace
