#pragma once

// A capture of the bus, VCD or sigrok session, read into the events of the
// bus with the findings of the timing and order checks. The format is told
// by the bytes: a zip archive ("PK") is a sigrok session, anything else is
// read as VCD.

#include "capture/bus_timing.h"
#include "capture/capture_findings.h"
#include "capture/capture_pins.h"
#include "capture/capture_signals.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct capture_request {
    bus_mode bus = bus_mode::i8080;
    std::vector<pin_choice> pins;            // --pins; the default names for the rest
    std::optional<std::uint32_t> clock_khz;  // --clock: the system clock; none: no rule in Ts
};

struct capture_result {
    capture_failure failure;
    pin_error pins = pin_error::none;
    std::string pin_name;  // with a pin error
    capture_findings findings;
    std::uint64_t resolution_ps = 0;
    bool stopped = false;  // the sink said stop
};

/// Every event to `sink`, in time order; the findings of the checks.
capture_result read_capture(std::span<const std::uint8_t> bytes, const capture_request& request,
                            const bus_event_sink& sink);
