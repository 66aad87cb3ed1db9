#include "image/formats/png_reader.h"

#include "image/formats/png_header.h"
#include "image/formats/stb_failure.h"

#include "system/large_pages.h"
#include "system/parallel_rows.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace {

// stb_image hands out R G B A, 8 bits a sample, rows top first.
constexpr int kRgba = 4;

struct stb_free {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

decoded_picture refused(picture_error error)
{
    return {error, {}};
}

// A chunk is u32 length (big-endian), 4-byte type, data, u32 CRC.
constexpr std::size_t kChunkFrame = 12;  // length, type and CRC

bool has_type(std::span<const std::uint8_t> file, std::size_t chunk, const char (&type)[5])
{
    return std::equal(type, type + 4, file.begin() + static_cast<std::ptrdiff_t>(chunk + 4));
}

// What the reader needs of the chunks before stb sees them.
struct chunk_walk {
    std::size_t read_end = 0;   // just past IEND's CRC, or the file's end if it is cut off there; 0: refused
    std::size_t header_at = 0;  // IHDR's data
    bool raw_deflate = false;   // CgBI: the data lack the zlib header
    bool transparent_colour = false;  // a tRNS chunk
    // PLTE and tRNS, the chunks stb reads besides IHDR and IDAT, whole and
    // in the file's order; `restorable` when the data can be handed to stb
    // already inflated: IHDR first, and those chunks before the first IDAT,
    // where stb takes them.
    std::vector<std::span<const std::uint8_t>> kept;
    bool restorable = true;
    std::vector<std::span<const std::uint8_t>> data;  // the IDAT chunks' data, in order
};

void keep_chunk(chunk_walk& walk, std::span<const std::uint8_t> chunk)
{
    if (!walk.data.empty()) walk.restorable = false;
    walk.kept.push_back(chunk);
}

// stb_image reserves room for a chunk's data by its declared length before
// it looks whether the file holds as much, so a few bytes could make it ask
// for gigabytes: every chunk before IEND must lie inside the file. stb reads
// nothing beyond IEND and needs no more than its type. A critical chunk that
// stb does not know is refused here, as stb would: stb would first write its
// name into a text shared by every thread. read_end is 0 when a chunk reaches
// past the file, a critical chunk is unknown, IHDR is missing or short, or
// there is no IEND.
chunk_walk walk_chunks(std::span<const std::uint8_t> file)
{
    constexpr std::size_t kHeaderLength = 13;
    chunk_walk walk;
    std::size_t at = kPngSignatureBytes;
    while (file.size() - at >= 8) {
        if (has_type(file, at, "IEND")) {
            if (walk.header_at != 0) walk.read_end = std::min(at + kChunkFrame, file.size());
            return walk;
        }
        const std::uint32_t length = png_u32_at(file, at);
        if (file.size() - at < kChunkFrame || length > file.size() - at - kChunkFrame) return {};
        const auto data = file.subspan(at + 8, length);
        const bool critical = (file[at + 4] & 0x20) == 0;
        if (has_type(file, at, "IHDR")) {
            if (walk.header_at != 0 || length < kHeaderLength) return {};
            walk.header_at = at + 8;
            walk.restorable = walk.restorable && at == kPngSignatureBytes && length == kHeaderLength;
        } else if (has_type(file, at, "IDAT")) {
            walk.data.push_back(data);
        } else if (has_type(file, at, "CgBI")) {
            walk.raw_deflate = true;
            walk.restorable = false;
        } else if (has_type(file, at, "tRNS")) {
            walk.transparent_colour = true;
            keep_chunk(walk, file.subspan(at, kChunkFrame + length));
        } else if (has_type(file, at, "PLTE")) {
            keep_chunk(walk, file.subspan(at, kChunkFrame + length));
        } else if (critical) {
            return {};
        }
        at += kChunkFrame + length;
    }
    return {};
}

// IHDR's fields that size the image data.
struct png_header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    unsigned depth = 0;
    unsigned samples = 0;  // per pixel; 0 for a colour type there is none of
    bool interlaced = false;
};

png_header header_at(std::span<const std::uint8_t> file, const chunk_walk& walk)
{
    const auto ihdr = file.subspan(walk.header_at, 13);
    // By colour type: gray, -, RGB, palette, gray + alpha, -, RGBA.
    constexpr unsigned kSamples[] = {1, 0, 3, 1, 2, 0, 4};
    const unsigned colour_type = ihdr[9];
    return {png_u32_at(ihdr, 0), png_u32_at(ihdr, 4), ihdr[8],
            colour_type < std::size(kSamples) ? kSamples[colour_type] : 0, ihdr[12] == 1};
}

// The passes of the image data, each a grid of the picture's pixels: the
// whole picture, or Adam7's seven. Calls pass(columns, rows) for each that
// holds pixels.
template <typename Pass>
void for_each_pass(const png_header& header, Pass&& pass)
{
    struct grid {
        unsigned x, y, step_x, step_y;
    };
    constexpr grid kWhole[] = {{0, 0, 1, 1}};
    constexpr grid kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                               {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const grid& g : header.interlaced ? std::span<const grid>(kAdam7) : kWhole) {
        const std::uint64_t columns = (std::uint64_t{header.width} + g.step_x - 1 - g.x) / g.step_x;
        const std::uint64_t rows = (std::uint64_t{header.height} + g.step_y - 1 - g.y) / g.step_y;
        if (columns != 0 && rows != 0) pass(columns, rows);
    }
}

// The size of the image data once inflated, as IHDR implies it: each pass's
// rows, each a filter byte and its pixels' bits rounded up to bytes. 0 for
// header values stb refuses anyway.
std::uint64_t implied_data_size(const png_header& header)
{
    if (header.samples == 0 || header.depth > 16) return 0;
    const std::uint64_t pixel_bits = std::uint64_t{header.samples} * header.depth;
    std::uint64_t size = 0;
    for_each_pass(header, [&](std::uint64_t columns, std::uint64_t rows) {
        size += rows * ((columns * pixel_bits + 7) / 8 + 1);
    });
    return size;
}

struct c_free {
    void operator()(void* bytes) const { std::free(bytes); }
};

// Bytes from malloc, so that they can shrink in place.
using malloc_bytes = std::unique_ptr<std::uint8_t, c_free>;

// The inflated image data, or why there are none.
struct inflated_data {
    picture_error error = picture_error::none;
    malloc_bytes bytes;
    std::size_t size = 0;
};

// The image data inflated by stb's own inflater into a buffer one byte
// larger than the header implies: data that fill it are more than the
// picture holds. stb would grow its buffer for them without bound (a few
// megabytes of a file can inflate to gigabytes) and then ignore them; they
// are refused instead, so every build treats them alike, whatever memory it
// has. Too little data, or data that do not inflate, stb refuses too.
inflated_data inflate_data(std::span<const std::uint8_t> file, const chunk_walk& walk)
{
    const std::uint64_t implied = implied_data_size(header_at(file, walk));
    if (implied == 0) return {picture_error::malformed, {}, 0};
    if (implied >= INT_MAX) return {picture_error::too_large, {}, 0};
    std::vector<std::uint8_t> joined;
    std::span<const std::uint8_t> stream = walk.data.empty() ? std::span<const std::uint8_t>() : walk.data[0];
    try {
        if (walk.data.size() > 1) {
            std::size_t total = 0;
            for (const auto& data : walk.data) total += data.size();
            joined.reserve(total);
            for (const auto& data : walk.data) joined.insert(joined.end(), data.begin(), data.end());
            stream = joined;
        }
    } catch (const std::bad_alloc&) {
        return {picture_error::out_of_memory, {}, 0};
    }
    if (stream.size() > INT_MAX) return {picture_error::too_large, {}, 0};
    const auto room = static_cast<std::size_t>(implied + 1);
    inflated_data inflated{picture_error::none, malloc_bytes(static_cast<std::uint8_t*>(std::malloc(room))),
                           0};
    if (!inflated.bytes) return {picture_error::out_of_memory, {}, 0};
    prefer_large_pages(inflated.bytes.get(), room);
    auto* out = reinterpret_cast<char*>(inflated.bytes.get());
    const auto* in = reinterpret_cast<const char*>(stream.data());
    const int length = static_cast<int>(stream.size());
    const int size = walk.raw_deflate
                         ? stbi_zlib_decode_noheader_buffer(out, static_cast<int>(room), in, length)
                         : stbi_zlib_decode_buffer(out, static_cast<int>(room), in, length);
    if (size < 0 || static_cast<std::uint64_t>(size) != implied) return {picture_error::malformed, {}, 0};
    inflated.size = static_cast<std::size_t>(size);
    return inflated;
}

// Samples of 16 bits are given by their high byte. stb would expand the
// picture with 16 bits a sample first, twice the memory, and next to the
// inflated data: 2 GiB for 128 Mi RGBA pixels. The filters work byte by
// byte, each byte against the bytes at the same place of the pixel to its
// left and above (RFC 2083, 6.2; the unit is a whole pixel's bytes), so the
// high bytes of the data alone are the data of the same picture with 8 bits
// a sample, filtered by the same filter types. Those, as a PNG of 8 bits,
// give stb the same pixels in half the room. A transparent colour (tRNS) is
// compared on all 16 bits, so such files keep stb's own way.
bool take_high_bytes(const png_header& header, const chunk_walk& walk)
{
    return header.depth == 16 && !walk.transparent_colour && !walk.raw_deflate;
}

// The high byte of every sample, each row's filter type kept, in place.
std::size_t keep_high_bytes(const png_header& header, std::uint8_t* data)
{
    std::size_t from = 0, to = 0;
    for_each_pass(header, [&](std::uint64_t columns, std::uint64_t rows) {
        const std::size_t row_samples = static_cast<std::size_t>(columns) * header.samples;
        for (std::uint64_t row = 0; row < rows; ++row) {
            data[to++] = data[from++];
            for (std::size_t i = 0; i < row_samples; ++i, from += 2) data[to++] = data[from];
        }
    });
    return to;
}

void put_u32_big_endian(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A PNG of the IHDR data `ihdr` (13 bytes), the chunks `kept` (whole, in
// order) and the image data `data`, uncompressed: one IDAT chunk of a zlib
// stream of stored blocks, which stb only copies. Only stb reads it, which
// checks neither the chunks' CRCs nor the stream's Adler-32 sum, so those
// are left 0. Empty when there is no memory for it.
std::vector<std::uint8_t> stored_png(std::span<const std::uint8_t> ihdr,
                                     std::span<const std::vector<std::uint8_t>> kept,
                                     std::span<const std::uint8_t> data)
{
    constexpr std::size_t kStored = 65535;  // most bytes of a stored block
    const std::size_t blocks = (data.size() + kStored - 1) / kStored;
    const std::size_t stream = 2 + 5 * blocks + data.size() + 4;
    std::size_t kept_bytes = 0;
    for (const std::vector<std::uint8_t>& chunk : kept) kept_bytes += chunk.size();
    std::vector<std::uint8_t> png;
    try {
        png.reserve(kPngSignatureBytes + 25 + kept_bytes + kChunkFrame + stream + kChunkFrame);
    } catch (const std::bad_alloc&) {
        return {};
    }
    prefer_large_pages(png.data(), png.capacity());
    png.assign(std::begin(kPngSignature), std::end(kPngSignature));
    put_u32_big_endian(png, 13);
    png.insert(png.end(), {'I', 'H', 'D', 'R'});
    png.insert(png.end(), ihdr.begin(), ihdr.end());
    put_u32_big_endian(png, 0);
    for (const std::vector<std::uint8_t>& chunk : kept) png.insert(png.end(), chunk.begin(), chunk.end());
    put_u32_big_endian(png, static_cast<std::uint32_t>(stream));
    png.insert(png.end(), {'I', 'D', 'A', 'T', 0x78, 0x01});
    for (std::size_t at = 0; at < data.size(); at += kStored) {
        const auto length = static_cast<std::uint16_t>(std::min(data.size() - at, kStored));
        const auto last = static_cast<std::uint8_t>(at + length == data.size() ? 1 : 0);
        const auto inverse = static_cast<std::uint16_t>(~length);
        png.insert(png.end(),
                   {last, static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                    static_cast<std::uint8_t>(inverse), static_cast<std::uint8_t>(inverse >> 8)});
        png.insert(png.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
    put_u32_big_endian(png, 0);  // Adler-32
    put_u32_big_endian(png, 0);  // CRC
    put_u32_big_endian(png, 0);
    png.insert(png.end(), {'I', 'E', 'N', 'D'});
    put_u32_big_endian(png, 0);
    return png;
}

// The chunks stb reads of a file, copied, so that the file may go before
// a PNG is made of them; small in any file stb takes.
struct kept_chunks {
    std::array<std::uint8_t, 13> ihdr{};
    std::vector<std::vector<std::uint8_t>> chunks;  // PLTE, tRNS
};

kept_chunks kept_of(std::span<const std::uint8_t> file, const chunk_walk& walk)
{
    kept_chunks kept;
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(walk.header_at), kept.ihdr.size(),
                kept.ihdr.begin());
    for (const auto& chunk : walk.kept) kept.chunks.emplace_back(chunk.begin(), chunk.end());
    return kept;
}

// The PNG stb is given of a file whose data are inflated already (freed on
// the way), stored: stb would otherwise inflate them a second time, which
// takes as long as all the rest of reading a photo. With `high_bytes` its
// samples of 16 bits become 8: the data shrink in place to their high
// bytes before the PNG is made, so the two are never held at full size.
std::vector<std::uint8_t> inflated_png(const png_header& header, kept_chunks kept, inflated_data data,
                                       bool high_bytes)
{
    std::size_t size = data.size;
    if (high_bytes) {
        constexpr std::size_t kDepthAt = 8;  // in IHDR's data
        kept.ihdr[kDepthAt] = 8;
        size = keep_high_bytes(header, data.bytes.get());
        // realloc keeps the bytes where it cannot shrink the block.
        if (void* smaller = std::realloc(data.bytes.get(), size)) {
            (void)data.bytes.release();
            data.bytes.reset(static_cast<std::uint8_t*>(smaller));
        }
    }
    return stored_png(kept.ihdr, kept.chunks, {data.bytes.get(), size});
}

// True when no pixel can be transparent: a colour type without alpha (0
// gray, 2 RGB, 3 palette; IHDR's byte 25) and no tRNS chunk before IDAT.
// Such a picture is decoded to three channels, a quarter less memory, with
// the same values: alpha 255 leaves every channel as it is.
bool opaque(std::span<const std::uint8_t> file)
{
    if (file.size() <= kPngColourTypeAt) return false;
    const std::uint8_t colour_type = file[kPngColourTypeAt];
    if (colour_type != 0 && colour_type != 2 && colour_type != 3) return false;
    constexpr std::uint8_t kTrns[] = {'t', 'R', 'N', 'S'};
    constexpr std::uint8_t kData[] = {'I', 'D', 'A', 'T'};
    std::size_t at = kPngSignatureBytes;
    while (file.size() - at >= 12) {
        const auto type = file.begin() + static_cast<std::ptrdiff_t>(at + 4);
        if (std::equal(std::begin(kTrns), std::end(kTrns), type)) return false;
        if (std::equal(std::begin(kData), std::end(kData), type)) return true;
        const std::uint32_t length = png_u32_at(file, at);
        if (length > file.size() - at - 12) return false;
        at += 12 + length;
    }
    return false;
}

// The file as stb reads it: its bytes up to the end of IEND, handed out in
// order through stb's callbacks. A file given up by the caller (`owner`) is
// freed once its last byte is handed out: stb has then copied the image
// data into its own buffer, so the file is gone before the pixels it
// inflates and expands are allocated.
struct png_source {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    std::vector<std::uint8_t>* owner = nullptr;
};

void hand_out(png_source& source, std::size_t count)
{
    source.at += count;
    if (source.at < source.bytes.size() || source.owner == nullptr) return;
    std::vector<std::uint8_t>().swap(*source.owner);
    source = {};
}

int read_source(void* user, char* data, int size)
{
    png_source& source = *static_cast<png_source*>(user);
    const std::size_t count = std::min(static_cast<std::size_t>(size), source.bytes.size() - source.at);
    std::copy_n(source.bytes.data() + source.at, count, data);
    hand_out(source, count);
    return static_cast<int>(count);
}

// stb skips ahead only (it handles a negative count itself).
void skip_source(void* user, int count)
{
    png_source& source = *static_cast<png_source*>(user);
    hand_out(source, std::min(static_cast<std::size_t>(count), source.bytes.size() - source.at));
}

int source_at_end(void* user)
{
    const png_source& source = *static_cast<const png_source*>(user);
    return source.at == source.bytes.size() ? 1 : 0;
}

// Decodes `file` with stb, which has passed every check, into `wanted`
// channels (3, or 4 with alpha).
decoded_picture decode_with_stb(std::span<const std::uint8_t> file, std::vector<std::uint8_t>* owner,
                                int wanted, std::uint8_t background)
{
    // Any failure now, a short file included, is a fault of the data, or
    // memory stb could not get.
    png_source source{file, 0, owner};
    constexpr stbi_io_callbacks kCallbacks{read_source, skip_source, source_at_end};
    forget_stb_failure();
    int width = 0, height = 0, channels = 0;
    const std::unique_ptr<stbi_uc, stb_free> rgba(
        stbi_load_from_callbacks(&kCallbacks, &source, &width, &height, &channels, wanted));
    if (!rgba)
        return refused(stb_ran_out_of_memory() ? picture_error::out_of_memory : picture_error::malformed);

    decoded_picture result;
    const std::size_t pixels =
        std::size_t{static_cast<std::uint32_t>(width)} * static_cast<std::uint32_t>(height);
    try {
        // Three channels are the picture as it is: copied in one pass,
        // without first filling the vector with zeros. Reserved first, so
        // the advice comes before the first touch.
        result.picture.rgb.reserve(pixels * 3);
        prefer_large_pages(result.picture.rgb.data(), pixels * 3);
        if (wanted == 3) {
            result.picture.rgb.assign(rgba.get(), rgba.get() + pixels * 3);
        } else {
            result.picture.rgb.resize(pixels * 3);
        }
    } catch (const std::bad_alloc&) {
        return refused(picture_error::out_of_memory);
    }
    result.picture.width = static_cast<std::uint32_t>(width);
    result.picture.height = static_cast<std::uint32_t>(height);
    if (wanted == 3) return result;
    // Opaque pixels, nearly all of most pictures, are copied: the formula
    // gives the channel itself for alpha 255. Rows are shared among the cores.
    const std::uint32_t row_pixels = result.picture.width;
    for_row_ranges(result.picture.height, row_pixels, [&](std::uint32_t first, std::uint32_t end) {
        const stbi_uc* in = rgba.get() + std::size_t{first} * row_pixels * kRgba;
        std::uint8_t* out = result.picture.rgb.data() + std::size_t{first} * row_pixels * 3;
        for (std::size_t i = std::size_t{first} * row_pixels; i < std::size_t{end} * row_pixels;
             ++i, in += kRgba, out += 3) {
            if (in[3] == 255) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                continue;
            }
            for (int c = 0; c < 3; ++c) out[c] = onto_background(in[c], in[3], background);
        }
    });
    return result;
}

decoded_picture decode_png(std::span<const std::uint8_t> file, std::vector<std::uint8_t>* owner,
                           std::uint8_t background)
{
    if (!has_png_signature(file)) return refused(picture_error::unknown_format);
    // stb_image counts bytes in an int.
    if (file.size() > INT_MAX) return refused(picture_error::too_large);
    const auto length = static_cast<int>(file.size());

    int width = 0, height = 0, channels = 0;
    if (stbi_info_from_memory(file.data(), length, &width, &height, &channels) == 0)
        return refused(picture_error::malformed);
    if (!within_size_limit(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)))
        return refused(picture_error::too_large);

    const chunk_walk walk = walk_chunks(file);
    if (walk.read_end == 0) return refused(picture_error::malformed);
    inflated_data data = inflate_data(file, walk);
    if (data.error != picture_error::none) return refused(data.error);
    const int wanted = opaque(file) ? 3 : kRgba;
    const png_header header = header_at(file, walk);
    const bool high_bytes = take_high_bytes(header, walk);
    if (!high_bytes && !walk.restorable) {
        data = {};  // stb inflates them again
        return decode_with_stb(file.first(walk.read_end), owner, wanted, background);
    }
    kept_chunks kept = kept_of(file, walk);
    if (owner != nullptr) std::vector<std::uint8_t>().swap(*owner);  // `file` is gone
    std::vector<std::uint8_t> png = inflated_png(header, std::move(kept), std::move(data), high_bytes);
    if (png.empty()) return refused(picture_error::out_of_memory);
    return decode_with_stb(png, &png, wanted, background);
}

}  // namespace

decoded_picture read_png(std::span<const std::uint8_t> file, std::uint8_t background)
{
    return decode_png(file, nullptr, background);
}

decoded_picture read_png(std::vector<std::uint8_t>&& file, std::uint8_t background)
{
    std::vector<std::uint8_t> held = std::move(file);
    return decode_png(held, &held, background);
}
