// decode --capture FILE: a logic analyser's capture of the bus, read into
// the writes the controller latched, checked against its timing and order
// rules (the findings are notes), run through the controller in software
// and shown as the panel shows it.

#include "capture/capture_report.h"
#include "capture/read_capture.h"
#include "cli/cli_io.h"
#include "cli/cli_texts.h"
#include "cli/commands/commands.h"
#include "cli/panel_png.h"
#include "controller/controller_texts.h"
#include "controller/scroll_frames.h"
#include "controller/software_controller.h"

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// A capture is read whole; larger than this no bench's export of a
// firmware's start is.
constexpr std::size_t kMaxCaptureBytes = std::size_t{1} << 30;
constexpr std::uint64_t kPsPerMs = 1'000'000'000;
constexpr std::uint64_t kMaxWaitLine = 65535;  // "W N": N in 0..65535

// The bus log of what the capture shows, line by line: "C XX", "D XX",
// "R 0", "R 1", and before each a "W N" for every whole millisecond since
// the line before. The controller in software runs these very lines, so
// that its notes name the lines of the log that --log-out writes, and
// decode --commands of that log shows the same.
struct capture_run {
    software_controller controller;
    bus_failure failure;
    std::uint64_t failure_time = 0;
    bool keep_log = false;
    std::string log;
    std::uint64_t last_time = 0;
    // --frames: the scrolling watched as decode --commands watches it, and
    // what takes a frame (false when it could not be written, reported).
    scroll_watch watch;
    std::function<bool(const software_controller&)> take_frame;
    bool frame_failed = false;
};

bool run_line(capture_run& run, const std::string& text, std::uint64_t time_ps)
{
    if (run.keep_log) run.log += text + "\n";
    const bus_line line = parse_bus_line(text);
    if (run.take_frame && frame_before(run.watch, run.controller, line) && !run.take_frame(run.controller)) {
        run.frame_failed = true;
        return false;
    }
    run.failure = feed_bus_line(run.controller, line);
    run.failure_time = time_ps;
    return run.failure.error == bus_error::none;
}

bool take_event(capture_run& run, const bus_event& event)
{
    for (std::uint64_t wait = (event.time_ps - run.last_time) / kPsPerMs; wait > 0;) {
        const std::uint64_t part = std::min(wait, kMaxWaitLine);
        if (!run_line(run, "W " + std::to_string(part), event.time_ps)) return false;
        wait -= part;
    }
    run.last_time = event.time_ps;
    if (event.kind != bus_event_kind::write)
        return run_line(run, event.kind == bus_event_kind::reset_low ? "R 0" : "R 1", event.time_ps);
    std::array<char, 8> line{};
    std::snprintf(line.data(), line.size(), "%c %02X", event.command ? 'C' : 'D', event.byte);
    return run_line(run, line.data(), event.time_ps);
}

// The controller's notes but those on the reset's timing, which the
// capture measures itself, to the nanosecond rather than in the log's
// whole milliseconds; true when there was any.
bool report_controller_notes(const software_controller& controller, const std::string& shown,
                             std::ostream& err)
{
    bool noted = false;
    for (const controller_note& note : controller.notes) {
        const std::string_view text = note.text;
        if (text.starts_with(controller_texts::reset_short_head) ||
            text.starts_with(controller_texts::first_command_head))
            continue;
        report_note(err, shown, note_text(note));
        noted = true;
    }
    if (controller.notes_left_out != 0) {
        report_note(
            err, shown,
            std::to_string(controller.notes_left_out) + std::string(controller_texts::notes_left_out_tail));
        noted = true;
    }
    return noted;
}

// What the panel shows, as a PNG beside the log (and as the last frame
// with --frames); false when reported.
bool write_panel(const decode_options& opts, const planned_output& plan, const cli_streams& streams,
                 const capture_run& run, bool noted, std::uint64_t frames)
{
    const std::string shown = shown_name(plan.input);
    std::vector<std::string> notes;
    const panel_png end = png_of_panel(run.controller, opts, &notes);
    for (const std::string& note : notes) report_note(streams.err, shown, note);
    noted = noted || !notes.empty();
    if (!end.failure.empty()) {
        report(streams.err, shown, end.failure);
        return false;
    }
    std::vector<made_file> files{binary_file(plan.preview, end.png)};
    if (!opts.frames.empty()) files.push_back(binary_file(frame_path(opts.frames, frames + 1), end.png));
    if (run.keep_log) files.push_back(text_file(plan.source, [&run](text_writer& out) { out.put(run.log); }));
    // --strict: the files are written all the same, to look at what the
    // notes say.
    return write_made(files, streams) && !(opts.strict && noted);
}

}  // namespace

bool decode_capture(const decode_options& opts, const planned_output& plan, const cli_streams& streams)
{
    const std::string shown = shown_name(plan.input);
    const whole_input file = read_whole_input(plan.input, streams.in, kMaxCaptureBytes);
    if (file.result != whole_input::outcome::read) {
        report(streams.err, shown, with_reason(cli_texts::unreadable, file.error));
        return false;
    }
    capture_run run{
        make_controller(opts.memory_bytes), {}, 0, opts.log_out.has_value(), {}, 0, {}, {}, false};
    std::uint64_t frames = 0;
    // A frame leaves out its screen's notes: the end state's are told once.
    if (!opts.frames.empty()) {
        run.take_frame = [&](const software_controller& controller) {
            const panel_png frame = png_of_panel(controller, opts, nullptr);
            if (!frame.failure.empty()) {
                report(streams.err, shown, frame.failure);
                return false;
            }
            return write_made({binary_file(frame_path(opts.frames, ++frames), frame.png)}, streams);
        };
    }
    const capture_request request{opts.bus, opts.pins, opts.clock_khz};
    const capture_result result =
        read_capture(file.bytes, request, [&run](const bus_event& event) { return take_event(run, event); });
    if (result.failure.error != capture_error::none) {
        report(streams.err, shown, capture_failure_text(result.failure));
        return false;
    }
    if (result.pins != pin_error::none) {
        report(streams.err, shown, pin_error_text(result.pins, result.pin_name));
        return false;
    }
    const std::vector<std::string> notes = finding_notes(result.findings, opts.bus, result.resolution_ps);
    for (const std::string& note : notes) report_note(streams.err, shown, note);
    if (run.frame_failed) return false;
    if (run.failure.error == bus_error::none) run.failure = finish_bus_log(run.controller);
    const bool noted = report_controller_notes(run.controller, shown, streams.err) || !notes.empty();
    if (run.failure.error != bus_error::none) {
        report(streams.err, shown, moment_text(run.failure_time) + ": " + bus_error_text(run.failure));
        return false;
    }
    return write_panel(opts, plan, streams, run, noted, frames);
}
