/*
 * Builds one animated PNG by encoding each frame as a complete PNG with png_of and taking the
 * results apart again. chunks_of cuts a frame's PNG into chunks; apng_of keeps the signature and
 * header of the first frame and the compressed data of every frame, and put_chunk frames each
 * piece anew with its length and CRC. Later frames' data changes its chunk type and gains a
 * sequence number, so its CRC must be computed afresh. Any failure yields an empty vector, not a
 * partial file.
 */
#include "image/layout/apng_writer.h"

#include "image/layout/png_writer.h"
#include "system/crc32.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

namespace {

constexpr std::size_t kSignatureBytes = 8;
constexpr std::size_t kChunkFrame = 12;  // length, type and CRC

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put_u16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

// Does no bounds check: the caller ensures that at + 3 lies inside `bytes`, as the loop condition
// in chunks_of does.
std::uint32_t u32_at(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

void put_chunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data)
{
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    // An index, not a pointer, since the inserts below may reallocate `out`. The CRC starts here,
    // which leaves the length field out of it.
    const std::size_t typed_at = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    put_u32(out, crc32_update(0, std::span(out).subspan(typed_at)));
}

// One chunk of a PNG that png_of made: its type and data.
struct png_chunk {
    // Both members point into the PNG's bytes, so that buffer must outlive the chunk.
    std::string_view type;
    std::span<const std::uint8_t> data;
};

// The chunks of `png`, made by png_of and so well formed.
std::vector<png_chunk> chunks_of(std::span<const std::uint8_t> png)
{
    std::vector<png_chunk> chunks;
    // A chunk without data still takes 12 bytes, so fewer left over end the walk. An IHDR with 13
    // data bytes at 8 puts the next chunk at 8 + 12 + 13 = 33.
    for (std::size_t at = kSignatureBytes; at + kChunkFrame <= png.size();) {
        const std::uint32_t length = u32_at(png, at);
        chunks.push_back({std::string_view(reinterpret_cast<const char*>(png.data() + at + 4), 4),
                          png.subspan(at + 8, length)});
        at += kChunkFrame + length;
    }
    return chunks;
}

// fcTL's delay fraction of `ms`: thousandths while the numerator fits its
// 16 bits, else the finest of hundredths, tenths and seconds that fits,
// rounded to nearest; 65535 s at most.
std::pair<std::uint32_t, std::uint32_t> delay_fraction(std::uint32_t ms)
{
    std::uint64_t numerator = ms;
    std::uint32_t denominator = 1000;
    // Each round divides the original `ms`, so rounding happens once: 700000 ms gives 70000 / 100,
    // still too large, then 7000 / 10. The 64-bit sum keeps the rounding term from overflowing
    // near the largest `ms`.
    for (std::uint32_t step = 10; numerator > 0xFFFF && denominator > 1; step *= 10) {
        denominator /= 10;
        numerator = (std::uint64_t{ms} + step / 2) / step;
    }
    return {static_cast<std::uint32_t>(std::min<std::uint64_t>(numerator, 0xFFFF)), denominator};
}

void put_frame_control(std::vector<std::uint8_t>& out, std::uint32_t sequence, const gray_picture& frame,
                       std::uint32_t delay_ms)
{
    std::vector<std::uint8_t> data;
    put_u32(data, sequence);
    put_u32(data, frame.width);
    put_u32(data, frame.height);
    put_u32(data, 0);  // x
    put_u32(data, 0);  // y
    const auto [numerator, denominator] = delay_fraction(delay_ms);
    put_u16(data, numerator);
    put_u16(data, denominator);
    // Each frame covers the whole canvas, so nothing of the one before has to be cleared or mixed
    // in.
    data.push_back(0);  // dispose_op: none
    data.push_back(0);  // blend_op: source
    put_chunk(out, "fcTL", data);
}

}  // namespace

std::vector<std::uint8_t> apng_of(std::span<const gray_picture> frames,
                                  std::span<const std::uint32_t> delays_ms)
{
    if (frames.empty() || frames.size() != delays_ms.size()) return {};
    // The single IHDR speaks for all frames, so their sizes must agree.
    for (std::size_t k = 0; k < frames.size(); ++k) {
        if (frames[k].width != frames[0].width || frames[k].height != frames[0].height) return {};
    }
    std::vector<std::uint8_t> out;
    std::uint32_t sequence = 0;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const std::vector<std::uint8_t> png = png_of(frames[k]);
        if (png.empty()) return {};
        const std::vector<png_chunk> chunks = chunks_of(png);
        if (k == 0) {
            out.insert(out.end(), png.begin(), png.begin() + kSignatureBytes);
            put_chunk(out, chunks.at(0).type, chunks.at(0).data);  // IHDR
            std::vector<std::uint8_t> control;
            put_u32(control, static_cast<std::uint32_t>(frames.size()));
            put_u32(control, 0);  // plays: for ever
            put_chunk(out, "acTL", control);
        }
        put_frame_control(out, sequence++, frames[k], delays_ms[k]);
        // A frame may have several IDAT chunks, and each is carried over as its own chunk. The
        // frames' own IHDR and IEND are dropped here.
        for (const png_chunk& chunk : chunks) {
            if (chunk.type != "IDAT") continue;
            if (k == 0) {
                put_chunk(out, "IDAT", chunk.data);
                continue;
            }
            std::vector<std::uint8_t> data;
            // IDAT takes no number: three frames of one IDAT each give fcTL 0, IDAT, fcTL 1, fdAT
            // 2, fcTL 3, fdAT 4.
            put_u32(data, sequence++);
            data.insert(data.end(), chunk.data.begin(), chunk.data.end());
            put_chunk(out, "fdAT", data);
        }
    }
    put_chunk(out, "IEND", {});
    return out;
}
