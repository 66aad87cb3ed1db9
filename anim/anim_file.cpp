/*
 * Writes an animation to one binary file and reads it back with checks. anim_file_bytes and
 * read_anim_file walk the same fields in the same order, so a change in one needs its match in the
 * other. Reading goes through a reader that remembers whether it ran past the end; the header is
 * judged before anything depends on its numbers, and the total length at the very end. Streams
 * pass through still compressed, so a file can be accepted here and its streams still turn out
 * damaged when they are decoded.
 */
#include "anim/anim_file.h"

#include "controller/commands.h"
#include "image/formats/decoded_animation.h"
#include "image/layout/pack.h"

#include <algorithm>
#include <array>

namespace {

// The version is compared along with the letters, so a file with another version byte is not
// recognised.
constexpr std::array<std::uint8_t, 8> kSignature = {'S', '1', 'D', 'A', 'N', 'I', 'M', 0x01};
// The 8 signature bytes and 36 bytes of numbers; it must grow with any field added to the head.
constexpr std::size_t kHeadBytes = 44;

void put_u8(std::vector<std::uint8_t>& out, std::uint64_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
}

void put_u16(std::vector<std::uint8_t>& out, std::uint64_t value)
{
    put_u8(out, value & 0xFF);
    put_u8(out, value >> 8 & 0xFF);
}

// The low half goes first, each half low byte first: 12C00h is stored as 00 2C 01 00.
void put_u32(std::vector<std::uint8_t>& out, std::uint64_t value)
{
    put_u16(out, value & 0xFFFF);
    put_u16(out, value >> 16 & 0xFFFF);
}

void put_bytes(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Reads the file front to back; any read past its end makes it damaged.
struct reader {
    std::span<const std::uint8_t> file;
    std::size_t at = 0;
    // Stays set once a read fails, so the caller can read on and test it once at the end.
    bool short_read = false;

    std::uint64_t number(std::size_t bytes)
    {
        // The position does not pass the file's end, so the subtraction cannot wrap. A failed read
        // moves to the end, which makes later reads of one byte or more fail too.
        if (file.size() - at < bytes) {
            short_read = true;
            at = file.size();
            return 0;
        }
        std::uint64_t value = 0;
        // The first byte is the lowest: 2C 01 reads as 300. The shift allows numbers of up to 8
        // bytes.
        for (std::size_t i = 0; i < bytes; ++i) value |= std::uint64_t{file[at + i]} << (8 * i);
        at += bytes;
        return value;
    }
    std::vector<std::uint8_t> bytes(std::uint64_t count)
    {
        // Compared before any memory is taken, so a huge size in a damaged file does not lead to a
        // huge allocation.
        if (file.size() - at < count) {
            short_read = true;
            at = file.size();
            return {};
        }
        const auto first = file.begin() + static_cast<std::ptrdiff_t>(at);
        at += static_cast<std::size_t>(count);
        return {first, first + static_cast<std::ptrdiff_t>(count)};
    }
};

std::vector<startup_byte> list_of(const std::vector<std::uint8_t>& values)
{
    std::vector<startup_byte> list;
    // The file holds just the values, so the second member of each entry stays empty.
    for (const std::uint8_t value : values) list.push_back({value, {}});
    return list;
}

// A list of the screen's form that ends with its 0 exactly at its end.
bool is_list(std::span<const std::uint8_t> values)
{
    std::size_t at = 0;
    while (at < values.size() && values[at] != 0) {
        if (at + 1 >= values.size()) return false;
        // A count that is too large jumps past the end, which stops the loop and fails the test
        // below. For 59 01 04 00 the position goes from 0 to 3, finds the 0 there, and 3 + 1
        // matches the size.
        at += std::size_t{2} + values[at + 1];
    }
    // Stricter than log_writer::list: bytes after the 0 are refused here, as is an empty list.
    return at + 1 == values.size();
}

}  // namespace

std::vector<std::uint8_t> anim_file_bytes(const anim_data& data)
{
    std::vector<std::uint8_t> out(kSignature.begin(), kSignature.end());
    // Both lists are flattened up front because their sizes go into the head, ahead of their
    // bytes.
    const std::vector<std::uint8_t> init = startup_values(data.layout.startup);
    const std::vector<std::uint8_t> on = startup_values(data.layout.display_on);
    put_u16(out, data.request.width);
    put_u16(out, data.request.height);
    put_u8(out, data.request.bits_per_pixel);
    put_u8(out, static_cast<std::uint8_t>(data.mode));
    put_u8(out, static_cast<std::uint64_t>(compression_number(data.scheme)));
    put_u8(out, data.pages);
    put_u16(out, data.frames.size());
    put_u16(out, data.page_bytes);
    put_u8(out, data.sl1);
    put_u8(out, data.sl2);
    put_u16(out, init.size());
    put_u16(out, on.size());
    // Reserved; the reader refuses a file in which this is not 0.
    put_u16(out, 0);
    put_u32(out, data.request.memory_bytes);
    // The key's raw size is not stored, since it equals the page's bytes; the reader fills it in
    // from there. The prime's raw size varies and is written below.
    put_u32(out, data.key.bytes.size());
    put_u32(out, data.prime.bytes.size());
    put_u32(out, data.prime.raw_bytes);
    put_bytes(out, init);
    put_bytes(out, on);
    for (const std::uint32_t delay : data.delays_ms) put_u32(out, delay);
    // All sizes come before the first stream, so a reader knows every length in advance.
    for (const anim_stream& frame : data.frames) {
        put_u32(out, frame.bytes.size());
        put_u32(out, frame.raw_bytes);
    }
    put_bytes(out, data.key.bytes);
    put_bytes(out, data.prime.bytes);
    for (const anim_stream& frame : data.frames) put_bytes(out, frame.bytes);
    return out;
}

bool has_anim_signature(std::span<const std::uint8_t> head)
{
    // The size is tested first, as std::equal reads 8 bytes from the head without a check of its
    // own.
    return head.size() >= kSignature.size() && std::equal(kSignature.begin(), kSignature.end(), head.begin());
}

std::optional<anim_data> read_anim_file(std::span<const std::uint8_t> file)
{
    // With 44 bytes present, none of the header reads below can come up short.
    if (!has_anim_signature(file) || file.size() < kHeadBytes) return std::nullopt;
    reader in{file, kSignature.size()};
    anim_data data;
    data.request.width = static_cast<std::uint32_t>(in.number(2));
    data.request.height = static_cast<std::uint32_t>(in.number(2));
    data.request.bits_per_pixel = static_cast<unsigned>(in.number(1));
    const std::uint64_t mode = in.number(1);
    const std::optional<compression> scheme = compression_of_number(static_cast<int>(in.number(1)));
    data.pages = static_cast<unsigned>(in.number(1));
    const std::uint64_t count = in.number(2);
    data.page_bytes = static_cast<std::uint32_t>(in.number(2));
    data.sl1 = static_cast<std::uint8_t>(in.number(1));
    data.sl2 = static_cast<std::uint8_t>(in.number(1));
    const std::uint64_t init_bytes = in.number(2);
    const std::uint64_t on_bytes = in.number(2);
    const std::uint64_t reserved = in.number(2);
    data.request.memory_bytes = static_cast<std::uint32_t>(in.number(4));
    const std::uint64_t key_bytes = in.number(4);
    const std::uint64_t prime_bytes = in.number(4);
    data.prime.raw_bytes = static_cast<std::uint32_t>(in.number(4));
    const unsigned bpp = data.request.bits_per_pixel;
    const std::uint32_t height = data.request.height;
    // These limits come before the values are used: the width and depth give the row's bytes, and
    // the frame count bounds the loops further down, even when the file is too short to hold that
    // many entries.
    if (mode > 1 || !scheme || reserved != 0 || count == 0 || count > kMaxFrames || height == 0 ||
        height > s1d::kMaxScrollLines || data.request.width == 0 || (bpp != 1 && bpp != 2 && bpp != 4) ||
        data.request.memory_bytes == 0 || data.request.memory_bytes > s1d::kAddressSpace)
        return std::nullopt;
    data.mode = mode == 0 ? anim_mode::flip : anim_mode::stream;
    data.scheme = *scheme;
    const std::uint64_t row_bytes = packed_row_bytes(data.request.width, bpp);
    const bool pages_hold =
        data.mode == anim_mode::flip ? data.pages == count : (data.pages == 1 || data.pages == 2);
    // The stored page size must agree with the one worked out from the picture: 40 row bytes and
    // 240 lines need exactly 9600. Two such pages then take 19200 bytes, which must fit the memory
    // given in the file.
    if (data.page_bytes != row_bytes * height || !pages_hold ||
        std::uint64_t{data.pages} * data.page_bytes > data.request.memory_bytes)
        return std::nullopt;
    // A list cut short by the file's end comes back empty, and is_list refuses that.
    const std::vector<std::uint8_t> init = in.bytes(init_bytes);
    const std::vector<std::uint8_t> on = in.bytes(on_bytes);
    if (!is_list(init) || !is_list(on)) return std::nullopt;
    data.layout.startup = list_of(init);
    data.layout.display_on = list_of(on);
    // Not stored in the file, but worked out again from the width and depth.
    data.layout.row_bytes = static_cast<std::uint32_t>(row_bytes);
    data.layout.stride = data.layout.row_bytes;
    for (std::uint64_t k = 0; k < count; ++k) {
        const std::uint64_t delay = in.number(4);
        if (delay > kMaxDelayMs) return std::nullopt;
        data.delays_ms.push_back(static_cast<std::uint32_t>(delay));
    }
    // The stream sizes are held aside, since the table for all frames comes before any stream's
    // bytes.
    std::vector<std::uint64_t> stream_bytes;
    for (std::uint64_t k = 0; k < count; ++k) {
        stream_bytes.push_back(in.number(4));
        data.frames.push_back({{}, static_cast<std::uint32_t>(in.number(4))});
    }
    if (data.mode == anim_mode::stream) {
        data.key.raw_bytes = data.page_bytes;
        data.key.bytes = in.bytes(key_bytes);
    } else if (key_bytes != 0 || prime_bytes != 0) {
        // A flip animation has neither key nor prime, so a size for either means damage. The prime
        // read below then takes 0 bytes.
        return std::nullopt;
    }
    data.prime.bytes = in.bytes(prime_bytes);
    for (std::size_t k = 0; k < data.frames.size(); ++k) data.frames[k].bytes = in.bytes(stream_bytes[k]);
    // Both tests are needed: a failed read sets the position to the end, so the position alone
    // would look right, and the flag alone would miss extra bytes after the last stream.
    if (in.short_read || in.at != file.size()) return std::nullopt;
    data.request.layer_count = 1;
    return data;
}
