/*
 * Works out a frame's rate by dividing the system clock by the clocks a frame takes, and runs that
 * backwards for a wanted rate by trying the TC/R values between two bounds.
 */
#include "screen/frame_rate.h"

#include <cmath>

double line_clocks(const line_timing& line, std::uint32_t total_bytes)
{
    const double fx = line.cell_width;
    const double n = line.bits_per_pixel == 4 ? 16 : line.bits_per_pixel == 2 || fx >= 8 ? 8 : 4;
    // With 40 bytes of 8-dot cells at 1 bit, n is 8, b is 40 and c is 48, so the last line adds
    // (16 * 40 / 8 + 48 - 40) / 2 = 44.
    const double b = std::floor(line.line_bytes * fx / n);
    const double c = 16 * std::ceil(b / 16);
    const double beyond = static_cast<double>(total_bytes) - line.line_bytes;  // [TC/R] - [C/R]
    if (line.bits_per_pixel == 2) return beyond + c + 2;
    if (line.bits_per_pixel == 4) return beyond + 2 * c + 4;
    const double dots = fx >= 8 ? 16 : 8;
    return beyond + (dots * b / fx + c - b) / 2;
}

double frame_rate_of(const line_timing& line, std::uint32_t total_bytes, double clock_hz, unsigned divisor)
{
    return clock_hz / (2.0 * divisor * line.lines * line_clocks(line, total_bytes));
}

namespace {

double tenths(double rate)
{
    return std::round(rate * 10) / 10;
}

}  // namespace

tcr_choice tcr_for_rate(const line_timing& line, double clock_hz, unsigned divisor, double rate_hz,
                        unsigned smallest, unsigned largest)
{
    const auto rate_at = [&](unsigned tcr) { return frame_rate_of(line, tcr + 1, clock_hz, divisor); };
    tcr_choice choice;
    choice.highest = rate_at(smallest);  // a longer line, a slower frame
    choice.lowest = rate_at(largest);
    choice.reachable = tenths(rate_hz) >= tenths(choice.lowest) && tenths(rate_hz) <= tenths(choice.highest);
    if (!choice.reachable) return choice;
    choice.tcr = smallest;
    for (unsigned tcr = smallest; tcr <= largest; ++tcr) {
        // The strict comparison keeps the smaller TC/R when two lie equally near.
        if (std::fabs(rate_at(tcr) - rate_hz) < std::fabs(rate_at(choice.tcr) - rate_hz)) choice.tcr = tcr;
    }
    choice.rate = rate_at(choice.tcr);
    return choice;
}
