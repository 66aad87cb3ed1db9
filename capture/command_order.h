#pragma once

// The order of the commands a capture shows, against the rules of
// capture_findings.h: SYSTEM SET first after a reset, no memory write
// before the display's layout is set, DISP ON after the layers are
// written. Each rule is reported once a reset.

#include "capture/bus_timing.h"
#include "capture/capture_findings.h"

#include <cstdint>

struct command_order {
    bool any_command = false;  // since the reset (or the capture's start)
    bool have_command = false;
    std::uint8_t command = 0;
    std::uint64_t command_time = 0;
    std::uint64_t parameters = 0;
    bool system_set_done = false;  // its eighth parameter written
    bool scroll_done = false;
    bool memory_written = false;  // since the last SYSTEM SET
    bool display_on = false;      // since the last SYSTEM SET
    bool warned_first = false, warned_setup = false, warned_display = false;
};

/// One event of the bus.
void order_event(command_order& order, const bus_event& event, capture_findings& findings);
