#pragma once

// Captures of the bus for the tests and the fuzz seeds: pin words at times
// (capture_signals.h), built from writes with chosen timings, and written
// as VCD or as a sigrok session.

#include "capture/capture_signals.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct pin_step {
    std::uint64_t time_ps;
    std::uint32_t pins;
};

/// One write of the 80-series bus: data and A0 change `lead_ps` before the
/// strobe (CS# and WR# low) starts, which lasts `strobe_ps`; `hold_ps`
/// after it ends, the data changes again (to 00h), and `gap_ps` later the
/// next write's data. So the setup is lead + strobe, the pause hold + gap
/// + lead, the cycle all four.
struct write_timing {
    std::uint64_t lead_ps = 100'000;
    std::uint64_t strobe_ps = 300'000;
    std::uint64_t hold_ps = 100'000;
    std::uint64_t gap_ps = 200'000;
    // When not 0: the data bus shows the byte's complement first and the
    // byte only this long before the strobe ends (a data setup this short).
    std::uint64_t setup_ps = 0;
};

using bus_write = std::pair<bool, std::uint8_t>;  // A0 (true: a command), the byte

/// A command and its parameters.
std::vector<bus_write> command(std::uint8_t code, std::vector<std::uint8_t> parameters = {});

/// The pin words of `writes` from `start_ps` on, all pins idle (high) before.
std::vector<pin_step> steps_of_writes(const std::vector<bus_write>& writes, const write_timing& timing,
                                      std::uint64_t start_ps = 1'000'000);

/// RESET# low at `start_ps` for `low_ps`, then released; the steps of
/// `writes` begin `wait_ps` after the release.
std::vector<pin_step> steps_with_reset(const std::vector<bus_write>& writes, const write_timing& timing,
                                       std::uint64_t low_ps, std::uint64_t wait_ps,
                                       std::uint64_t start_ps = 1'000'000);

/// The channels' names in the builder's captures, in their order: pin word
/// bit k is channel k.
inline constexpr std::string_view kBuilderChannels[] = {"D0", "D1", "D2",  "D3",  "D4",  "D5",  "D6",
                                                        "D7", "A0", "WR#", "CS#", "RD#", "RES#"};

/// A VCD of the steps with one scalar wire a pin and `timescale_ps` a
/// tick (1, 10, 100, 1000, ... ps); the times must be multiples of it.
std::string vcd_of(const std::vector<pin_step>& steps, std::uint64_t timescale_ps = 1000);

/// A sigrok session of the steps sampled at `rate_hz` until the last step,
/// `chunk_samples` samples a logic-1-N entry, deflated or stored.
std::vector<std::uint8_t> sr_of(const std::vector<pin_step>& steps, std::uint64_t rate_hz, bool deflate,
                                std::size_t chunk_samples = 4096);

struct zip_item {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool deflate = false;
};

/// A zip archive of the items.
std::vector<std::uint8_t> zip_of(const std::vector<zip_item>& items);

/// The sigrok metadata of the builder's 13 channels at `samplerate` ("1 MHz").
std::string sr_metadata(std::string_view samplerate);

std::vector<std::uint8_t> bytes_of(std::string_view text);
