#include "image/formats/bmp_reader.h"

#include "image/formats/bmp_header.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <optional>
#include <vector>

namespace {

// One channel of a direct-colour pixel: its bits are (pixel & mask), the
// value (pixel & mask) >> shift runs from 0 to max. max 0: no such channel.
struct channel {
    std::uint32_t mask = 0;
    unsigned shift = 0;
    std::uint32_t max = 0;
};

// The picture's format as the headers give it: their fields, where the
// palette lies and how a direct-colour pixel holds its channels.
struct bmp_format {
    std::uint32_t header_size = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool top_down = false;
    unsigned bit_count = 0;
    std::uint32_t compression = kBmpRgb;
    std::uint32_t pixel_offset = 0;
    std::uint32_t colours_used = 0;
    std::size_t palette_at = 0;
    unsigned palette_entry_bytes = 4;   // B G R, and a fourth byte except in core headers
    std::array<channel, 4> channels{};  // R G B A
};

struct palette {
    std::vector<std::uint8_t> rgb;  // R G B per entry
    std::uint32_t entries = 0;
};

struct header_result {
    picture_error error = picture_error::none;
    bmp_format header;
};

header_result refused_header(picture_error error)
{
    return {error, {}};
}

decoded_picture refused(picture_error error)
{
    return {error, {}};
}

bool has_palette(const bmp_format& h)
{
    return h.bit_count <= 8;
}

bool has_masks(const bmp_format& h)
{
    return h.compression == kBmpBitfields || h.compression == kBmpAlphaBitfields;
}

channel channel_of(std::uint32_t mask)
{
    channel c;
    c.mask = mask;
    if (mask == 0) return c;
    while ((mask >> c.shift & 1u) == 0) ++c.shift;
    c.max = mask >> c.shift;
    return c;
}

// Masks must be runs of set bits, apart from each other, inside the pixel.
bool valid_masks(const std::array<channel, 4>& channels, unsigned bit_count)
{
    const std::uint64_t pixel_bits = (std::uint64_t{1} << bit_count) - 1;
    std::uint32_t seen = 0;
    for (const channel& c : channels) {
        if ((std::uint64_t{c.max} & (std::uint64_t{c.max} + 1)) != 0) return false;
        if ((c.mask & seen) != 0 || (c.mask & ~pixel_bits) != 0) return false;
        seen |= c.mask;
    }
    return true;
}

// The masks of direct-colour pixels: from the file for BI_BITFIELDS and
// BI_ALPHABITFIELDS, otherwise 5-5-5 for 16 bits and 8-8-8 (the fourth byte
// of 32 bits unused) for 24 and 32 bits.
picture_error read_masks(std::span<const std::uint8_t> file, bmp_format& h)
{
    std::array<std::uint32_t, 4> masks = {0xFF0000, 0xFF00, 0xFF, 0};
    if (h.bit_count == 16) masks = {0x7C00, 0x3E0, 0x1F, 0};
    if (has_masks(h)) {
        const bool with_alpha = h.compression == kBmpAlphaBitfields || h.header_size >= 56;
        const std::optional<bmp_masks> given = peek_bmp_masks(file, with_alpha ? 4 : 3);
        if (!given) return picture_error::truncated;
        masks = given->masks;
        h.palette_at = std::max(h.palette_at, given->end);
    }
    for (std::size_t i = 0; i < masks.size(); ++i) h.channels[i] = channel_of(masks[i]);
    return valid_masks(h.channels, h.bit_count) ? picture_error::none : picture_error::invalid_masks;
}

// The compression must fit the bit count; the embedded formats are named
// before the bit count is judged, since they leave it 0.
picture_error check_compression(const bmp_format& h)
{
    if (h.header_size == kBmpOs2Header && h.compression == kBmpBitfields) return picture_error::huffman;
    if (h.header_size == kBmpOs2Header && h.compression == kBmpJpeg)
        return picture_error::unsupported_compression;
    if (h.compression == kBmpJpeg) return picture_error::embedded_jpeg;
    if (h.compression == kBmpPng) return picture_error::embedded_png;
    if (h.compression == kBmpBitfields && h.bit_count == 1) return picture_error::huffman;
    switch (h.bit_count) {
        case 1:
        case 2:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return picture_error::unsupported_depth;
    }
    switch (h.compression) {
        case kBmpRgb:
            return picture_error::none;
        case kBmpRle8:
            return h.bit_count == 8 ? picture_error::none : picture_error::malformed;
        case kBmpRle4:
            return h.bit_count == 4 ? picture_error::none : picture_error::malformed;
        case kBmpBitfields:
        case kBmpAlphaBitfields:
            return h.bit_count >= 16 ? picture_error::none : picture_error::malformed;
        default:
            return picture_error::unsupported_compression;
    }
}

header_result read_header(std::span<const std::uint8_t> file)
{
    if (!has_bmp_signature(file)) return refused_header(picture_error::unknown_format);
    const std::optional<std::uint32_t> header_size = peek_bmp_info_size(file);
    if (!header_size) return refused_header(picture_error::truncated);
    if (!is_known_bmp_header(*header_size)) return refused_header(picture_error::unsupported_header);
    if (file.size() < kBmpFileHeaderBytes + *header_size) return refused_header(picture_error::truncated);
    const std::optional<bmp_header_fields> fields = peek_bmp_header(file);
    if (!fields) return refused_header(picture_error::truncated);
    if (!fields->size.valid) return refused_header(picture_error::malformed);

    header_result result;
    bmp_format& h = result.header;
    h.header_size = *header_size;
    h.width = fields->size.width;
    h.height = fields->size.height;
    h.top_down = fields->size.top_down;
    h.bit_count = fields->bit_count;
    h.compression = fields->compression;
    h.pixel_offset = fields->pixel_offset;
    h.colours_used = fields->colours_used;
    h.palette_at = kBmpFileHeaderBytes + *header_size;
    if (*header_size == kBmpCoreHeader) h.palette_entry_bytes = 3;
    if (const picture_error e = check_compression(h); e != picture_error::none) return refused_header(e);
    if (!has_palette(h)) {
        if (const picture_error e = read_masks(file, h); e != picture_error::none) return refused_header(e);
    }
    if (!within_size_limit(h.width, h.height)) return refused_header(picture_error::too_large);
    return result;
}

// A palette of colours_used entries (0: all 2^bits), never more than 2^bits,
// since no index could reach the rest; core headers always have 2^bits.
picture_error read_palette(std::span<const std::uint8_t> file, const bmp_format& h, palette& p)
{
    const std::uint32_t full = 1u << h.bit_count;
    p.entries =
        h.colours_used == 0 || h.header_size == kBmpCoreHeader ? full : std::min(h.colours_used, full);
    const std::uint64_t end = h.palette_at + std::uint64_t{p.entries} * h.palette_entry_bytes;
    if (end > file.size()) return picture_error::truncated;
    p.rgb.resize(std::size_t{p.entries} * 3);
    for (std::uint32_t i = 0; i < p.entries; ++i) {
        const std::uint8_t* entry = file.data() + h.palette_at + std::size_t{i} * h.palette_entry_bytes;
        p.rgb[3 * i] = entry[2];
        p.rgb[3 * i + 1] = entry[1];
        p.rgb[3 * i + 2] = entry[0];
    }
    return picture_error::none;
}

// Stored rows are padded to whole 32-bit words.
std::uint64_t stride_of(const bmp_format& h)
{
    return (std::uint64_t{h.width} * h.bit_count + 31) / 32 * 4;
}

bool has_pixels(const bmp_format& h)
{
    return h.width > 0 && h.height > 0;
}

// The last row need not be followed by its fill, as long as its pixels are
// all there. RLE data runs from the offset to the end of the file.
bool pixels_inside(std::span<const std::uint8_t> file, const bmp_format& h)
{
    if (!has_pixels(h)) return true;
    if (h.compression == kBmpRle8 || h.compression == kBmpRle4) return h.pixel_offset <= file.size();
    const std::uint64_t last_row = (std::uint64_t{h.width} * h.bit_count + 7) / 8;
    return h.pixel_offset + stride_of(h) * (h.height - 1) + last_row <= file.size();
}

// Picture row of the stored row `stored`: bottom-up files store the bottom
// row first.
std::uint32_t picture_row(const bmp_format& h, std::uint32_t stored)
{
    return h.top_down ? stored : h.height - 1 - stored;
}

std::uint8_t to_8_bits(std::uint32_t pixel, const channel& c)
{
    const std::uint32_t value = (pixel & c.mask) >> c.shift;
    if (c.max == 0) return 0;  // no bits for the channel: it is dark
    if (c.max == 255) return static_cast<std::uint8_t>(value);
    return static_cast<std::uint8_t>((std::uint64_t{value} * 255 + c.max / 2) / c.max);
}

void put_direct_row(const std::uint8_t* src, const bmp_format& h, std::uint8_t background, std::uint8_t* out)
{
    const unsigned bytes = h.bit_count / 8;
    const channel& alpha = h.channels[3];
    for (std::uint32_t x = 0; x < h.width; ++x, src += bytes, out += 3) {
        std::uint32_t pixel = 0;
        for (unsigned i = 0; i < bytes; ++i) pixel |= std::uint32_t{src[i]} << (8 * i);
        if (alpha.max == 0) {
            for (unsigned i = 0; i < 3; ++i) out[i] = to_8_bits(pixel, h.channels[i]);
        } else {
            const std::uint8_t a = to_8_bits(pixel, alpha);
            for (unsigned i = 0; i < 3; ++i)
                out[i] = onto_background(to_8_bits(pixel, h.channels[i]), a, background);
        }
    }
}

void put_colour(const palette& p, std::uint32_t index, std::uint8_t* out)
{
    std::copy_n(p.rgb.data() + std::size_t{index} * 3, 3, out);
}

// Palette indexes are packed from the most significant bit of each byte.
bool put_indexed_row(const std::uint8_t* src, const bmp_format& h, const palette& p, std::uint8_t* out)
{
    const unsigned bits = h.bit_count;
    const unsigned index_mask = (1u << bits) - 1;
    for (std::uint32_t x = 0; x < h.width; ++x, out += 3) {
        const std::size_t bit = std::size_t{x} * bits;
        const unsigned index = src[bit / 8] >> (8 - bits - bit % 8) & index_mask;
        if (index >= p.entries) return false;
        put_colour(p, index, out);
    }
    return true;
}

picture_error decode_rows(std::span<const std::uint8_t> file, const bmp_format& h, const palette& p,
                          std::uint8_t background, rgb_picture& picture)
{
    const std::uint64_t stride = stride_of(h);
    for (std::uint32_t stored = 0; stored < h.height; ++stored) {
        const std::uint8_t* src = file.data() + static_cast<std::size_t>(h.pixel_offset + stored * stride);
        std::uint8_t* out = picture.rgb.data() + std::size_t{picture_row(h, stored)} * h.width * 3;
        if (!has_palette(h)) {
            put_direct_row(src, h, background, out);
        } else if (!put_indexed_row(src, h, p, out)) {
            return picture_error::palette_index;
        }
    }
    return picture_error::none;
}

// Where an RLE stream writes next: column x of stored row y. Runs that
// reach past the end of a row are cut there; a move below the last row
// ends the picture.
struct rle_cursor {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
};

bool put_rle_pixel(const bmp_format& h, const palette& p, unsigned index, rle_cursor& at,
                   rgb_picture& picture)
{
    if (at.x >= h.width) return true;
    if (index >= p.entries) return false;
    put_colour(p, index, picture.rgb.data() + (std::size_t{picture_row(h, at.y)} * h.width + at.x) * 3);
    ++at.x;
    return true;
}

// Index `i` of a run: RLE8 repeats the byte, RLE4 alternates its high and
// low nibble.
unsigned run_index(const bmp_format& h, unsigned value, unsigned i)
{
    if (h.compression == kBmpRle8) return value;
    return i % 2 == 0 ? value >> 4 : value & 0x0F;
}

// Index `i` of an absolute run starting at `data`: one byte each for RLE8,
// two nibbles a byte, high first, for RLE4.
unsigned absolute_index(const bmp_format& h, const std::uint8_t* data, unsigned i)
{
    if (h.compression == kBmpRle8) return data[i];
    return run_index(h, data[i / 2], i);
}

// The stream is pairs of bytes: (n > 0, v) is a run of n pixels from v;
// (0, 0) ends the row, (0, 1) the picture, (0, 2, dx, dy) moves right and
// down, (0, n >= 3) is followed by n literal indexes, padded to 16 bits.
// A stream that ends before its end code and its last row is refused.
picture_error decode_rle(std::span<const std::uint8_t> file, const bmp_format& h, const palette& p,
                         rgb_picture& picture)
{
    const std::span<const std::uint8_t> data = file.subspan(h.pixel_offset);
    std::size_t pos = 0;
    rle_cursor at;
    while (at.y < h.height) {
        if (data.size() - pos < 2) return picture_error::truncated;
        const unsigned count = data[pos];
        const unsigned value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            for (unsigned i = 0; i < count; ++i) {
                if (!put_rle_pixel(h, p, run_index(h, value, i), at, picture))
                    return picture_error::palette_index;
            }
        } else if (value == 0) {
            at = {0, at.y + 1};
        } else if (value == 1) {
            return picture_error::none;
        } else if (value == 2) {
            if (data.size() - pos < 2) return picture_error::truncated;
            at.x = std::min(at.x + data[pos], h.width);
            at.y += data[pos + 1];
            pos += 2;
        } else {
            const std::size_t bytes = h.compression == kBmpRle8 ? value : (value + 1) / 2;
            if (data.size() - pos < bytes) return picture_error::truncated;
            for (unsigned i = 0; i < value; ++i) {
                if (!put_rle_pixel(h, p, absolute_index(h, data.data() + pos, i), at, picture))
                    return picture_error::palette_index;
            }
            pos = std::min(pos + bytes + bytes % 2, data.size());
        }
    }
    return picture_error::none;
}

}  // namespace

decoded_picture read_bmp(std::span<const std::uint8_t> file, std::uint8_t background)
{
    const header_result read = read_header(file);
    if (read.error != picture_error::none) return refused(read.error);
    const bmp_format& h = read.header;

    palette p;
    if (has_palette(h)) {
        if (const picture_error e = read_palette(file, h, p); e != picture_error::none) return refused(e);
    }
    if (!pixels_inside(file, h)) return refused(picture_error::truncated);

    decoded_picture result;
    const bool rle = h.compression == kBmpRle8 || h.compression == kBmpRle4;
    try {
        // RLE streams may leave pixels unwritten: those show the background.
        result.picture.rgb.assign(std::size_t{h.width} * h.height * 3, rle ? background : std::uint8_t{0});
    } catch (const std::bad_alloc&) {
        return refused(picture_error::out_of_memory);
    }
    result.picture.width = h.width;
    result.picture.height = h.height;
    if (!has_pixels(h)) return result;

    const picture_error e =
        rle ? decode_rle(file, h, p, result.picture) : decode_rows(file, h, p, background, result.picture);
    if (e != picture_error::none) return refused(e);
    return result;
}
