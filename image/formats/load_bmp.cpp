#include "image/formats/load_bmp.h"

#include "image/formats/bmp_header.h"
#include "image/picture/luminance.h"
#include "system/large_pages.h"
#include "system/parallel_rows.h"
#include "system/read_at.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>

namespace {

constexpr std::uint32_t kBytesPerPixel = 3;  // B, G, R

// Rows are read in blocks of about this size, each by whichever core is
// free: small enough that a block stays in the core's cache from being read
// to its luminance being stored.
constexpr std::size_t kReadBlock = std::size_t{64} << 10;

// A file held in memory: its bytes are viewed where they lie.
struct memory_source {
    std::span<const std::uint8_t> bytes;

    std::uint64_t size() const { return bytes.size(); }
    // The `count` bytes at `offset`, fewer at the end.
    std::span<const std::uint8_t> bytes_at(std::uint64_t offset, std::size_t count,
                                           std::vector<std::uint8_t>&) const
    {
        if (offset >= bytes.size()) return {};
        const auto start = static_cast<std::size_t>(offset);
        return bytes.subspan(start, std::min(count, bytes.size() - start));
    }
};

// A file on disk, read where asked into the caller's scratch buffer, so that
// every core can read its own blocks at once.
struct file_source {
    std::FILE* file;
    std::uint64_t file_size;

    std::uint64_t size() const { return file_size; }
    // The `count` bytes at `offset`, fewer at the end or when reading fails;
    // empty when no buffer can be had for them.
    std::span<const std::uint8_t> bytes_at(std::uint64_t offset, std::size_t count,
                                           std::vector<std::uint8_t>& scratch) const
    {
        try {
            if (scratch.size() < count) scratch.resize(count);
        } catch (const std::bad_alloc&) {
            return {};
        }
        return {scratch.data(), read_at(file, offset, {scratch.data(), count})};
    }
    // True when the file ends exactly at the size taken before it was read:
    // its last byte is still there, and nothing after it.
    bool ends_at_size() const
    {
        std::vector<std::uint8_t> last;
        if (file_size == 0) return bytes_at(0, 1, last).empty();
        return bytes_at(file_size - 1, 2, last).size() == 1;
    }
};

bmp_layout refused_layout(bmp_error error)
{
    bmp_layout layout;
    layout.error = error;
    return layout;
}

template <typename Picture = bmp_picture>
Picture refused(bmp_error error)
{
    Picture picture;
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

// Only the fields the conversion needs are read, at the offsets of an info
// header; there is no test of the signature or the header size, so any file
// laid out like a 24-bit BMP is accepted.
bmp_layout check_header(std::span<const std::uint8_t> head, std::uint64_t file_size)
{
    const std::optional<bmp_header_fields> fields = peek_bmp_info_header(head);
    if (!fields) return refused_layout(bmp_error::damaged);
    if (fields->compression != kBmpRgb) return refused_layout(bmp_error::compressed);
    if (fields->bit_count != 24) return refused_layout(bmp_error::bit_depth);
    if (!fields->size.valid) return refused_layout(bmp_error::damaged);

    bmp_layout layout;
    layout.top_down = fields->size.top_down;
    layout.width = fields->size.width;
    layout.height = fields->size.height;
    if (layout.width > kMaxDimension || layout.height > kMaxDimension)
        return refused_layout(bmp_error::too_large);

    // For 3-byte pixels the fill that pads a row to a multiple of 4 bytes is
    // exactly width mod 4 bytes. 64-bit sums cannot overflow here.
    layout.pixel_offset = fields->pixel_offset;
    layout.stride = layout.width * kBytesPerPixel + layout.width % 4;
    if (has_pixels(layout)) {
        const std::uint64_t end =
            layout.pixel_offset + std::uint64_t{layout.height - 1} * layout.stride + row_bytes(layout);
        if (end > file_size) return refused_layout(bmp_error::damaged);
    }
    return layout;
}

template <typename Picture>
Picture allocate_picture(const bmp_layout& layout)
{
    Picture picture;
    const std::size_t cells = std::size_t{layout.width} * layout.height;
    try {
        // Reserved first, so the advice comes before the first touch.
        picture.pixel_array.reserve(cells);
        prefer_large_pages(picture.pixel_array.data(), cells * sizeof picture.pixel_array[0]);
        picture.pixel_array.resize(cells);
    } catch (const std::bad_alloc&) {
        return refused<Picture>(bmp_error::out_of_memory);
    }
    picture.width = layout.width;
    picture.height = layout.height;
    return picture;
}

// Stores the luminance of `count` stored rows, starting with stored row
// `first_stored`; `rows` holds them as the file does, the first at its start.
void store_luminance(std::span<const std::uint8_t> rows, const bmp_layout& layout, std::uint32_t first_stored,
                     std::uint32_t count, auto& picture)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t stored = first_stored + i;
        // Bottom-up files store the bottom row first.
        const std::uint32_t row = layout.top_down ? stored : layout.height - 1 - stored;
        luminance_of_bgr(rows.data() + std::size_t{i} * layout.stride,
                         picture.pixel_array.data() + std::size_t{row} * layout.width, layout.width);
    }
}

// Reads the stored rows into `picture`, block by block on every core.
template <typename Source, typename Picture>
bmp_error read_rows(const Source& source, const bmp_layout& layout, Picture& picture)
{
    const std::uint32_t rows_per_block = std::max<std::uint32_t>(1, kReadBlock / layout.stride);
    const std::size_t blocks = (layout.height + rows_per_block - 1) / rows_per_block;
    const std::uint64_t cells_per_block = std::uint64_t{rows_per_block} * layout.width;
    std::vector<std::vector<std::uint8_t>> scratch(block_workers(blocks, cells_per_block));
    // The header has been checked against the size, so a read can only come
    // up short when the file ended before that size: it was cut while it was
    // read, which no file in memory can be.
    const bool complete = for_each_block(blocks, cells_per_block, [&](std::size_t block, std::size_t worker) {
        const auto first = static_cast<std::uint32_t>(block * rows_per_block);
        const std::uint32_t count = std::min(rows_per_block, layout.height - first);
        // The fill after the very last row need not be in the file.
        const bool last = first + count == layout.height;
        const std::size_t bytes =
            std::size_t{count} * layout.stride - (last ? layout.stride - row_bytes(layout) : 0);
        // The pixels may even begin inside the header.
        const std::span<const std::uint8_t> rows = source.bytes_at(
            layout.pixel_offset + std::uint64_t{first} * layout.stride, bytes, scratch[worker]);
        if (rows.size() != bytes) return false;
        store_luminance(rows, layout, first, count, picture);
        return true;
    });
    return complete ? bmp_error::none : bmp_error::unreadable;
}

template <typename Source>
bmp_layout layout_of(const Source& source)
{
    std::vector<std::uint8_t> scratch;
    const std::span<const std::uint8_t> head = source.bytes_at(0, kBmpHeadBytes, scratch);
    if (head.size() < std::min<std::uint64_t>(kBmpHeadBytes, source.size()))
        return refused_layout(bmp_error::unreadable);
    return check_header(head, source.size());
}

template <typename Picture, typename Source>
Picture decode(const Source& source)
{
    const bmp_layout layout = layout_of(source);
    if (layout.error != bmp_error::none) return refused<Picture>(layout.error);

    Picture picture = allocate_picture<Picture>(layout);
    if (picture.error != bmp_error::none || !has_pixels(layout)) return picture;
    const bmp_error read = read_rows(source, layout, picture);
    if (read != bmp_error::none) return refused<Picture>(read);
    return picture;
}

template <typename Picture>
Picture decode_open_file(std::FILE* file, std::uint64_t size)
{
    const file_source source{file, size};
    Picture picture = decode<Picture>(source);
    // A file that changed while it was read may hold half of two pictures.
    if (picture.error == bmp_error::none && !source.ends_at_size())
        return refused<Picture>(bmp_error::unreadable);
    return picture;
}

// Reads the regular file at `path` as one picture.
template <typename Picture>
Picture decode_file(const std::string& path)
{
    // Regular files only: a directory or a device is no picture, and a FIFO
    // could block the tool forever.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return refused<Picture>(bmp_error::unreadable);
    const std::uintmax_t file_size = std::filesystem::file_size(path, error);
    if (error) return refused<Picture>(bmp_error::unreadable);

    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return refused<Picture>(bmp_error::unreadable);
    return decode_open_file<Picture>(file.get(), file_size);
}

}  // namespace

bmp_picture load_bmp(std::span<const std::uint8_t> file_image)
{
    return decode<bmp_picture>(memory_source{file_image});
}

bmp_picture load_bmp_file(const std::string& path)
{
    return decode_file<bmp_picture>(path);
}

bmp_cells load_bmp_cells(std::FILE* file, std::uint64_t size)
{
    return decode_open_file<bmp_cells>(file, size);
}

bmp_cells allocate_bmp_cells(const bmp_layout& layout)
{
    return allocate_picture<bmp_cells>(layout);
}

bmp_rows open_bmp_rows(std::FILE* file, std::uint64_t size)
{
    return {layout_of(file_source{file, size}), file, size};
}

namespace {

// Reads `count` picture rows from row `first` on into `scratch`, as the file
// stores them, followed by room for `extra` bytes; their size, or nullopt
// when the file no longer holds them.
std::optional<std::size_t> read_stored_rows(const bmp_rows& rows, std::uint32_t first, std::uint32_t count,
                                            std::size_t extra, std::vector<std::uint8_t>& scratch)
{
    const bmp_layout& layout = rows.layout;
    if (count == 0 || first + std::uint64_t{count} > layout.height) return std::nullopt;
    // The rows lie together in the file, in the opposite order in a
    // bottom-up one; the fill after the last of them need not be there.
    const std::size_t stored_bytes = std::size_t{count - 1} * layout.stride + row_bytes(layout);
    try {
        scratch.resize(stored_bytes + extra);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    const std::uint32_t first_stored = layout.top_down ? first : layout.height - first - count;
    const std::uint64_t offset = layout.pixel_offset + std::uint64_t{first_stored} * layout.stride;
    if (read_at(rows.file, offset, {scratch.data(), stored_bytes}) != stored_bytes) return std::nullopt;
    return stored_bytes;
}

// The luminance of `count` rows read by read_stored_rows, top row first.
template <typename Cell>
void store_rows_luminance(const bmp_layout& layout, const std::uint8_t* stored_rows, std::uint32_t count,
                          Cell* luminance)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t stored = layout.top_down ? i : count - 1 - i;
        luminance_of_bgr(stored_rows + std::size_t{stored} * layout.stride,
                         luminance + std::size_t{i} * layout.width, layout.width);
    }
}

}  // namespace

const std::uint8_t* read_luminance_rows(const bmp_rows& rows, std::uint32_t first, std::uint32_t count,
                                        std::vector<std::uint8_t>& scratch)
{
    const std::optional<std::size_t> stored =
        read_stored_rows(rows, first, count, std::size_t{count} * rows.layout.width, scratch);
    if (!stored) return nullptr;
    std::uint8_t* const luminance = scratch.data() + *stored;
    store_rows_luminance(rows.layout, scratch.data(), count, luminance);
    return luminance;
}

bool read_luminance_cells(const bmp_rows& rows, std::uint32_t first, std::uint32_t count,
                          std::span<std::uint16_t> cells, std::vector<std::uint8_t>& scratch)
{
    if (cells.size() < std::size_t{count} * rows.layout.width) return false;
    if (!read_stored_rows(rows, first, count, 0, scratch)) return false;
    store_rows_luminance(rows.layout, scratch.data(), count, cells.data());
    return true;
}

bool ends_at_size(const bmp_rows& rows)
{
    return file_source{rows.file, rows.file_size}.ends_at_size();
}

bmp_picture load_bmp_file(std::FILE* file, std::uint64_t size)
{
    return decode_open_file<bmp_picture>(file, size);
}
