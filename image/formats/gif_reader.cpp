#include "image/formats/gif_reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kSignatureBytes = 6;
constexpr std::size_t kScreenEnd = 13;       // signature and screen descriptor
constexpr std::size_t kImageFieldBytes = 9;  // left, top, width, height, flags
constexpr std::uint8_t kExtension = 0x21;
constexpr std::uint8_t kImage = 0x2C;
constexpr std::uint8_t kGraphicControl = 0xF9;
constexpr std::uint8_t kHasColourTable = 0x80;  // in the screen's and an image's flags
constexpr std::uint8_t kInterlaced = 0x40;      // an image's flags
constexpr std::uint8_t kHasTransparent = 0x01;  // graphic control flags
constexpr unsigned kLzwMaxBits = 12;
constexpr unsigned kLzwCodes = 1u << kLzwMaxBits;

// Disposal methods, graphic control flags bits 4..2.
constexpr unsigned kRestoreBackground = 2;
constexpr unsigned kRestorePrevious = 3;

// Both browsers show a delay of 0 or 1 hundredth (or none) as 100 ms.
constexpr std::uint32_t kShortDelayMs = 100;

std::uint32_t u16_at(std::span<const std::uint8_t> file, std::size_t at)
{
    return static_cast<std::uint32_t>(file[at] | file[at + 1] << 8);
}

// Entries of a colour table whose size field (bits 2..0) is `flags`'s.
unsigned table_entries(std::uint8_t flags)
{
    return 2u << (flags & 7u);
}

struct graphic_control {
    unsigned disposal = 0;
    bool has_transparent = false;
    std::uint8_t transparent = 0;
    std::uint32_t delay_ms = kShortDelayMs;
};

graphic_control control_of(std::span<const std::uint8_t> fields)
{
    graphic_control control;
    const unsigned disposal = fields[0] >> 2 & 7u;
    control.disposal = disposal == 4 ? kRestorePrevious : disposal > 4 ? 0 : disposal;
    control.has_transparent = (fields[0] & kHasTransparent) != 0;
    const std::uint32_t hundredths = u16_at(fields, 1);
    control.delay_ms = hundredths <= 1 ? kShortDelayMs : hundredths * 10;
    control.transparent = fields[3];
    return control;
}

struct gif_image {
    std::uint32_t left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    std::span<const std::uint8_t> palette;  // R G B entries
    unsigned min_code_bits = 0;
    std::size_t data_at = 0;  // the first sub-block's size byte
    graphic_control control;
};

struct gif_screen {
    std::uint32_t width = 0, height = 0;
};

// Steps over sub-blocks from `at` up to and past their terminator; false
// when the file ends first.
bool skip_sub_blocks(std::span<const std::uint8_t> file, std::size_t& at)
{
    for (;;) {
        if (at >= file.size()) return false;
        const std::size_t size = file[at++];
        if (size == 0) return true;
        if (file.size() - at < size) return false;
        at += size;
    }
}

// An error, or whether to go on with the next image.
struct walk_step {
    picture_error error = picture_error::none;
    bool stop = false;
};

// Reads the screen, then calls `on_image` (gif_image -> walk_step) for each
// image in file order, until the trailer or a refusal.
template <typename OnImage>
picture_error walk_gif(std::span<const std::uint8_t> file, gif_screen& screen, OnImage&& on_image)
{
    if (file.size() < kScreenEnd) return picture_error::truncated;
    screen.width = u16_at(file, 6);
    screen.height = u16_at(file, 8);
    if (screen.width == 0 || screen.height == 0) return picture_error::malformed;
    std::size_t at = kScreenEnd;
    std::span<const std::uint8_t> global;
    if ((file[10] & kHasColourTable) != 0) {
        const std::size_t bytes = 3 * std::size_t{table_entries(file[10])};
        if (file.size() - at < bytes) return picture_error::truncated;
        global = file.subspan(at, bytes);
        at += bytes;
    }
    graphic_control control;
    for (;;) {
        if (at >= file.size()) return picture_error::truncated;
        const std::uint8_t introducer = file[at++];
        if (introducer == kExtension) {
            if (at >= file.size()) return picture_error::truncated;
            const bool graphic = file[at++] == kGraphicControl;
            // A graphic control's four bytes open its first sub-block; a
            // shorter one says nothing.
            if (graphic && at < file.size() && file[at] >= 4 && file.size() - at > 4)
                control = control_of(file.subspan(at + 1, 4));
            if (!skip_sub_blocks(file, at)) return picture_error::truncated;
            continue;
        }
        if (introducer != kImage) return picture_error::none;  // the trailer (3Bh), or taken as one
        if (file.size() - at < kImageFieldBytes) return picture_error::truncated;
        gif_image image;
        image.left = u16_at(file, at);
        image.top = u16_at(file, at + 2);
        image.width = u16_at(file, at + 4);
        image.height = u16_at(file, at + 6);
        const std::uint8_t flags = file[at + 8];
        at += kImageFieldBytes;
        image.interlaced = (flags & kInterlaced) != 0;
        image.palette = global;
        if ((flags & kHasColourTable) != 0) {
            const std::size_t bytes = 3 * std::size_t{table_entries(flags)};
            if (file.size() - at < bytes) return picture_error::truncated;
            image.palette = file.subspan(at, bytes);
            at += bytes;
        }
        if (at >= file.size()) return picture_error::truncated;
        image.min_code_bits = file[at++];
        image.data_at = at;
        if (!skip_sub_blocks(file, at)) return picture_error::truncated;
        if (image.left + image.width > screen.width || image.top + image.height > screen.height)
            return picture_error::frame_outside_screen;
        if (image.palette.empty() || image.min_code_bits < 2 || image.min_code_bits > 8)
            return picture_error::malformed;
        image.control = std::exchange(control, graphic_control{});
        const walk_step step = on_image(image);
        if (step.error != picture_error::none) return step.error;
        if (step.stop) return picture_error::none;
    }
}

// The bytes of an image's sub-blocks one after another; -1 after the last.
// The walk has checked that they lie within the file.
struct sub_block_bytes {
    std::span<const std::uint8_t> file;
    std::size_t at = 0;
    std::size_t left_in_block = 0;
    bool ended = false;

    int next()
    {
        while (left_in_block == 0) {
            if (ended) return -1;
            left_in_block = file[at++];
            ended = left_in_block == 0;
            if (ended) return -1;
        }
        --left_in_block;
        return file[at++];
    }
};

// The LZW string table: each code a prefix code and a last index, with the
// first index and the length kept so that a string is written in place.
struct lzw_table {
    std::array<std::uint16_t, kLzwCodes> prefix{};
    std::array<std::uint8_t, kLzwCodes> last{};
    std::array<std::uint8_t, kLzwCodes> first{};
    std::array<std::uint16_t, kLzwCodes> length{};
};

// Writes code's string at indices[out...], as far as they go.
void write_string(const lzw_table& table, unsigned code, std::vector<std::uint8_t>& indices, std::size_t& out)
{
    const std::size_t length = table.length[code];
    for (std::size_t i = length; i-- > 0;) {
        if (out + i < indices.size()) indices[out + i] = table.last[code];
        code = table.prefix[code];
    }
    out += length;
}

// Decodes the image's LZW codes into `indices` (width x height, in the
// order stored), setting `filled` to how many it reached; false for a code
// not yet defined. Codes are read least significant bit first; their width starts
// at min_code_bits + 1 and grows when the next code to define needs
// another bit, up to 12, where the table stops growing until a clear code.
bool decode_lzw(std::span<const std::uint8_t> file, const gif_image& image,
                std::vector<std::uint8_t>& indices, std::size_t& filled)
{
    auto table = std::make_unique<lzw_table>();
    const unsigned clear = 1u << image.min_code_bits, end = clear + 1;
    for (unsigned code = 0; code < clear; ++code) {
        table->last[code] = table->first[code] = static_cast<std::uint8_t>(code);
        table->length[code] = 1;
    }
    sub_block_bytes input{file, image.data_at};
    unsigned width = image.min_code_bits + 1, next = clear + 2;
    int previous = -1;
    std::uint32_t bits = 0;
    unsigned bit_count = 0;
    std::size_t out = 0;
    while (out < indices.size()) {
        for (; bit_count < width; bit_count += 8) {
            const int byte = input.next();
            if (byte < 0) {
                filled = std::min(out, indices.size());
                return true;
            }
            bits |= static_cast<std::uint32_t>(byte) << bit_count;
        }
        const unsigned code = bits & ((1u << width) - 1);
        bits >>= width;
        bit_count -= width;
        if (code == clear) {
            width = image.min_code_bits + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end) break;
        if (previous < 0) {
            if (code >= clear) return false;
            write_string(*table, code, indices, out);
            previous = static_cast<int>(code);
            continue;
        }
        const auto before = static_cast<unsigned>(previous);
        if (code > next || (code == next && next == kLzwCodes)) return false;
        if (next < kLzwCodes) {
            // For code == next (the string the encoder has just made) its
            // last index is its own first, which is the previous string's.
            table->prefix[next] = static_cast<std::uint16_t>(before);
            table->first[next] = table->first[before];
            table->last[next] = table->first[code == next ? before : code];
            table->length[next] = static_cast<std::uint16_t>(table->length[before] + 1);
            ++next;
        }
        write_string(*table, code, indices, out);
        if (next == 1u << width && width < kLzwMaxBits) ++width;
        previous = static_cast<int>(code);
    }
    filled = std::min(out, indices.size());
    return true;
}

// The screen row of each stored row: interlaced images store every 8th row
// from 0, every 8th from 4, every 4th from 2, then every 2nd from 1.
std::vector<std::uint32_t> row_order(const gif_image& image)
{
    std::vector<std::uint32_t> rows;
    rows.reserve(image.height);
    if (!image.interlaced) {
        for (std::uint32_t y = 0; y < image.height; ++y) rows.push_back(y);
        return rows;
    }
    constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 4> passes{{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
    for (const auto& [start, step] : passes) {
        for (std::uint32_t y = start; y < image.height; y += step) rows.push_back(y);
    }
    return rows;
}

// The screen as the viewer sees it, R G B A a pixel, and what disposal
// needs of it.
struct gif_canvas {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    std::vector<std::uint8_t> saved;  // the rectangle before the image, for disposal 3

    std::size_t offset(std::uint32_t x, std::uint32_t y) const { return (std::size_t{y} * width + x) * 4; }
};

// Copies the image's rectangle of the canvas to or from `saved`.
void save_rectangle(gif_canvas& canvas, const gif_image& image)
{
    const std::size_t row_bytes = std::size_t{image.width} * 4;
    canvas.saved.resize(row_bytes * image.height);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const auto from =
            canvas.rgba.begin() + static_cast<std::ptrdiff_t>(canvas.offset(image.left, image.top + y));
        std::copy(from, from + static_cast<std::ptrdiff_t>(row_bytes),
                  canvas.saved.begin() + static_cast<std::ptrdiff_t>(row_bytes * y));
    }
}

void restore_rectangle(gif_canvas& canvas, const gif_image& image)
{
    const std::size_t row_bytes = std::size_t{image.width} * 4;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const auto from = canvas.saved.begin() + static_cast<std::ptrdiff_t>(row_bytes * y);
        std::copy(
            from, from + static_cast<std::ptrdiff_t>(row_bytes),
            canvas.rgba.begin() + static_cast<std::ptrdiff_t>(canvas.offset(image.left, image.top + y)));
    }
}

void clear_rectangle(gif_canvas& canvas, const gif_image& image)
{
    const std::size_t row_bytes = std::size_t{image.width} * 4;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const auto from =
            canvas.rgba.begin() + static_cast<std::ptrdiff_t>(canvas.offset(image.left, image.top + y));
        std::fill(from, from + static_cast<std::ptrdiff_t>(row_bytes), std::uint8_t{0});
    }
}

// Draws the first `filled` stored pixels of `indices` onto the canvas.
void draw_image(gif_canvas& canvas, const gif_image& image, std::span<const std::uint8_t> indices,
                std::size_t filled)
{
    const std::vector<std::uint32_t> rows = row_order(image);
    const std::size_t entries = image.palette.size() / 3;
    for (std::size_t k = 0; k < filled; ++k) {
        const std::uint8_t index = indices[k];
        if (image.control.has_transparent && index == image.control.transparent) continue;
        const auto x = static_cast<std::uint32_t>(k % image.width);
        const std::uint32_t y = rows[k / image.width];
        std::uint8_t* pixel = canvas.rgba.data() + canvas.offset(image.left + x, image.top + y);
        for (std::size_t c = 0; c < 3; ++c) pixel[c] = index < entries ? image.palette[3 * index + c] : 0;
        pixel[3] = 255;
    }
}

rgb_picture picture_of(const gif_canvas& canvas, std::uint8_t background)
{
    rgb_picture picture{canvas.width, canvas.height, {}};
    picture.rgb.resize(std::size_t{canvas.width} * canvas.height * 3);
    for (std::size_t i = 0, o = 0; i < canvas.rgba.size(); i += 4, o += 3) {
        const unsigned alpha = canvas.rgba[i + 3];
        for (std::size_t c = 0; c < 3; ++c)
            picture.rgb[o + c] = onto_background(canvas.rgba[i + c], alpha, background);
    }
    return picture;
}

// Draws `image`, hands the frame to `take`, then disposes of the image.
template <typename Take>
walk_step play_image(std::span<const std::uint8_t> file, gif_canvas& canvas, const gif_image& image,
                     std::uint8_t background, Take&& take)
{
    if (image.control.disposal == kRestorePrevious) save_rectangle(canvas, image);
    std::vector<std::uint8_t> indices(std::size_t{image.width} * image.height);
    std::size_t filled = 0;
    if (!indices.empty() && !decode_lzw(file, image, indices, filled))
        return {picture_error::malformed, false};
    draw_image(canvas, image, indices, filled);
    const bool more = take(picture_of(canvas, background), image.control.delay_ms);
    if (image.control.disposal == kRestoreBackground) clear_rectangle(canvas, image);
    if (image.control.disposal == kRestorePrevious) restore_rectangle(canvas, image);
    return {picture_error::none, !more};
}

// Walks the file once without decoding: its screen, its number of frames,
// or the first refusal.
struct gif_outline {
    picture_error error = picture_error::none;
    gif_screen screen;
    std::uint64_t frames = 0;
    std::uint32_t longest_delay_ms = 0;
};

gif_outline outline_of(std::span<const std::uint8_t> file)
{
    gif_outline outline;
    outline.error = walk_gif(file, outline.screen, [&outline](const gif_image& image) {
        ++outline.frames;
        outline.longest_delay_ms = std::max(outline.longest_delay_ms, image.control.delay_ms);
        return walk_step{};
    });
    if (outline.error == picture_error::none && outline.frames == 0) outline.error = picture_error::no_frames;
    return outline;
}

// Plays the file, handing each frame to `take` (rgb_picture, delay ms ->
// false to stop); the file's outline has been checked.
template <typename Take>
picture_error play_gif(std::span<const std::uint8_t> file, const gif_screen& screen, std::uint8_t background,
                       Take&& take)
{
    gif_canvas canvas{screen.width, screen.height, {}, {}};
    canvas.rgba.assign(std::size_t{screen.width} * screen.height * 4, 0);
    gif_screen walked;
    return walk_gif(file, walked, [&](const gif_image& image) {
        return play_image(file, canvas, image, background, take);
    });
}

}  // namespace

bool has_gif_signature(std::span<const std::uint8_t> head)
{
    constexpr std::array<std::uint8_t, kSignatureBytes> kGif87a{'G', 'I', 'F', '8', '7', 'a'};
    constexpr std::array<std::uint8_t, kSignatureBytes> kGif89a{'G', 'I', 'F', '8', '9', 'a'};
    if (head.size() < kSignatureBytes) return false;
    // std::equal, not std::ranges::equal: the libc++ of Debian's Emscripten
    // has no ranges algorithms yet.
    const auto start = head.first(kSignatureBytes);
    return std::equal(start.begin(), start.end(), kGif87a.begin()) ||
           std::equal(start.begin(), start.end(), kGif89a.begin());
}

std::optional<gif_size> peek_gif_size(std::span<const std::uint8_t> head)
{
    if (!has_gif_signature(head) || head.size() < kGifSizeBytes) return std::nullopt;
    return gif_size{u16_at(head, 6), u16_at(head, 8)};
}

decoded_animation read_gif(std::span<const std::uint8_t> file, std::uint8_t background)
{
    if (!has_gif_signature(file)) return {picture_error::unknown_format, 0, 0, {}};
    const gif_outline outline = outline_of(file);
    picture_error error = outline.error;
    if (error == picture_error::none)
        error = animation_limit_error(outline.frames, outline.screen.width, outline.screen.height,
                                      outline.longest_delay_ms);
    if (error != picture_error::none) return {error, 0, 0, {}};
    try {
        decoded_animation animation{picture_error::none, outline.screen.width, outline.screen.height, {}};
        animation.frames.reserve(static_cast<std::size_t>(outline.frames));
        error = play_gif(file, outline.screen, background,
                         [&animation](rgb_picture picture, std::uint32_t delay) {
                             animation.frames.push_back({std::move(picture), delay});
                             return true;
                         });
        if (error != picture_error::none) return {error, 0, 0, {}};
        return animation;
    } catch (const std::bad_alloc&) {
        return {picture_error::out_of_memory, 0, 0, {}};
    }
}

decoded_picture read_gif_first_frame(std::span<const std::uint8_t> file, std::uint8_t background)
{
    if (!has_gif_signature(file)) return {picture_error::unknown_format, {}};
    const gif_outline outline = outline_of(file);
    picture_error error = outline.error;
    if (error == picture_error::none && !within_size_limit(outline.screen.width, outline.screen.height))
        error = picture_error::too_large;
    if (error != picture_error::none) return {error, {}};
    try {
        decoded_picture first;
        error = play_gif(file, outline.screen, background, [&first](rgb_picture picture, std::uint32_t) {
            first.picture = std::move(picture);
            return false;
        });
        if (error != picture_error::none) return {error, {}};
        return first;
    } catch (const std::bad_alloc&) {
        return {picture_error::out_of_memory, {}};
    }
}
