/*
 * Builds the stored form of an animation from whole frames. make_anim_data first lays out the raw
 * bytes of each stream, then settles the compression scheme by trying them on all streams
 * together, and last compresses each stream on its own. delta_runs and apply_runs are the two
 * sides of the run format: what the first writes, the second checks and copies into a page. A
 * change to the format has to be made in both.
 */
#include "anim/anim_data.h"

#include "controller/commands.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Keeps the low 16 bits, so offsets and counts must not exceed 65535.
void put_u16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Reads two bytes unchecked; apply_runs makes sure of a whole head before calling it.
std::uint32_t u16_at(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return bytes[at] | std::uint32_t{bytes[at + 1]} << 8;
}

// The end of the run of changes that starts at `start`: changed stretches
// joined over gaps shorter than a run's head.
std::size_t run_end(std::span<const std::uint8_t> from, std::span<const std::uint8_t> to, std::size_t start)
{
    std::size_t end = start;
    for (;;) {
        while (end < to.size() && from[end] != to[end]) ++end;
        std::size_t gap = end;
        while (gap < to.size() && from[gap] == to[gap] && gap - end < kRunHeadBytes) ++gap;
        // Changes at 10, 11 and 14 have a gap of 2 and become one run ending at 15. Changes at 10
        // and 15 have a gap of 4, so the run ends at 11. Unchanged bytes up to the page's end are
        // left out of the run.
        if (gap == to.size() || gap - end >= kRunHeadBytes) return end;
        // The gap stopped at a changed byte, so the next pass moves forward and the loop comes to
        // an end.
        end = gap;
    }
}

anim_stream stream_of(compression scheme, std::span<const std::uint8_t> raw)
{
    return {compress_bytes(scheme, raw), static_cast<std::uint32_t>(raw.size())};
}

// The raw bytes of every stream, in the order they are stored.
struct raw_streams {
    // Whole pages in flip mode, where the key and the prime stay empty; runs in stream mode.
    std::vector<std::vector<std::uint8_t>> frames;
    std::vector<std::uint8_t> key;
    std::vector<std::uint8_t> prime;
};

raw_streams raw_streams_of(std::span<const std::vector<std::uint8_t>> frames, anim_mode mode, unsigned pages)
{
    raw_streams raw;
    const std::size_t count = frames.size();
    if (mode == anim_mode::flip) {
        raw.frames.assign(frames.begin(), frames.end());
        return raw;
    }
    // Adding count x pages before subtracting keeps the unsigned index from wrapping. With 3
    // frames and 2 pages, frame 0 is built from (0 + 6 - 2) % 3 = frame 1. A single frame is
    // compared with itself and gives no runs.
    for (std::size_t k = 0; k < count; ++k)
        raw.frames.push_back(delta_runs(frames[(k + count * pages - pages) % count], frames[k]));
    raw.key = frames[0];
    if (pages == 2 && count > 1) raw.prime = delta_runs(frames[0], frames[count - 1]);
    return raw;
}

// Compresses each stream just to learn its size, so the automatic choice costs a full compression
// of the animation for each scheme tried.
std::size_t stored_bytes(compression scheme, const raw_streams& raw, anim_mode mode)
{
    std::size_t total = 0;
    for (const std::vector<std::uint8_t>& frame : raw.frames) total += compress_bytes(scheme, frame).size();
    if (mode == anim_mode::stream)
        total += compress_bytes(scheme, raw.key).size() + compress_bytes(scheme, raw.prime).size();
    return total;
}

// The scheme `auto` takes: the fewest bytes of all streams together.
compression fewest_bytes_scheme(const raw_streams& raw, anim_mode mode)
{
    constexpr std::array<compression, 4> order = {compression::none, compression::rle, compression::lz,
                                                  compression::lzb};
    compression best = compression::none;
    std::size_t best_bytes = stored_bytes(best, raw, mode);
    for (std::size_t i = 1; i < order.size(); ++i) {
        const std::size_t bytes = stored_bytes(order[i], raw, mode);
        // Strictly smaller, so a tie stays with the earlier scheme: sizes 900, 700, 700, 700
        // choose rle.
        if (bytes < best_bytes) {
            best = order[i];
            best_bytes = bytes;
        }
    }
    return best;
}

}  // namespace

std::vector<std::uint8_t> delta_runs(std::span<const std::uint8_t> from, std::span<const std::uint8_t> to)
{
    std::vector<std::uint8_t> runs;
    for (std::size_t at = 0; at < to.size();) {
        if (from[at] == to[at]) {
            ++at;
            continue;
        }
        // The byte at this position differs, so the run is at least 1 byte long; apply_runs relies
        // on that and refuses a count of 0. Equal pages give an empty result.
        const std::size_t end = run_end(from, to, at);
        put_u16(runs, static_cast<std::uint32_t>(at));
        put_u16(runs, static_cast<std::uint32_t>(end - at));
        runs.insert(runs.end(), to.begin() + static_cast<std::ptrdiff_t>(at),
                    to.begin() + static_cast<std::ptrdiff_t>(end));
        at = end;
    }
    return runs;
}

bool apply_runs(std::span<std::uint8_t> page, std::span<const std::uint8_t> runs)
{
    for (std::size_t at = 0; at < runs.size();) {
        if (runs.size() - at < kRunHeadBytes) return false;
        const std::uint32_t offset = u16_at(runs, at);
        const std::uint32_t count = u16_at(runs, at + 2);
        at += kRunHeadBytes;
        // The count is compared with the page first, so that the subtraction after it cannot wrap.
        // In a page of 100 bytes a run of 3 may start at 97 but not at 98.
        if (count == 0 || count > page.size() || offset > page.size() - count || count > runs.size() - at)
            return false;
        std::copy_n(runs.begin() + static_cast<std::ptrdiff_t>(at), count,
                    page.begin() + static_cast<std::ptrdiff_t>(offset));
        at += count;
    }
    return true;
}

unsigned stream_pages(std::uint32_t page_bytes, std::uint32_t memory_bytes)
{
    // Doubled in 64 bits so that a large page cannot overflow. In 32768 bytes, pages of 16384 just
    // give 2 and pages of 20000 give 1.
    if (std::uint64_t{page_bytes} * 2 <= memory_bytes) return 2;
    return page_bytes <= memory_bytes ? 1 : 0;
}

anim_data make_anim_data(const screen_request& request, const screen_layout& layout,
                         std::span<const std::vector<std::uint8_t>> frames,
                         std::span<const std::uint32_t> delays_ms, anim_mode mode, unsigned pages,
                         compression scheme)
{
    anim_data data;
    data.request = request;
    data.layout = layout;
    data.mode = mode;
    data.pages = pages;
    data.page_bytes = layout.row_bytes * request.height;
    // The line count, as the start-up list's SCROLL sends it (screen_layout.h).
    const auto lines = static_cast<std::uint8_t>(std::min(request.height, s1d::kMaxScrollLines));
    data.sl1 = lines;
    data.sl2 = lines;
    data.delays_ms.assign(delays_ms.begin(), delays_ms.end());
    // All raw streams are needed before the scheme is known, because the automatic choice weighs
    // them together.
    raw_streams raw = raw_streams_of(frames, mode, pages);
    data.scheme = scheme == compression::automatic ? fewest_bytes_scheme(raw, mode) : scheme;
    for (const std::vector<std::uint8_t>& frame : raw.frames)
        data.frames.push_back(stream_of(data.scheme, frame));
    // In flip mode the key and the prime keep their defaults, no bytes and a raw size of 0, and
    // read_anim_file expects them to be empty.
    if (mode == anim_mode::stream) {
        data.key = stream_of(data.scheme, raw.key);
        data.prime = stream_of(data.scheme, raw.prime);
    }
    return data;
}
