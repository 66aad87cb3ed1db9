/*
 * Turns the inputs of an animation job into packed data, or into a fault that says why not, and
 * words the faults that are not about an input. run_anim_job plans the screen, has frames_of
 * decode the pictures and pages_of pack them as rows, then chooses flip or stream mode and hands
 * everything to make_anim_data. The first failing step ends the run: the helpers build an
 * anim_result of their own, which is returned in place of the one begun. anim_fault_text needs the
 * same job again, because the panel's size and memory are read from it.
 */
#include "anim/anim_job.h"

#include "anim/anim_texts.h"
#include "controller/commands.h"
#include "image/formats/decoded_animation.h"
#include "image/formats/gif_reader.h"
#include "system/whole_file.h"

#include <utility>

namespace {

// As large as a picture convert_job reads whole may be.
constexpr std::size_t kMaxInputBytes = std::size_t{512} << 20;

std::string decimal(std::uint64_t value)
{
    return std::to_string(value);
}

// `input` is an index into job.inputs. The result's layout stays at its default, so the report
// alone explains the fault.
anim_result failed_input(std::size_t input, job_report report)
{
    anim_result result;
    result.fault = anim_fault::input;
    result.input = input;
    result.report = std::move(report);
    return result;
}

job_report picture_failed(picture_error error)
{
    job_report report;
    report.fault = input_fault::picture;
    report.picture = error;
    return report;
}

// The frames of the inputs, decoded; or why not.
struct read_frames {
    // Test this first: after a failure on a later input, `frames` can still hold the pictures
    // decoded before it.
    std::optional<anim_result> failure;
    std::vector<animation_frame> frames;
};

// Writes `failure` only when it returns nullopt. The path "-" becomes an empty path with the job's
// stream; any other path goes with a null stream.
std::optional<whole_input> read_input(const anim_job& job, std::size_t index, anim_result& failure)
{
    const std::string& path = job.inputs[index];
    whole_input file = read_whole_file(path == "-" ? std::string() : path,
                                       path == "-" ? job.stdin_stream : nullptr, kMaxInputBytes);
    if (file.result == whole_input::outcome::read) return file;
    job_report report;
    report.fault = input_fault::unreadable;
    report.reason = file.error;
    // A file over the limit counts as a picture error, not as an unreadable file, so this replaces
    // the whole report set above, reason included.
    if (file.result == whole_input::outcome::too_large) report = picture_failed(picture_error::too_large);
    failure = failed_input(index, report);
    return std::nullopt;
}

read_frames frames_of(const anim_job& job)
{
    read_frames read;
    anim_result failure;
    // Checked before the first file is opened, so a list that is too long costs no reading or
    // decoding.
    if (job.inputs.size() > kMaxFrames) {
        failure.fault = anim_fault::too_many_frames;
        failure.frame_count = job.inputs.size();
        read.failure = failure;
        return read;
    }
    const std::uint32_t delay = job.delay_ms.value_or(kDefaultDelayMs);
    for (std::size_t i = 0; i < job.inputs.size(); ++i) {
        std::optional<whole_input> file = read_input(job, i, failure);
        if (!file) {
            read.failure = failure;
            return read;
        }
        // Only a GIF that is the sole input gives all its frames. Beside other inputs it takes the
        // decoder below and adds one frame, which keeps frame k equal to input k.
        if (job.inputs.size() == 1 && has_gif_signature(file->bytes)) {
            decoded_animation gif = read_gif(file->bytes, job.background);
            if (gif.error != picture_error::none) {
                read.failure = failed_input(i, picture_failed(gif.error));
                return read;
            }
            read.frames = std::move(gif.frames);
            // A delay in the job overrides the GIF's own delays; without one they stay as read,
            // and kDefaultDelayMs plays no part.
            if (job.delay_ms) {
                for (animation_frame& frame : read.frames) frame.delay_ms = *job.delay_ms;
            }
            return read;
        }
        if (!job.codecs.decode) {
            read.failure = failed_input(i, picture_failed(picture_error::unknown_format));
            return read;
        }
        // The bytes are moved into the decoder, so `file` must not be read after this.
        decoded_picture picture = job.codecs.decode(std::move(file->bytes), job.background);
        if (picture.error != picture_error::none) {
            read.failure = failed_input(i, picture_failed(picture.error));
            return read;
        }
        read.frames.push_back({std::move(picture.picture), delay});
    }
    return read;
}

// The frames after the picture steps and levels, each a page; or why not.
std::optional<anim_result> pages_of(const anim_job& job, const std::vector<animation_frame>& frames,
                                    std::vector<std::vector<std::uint8_t>>& pages)
{
    const canvas_size canvas{job.screen.width, job.screen.height};
    for (std::size_t k = 0; k < frames.size(); ++k) {
        convert_job frame_job;
        // Borrows the picture rather than copying it; `frames` must stay unchanged until
        // panel_rows_of returns.
        frame_job.input.decoded = &frames[k].picture;
        frame_job.background = job.background;
        frame_job.picture_steps = job.picture_steps;
        frame_job.luminance = job.luminance;
        frame_job.levels = job.levels;
        held_rows rows = panel_rows_of(frame_job, canvas);
        anim_result failure;
        if (rows.report.fault == input_fault::larger_than_canvas) {
            failure.fault = anim_fault::larger_than_panel;
            // A sole input owns all the frames, so its index is 0 whatever k is. With several
            // inputs each gave one frame, so k is also the input's index: frame 3 of a GIF reports
            // input 0, the fourth of several pictures reports input 3.
            failure.input = job.inputs.size() == 1 ? 0 : k;
            failure.frame = k;
            failure.width = rows.width;
            failure.height = rows.height;
            return failure;
        }
        if (rows.report.fault != input_fault::none)
            return failed_input(job.inputs.size() == 1 ? 0 : k, rows.report);
        pages.push_back(std::move(rows.bytes));
    }
    return std::nullopt;
}

}  // namespace

anim_result run_anim_job(const anim_job& job)
{
    anim_result result;
    result.layout = plan_screen(job.screen);
    if (result.layout.error != layout_error::none) {
        result.fault = anim_fault::layout;
        return result;
    }
    // SCROLL's line counts limit the height, so a screen that plan_screen accepts can still be too
    // tall to animate.
    if (job.screen.height > s1d::kMaxScrollLines) {
        result.fault = anim_fault::too_tall;
        return result;
    }
    read_frames read = frames_of(job);
    if (read.failure) return *read.failure;
    std::vector<std::vector<std::uint8_t>> pages;
    if (std::optional<anim_result> failure = pages_of(job, read.frames, pages)) return *failure;
    std::vector<std::uint32_t> delays;
    for (const animation_frame& frame : read.frames) delays.push_back(frame.delay_ms);
    // Drops the decoded pictures, which are no longer needed once packed. The delays had to be
    // copied out first, as they live in the same frames.
    read.frames.clear();

    const screen_layout& layout = result.layout.layout;
    const std::uint32_t page_bytes = layout.row_bytes * job.screen.height;
    const std::uint32_t memory = job.screen.memory_bytes;
    // The product is taken in 64 bits so that many pages cannot wrap it round to a small number.
    // With 40 row bytes and 240 lines a page is 9600 bytes: three pages make 28800 and fit in
    // 32768, four make 38400 and do not.
    const bool flip_fits = std::uint64_t{page_bytes} * pages.size() <= memory;
    anim_mode mode = anim_mode::stream;
    // Automatic falls back to stream when the pages do not fit. An explicit flip stays flip here
    // and is refused below.
    if (job.mode == anim_mode_choice::flip || (job.mode == anim_mode_choice::automatic && flip_fits))
        mode = anim_mode::flip;
    // Set before the check below, because the text for flip_does_not_fit prints it.
    result.frame_count = pages.size();
    if (mode == anim_mode::flip && !flip_fits) {
        result.fault = anim_fault::flip_does_not_fit;
        return result;
    }
    // Flip keeps every frame in a page of its own; stream uses the number stream_pages finds for
    // this memory.
    const unsigned page_count =
        mode == anim_mode::flip ? static_cast<unsigned>(pages.size()) : stream_pages(page_bytes, memory);
    // One page is no fault: the data is still made, with a note for the user.
    if (mode == anim_mode::stream && page_count == 1) {
        result.notes.push_back(std::string(anim_texts::one_page_head) + decimal(page_bytes) +
                               std::string(anim_texts::one_page_memory) + decimal(memory) +
                               std::string(anim_texts::one_page_tail));
    }
    result.data = make_anim_data(job.screen, layout, pages, delays, mode, page_count, job.scheme);
    return result;
}

std::string anim_fault_text(const anim_result& result, const anim_job& job)
{
    // Only the flip_does_not_fit text uses this, and that result carries the planned layout. For
    // faults made in the helpers the layout is a default one.
    const std::uint32_t page_bytes = result.layout.layout.row_bytes * job.screen.height;
    switch (result.fault) {
        case anim_fault::layout:
            return layout_error_text(result.layout, job.screen);
        case anim_fault::too_tall:
            return std::string(anim_texts::taller_than_scroll);
        case anim_fault::larger_than_panel:
            // Frames count from 0 in the result but from 1 in the text, so frame 0 is shown as 1.
            return std::string(anim_texts::frame_label) + decimal(result.frame + 1) + ": " +
                   std::string(anim_texts::larger_head) + decimal(result.width) + " x " +
                   decimal(result.height) + std::string(anim_texts::panel_head) + decimal(job.screen.width) +
                   " x " + decimal(job.screen.height) + std::string(anim_texts::pixels_tail);
        case anim_fault::too_many_frames:
            return std::string(anim_texts::too_many_head) + decimal(result.frame_count) +
                   std::string(anim_texts::too_many_tail);
        case anim_fault::flip_does_not_fit:
            return std::string(anim_texts::flip_head) + decimal(result.frame_count) +
                   std::string(anim_texts::flip_frames) + decimal(page_bytes) +
                   std::string(anim_texts::flip_equals) + decimal(result.frame_count * page_bytes) +
                   std::string(anim_texts::flip_memory) + decimal(job.screen.memory_bytes) +
                   std::string(anim_texts::flip_tail);
        case anim_fault::input:
        case anim_fault::none:
            break;
    }
    return {};
}
