// decode of an animation: NAME.anim, or the C pair of `s1dpack anim -f c`,
// played through the controller in software as the driver plays it; its
// frames as an APNG (-o) or one PNG each (--frames DIR, frame 0 first).

#include "anim/anim_bus.h"
#include "anim/anim_file.h"
#include "anim/anim_pair_reader.h"
#include "c_text/c_pair.h"
#include "cli/cli_io.h"
#include "cli/cli_texts.h"
#include "cli/commands/commands.h"
#include "cli/panel_png.h"
#include "cli/plan.h"
#include "image/layout/apng_writer.h"
#include "image/layout/png_writer.h"
#include "image/layout/preview.h"

#include <cstdio>
#include <filesystem>
#include <string_view>

namespace {

// As large as any output of ours.
constexpr std::size_t kMaxAnimationBytes = std::size_t{512} << 20;

// The length test keeps a path that is nothing but the ending, ".c" with its two characters, from
// counting; "a.c" passes with three.
bool ends_in_c(const std::string& path)
{
    return path.size() > 2 && (path.ends_with(".c") || path.ends_with(".C"));
}

// Looks into file.bytes without copying, so the view holds only as long as `file` lives and its
// bytes stay unchanged.
std::string_view text_of(const whole_input& file)
{
    return {reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()};
}

// The first bytes of the regular file `path`.
std::vector<std::uint8_t> head_of(const std::string& path, std::size_t count)
{
    std::vector<std::uint8_t> head(count);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return {};
    // Cut to what was read: a file of 3 bytes gives 3 when 8 are asked for.
    head.resize(std::fread(head.data(), 1, count, file));
    std::fclose(file);
    return head;
}

bool regular(const std::string& path)
{
    std::error_code error;
    // Standard input is ruled out first, as looking at its head would use up bytes that a later
    // decoder needs. With the error_code form a failing lookup gives false instead of throwing.
    return !is_stdio(path) && std::filesystem::is_regular_file(path, error);
}

// The pictures of `data`'s frames, written as asked.
bool write_frames(const anim_data& data, const decode_options& opts, const planned_output& plan,
                  const cli_streams& streams)
{
    const std::string shown = shown_name(plan.input);
    const shown_animation played = shown_frames(data);
    if (!played.failure.empty()) {
        report(streams.err, shown, played.failure);
        return false;
    }
    // Checked before preview_of enlarges a frame, with the size the animation was requested for.
    if (!preview_fits(data.request.width, data.request.height, opts.preview_scale)) {
        report(streams.err, shown, cli_texts::preview_too_large);
        return false;
    }
    std::vector<gray_picture> pictures;
    for (const screen_levels& frame : played.frames)
        pictures.push_back(
            preview_of(frame.levels, frame.width, frame.height, opts.preview_scale, frame.level_count));
    std::vector<std::vector<std::uint8_t>> pngs;
    std::vector<made_file> made;
    if (!opts.frames.empty()) {
        // Room for each frame and the APNG, so that no push_back moves the elements binary_file
        // was given: 3 frames reserve 4. Without --frames there is a single push, which moves
        // nothing.
        pngs.reserve(pictures.size() + 1);
        for (std::size_t k = 0; k < pictures.size(); ++k) {
            pngs.push_back(png_of(pictures[k]));
            // The files count from 1: the picture at index 0 gets number 1.
            made.push_back(binary_file(frame_path(opts.frames, k + 1), pngs.back()));
        }
    }
    if (!opts.output.empty()) {
        pngs.push_back(apng_of(pictures, played.delays_ms));
        made.push_back(binary_file(plan.preview, pngs.back()));
    }
    // The pictures are all looked at before write_made, so one that could not be encoded leaves
    // the whole set unwritten.
    for (const std::vector<std::uint8_t>& png : pngs) {
        if (png.empty()) {
            report(streams.err, shown, cli_texts::cannot_write);
            return false;
        }
    }
    return write_made(made, streams);
}

}  // namespace

// Nullopt comes without a report and lets decode_output go on to its other decoders; false is a
// failure already reported. Once the signature or the header shows an animation, nullopt is no
// longer returned.
std::optional<bool> decode_animation(const decode_options& opts, const planned_output& plan,
                                     const cli_streams& streams)
{
    const std::string& input = plan.input;
    if (!regular(input)) return std::nullopt;
    const std::string shown = shown_name(input);
    // Eight bytes settle the binary form, so that another kind of input is not read whole for this
    // test.
    if (has_anim_signature(head_of(input, 8))) {
        const whole_input file = read_whole_input(input, streams.in, kMaxAnimationBytes);
        if (file.result != whole_input::outcome::read) {
            report(streams.err, shown, unread_text(file, kMaxAnimationBytes));
            return false;
        }
        const std::optional<anim_data> data = read_anim_file(file.bytes);
        if (!data) {
            report(streams.err, shown, cli_texts::anim_damaged);
            return false;
        }
        return write_frames(*data, opts, plan, streams);
    }
    const std::string header_path = header_name_for(input);
    if (!ends_in_c(input) || !regular(header_path)) return std::nullopt;
    const whole_input header = read_whole_input(header_path, streams.in, kMaxAnimationBytes);
    // A header that cannot be read or is not an animation's is no failure here: the input may be a
    // picture's C source, which decode_input handles.
    if (header.result != whole_input::outcome::read || !is_anim_header(text_of(header))) return std::nullopt;
    const whole_input source = read_whole_input(input, streams.in, kMaxAnimationBytes);
    if (source.result != whole_input::outcome::read) {
        report(streams.err, shown, unread_text(source, kMaxAnimationBytes));
        return false;
    }
    c_pair_scan source_marks;
    c_pair_scan header_marks;
    source_marks.add(text_of(source));
    source_marks.finish();
    header_marks.add(text_of(header));
    header_marks.finish();
    // Two absent hashes pass; one present alone, or two that differ, are a mismatch. Tested before
    // read_anim_pair, so that files of different runs are reported as such and not by a parsing
    // failure they cause.
    if ((source_marks.checked || header_marks.stated) && source_marks.checked != header_marks.stated) {
        report(streams.err, shown,
               std::string(cli_texts::pair_mismatch_middle) + header_path +
                   std::string(cli_texts::pair_mismatch_tail));
        return false;
    }
    const anim_pair_result pair = read_anim_pair(text_of(source), text_of(header));
    if (!pair.data) {
        report(streams.err, shown, pair.failure);
        return false;
    }
    return write_frames(*pair.data, opts, plan, streams);
}
