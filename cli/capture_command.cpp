// decode --capture FILE: a logic analyser's capture of the bus, read into
// the writes the controller latched, checked against its timing and order
// rules (the findings are notes), run through the controller in software
// and shown as the panel shows it.

#include "capture/capture_report.h"
#include "capture/read_capture.h"
#include "cli/cli_io.h"
#include "cli/cli_texts.h"
#include "cli/commands.h"
#include "controller/controller_texts.h"
#include "controller/software_controller.h"
#include "image/layout/png_writer.h"
#include "image/layout/preview.h"
#include "image/picture/image_texts.h"

#include <array>
#include <cstdio>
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
};

bool run_line(capture_run& run, const std::string& line, std::uint64_t time_ps)
{
    if (run.keep_log) run.log += line + "\n";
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

// What the panel shows, as a PNG beside the log; false when reported.
bool write_panel(const decode_options& opts, const planned_output& plan, const cli_streams& streams,
                 const capture_run& run, bool noted)
{
    const std::string shown = shown_name(plan.input);
    const screen_result panel = screen_of(run.controller);
    if (panel.error != screen_error::none) {
        report(streams.err, shown, screen_error_text(panel.error));
        return false;
    }
    for (const std::string& note : panel.notes) report_note(streams.err, shown, note);
    noted = noted || !panel.notes.empty();
    if (opts.panel_width > panel.screen.width || opts.panel_height > panel.screen.height) {
        report(streams.err, shown,
               std::string(cli_texts::panel_beyond_lines) + std::to_string(panel.screen.width) + " x " +
                   std::to_string(panel.screen.height) + " Pixel");
        return false;
    }
    const screen_levels screen =
        opts.panel_width == 0 ? panel.screen : top_left_of(panel.screen, opts.panel_width, opts.panel_height);
    if (!preview_fits(screen.width, screen.height, opts.preview_scale)) {
        report(streams.err, shown, cli_texts::preview_too_large);
        return false;
    }
    const std::vector<std::uint8_t> png = png_of(
        preview_of(screen.levels, screen.width, screen.height, opts.preview_scale, screen.level_count));
    if (png.empty()) {
        report(streams.err, shown, image_texts::read_out_of_memory);
        return false;
    }
    std::vector<made_file> files{binary_file(plan.preview, png)};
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
    capture_run run{make_controller(opts.memory_bytes), {}, 0, opts.log_out.has_value(), {}, 0};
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
    if (run.failure.error == bus_error::none) run.failure = finish_bus_log(run.controller);
    const bool noted = report_controller_notes(run.controller, shown, streams.err) || !notes.empty();
    if (run.failure.error != bus_error::none) {
        report(streams.err, shown, moment_text(run.failure_time) + ": " + bus_error_text(run.failure));
        return false;
    }
    return write_panel(opts, plan, streams, run, noted);
}
