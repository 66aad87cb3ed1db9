#include "image/load_bmp.h"

#include "image/large_pages.h"
#include "image/luminance.h"
#include "image/parallel_rows.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>

namespace {

// The header fields read, as little-endian values at these file offsets.
constexpr std::size_t kOffBitsAt = 10;      // u32: first pixel row
constexpr std::size_t kWidthAt = 18;        // s32
constexpr std::size_t kHeightAt = 22;       // s32: negative = rows stored top-down
constexpr std::size_t kBitCountAt = 28;     // u16
constexpr std::size_t kCompressionAt = 30;  // u32: 0 = uncompressed
constexpr std::size_t kHeaderBytes = 34;    // every field read lies below this

constexpr std::uint32_t kBytesPerPixel = 3;  // B, G, R

// Rows are read in blocks of about this size; the luminance of a block is
// computed by all cores at once, so a block is large enough for each of
// them to have a good share.
constexpr std::size_t kReadBlock = std::size_t{8} << 20;

// Where a checked header says the pixels lie. Rows are stored one after the
// other from `pixel_offset`, each `stride` bytes apart (3 bytes a pixel, B G
// R, padded to a multiple of 4); the fill after the last row may be missing.
struct bmp_layout {
    bmp_error error = bmp_error::none;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool top_down = false;  // negative height: the first stored row is the top
    std::uint64_t pixel_offset = 0;
    std::uint32_t stride = 0;
};

// A file held in memory, read front to back: each take() is a view into it.
struct memory_source {
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;

    std::uint64_t size() const { return bytes.size(); }
    // The next `count` bytes, fewer only at the end.
    std::span<const std::uint8_t> take(std::size_t count)
    {
        const std::size_t taken = std::min(count, bytes.size() - position);
        const std::span<const std::uint8_t> view = bytes.subspan(position, taken);
        position += taken;
        return view;
    }
    bool seek(std::uint64_t offset)
    {
        if (offset > bytes.size()) return false;
        position = static_cast<std::size_t>(offset);
        return true;
    }
};

// A file on disk, read front to back through one block buffer: each take()
// is a view into that buffer, valid until the next call.
class file_source {
public:
    file_source(std::FILE* file, std::uint64_t size) : file_(file), size_(size) {}

    std::uint64_t size() const { return size_; }
    std::span<const std::uint8_t> take(std::size_t count)
    {
        if (count > capacity_) {
            buffer_.reset(new (std::nothrow) std::uint8_t[count]);
            capacity_ = buffer_ ? count : 0;
            if (!buffer_) return {};
        }
        const std::size_t got = std::fread(buffer_.get(), 1, count, file_);
        position_ += got;
        return {buffer_.get(), got};
    }
    // True when the file ends exactly at the size taken before it was read:
    // it did not grow while it was read.
    bool ends_at_size()
    {
        if (!seek(size_)) return false;
        std::uint8_t extra = 0;
        return std::fread(&extra, 1, 1, file_) == 0;
    }
    // Sequential reading needs no 64-bit seek, which 32-bit C libraries lack:
    // go back to the start if need be, then read up to the offset.
    bool seek(std::uint64_t offset)
    {
        if (offset < position_) {
            std::rewind(file_);
            position_ = 0;
        }
        while (position_ < offset) {
            const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(offset - position_, kReadBlock));
            if (take(step).size() != step) return false;
        }
        return true;
    }

private:
    std::FILE* file_;
    std::uint64_t size_;
    std::uint64_t position_ = 0;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t capacity_ = 0;
};

std::uint32_t u16_at(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return bytes[at] | static_cast<std::uint32_t>(bytes[at + 1]) << 8;
}

std::uint32_t u32_at(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return u16_at(bytes, at) | u16_at(bytes, at + 2) << 16;
}

std::int32_t s32_at(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::int32_t>(u32_at(bytes, at));
}

bmp_layout refused_layout(bmp_error error)
{
    bmp_layout layout;
    layout.error = error;
    return layout;
}

bmp_picture refused(bmp_error error)
{
    bmp_picture picture;
    picture.error = error;
    return picture;
}

bool has_pixels(const bmp_layout& layout)
{
    return layout.width > 0 && layout.height > 0;
}

std::size_t row_bytes(const bmp_layout& layout)
{
    return std::size_t{layout.width} * kBytesPerPixel;
}

// Only the fields the conversion needs are read; there is no test of the
// signature or the header size, so any file laid out like a 24-bit BMP is
// accepted.
bmp_layout check_header(std::span<const std::uint8_t> head, std::uint64_t file_size)
{
    if (head.size() < kHeaderBytes) return refused_layout(bmp_error::damaged);
    if (u32_at(head, kCompressionAt) != 0) return refused_layout(bmp_error::compressed);
    if (u16_at(head, kBitCountAt) != 24) return refused_layout(bmp_error::bit_depth);

    const std::int32_t width = s32_at(head, kWidthAt);
    const std::int32_t signed_height = s32_at(head, kHeightAt);
    if (width < 0 || signed_height == INT32_MIN) return refused_layout(bmp_error::damaged);

    bmp_layout layout;
    layout.top_down = signed_height < 0;
    layout.width = static_cast<std::uint32_t>(width);
    layout.height = static_cast<std::uint32_t>(layout.top_down ? -signed_height : signed_height);
    if (layout.width > kMaxDimension || layout.height > kMaxDimension)
        return refused_layout(bmp_error::too_large);

    // For 3-byte pixels the fill that pads a row to a multiple of 4 bytes is
    // exactly width mod 4 bytes. 64-bit sums cannot overflow here.
    layout.pixel_offset = u32_at(head, kOffBitsAt);
    layout.stride = layout.width * kBytesPerPixel + layout.width % 4;
    if (has_pixels(layout)) {
        const std::uint64_t end =
            layout.pixel_offset + std::uint64_t{layout.height - 1} * layout.stride + row_bytes(layout);
        if (end > file_size) return refused_layout(bmp_error::damaged);
    }
    return layout;
}

bmp_picture allocate_picture(const bmp_layout& layout)
{
    bmp_picture picture;
    const std::size_t cells = std::size_t{layout.width} * layout.height;
    try {
        // Reserved first, so the advice comes before the first touch.
        picture.pixel_array.reserve(cells);
        prefer_large_pages(picture.pixel_array.data(), cells * sizeof(std::uint16_t));
        picture.pixel_array.resize(cells);
    } catch (const std::bad_alloc&) {
        return refused(bmp_error::out_of_memory);
    }
    picture.width = layout.width;
    picture.height = layout.height;
    return picture;
}

// Stores the luminance of `count` stored rows, starting with stored row
// `first_stored`; `rows` holds them as the file does, the first at its start.
void store_luminance(std::span<const std::uint8_t> rows, const bmp_layout& layout, std::uint32_t first_stored,
                     std::uint32_t count, bmp_picture& picture)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t stored = first_stored + i;
        // Bottom-up files store the bottom row first.
        const std::uint32_t row = layout.top_down ? stored : layout.height - 1 - stored;
        luminance_of_bgr(rows.data() + std::size_t{i} * layout.stride,
                         picture.pixel_array.data() + std::size_t{row} * layout.width, layout.width);
    }
}

// Reads the stored rows block by block into `picture`.
template <typename Source>
bmp_error read_rows(Source& source, const bmp_layout& layout, bmp_picture& picture)
{
    // The header has been checked against the size, so a read can only come
    // up short when the file ended before that size: it was cut while it was
    // read, which no file in memory can be.
    // The pixels may even begin inside the header.
    if (!source.seek(layout.pixel_offset)) return bmp_error::unreadable;
    const std::uint32_t rows_per_block = std::max<std::uint32_t>(1, kReadBlock / layout.stride);
    for (std::uint32_t first = 0; first < layout.height; first += rows_per_block) {
        const std::uint32_t count = std::min(rows_per_block, layout.height - first);
        // The fill after the very last row need not be in the file.
        const bool last = first + count == layout.height;
        const std::size_t bytes =
            std::size_t{count} * layout.stride - (last ? layout.stride - row_bytes(layout) : 0);
        const std::span<const std::uint8_t> rows = source.take(bytes);
        if (rows.size() != bytes) return bmp_error::unreadable;
        for_row_ranges(count, layout.width, [&](std::uint32_t from, std::uint32_t end) {
            store_luminance(rows.subspan(std::size_t{from} * layout.stride), layout, first + from, end - from,
                            picture);
        });
    }
    return bmp_error::none;
}

template <typename Source>
bmp_picture decode(Source& source)
{
    std::uint8_t head[kHeaderBytes];
    const std::span<const std::uint8_t> taken = source.take(kHeaderBytes);
    if (taken.size() < std::min<std::uint64_t>(kHeaderBytes, source.size()))
        return refused(bmp_error::unreadable);
    std::copy(taken.begin(), taken.end(), head);
    const bmp_layout layout = check_header({head, taken.size()}, source.size());
    if (layout.error != bmp_error::none) return refused(layout.error);

    bmp_picture picture = allocate_picture(layout);
    if (picture.error != bmp_error::none || !has_pixels(layout)) return picture;
    const bmp_error read = read_rows(source, layout, picture);
    if (read != bmp_error::none) return refused(read);
    return picture;
}

}  // namespace

bmp_picture load_bmp(std::span<const std::uint8_t> file_image)
{
    memory_source source{file_image};
    return decode(source);
}

bmp_picture load_bmp_file(const std::string& path)
{
    // Regular files only: a directory or a device is no picture, and a FIFO
    // could block the tool forever.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return refused(bmp_error::unreadable);
    const std::uintmax_t file_size = std::filesystem::file_size(path, error);
    if (error) return refused(bmp_error::unreadable);

    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return refused(bmp_error::unreadable);
    return load_bmp_file(file.get(), file_size);
}

bmp_picture load_bmp_file(std::FILE* file, std::uint64_t size)
{
    file_source source(file, size);
    bmp_picture picture = decode(source);
    // A file that changed while it was read may hold half of two pictures.
    if (picture.error == bmp_error::none && !source.ends_at_size()) return refused(bmp_error::unreadable);
    return picture;
}
