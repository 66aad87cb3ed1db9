#pragma once

// One animation (s1dpack anim) as a single call, as convert_job is one
// picture: the frames come in (one animated GIF, composited as browsers
// play it, or several pictures, each one frame), each takes the picture
// steps and levels of a screen's layer on the panel's canvas, and the
// packed frames go into flip pages or stream deltas (anim_data.h) in the
// scheme asked for. The program only reads its options into the job,
// names the files and prints the report; the files come from the data
// (anim_source.h, anim_file.h, anim_bus.h).

#include "anim/anim_data.h"
#include "image/convert_job.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

/// A frame's time when nothing else says (--delay's default).
inline constexpr std::uint32_t kDefaultDelayMs = 100;

struct anim_job {
    std::vector<std::string> inputs;  // one GIF, or pictures; "-" for `stdin_stream`
    std::FILE* stdin_stream = nullptr;
    picture_codecs codecs;  // decode: every picture format (a GIF among several: its first frame)
    std::uint8_t background = kWhiteBackground;
    transform_steps picture_steps;
    luminance_steps luminance;
    level_steps levels;                     // packed rows at the screen's depth
    std::optional<std::uint32_t> delay_ms;  // every frame's; a GIF's own delays without it
    screen_request screen;                  // the panel: one graphics layer
    anim_mode_choice mode = anim_mode_choice::automatic;
    compression scheme = compression::none;
};

enum class anim_fault {
    none,
    layout,             // the screen cannot be laid out (layout_error_text of `layout`)
    too_tall,           // more than 255 lines
    input,              // an input's picture failed: `report`
    larger_than_panel,  // frame `frame` is width x height
    too_many_frames,    // more than kMaxFrames pictures: `frame_count`
    flip_does_not_fit,  // frame_count x page bytes over the memory
};

struct anim_result {
    anim_fault fault = anim_fault::none;
    layout_result layout;
    std::size_t input = 0;  // which input failed
    job_report report;      // with input
    std::size_t frame = 0;  // with larger_than_panel: from 0
    std::uint32_t width = 0, height = 0;
    std::size_t frame_count = 0;
    std::vector<std::string> notes;  // German, each for "s1dpack: FILE: Hinweis: text"
    anim_data data;
};

anim_result run_anim_job(const anim_job& job);

/// The German text of a fault other than `input` (whose picture_fault_text
/// the program has), for "s1dpack: FILE: text".
std::string anim_fault_text(const anim_result& result, const anim_job& job);
