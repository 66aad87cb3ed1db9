/*
 * Decides, from the line about to run and one flag carried between calls, whether a run of scroll
 * commands has just ended with the display lit.
 */
#include "controller/scroll_frames.h"

#include "controller/commands.h"

bool frame_before(scroll_watch& watch, const software_controller& controller, const bus_line& next)
{
    switch (next.what) {
        case bus_line::kind::command:
            if (next.byte == s1d::kScroll || next.byte == s1d::kHdotScroll) {
                watch.in_run = true;
                return false;
            }
            break;
        case bus_line::kind::wait:
        case bus_line::kind::reset_low:
        case bus_line::kind::reset_high:
            break;
        case bus_line::kind::blank:
        case bus_line::kind::data:
        case bus_line::kind::malformed:
            return false;
    }
    // The flag is cleared even when the display is dark, so a run finished then yields no late
    // frame.
    const bool ended = watch.in_run;
    watch.in_run = false;
    return ended && controller.registers.display_on && !controller.registers.power_save;
}
