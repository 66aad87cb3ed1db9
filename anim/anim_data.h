#pragma once

// An animation as the driver plays it (s1dpack anim): the frames of one
// graphics layer (layer 1, AP = the row's bytes) in pages of the display
// memory, and how each frame gets there.
//
// A page is the bytes of one frame, P = row bytes x panel lines; page p
// starts at p x P.
// - flip: frame k is stored whole (its own stream in the scheme) and
//   written into page k at the start; showing frame k is one SCROLL with
//   SAD1 = k x P. Every frame must fit: N x P <= the display memory.
// - stream: 2 pages when 2 x P fit, else 1 (the picture may tear while a
//   frame is written into the page shown). The frames are stored as the
//   changes (delta_k) that turn frame (k - pages) mod N into frame k: the
//   frame the page written to holds. `key` is frame 0 whole; `prime` the
//   changes from frame 0 to frame N - 1, with 2 pages only (empty with 1
//   page or one frame). At the start the key goes to page 0 (and page 1),
//   the prime to page 1; frame k (the previous + 1 mod N only) is written
//   to the page not shown (1 page: the page shown) and then shown by one
//   SCROLL of that page.
//
// The changes are runs, the raw bytes of a delta, one after another:
//   u16 offset (from the page's start), u16 count (1..P), count bytes
// both little-endian. Applying a run is CSRW (the page's start + offset),
// MWRITE, the bytes. Two changed stretches of a frame become one run when
// fewer than kRunHeadBytes unchanged bytes lie between them: the run's
// head (4 bytes in the data, CSRW and its address and MWRITE on the bus)
// costs more than sending the bytes between again.
//
// Each stream (a flip frame, the key, the prime, a delta) is compressed on
// its own in one scheme for the whole animation; `auto` takes the scheme
// whose streams are fewest bytes together (none unless one is smaller;
// equal sizes: rle, lz, lzb, the order of decoding speed).

#include "compress/compression.h"
#include "screen/screen_layout.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class anim_mode : std::uint8_t { flip = 0, stream = 1 };

/// Bytes of a run's head (offset and count), also what CSRW with its
/// address and MWRITE cost on the bus.
inline constexpr std::uint32_t kRunHeadBytes = 4;

/// One stored stream and the bytes it decodes to.
struct anim_stream {
    std::vector<std::uint8_t> bytes;
    std::uint32_t raw_bytes = 0;
};

struct anim_data {
    screen_request request;  // the panel as the start-up list drives it: one graphics layer
    screen_layout layout;    // the start-up list and display-on list of that layer
    anim_mode mode = anim_mode::flip;
    unsigned pages = 1;                      // flip: the frame count; stream 1 or 2
    std::uint32_t page_bytes = 0;            // P
    std::uint8_t sl1 = 0, sl2 = 0;           // SCROLL's line counts, as the start-up list sends them
    compression scheme = compression::none;  // of every stream, never automatic
    std::vector<std::uint32_t> delays_ms;    // one per frame
    std::vector<anim_stream> frames;         // flip: each frame; stream: delta_k
    anim_stream key;                         // stream: frame 0
    anim_stream prime;                       // stream with 2 pages: frame 0 into frame N - 1
};

/// The most raw bytes a stream of pages of `page_bytes` has: a page, or
/// the runs of one (at most a run every 5 bytes, each 4 bytes of head).
constexpr std::uint64_t most_runs_bytes(std::uint32_t page_bytes)
{
    return std::uint64_t{page_bytes} + kRunHeadBytes * (page_bytes / (kRunHeadBytes + 1) + 1);
}

/// The runs that turn page `from` into page `to` (of one size).
std::vector<std::uint8_t> delta_runs(std::span<const std::uint8_t> from, std::span<const std::uint8_t> to);

/// `page` with the runs `runs` applied; false (page partly changed) when
/// they are damaged: a head cut short, a count of 0, beyond the page or
/// beyond the runs' end.
bool apply_runs(std::span<std::uint8_t> page, std::span<const std::uint8_t> runs);

/// Which mode an animation is made in: auto takes flip when every frame
/// fits in the display memory, else stream.
enum class anim_mode_choice { automatic, flip, stream };

/// Pages of a stream animation of pages of `page_bytes` in `memory_bytes`:
/// 2 when two fit, else 1 (0: not even one).
unsigned stream_pages(std::uint32_t page_bytes, std::uint32_t memory_bytes);

/// The animation of `frames` (each a page: the panel's packed rows, P
/// bytes) shown `delays_ms` each, in `mode` (never automatic: the caller
/// has chosen, and flip fits), each stream in `scheme`.
anim_data make_anim_data(const screen_request& request, const screen_layout& layout,
                         std::span<const std::vector<std::uint8_t>> frames,
                         std::span<const std::uint32_t> delays_ms, anim_mode mode, unsigned pages,
                         compression scheme);
