#pragma once

// What the checks of a capture find: a rule of the controller's bus broken
// at a time, by how much. The rules and their sources:
//
//   bus timing, HFS Tbl 7-4 p.29 (80-series bus) and Tbl 7-7 (6800 bus,
//   the same limits), Ts = one period of the system clock:
//     strobe low (WR#, RD# or E active with CS# low)        >= 5 Ts
//     strobe high after a read / write->write / write->read >= 1 Ts, 2 Ts + 2 ns, 5 Ts + 2 ns
//     cycle, strobe start to strobe start, the same cases   >= 6 Ts, 7 Ts + 2 ns, 10 Ts + 2 ns
//     write data setup before / hold after the latching edge >= 2 Ts + 5 ns / 5 ns
//   reset, HFS Tbl 7-2 p.25: RESET# low >= 1 ms, and >= 3 ms for the
//     oscillator from its release to the first access
//   order of the commands:
//     SYSTEM SET first after reset: it ends power save (HFS p.71, p.125)
//     no MWRITE before SYSTEM SET and SCROLL are complete: the memory's
//       layout is theirs (HFS p.71, Tbl 15-2 p.104-107)
//     DISP ON after the layers are written, as both of the HFS's start-up
//       examples fill the memory between DISP OFF and DISP ON (Tbl 15-2)
// The rest of the order rules are the controller in software's, which runs
// the capture's writes and notes them by the line of the bus log: each
// command's parameter count (HFS Tbl 11-1 p.70), writes while RESET# is
// low, the display left off after SYSTEM SET's P1 blanked it (HFS p.45).
//
// The read data valid time and WAIT# are the controller's outputs, not the
// firmware's to keep; they are not checked.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

enum class capture_rule : std::uint8_t {
    strobe_low,
    strobe_high_after_read,
    strobe_high_write_write,
    strobe_high_write_read,
    cycle_after_read,
    cycle_write_write,
    cycle_write_read,
    data_setup,
    data_hold,
    reset_pulse,
    oscillator_wait,
    system_set_first,
    write_before_setup,
    display_on_before_layers,
};
inline constexpr std::size_t kCaptureRules = 14;

/// One rule broken. `measured` and `limit` are picoseconds for the timing
/// rules, 0 for the order rules.
struct rule_finding {
    std::uint64_t time_ps = 0;
    capture_rule rule = capture_rule::strobe_low;
    bool has_byte = false;  // false: a read, or a rule about no one byte
    bool command = false;   // A0 of the byte
    std::uint8_t byte = 0;
    std::uint64_t measured = 0;
    std::uint64_t limit = 0;
};

/// The first kShownFindings findings, and how many there were; for each
/// rule, how many of its measurements the capture's resolution could not
/// decide.
inline constexpr std::size_t kShownFindings = 20;
struct capture_findings {
    std::vector<rule_finding> shown;
    std::uint64_t total = 0;
    std::array<std::uint64_t, kCaptureRules> unjudged{};
};

inline void add_finding(capture_findings& findings, const rule_finding& finding)
{
    if (findings.shown.size() < kShownFindings) findings.shown.push_back(finding);
    ++findings.total;
}
