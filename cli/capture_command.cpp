// decode --capture FILE: a logic analyser's capture of the bus, read into
// the writes the controller latched, checked against its timing and order
// rules (the findings are notes), run through the controller in software
// and shown as the panel shows it.

#include "capture/capture_report.h"
#include "capture/read_capture.h"
#include "cli/cli_io.h"
#include "cli/cli_texts.h"
#include "cli/commands.h"
#include "controller/software_controller.h"
#include "image/image_texts.h"
#include "image/png_writer.h"
#include "image/preview.h"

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

// The log of what the capture shows: "C XX", "D XX", "R 0", "R 1", and a
// "W N" for each whole millisecond that passed between two of them.
struct log_lines {
    bool wanted = false;
    std::string text;
    std::uint64_t last_time = 0;

    void add(const bus_event& event)
    {
        if (!wanted) return;
        for (std::uint64_t wait = (event.time_ps - last_time) / kPsPerMs; wait > 0;) {
            const std::uint64_t part = std::min(wait, kMaxWaitLine);
            text += "W " + std::to_string(part) + "\n";
            wait -= part;
        }
        last_time = event.time_ps;
        if (event.kind != bus_event_kind::write) {
            text += event.kind == bus_event_kind::reset_low ? "R 0\n" : "R 1\n";
            return;
        }
        std::array<char, 8> line{};
        std::snprintf(line.data(), line.size(), "%c %02X\n", event.command ? 'C' : 'D', event.byte);
        text += line.data();
    }
};

struct capture_run {
    software_controller controller;
    bus_failure failure;
    std::uint64_t failure_time = 0;
    log_lines log;
};

bool take_event(capture_run& run, const bus_event& event)
{
    run.log.add(event);
    if (event.kind != bus_event_kind::write) return true;
    run.failure = write_bus(run.controller, event.command, event.byte);
    run.failure_time = event.time_ps;
    return run.failure.error == bus_error::none;
}

// What the panel shows, as a PNG beside the log; false when reported.
bool write_panel(const decode_options& opts, const planned_output& plan, const cli_streams& streams,
                 const capture_run& run)
{
    const std::string shown = shown_name(plan.input);
    const screen_result panel = screen_of(run.controller);
    if (panel.error != screen_error::none) {
        report(streams.err, shown, screen_error_text(panel.error));
        return false;
    }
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
    if (run.log.wanted) {
        files.push_back(text_file(plan.source, [&run](text_writer& out) { out.put(run.log.text); }));
    }
    return write_made(files, streams);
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
    capture_run run{make_controller(opts.memory_bytes), {}, 0, {}};
    run.log.wanted = opts.log_out.has_value();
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
    for (const std::string& note : finding_notes(result.findings, opts.bus, result.resolution_ps))
        report_note(streams.err, shown, note);
    if (run.failure.error == bus_error::none) run.failure = finish_bus_log(run.controller);
    if (run.failure.error != bus_error::none) {
        report(streams.err, shown, moment_text(run.failure_time) + ": " + bus_error_text(run.failure));
        return false;
    }
    return write_panel(opts, plan, streams, run);
}
