#pragma once

// What the driver sends on the bus to play an animation, and what the
// panel then shows, by the controller in software.
//
// The log is the driver's (s1d13700_anim_start and s1d13700_show_frame)
// once round: RESET# low, 1 ms, released, 3 ms (HFS Tbl 7-2 p.25); the
// start-up list; the pages (a whole page as CSRDIR right, CSRW, MWRITE and
// its bytes; a run as CSRW, MWRITE and its bytes); the display-on list;
// frame 0's delay; then frames 1 .. N - 1 and 0 again, each shown by
// writing it (stream) and one SCROLL:
//   SCROLL  SAD1 = the page's start, SL1, SAD2 = 0, SL2, SAD3 = 0, SAD4 = 0
// and each but the last followed by its delay, in waits of at most 65535
// ms. So each SCROLL ends at the wait after it, the last at the log's end:
// a bus log cut into frames after each run of SCROLLs (scroll_frames.h)
// shows frames 1, 2, ..., N - 1, 0.

#include "anim/anim_data.h"
#include "controller/composition.h"
#include "controller/software_controller.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

/// Takes each line of a log as it is made.
using bus_sink = std::function<void(const bus_line&)>;

/// The bus log of `data` played once round, line by line into `sink`;
/// false (the log stopping there) when a stream is damaged: it does not
/// decode to its raw bytes, or runs that do not hold.
bool play_bus_log(const anim_data& data, const bus_sink& sink);

/// play_bus_log's lines, held; nullopt when a stream is damaged.
std::optional<std::vector<bus_line>> anim_bus_log(const anim_data& data);

/// The log as text, one line each, as decode --commands reads it.
std::string bus_log_text(const std::vector<bus_line>& log);

/// Bytes on the bus (commands and data) of showing frame k once the
/// animation runs: for a stream its runs' CSRW, MWRITE and bytes, then the
/// SCROLL; nullopt for a damaged stream.
std::optional<std::uint64_t> frame_bus_bytes(const anim_data& data, std::size_t k);

/// What the panel shows of each frame, 0 first, as the controller in
/// software shows `data`'s bus log at each frame it marks.
struct shown_animation {
    std::string failure;  // German, for "s1dpack: FILE: text"; empty when shown
    std::vector<screen_levels> frames;
    std::vector<std::uint32_t> delays_ms;
};

shown_animation shown_frames(const anim_data& data);
