#pragma once

// The pictures a firmware's scrolling shows, as moments of its bus log: a
// frame is taken at the end of each run of SCROLL and HDOT SCR commands,
// before the line that ends it executes, while the display is on (DISP ON,
// out of power save). A run ends at the next other command, and also at a
// wait ("W N") or a reset: a firmware that only scrolls shows each position
// for the time it waits, with no other command in between. The log's end
// state is a frame of its own, which is also the last run's when the log
// ends in one.

#include "controller/software_controller.h"

/// What the watch has seen of the log so far.
struct scroll_watch {
    bool in_run = false;  // SCROLL or HDOT SCR came last among the commands
};

/// Called for every line of the log in order, before it is executed: true
/// when a frame of `controller`, as it is now, is to be taken first.
bool frame_before(scroll_watch& watch, const software_controller& controller, const bus_line& next);
