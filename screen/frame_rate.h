#pragma once

// The frame rate of a screen from the system clock, by the HFS (p.101-102):
//
//   f_sys = 2 x ClockDiv x f_FR x [L/F] x K
//
// ClockDiv = 4, 8 or 16 (the CNF[1:0] pins, HFS p.20, p.43); [L/F] the lines,
// [C/R] the bytes a line fetches, [TC/R] a line with its blanking, [FX] the
// cell's width, each as a count (the registers hold count - 1, commands.h).
// With B = floor([C/R] x [FX] / n) and C = 16 x ceil(B / 16):
//
//   depth            n    K
//   1 bit, FX >= 8   8    [TC/R] - [C/R] + E,  E = (16 B / [FX] + C - B) / 2
//   1 bit, FX < 8    4    [TC/R] - [C/R] + E,  E = (8 B / [FX] + C - B) / 2
//   2 bits           8    [TC/R] - [C/R] + C + 2
//   4 bits           16   [TC/R] - [C/R] + 2 C + 4
//
// TM03's formula (p.64) has no divider: f_OSC >= (9 x [TC/R] + 1) x [L/F] x
// f_FR. The HFS's is taken, and its factor 2 x ClockDiv rather than the
// divider of 2, 4 or 8 of HFS p.36 (commands.h says why).

#include <cstdint>

struct line_timing {
    unsigned bits_per_pixel = 1;
    std::uint32_t cell_width = 8;  // [FX]
    std::uint32_t line_bytes = 0;  // [C/R]
    std::uint32_t lines = 0;       // [L/F]
};

/// K of the table above for a line of `total_bytes` ([TC/R]).
double line_clocks(const line_timing& line, std::uint32_t total_bytes);

/// The frame rate in Hz of `line` with [TC/R] = `total_bytes` at a system
/// clock of `clock_hz` divided by `divisor`.
double frame_rate_of(const line_timing& line, std::uint32_t total_bytes, double clock_hz, unsigned divisor);

/// The TC/R register value (P5 = [TC/R] - 1) between `smallest` and
/// `largest` whose frame rate comes nearest `rate_hz`, with the rates of
/// the two ends; reachable when `rate_hz` lies between those (rounded to
/// 0.1 Hz, as they are shown).
struct tcr_choice {
    bool reachable = false;
    unsigned tcr = 0;
    double rate = 0, lowest = 0, highest = 0;
};
tcr_choice tcr_for_rate(const line_timing& line, double clock_hz, unsigned divisor, double rate_hz,
                        unsigned smallest, unsigned largest);
