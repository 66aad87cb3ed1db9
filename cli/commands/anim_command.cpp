/*
 * Turns the input pictures into a panel animation and writes it as a C source and header or as one
 * binary file, with an optional APNG preview and manifest. convert_anim maps the options to an
 * anim_job, runs it, and takes faults, notes and data from the one anim_result. The files are
 * gathered in a list that a single write_made puts out at the end, so a failed job or preview
 * returns false before that call. The preview is played from the encoded data, not from the input
 * pictures.
 */
#include "anim/anim_bus.h"
#include "anim/anim_file.h"
#include "anim/anim_job.h"
#include "anim/anim_source.h"
#include "c_text/c_pair.h"
#include "cli/cli_io.h"
#include "cli/cli_texts.h"
#include "cli/commands/commands.h"
#include "cli/plan.h"
#include "image/layout/apng_writer.h"
#include "image/layout/preview.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Only the codecs are taken from picture_job, so the stdio name passed to it does not become an
// input.
anim_job job_of(const anim_options& opts, const cli_streams& streams)
{
    anim_job job;
    job.inputs = opts.inputs;
    job.stdin_stream = streams.in;
    // The readers of every command, a GIF among several its first frame.
    job.codecs = picture_job(std::string(kStdio), streams).codecs;
    put_picture_steps(job, opts.picture);
    job.delay_ms = opts.delay_ms;
    screen_request& screen = job.screen;
    screen.width = opts.width;
    screen.height = opts.height;
    screen.bits_per_pixel = opts.picture.format.bits_per_pixel;
    screen.layer_count = 1;
    screen.memory_bytes = opts.memory_bytes;
    screen.tcr = opts.tcr;
    // The divisor counts only together with a clock: without clock_khz, opts.clock_divisor is
    // dropped.
    if (opts.clock_khz) screen.clock = clock_request{*opts.clock_khz, opts.clock_divisor};
    screen.frame_rate = opts.frame_rate;
    job.mode = opts.mode;
    job.scheme = opts.compress;
    return job;
}

// What failed, said of the file it failed in.
void report_failure(const anim_result& result, const anim_job& job, const planned_output& plan,
                    const cli_streams& streams)
{
    // Both faults belong to one picture, so result.input picks its name out of job.inputs; the
    // index is used for no other fault.
    if (result.fault == anim_fault::input || result.fault == anim_fault::larger_than_panel) {
        const std::string file = shown_name(job.inputs[result.input]);
        report(streams.err, file,
               result.fault == anim_fault::input ? picture_fault_text(result.report)
                                                 : anim_fault_text(result, job));
        return;
    }
    report(streams.err, result.fault == anim_fault::layout ? plan.source : shown_name(plan.input),
           anim_fault_text(result, job));
}

// The APNG of what the panel shows, through the controller in software;
// empty (reported) when it cannot be made.
std::vector<std::uint8_t> preview_png(const anim_data& data, const anim_options& opts,
                                      const planned_output& plan, const cli_streams& streams)
{
    const shown_animation shown = shown_frames(data);
    if (!shown.failure.empty()) {
        report(streams.err, plan.preview, shown.failure);
        return {};
    }
    std::vector<gray_picture> frames;
    for (const screen_levels& frame : shown.frames)
        frames.push_back(
            preview_of(frame.levels, frame.width, frame.height, opts.preview_scale, frame.level_count));
    std::vector<std::uint8_t> png = apng_of(frames, shown.delays_ms);
    if (png.empty()) report(streams.err, plan.preview, cli_texts::cannot_write);
    return png;
}

std::size_t stored_bytes(const anim_data& data)
{
    // Key and prime count as well as the frames; raw_bytes adds up the same three parts, so that
    // the two totals can be compared.
    std::size_t total = data.key.bytes.size() + data.prime.bytes.size();
    for (const anim_stream& frame : data.frames) total += frame.bytes.size();
    return total;
}

std::size_t raw_bytes(const anim_data& data)
{
    // The first operand is made a std::size_t so that the additions run in that type.
    std::size_t total = std::size_t{data.key.raw_bytes} + data.prime.raw_bytes;
    for (const anim_stream& frame : data.frames) total += frame.raw_bytes;
    return total;
}

}  // namespace

bool convert_anim(const anim_options& opts, const planned_output& plan, const cli_streams& streams)
{
    const anim_job job = job_of(opts, streams);
    const anim_result result = run_anim_job(job);
    if (result.fault != anim_fault::none) {
        report_failure(result, job, plan, streams);
        return false;
    }
    for (const std::string& note : result.layout.layout.notes) report_note(streams.err, plan.source, note);
    for (const std::string& note : result.notes) report_note(streams.err, plan.source, note);
    const anim_data& data = result.data;

    std::vector<made_file> files;
    // Declared outside the branch so that the bytes still exist when write_made runs.
    std::vector<std::uint8_t> file_bytes;
    if (opts.format == data_format::c_source) {
        anim_c_info info;
        info.name = plan.name;
        info.header_file_name = fs::path(plan.header).filename().string();
        for (const std::string& input : opts.inputs) info.made_from.push_back(made_from(input));
        files = c_pair_outputs(
            plan.source, plan.header, info.name,
            [info, &data](text_writer& out) { put_anim_c_source(out, info, data); },
            [&info, &data](text_writer& out) { put_anim_c_header(out, info, data); });
    } else {
        file_bytes = anim_file_bytes(data);
        files.push_back(binary_file(plan.source, file_bytes));
    }
    std::vector<std::uint8_t> png;
    // An empty path means no preview is wanted. preview_png has reported its own failure when it
    // returns nothing, so only the false is passed on.
    if (!plan.preview.empty()) {
        png = preview_png(data, opts, plan, streams);
        if (png.empty()) return false;
        files.push_back(binary_file(plan.preview, png));
    }
    // Comes after the preview is added, so that with_manifest gets the complete list.
    if (!plan.manifest.empty()) files = with_manifest(plan.manifest, files);
    if (!write_made(files, streams)) return false;
    // Only a scheme chosen by name is held against the raw size; the result stays true either way.
    if (opts.compress != compression::none && opts.compress != compression::automatic)
        note_no_smaller(streams.err, plan.source, stored_bytes(data), raw_bytes(data));
    return true;
}
