#include "image/png_reader.h"

#include "image/png_header.h"
#include "system/parallel_rows.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <climits>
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

// A chunk is u32 length (big-endian), 4-byte type, data, u32 CRC. stb_image
// reserves room for a chunk's data by its declared length before it looks
// whether the file holds as much, so a few bytes could make it ask for
// gigabytes: every chunk before IEND must lie inside the file. Gives the
// offset just past IEND's CRC, or the file's end if the CRC is cut off: stb
// reads nothing beyond it and needs no more than IEND's type. 0 when a chunk
// reaches past the file or there is no IEND (stb would refuse that too).
std::size_t end_of_chunks(std::span<const std::uint8_t> file)
{
    constexpr std::size_t kChunkFrame = 12;  // length, type and CRC
    constexpr std::uint8_t kEnd[] = {'I', 'E', 'N', 'D'};
    std::size_t at = kPngSignatureBytes;
    while (file.size() - at >= 8) {
        if (std::equal(std::begin(kEnd), std::end(kEnd), file.begin() + static_cast<std::ptrdiff_t>(at + 4)))
            return std::min(at + kChunkFrame, file.size());
        const std::uint32_t length = png_u32_at(file, at);
        if (file.size() - at < kChunkFrame || length > file.size() - at - kChunkFrame) return 0;
        at += kChunkFrame + length;
    }
    return 0;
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

    const std::size_t read_end = end_of_chunks(file);
    if (read_end == 0) return refused(picture_error::malformed);

    // Any failure now, a short file included, is a fault of the data: stb
    // keeps no reason we could tell apart.
    const int wanted = opaque(file) ? 3 : kRgba;
    png_source source{file.first(read_end), 0, owner};
    constexpr stbi_io_callbacks kCallbacks{read_source, skip_source, source_at_end};
    const std::unique_ptr<stbi_uc, stb_free> rgba(
        stbi_load_from_callbacks(&kCallbacks, &source, &width, &height, &channels, wanted));
    if (!rgba) return refused(picture_error::malformed);

    decoded_picture result;
    const std::size_t pixels =
        std::size_t{static_cast<std::uint32_t>(width)} * static_cast<std::uint32_t>(height);
    try {
        // Three channels are the picture as it is: copied in one pass,
        // without first filling the vector with zeros.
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
