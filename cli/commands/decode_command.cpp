#include "c_text/c_pair.h"
#include "cli/cli_io.h"
#include "cli/cli_texts.h"
#include "cli/commands/commands.h"
#include "cli/panel_png.h"
#include "console/std_streams.h"
#include "controller/controller_texts.h"
#include "controller/scroll_frames.h"
#include "controller/software_controller.h"
#include "decode/decode_output.h"
#include "image/layout/png_writer.h"
#include "image/layout/preview.h"
#include "image/picture/image_texts.h"
#include "system/crc32.h"
#include "system/set_manifest.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Outputs are text of a few bytes per pixel at most; beyond this a file is
// no output of ours.
constexpr std::size_t kMaxOutputBytes = std::size_t{512} << 20;
// A bus log is read in constant memory, however long a firmware ran.
constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

// An input read a block at a time, never whole. A file is read again from
// its start once its kind is known; standard input cannot be, so what was
// read of it to tell its kind is kept and given again first.
struct streamed_input {
    std::FILE* file = nullptr;
    bool owned = false;
    bool seekable = false;
    std::string replay;
    std::size_t replayed = 0;
    std::size_t total = 0;
    std::size_t limit = kMaxOutputBytes;
    bool unreadable = false;              // not opened, too large, or a read error
    file_error error = file_error::none;  // why, when the system said

    streamed_input() = default;
    streamed_input(const streamed_input&) = delete;
    streamed_input& operator=(const streamed_input&) = delete;
    ~streamed_input()
    {
        if (owned && file != nullptr) std::fclose(file);
    }

    // Bytes of the file itself, at most `limit` in all.
    std::size_t read_file(char* into, std::size_t size)
    {
        if (unreadable || file == nullptr) return 0;
        const std::size_t got = std::fread(into, 1, size, file);
        if (std::ferror(file) != 0) unreadable = true;
        // Without a limit nothing is counted, so nothing wraps around.
        total = limit == kNoLimit ? 0 : total + got;
        if (total > limit) unreadable = true;
        return unreadable ? 0 : got;
    }

    std::size_t read(char* into, std::size_t size)
    {
        if (replayed < replay.size()) {
            const std::size_t got = replay.copy(into, size, replayed);
            replayed += got;
            return got;
        }
        return read_file(into, size);
    }
};

// Opens `path` ("-": standard input `in`), a regular file only, so that a
// FIFO or a device cannot hold the program; one larger than input.limit is
// refused unread.
void open_input(const std::string& path, std::FILE* in, streamed_input& input)
{
    if (is_stdio(path)) {
        set_binary_mode(in);
        input.file = in;
        return;
    }
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::is_regular_file(status)) {
        input.unreadable = true;
        input.error = status.type() == std::filesystem::file_type::not_found   ? file_error::file_missing
                      : status.type() == std::filesystem::file_type::directory ? file_error::is_directory
                      : error                                                  ? file_error_of(error)
                                                                               : file_error::not_regular;
        return;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    input.file = error || size > input.limit ? nullptr : std::fopen(path.c_str(), "rb");
    if (!error && size <= input.limit && input.file == nullptr) input.error = file_error_of_errno(errno);
    input.owned = input.seekable = input.file != nullptr;
    input.unreadable = input.file == nullptr;
}

// The kind of the text, read only as far as it takes; then the input is at
// its start again. Nullopt when it could not be read.
std::optional<output_kind> text_kind(streamed_input& input)
{
    output_kind_scan scan;
    std::array<char, 64 * 1024> block{};
    for (std::size_t got = 0; !scan.decided() && (got = input.read_file(block.data(), block.size())) > 0;) {
        const std::string_view piece(block.data(), got);
        if (!input.seekable) input.replay.append(piece);
        scan.add(piece);
    }
    if (input.unreadable) return std::nullopt;
    if (input.seekable) {
        if (std::fseek(input.file, 0, SEEK_SET) != 0) return std::nullopt;
        input.total = 0;
    }
    return scan.kind();
}

text_reader reader_for(streamed_input& input)
{
    return [&input](char* into, std::size_t size) { return input.read(into, size); };
}

// reader_for, that also hands what it reads to `scan`.
text_reader scanned_reader_for(streamed_input& input, c_pair_scan& scan)
{
    return [&input, &scan](char* into, std::size_t size) {
        const std::size_t got = input.read(into, size);
        scan.add(std::string_view(into, got));
        return got;
    };
}

// Reads what the decoder left of `input` into `scan`, to its end.
void scan_to_end(streamed_input& input, c_pair_scan& scan)
{
    std::array<char, 64 * 1024> block{};
    for (std::size_t got = 0; (got = input.read(block.data(), block.size())) > 0;)
        scan.add(std::string_view(block.data(), got));
    scan.finish();
}

// A C source and its header from different runs (c_text/c_pair.h): one
// checks a hash that the other does not state. A pair that predates the
// hash has neither.
bool mismatched_pair(const c_pair_scan& source, const c_pair_scan& header)
{
    if (!source.checked && !header.stated) return false;
    return source.checked != header.stated;
}

decoded_levels decoded(const decode_options& opts, std::optional<output_kind> kind, const text_reader& text,
                       const text_reader& header)
{
    const panel_format& layout = opts.layout;
    if (!kind) return read_bin(text, *opts.width, *opts.height, layout, opts.compress);
    switch (*kind) {
        case output_kind::image_text:
            return read_image_text(text, layout);
        case output_kind::font_text:
            if (opts.cell_width != 0) {
                return read_font_text(
                    text, {static_cast<std::uint32_t>(opts.cell_width),
                           static_cast<std::uint32_t>(opts.cell_height), opts.layout.bits_per_pixel});
            }
            return read_font_text(text, {16, 24, opts.layout.bits_per_pixel});
        case output_kind::c_source:
            return read_c_source(text, header, layout);
        case output_kind::unknown:
            break;
    }
    decoded_levels unknown;
    unknown.error = decode_error::unexpected_text;
    return unknown;
}

std::string failure_text(const decoded_levels& picture)
{
    std::string text;
    if (picture.line != 0) {
        text += picture.in_header ? cli_texts::header_line_label : cli_texts::line_label;
        text += std::to_string(picture.line) + ": ";
    }
    text += decode_error_text(picture.error);
    return text;
}

// A manifest is a few lines a file of its set.
constexpr std::size_t kMaxManifestBytes = 64 * 1024;

// True when the bare-byte file `input` has a manifest beside it
// (system/set_manifest.h) that it, or another file of its set, does not
// match: files of different runs.
bool set_mismatched(const std::string& input)
{
    const std::string manifest_path = manifest_path_for(input);
    std::error_code error;
    if (is_stdio(input) || !std::filesystem::is_regular_file(manifest_path, error)) return false;
    const whole_input manifest = read_whole_file(manifest_path, nullptr, kMaxManifestBytes);
    if (manifest.result != whole_input::outcome::read) return true;
    const std::optional<std::vector<manifest_entry>> entries =
        read_manifest({reinterpret_cast<const char*>(manifest.bytes.data()), manifest.bytes.size()});
    if (!entries || entries->empty()) return true;
    for (const manifest_entry& entry : *entries) {
        const std::string path = manifest_file_path(manifest_path, entry);
        const whole_input file = read_whole_file(path, nullptr, kMaxOutputBytes);
        if (file.result != whole_input::outcome::read || file.bytes.size() != entry.size ||
            crc32_update(0, file.bytes) != entry.crc32)
            return true;
    }
    return false;
}

bool decode_input(const decode_options& opts, const planned_output& plan, const cli_streams& streams)
{
    streamed_input text;
    open_input(plan.input, streams.in, text);
    // A bin file when its size is given, else the kind its text shows.
    std::optional<output_kind> kind;
    if (!text.unreadable && !(opts.width && opts.height)) {
        kind = text_kind(text);
        if (!kind) text.unreadable = true;
    }
    if (text.unreadable) {
        report(streams.err, shown_name(plan.input), with_reason(cli_texts::unreadable, text.error));
        return false;
    }
    if (kind == output_kind::unknown) {
        report(streams.err, shown_name(plan.input), cli_texts::unknown_output);
        return false;
    }
    if (!kind && set_mismatched(plan.input)) {
        report(streams.err, shown_name(plan.input),
               std::string(cli_texts::set_mismatch_middle) + manifest_path_for(plan.input) +
                   std::string(cli_texts::set_mismatch_tail));
        return false;
    }
    streamed_input header;
    const std::string header_path =
        kind == output_kind::c_source ? header_name_for(plan.input) : std::string();
    if (kind == output_kind::c_source) {
        open_input(header_path, streams.in, header);
        if (header.unreadable) {
            report(streams.err, header_path, with_reason(cli_texts::unreadable, header.error));
            return false;
        }
    }
    c_pair_scan source_marks;
    c_pair_scan header_marks;
    const bool pair = kind == output_kind::c_source;
    const decoded_levels picture = pair ? decoded(opts, kind, scanned_reader_for(text, source_marks),
                                                  scanned_reader_for(header, header_marks))
                                        : decoded(opts, kind, reader_for(text), reader_for(header));
    if (pair) {
        scan_to_end(text, source_marks);
        scan_to_end(header, header_marks);
    }
    if (text.unreadable) {
        report(streams.err, shown_name(plan.input), with_reason(cli_texts::unreadable, text.error));
        return false;
    }
    if (header.unreadable) {
        report(streams.err, header_path, with_reason(cli_texts::unreadable, header.error));
        return false;
    }
    // Before the decoder's own complaint, which a mismatch explains.
    if (pair && mismatched_pair(source_marks, header_marks)) {
        report(streams.err, shown_name(plan.input),
               std::string(cli_texts::pair_mismatch_middle) + header_path +
                   std::string(cli_texts::pair_mismatch_tail));
        return false;
    }
    if (pair && header_marks.stated && *header_marks.stated != header_marks.text_hash())
        report_note(streams.err, header_path, cli_texts::header_changed);
    if (picture.error != decode_error::none) {
        report(streams.err, shown_name(plan.input), failure_text(picture));
        return false;
    }
    if (!preview_fits(picture.width, picture.height, opts.preview_scale)) {
        report(streams.err, shown_name(plan.input), cli_texts::preview_too_large);
        return false;
    }
    const std::vector<std::uint8_t> png = png_of(preview_of_levels(picture, opts.preview_scale));
    if (png.empty()) {
        // The size fits the encoder (preview_fits): it lacked memory.
        report(streams.err, shown_name(plan.input), image_texts::read_out_of_memory);
        return false;
    }
    return write_made({binary_file(plan.preview, png)}, streams);
}

// A bus log's line, kept only as far as a well-formed one reaches ("W
// 65535" and a CR) and one character more: a longer line is malformed
// whatever follows, so a log without line ends takes no memory either.
constexpr std::size_t kKeptLineChars = 9;

struct bus_log_run {
    software_controller controller;
    std::string line;  // the line so far, cut at kKeptLineChars
    bus_failure failure;
    scroll_watch watch;
    // Takes a frame of the controller (--frames); false when it could not
    // be written, which it has reported.
    std::function<bool(const software_controller&)> take_frame;
    bool frame_failed = false;
};

// One line of the log, after the frame it ends, if any; false at a failure.
bool feed_line(bus_log_run& run, std::string_view text)
{
    const bus_line line = parse_bus_line(text);
    if (run.take_frame && frame_before(run.watch, run.controller, line) && !run.take_frame(run.controller)) {
        run.frame_failed = true;
        return false;
    }
    run.failure = feed_bus_line(run.controller, line);
    return run.failure.error == bus_error::none;
}

// Feeds the complete lines of `piece` to the controller; false at the first
// failure.
bool feed_piece(bus_log_run& run, std::string_view piece)
{
    while (!piece.empty()) {
        const std::size_t end = piece.find('\n');
        const std::size_t room = kKeptLineChars - run.line.size();
        run.line.append(piece.substr(0, std::min(end, room)));
        if (end == std::string_view::npos) return true;
        if (!feed_line(run, run.line)) return false;
        run.line.clear();
        piece.remove_prefix(end + 1);
    }
    return true;
}

// Every line of the log, the last one also without its line end, then the
// log's end.
void run_log(bus_log_run& run, streamed_input& log)
{
    std::array<char, 64 * 1024> block{};
    for (std::size_t got = 0; (got = log.read(block.data(), block.size())) > 0;) {
        if (!feed_piece(run, std::string_view(block.data(), got))) return;
    }
    if (log.unreadable) return;
    if (!run.line.empty() && !feed_line(run, run.line)) return;
    run.failure = finish_bus_log(run.controller);
}

// The log's notes as they came, and how many were left out; true when
// there was any.
bool report_log_notes(const software_controller& controller, const std::string& shown, std::ostream& err)
{
    for (const controller_note& note : controller.notes) report_note(err, shown, note_text(note));
    if (controller.notes_left_out != 0) {
        report_note(
            err, shown,
            std::to_string(controller.notes_left_out) + std::string(controller_texts::notes_left_out_tail));
    }
    return !controller.notes.empty();
}

bool decode_bus_log(const decode_options& opts, const planned_output& plan, const cli_streams& streams)
{
    const std::string shown = shown_name(plan.input);
    streamed_input log;
    log.limit = kNoLimit;
    open_input(plan.input, streams.in, log);
    bus_log_run run{make_controller(opts.memory_bytes), {}, {}, {}, {}, false};
    std::uint64_t frames = 0;
    // A frame leaves out its screen's notes: the end state's are told once.
    const auto write_frame = [&](const software_controller& controller) {
        const panel_png frame = png_of_panel(controller, opts, nullptr);
        if (!frame.failure.empty()) {
            report(streams.err, shown, frame.failure);
            return false;
        }
        return write_made({binary_file(frame_path(opts.frames, ++frames), frame.png)}, streams);
    };
    if (!opts.frames.empty()) run.take_frame = write_frame;
    if (!log.unreadable) run_log(run, log);
    bool noted = report_log_notes(run.controller, shown, streams.err);
    if (run.frame_failed) return false;
    if (log.unreadable) {
        report(streams.err, shown, with_reason(cli_texts::unreadable, log.error));
        return false;
    }
    if (run.failure.error != bus_error::none) {
        report(streams.err, shown, bus_error_text(run.failure));
        return false;
    }
    std::vector<std::string> notes;
    const panel_png end = png_of_panel(run.controller, opts, &notes);
    for (const std::string& note : notes) report_note(streams.err, shown, note);
    noted = noted || !notes.empty();
    if (!end.failure.empty()) {
        report(streams.err, shown, end.failure);
        return false;
    }
    // --strict: the picture is written all the same, to look at what the
    // notes say.
    std::vector<made_file> made{binary_file(plan.preview, end.png)};
    if (!opts.frames.empty()) made.push_back(binary_file(frame_path(opts.frames, ++frames), end.png));
    return write_made(made, streams) && !(opts.strict && noted);
}

}  // namespace

bool decode_output(const decode_options& opts, const planned_output& plan, const cli_streams& streams)
{
    try {
        if (opts.capture) return decode_capture(opts, plan, streams);
        if (opts.commands) return decode_bus_log(opts, plan, streams);
        if (!(opts.width && opts.height)) {
            if (const std::optional<bool> written = decode_animation(opts, plan, streams)) return *written;
        }
        if (!opts.frames.empty()) {
            report(streams.err, shown_name(plan.input), cli_texts::frames_needs_commands);
            return false;
        }
        return decode_input(opts, plan, streams);
    } catch (const std::bad_alloc&) {
        // Whatever was made for this input is gone again.
        report(streams.err, shown_name(plan.input), image_texts::read_out_of_memory);
        return false;
    } catch (const std::length_error&) {
        // A size past what a vector can hold: no memory for it either.
        report(streams.err, shown_name(plan.input), image_texts::read_out_of_memory);
        return false;
    }
}
