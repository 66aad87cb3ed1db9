/*
 * Turns an animation into the lines a driver would send on the bus, and measures or replays them.
 * play_bus_log makes the whole sequence and pushes each line through a log_writer into the
 * caller's sink; anim_bus_log collects the lines, while shown_frames feeds them to the software
 * controller and takes a picture per frame. frame_bus_bytes skips the start and runs show_frame
 * alone with a counting sink. In stream mode a delta fits only the page contents left by the
 * frames before it, so the pages must be filled first and the frames shown in order.
 */
#include "anim/anim_bus.h"

#include "anim/anim_texts.h"
#include "controller/commands.h"
#include "controller/scroll_frames.h"
#include "screen/screen_layout.h"

#include <algorithm>
#include <span>

namespace {

// The driver's waits: RESET# low, then before the first command.
constexpr std::uint16_t kResetLowMs = 1;
constexpr std::uint16_t kStartWaitMs = 3;
// The most one wait line is given here; delay() splits anything longer.
constexpr std::uint32_t kLongestWait = 65535;

// Keeps a reference to the sink, which must outlive the writer. The order of calls is the order of
// the log, and lines already sent cannot be taken back when a later step fails.
struct log_writer {
    const bus_sink& sink;

    void command(std::uint8_t byte) { sink({bus_line::kind::command, byte, 0}); }
    void data(std::uint8_t byte) { sink({bus_line::kind::data, byte, 0}); }
    // Low byte first, and just the low 16 bits: 2580h goes out as 80 and then 25.
    void address(std::uint32_t value)
    {
        data(static_cast<std::uint8_t>(value & 0xFF));
        data(static_cast<std::uint8_t>(value >> 8 & 0xFF));
    }
    void bytes(std::span<const std::uint8_t> values)
    {
        for (const std::uint8_t value : values) data(value);
    }
    void wait(std::uint16_t ms) { sink({bus_line::kind::wait, 0, ms}); }
    void reset(bool low) { sink({low ? bus_line::kind::reset_low : bus_line::kind::reset_high, 0, 0}); }

    // A list of the screen's form: command, count, parameters; 0 ends it.
    // False for one that ends before its 0 (a pair edited by hand).
    bool list(std::span<const std::uint8_t> values)
    {
        std::size_t at = 0;
        while (at < values.size() && values[at] != 0) {
            // The first test makes sure that the count byte exists before it is read, and keeps
            // the subtraction in the second from wrapping below zero.
            if (values.size() - at < 2 || values.size() - at - 2 < values[at + 1]) return false;
            command(values[at]);
            const std::size_t count = values[at + 1];
            bytes(values.subspan(at + 2, count));
            at += 2 + count;
        }
        // The loop also ends by running out of values, so the position tells whether a 0 was met.
        // An empty list is therefore false, and values after the 0 are ignored.
        return at < values.size();
    }
    // s1d13700_write: the cursor moving right, at `address`, the bytes.
    void page(std::uint32_t address, std::span<const std::uint8_t> values)
    {
        // put_runs sends no direction of its own and relies on this one, which is why a whole page
        // has to be written before the first delta.
        command(s1d::kCursorRight);
        command(s1d::kCursorWrite);
        this->address(address);
        command(s1d::kMemoryWrite);
        bytes(values);
    }
    void delay(std::uint32_t ms)
    {
        // 70000 ms become waits of 65535 and 4465. A delay of 0 still sends one wait line, which
        // is what ends the SCROLL before it.
        for (; ms > kLongestWait; ms -= kLongestWait) wait(static_cast<std::uint16_t>(kLongestWait));
        wait(static_cast<std::uint16_t>(ms));
    }
};

std::uint32_t page_start(const anim_data& data, unsigned page)
{
    return page * data.page_bytes;
}

// Sends 11 lines, one command and ten parameters, whatever the page; the start in SAD1 is the one
// part that differs between pages.
void show_page(log_writer& log, const anim_data& data, unsigned page)
{
    log.command(s1d::kScroll);
    log.address(page_start(data, page));
    log.data(data.sl1);
    log.address(0);
    log.data(data.sl2);
    log.address(0);
    log.address(0);  // SAD4: two-panel drive only
}

// Runs applied on the bus: CSRW, MWRITE, the bytes; false when damaged.
bool put_runs(log_writer& log, const anim_data& data, unsigned page, std::span<const std::uint8_t> runs)
{
    // A trial run on a throwaway page checks every head and count before a line is sent. The loop
    // below can then read the runs without bounds checks, and damaged runs put nothing on the bus.
    std::vector<std::uint8_t> scratch(data.page_bytes);
    if (!apply_runs(scratch, runs)) return false;
    for (std::size_t at = 0; at < runs.size();) {
        // The bytes 05 00 02 00 AA BB give offset 5 and count 2; on page 1 of 9600-byte pages they
        // are written from address 9605. A run costs 4 + count lines, the same as its raw size.
        const std::uint32_t offset = runs[at] | std::uint32_t{runs[at + 1]} << 8;
        const std::uint32_t count = runs[at + 2] | std::uint32_t{runs[at + 3]} << 8;
        log.command(s1d::kCursorWrite);
        log.address(page_start(data, page) + offset);
        log.command(s1d::kMemoryWrite);
        log.bytes(runs.subspan(at + kRunHeadBytes, count));
        at += kRunHeadBytes + count;
    }
    return true;
}

// With 9600-byte pages the limit is 9600 + 4 x 1921 = 17284 raw bytes.
std::optional<std::vector<std::uint8_t>> raw_of(const anim_data& data, const anim_stream& stream)
{
    // No stream the generator writes decodes to more: a damaged or hostile
    // size is refused before it is decoded into memory.
    if (stream.raw_bytes > most_runs_bytes(data.page_bytes)) return std::nullopt;
    return decompress_bytes(data.scheme, stream.bytes, stream.raw_bytes);
}

// A whole frame (raw = P bytes) into `page`.
bool put_whole(log_writer& log, const anim_data& data, unsigned page, const anim_stream& stream)
{
    const auto raw = raw_of(data, stream);
    // A stream can decode well and still not be one page. A shorter one would leave old bytes at
    // the page's end, a longer one would run into the next page.
    if (!raw || raw->size() != data.page_bytes) return false;
    log.page(page_start(data, page), *raw);
    return true;
}

// No fixed size is asked for here, as runs vary in length; an empty delta is valid and writes
// nothing.
bool put_delta(log_writer& log, const anim_data& data, unsigned page, const anim_stream& stream)
{
    const auto raw = raw_of(data, stream);
    return raw && put_runs(log, data, page, *raw);
}

bool put_pages(log_writer& log, const anim_data& data)
{
    if (data.mode == anim_mode::flip) {
        // Frame k goes into page k, so each frame needs a page of its own.
        if (data.frames.size() > data.pages) return false;
        for (std::size_t k = 0; k < data.frames.size(); ++k) {
            if (!put_whole(log, data, static_cast<unsigned>(k), data.frames[k])) return false;
        }
        return true;
    }
    if (!put_whole(log, data, 0, data.key)) return false;
    if (data.pages < 2) return true;
    // Page 1 must hold frame N - 1 because frame 1's delta starts from it. The prime holds just
    // the changes from frame 0, so the key has to be in the page first. With 4 frames, page 0 then
    // holds frame 0 and page 1 frame 3.
    return put_whole(log, data, 1, data.key) && put_delta(log, data, 1, data.prime);
}

// The state the driver keeps: the page shown.
struct player {
    // Starts at 0, the page that put_pages fills with frame 0 in stream mode. Flip mode leaves it
    // unchanged.
    unsigned shown_page = 0;
};

bool show_frame(log_writer& log, const anim_data& data, player& state, std::size_t k)
{
    if (data.mode == anim_mode::flip) {
        show_page(log, data, static_cast<unsigned>(k));
        return true;
    }
    // The XOR picks the other of the two pages. With 3 frames, frame 1 goes to page 1 over frame
    // 2, frame 2 to page 0 over frame 0, and frame 0 to page 1 over frame 1. Leaving out a frame
    // would put the next delta on the wrong contents.
    const unsigned target = data.pages >= 2 ? state.shown_page ^ 1u : 0u;
    // The page is written before the SCROLL, so with two pages the picture changes in one step; a
    // damaged delta leaves the shown page as it was.
    if (!put_delta(log, data, target, data.frames[k])) return false;
    show_page(log, data, target);
    state.shown_page = target;
    return true;
}

}  // namespace

bool play_bus_log(const anim_data& data, const bus_sink& sink)
{
    log_writer log{sink};
    const std::size_t count = data.frames.size();
    // Checked before the first line is sent, since both vectors are indexed by the same k below.
    if (count == 0 || data.delays_ms.size() != count) return false;
    log.reset(true);
    log.wait(kResetLowMs);
    log.reset(false);
    log.wait(kStartWaitMs);
    // The order matters: the start-up list comes first, and the display-on list waits until the
    // pages hold their pictures. A failure skips the steps after it.
    if (!log.list(startup_values(data.layout.startup)) || !put_pages(log, data) ||
        !log.list(startup_values(data.layout.display_on)))
        return false;
    log.delay(data.delays_ms[0]);
    player state;
    // Three frames give k = 1, 2, 0, and a single frame gives k = 0 once. Ending on frame 0 closes
    // the loop back to the start.
    for (std::size_t i = 1; i <= count; ++i) {
        const std::size_t k = i % count;
        if (!show_frame(log, data, state, k)) return false;
        // Frame 0's delay was already spent before the loop, so its second showing ends the log
        // without a wait.
        if (k != 0) log.delay(data.delays_ms[k]);
    }
    return true;
}

std::optional<std::vector<bus_line>> anim_bus_log(const anim_data& data)
{
    std::vector<bus_line> lines;
    // Lines collected before a failure are dropped with the vector.
    if (!play_bus_log(data, [&lines](const bus_line& line) { lines.push_back(line); })) return std::nullopt;
    return lines;
}

std::string bus_log_text(const std::vector<bus_line>& log)
{
    constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    // A command or data line takes 5 characters, such as "C 4A" and its newline. Longer wait lines
    // just make the string grow.
    text.reserve(log.size() * 5);
    for (const bus_line& line : log) {
        switch (line.what) {
            case bus_line::kind::command:
            case bus_line::kind::data:
                text += line.what == bus_line::kind::command ? "C " : "D ";
                text += digits[line.byte >> 4];
                text += digits[line.byte & 0xF];
                break;
            case bus_line::kind::reset_low:
                text += "R 0";
                break;
            case bus_line::kind::reset_high:
                text += "R 1";
                break;
            case bus_line::kind::wait:
                text += "W " + std::to_string(line.ms);
                break;
            case bus_line::kind::blank:
            case bus_line::kind::malformed:
                // Goes on to the next log line and so skips the newline below; these kinds leave
                // no empty line in the text.
                continue;
        }
        text += '\n';
    }
    return text;
}

// In stream mode k is used as an index unchecked and must be below the frame count.
std::optional<std::uint64_t> frame_bus_bytes(const anim_data& data, std::size_t k)
{
    std::uint64_t bytes = 0;
    // show_frame sends commands and data but no waits or resets, so one line is one byte. A delta
    // with a single run of 2 bytes counts 6 + 11 = 17.
    const bus_sink count = [&bytes](const bus_line&) { ++bytes; };
    log_writer log{count};
    player state;
    // The page a stream's frame k goes to alternates from page 1 for frame 1.
    state.shown_page = k % 2 == 1 ? 0u : 1u;
    if (!show_frame(log, data, state, k)) return std::nullopt;
    return bytes;
}

shown_animation shown_frames(const anim_data& data)
{
    shown_animation shown;
    software_controller controller = make_controller(data.request.memory_bytes);
    scroll_watch watch;
    std::vector<screen_levels> taken;
    bool stopped = false;
    const auto take = [&]() {
        screen_result screen = screen_of(controller);
        if (screen.error != screen_error::none) {
            shown.failure = screen_error_text(screen.error);
            stopped = true;
            return;
        }
        // A start-up list that drives fewer pixels than the animation has
        // (a pair edited by hand) shows no frame of it.
        if (screen.screen.width < data.request.width || screen.screen.height < data.request.height) {
            shown.failure = std::string(anim_texts::damaged);
            stopped = true;
            return;
        }
        // The start-up list may drive a larger screen than the animation, so the picture is cut to
        // the animation's size.
        taken.push_back(top_left_of(screen.screen, data.request.width, data.request.height));
    };
    // Played straight into the controller: the log of a long stream is
    // never held.
    const bool played = play_bus_log(data, [&](const bus_line& line) {
        // The sink has no way to stop play_bus_log, so after a failure the remaining lines are let
        // pass unused.
        if (stopped) return;
        // The picture is taken before the line is fed, while the controller still holds what the
        // SCROLL left.
        if (frame_before(watch, controller, line)) take();
        if (const bus_failure failure = feed_bus_line(controller, line); failure.error != bus_error::none) {
            shown.failure = bus_error_text(failure);
            stopped = true;
        }
    });
    if (!played) shown.failure = std::string(anim_texts::damaged);
    if (!shown.failure.empty()) return shown;
    finish_bus_log(controller);
    // No line follows the last SCROLL to mark its end, so the run still open is taken here. That
    // can fail as well, hence the second look at the failure text.
    if (watch.in_run) take();
    if (!shown.failure.empty()) return shown;
    // Frames 1 .. N - 1 and 0 again: frame 0 first.
    if (taken.size() != data.frames.size()) {
        shown.failure = std::string(anim_texts::damaged);
        return shown;
    }
    // The pictures arrive as 1, 2, 3, 0; moving the last to the front gives 0, 1, 2, 3, in step
    // with the delays. There is at least one, as play_bus_log refuses an animation without frames.
    std::rotate(taken.begin(), taken.end() - 1, taken.end());
    shown.frames = std::move(taken);
    shown.delays_ms = data.delays_ms;
    return shown;
}
