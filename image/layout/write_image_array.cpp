#include "image/layout/write_image_array.h"

#include "c_text/number_text.h"
#include "image/layout/layouts.h"
#include "image/layout/pack.h"
#include "image/picture/image_texts.h"
#include "image/steps/dither.h"
#include "image/steps/quantise_levels.h"
#include "system/parallel_rows.h"
#include "system/thread_policy.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

namespace {

// Plain decimal, no fill: the header values only.
std::string_view decimal_of(unsigned value, char (&digits)[8])
{
    char* end = digits + sizeof digits;
    char* start = end;
    do {
        *--start = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return {start, static_cast<std::size_t>(end - start)};
}

// Each text starts a slot of kNumberTextSlot readable bytes: copying the whole
// slot is one fixed-size copy, after which the end moves on by the text's
// length. So `at` needs kNumberTextSlot bytes of room per cell. `flip` is
// 0xFF to invert every byte, 0 to write it as it is.
template <typename Cell>
char* put_hex(char* at, const Cell* cells, std::size_t count, unsigned flip)
{
    for (std::size_t c = 0; c < count; ++c) {
        const std::string_view text = hex_with_comma[(cells[c] ^ flip) & 0xFFu];
        std::memcpy(at, text.data(), kNumberTextSlot);
        at += text.size();
    }
    return at;
}

void put_head(text_writer& out, std::uint16_t height, std::uint16_t width)
{
    char digits[8];
    out.put(image_texts::file_head);
    out.put(decimal_of(height, digits));
    out.put(image_texts::height_note);
    out.put(decimal_of(width, digits));
    out.put(image_texts::width_note);
    out.put(image_texts::data_head);
}

// What the making of a line may use as it likes: the packed line, and what
// its source needs to give its cells.
struct line_scratch {
    std::vector<std::uint8_t> packed;
    std::vector<std::uint8_t> source;
    std::size_t end = 0;         // the end of the lines formatted together
    std::size_t cached = 0;      // the lines the source last gave,
    std::size_t cached_end = 0;  // cached..cached_end, start at `held`
    const void* held = nullptr;
};

// Rows formatted into a buffer of their own, kept from block to block so its
// pages are faulted in once.
struct formatted_rows {
    std::vector<char> text;
    std::size_t size = 0;
    line_scratch scratch;
};

// `line(index, scratch)` gives the bytes of a line, line_length of them, or
// null when they cannot be had; false then.
template <typename LineOf>
bool format_rows(formatted_rows& rows, const LineOf& line_of, std::size_t first, std::size_t end,
                 std::size_t line_length, unsigned flip)
{
    // Every value may copy a whole slot; its text is at most that long.
    const std::size_t most = (end - first) * (line_length * kNumberTextSlot + image_texts::row_end.size());
    if (rows.text.size() < most + kNumberTextSlot) rows.text.resize(most + kNumberTextSlot);
    char* const start = rows.text.data();
    char* at = start;
    rows.scratch.end = end;
    rows.scratch.held = nullptr;
    for (std::size_t line = first; line < end; ++line) {
        const auto* bytes = line_of(line, rows.scratch);
        // A line of no bytes has none to lack (and an empty array no address).
        if (bytes == nullptr && line_length != 0) return false;
        at = put_hex(at, bytes, line_length, flip);
        std::memcpy(at, image_texts::row_end.data(), image_texts::row_end.size());
        at += image_texts::row_end.size();
    }
    rows.size = static_cast<std::size_t>(at - start);
    return true;
}

// Lines are formatted on every core in blocks of about kBlockText
// (system/thread_policy.h), while this thread writes the blocks before them in
// their order: the text is the same however the lines are split, and the
// file is written in large pieces as fast as the system takes them.

// More than the head and the tail of an array file take.
constexpr std::uint64_t kHeadRoom = 4096;

// The longest text of a byte.
constexpr std::string_view kLongestHex = hex_with_comma[0xFF];

// Threads that also read and convert each line first: each reads its own
// rows of the file.
constexpr std::size_t kReadingMakers = kMostFileThreads;

// False when a line could not be had; the text then ends before it.
template <typename LineOf>
bool put_lines(text_writer& out, const LineOf& line_of, std::size_t lines, std::size_t line_length,
               unsigned flip, std::size_t most_makers = kTextMakers)
{
    const std::size_t line_text = line_length * kNumberTextSlot + image_texts::row_end.size();
    const std::size_t lines_per_block = std::max<std::size_t>(1, kBlockText / line_text);
    const std::size_t blocks = (lines + lines_per_block - 1) / lines_per_block;
    const block_pipeline pipeline{blocks, std::uint64_t{lines_per_block} * line_length, most_makers};
    // The longest text these lines can have, and the head before them.
    const std::size_t longest_line = line_length * kLongestHex.size() + image_texts::row_end.size();
    out.reserve(std::uint64_t{lines} * longest_line + kHeadRoom);
    // Each slot's buffers are kept from block to block, so their pages are
    // faulted in once.
    std::vector<formatted_rows> slots(block_slots(pipeline));
    const bool complete = for_blocks_in_order(
        pipeline,
        [&](std::size_t block, std::size_t slot) {
            const std::size_t first = block * lines_per_block;
            return format_rows(slots[slot], line_of, first, std::min(lines, first + lines_per_block),
                               line_length, flip);
        },
        [&](std::size_t, std::size_t slot) {
            out.put({slots[slot].text.data(), slots[slot].size});
            return true;
        });
    if (complete) out.put(image_texts::file_tail);
    return complete;
}

template <typename Cell>
auto lines_of(const Cell* cells, std::size_t line_length)
{
    return [=](std::size_t line, line_scratch&) { return cells + line * line_length; };
}

// How a row's cells become the values that are packed: the menu's
// thresholds under a gray-level choice, luminance / 16 for sixteen levels, or
// cells that already hold levels; each stored at Bits bits a pixel.
enum class cell_rule { choice0, choice1, choice2, sixteenth, levels_given };

template <cell_rule Rule, unsigned Bits>
constexpr unsigned value_in(unsigned cell)
{
    if constexpr (Rule == cell_rule::levels_given) {
        return value_of_level(cell, Bits);
    } else if constexpr (Rule == cell_rule::sixteenth) {
        return (cell & 0xFFu) >> 4;  // Y / 16, the 4-bit level
    } else {
        return value_of_level(level_of(cell, static_cast<unsigned>(Rule)), Bits);
    }
}

// The values under Rule of `width` cells, packed into `packed` as
// quantise_levels and pack_rows_in_place make them, and the line padded to
// `line_length` bytes with the brightest level's code (0xFF before
// inverting). With the rule fixed at compile time the levels are a shift or
// a compare.
template <cell_rule Rule, unsigned Bits, typename Cell>
void pack_levels(const Cell* in, std::uint32_t width, std::size_t line_length, std::uint8_t* packed)
{
    pack_row_of<Bits>(in, width, largest_value(Bits), packed,
                      [](unsigned cell) { return value_in<Rule, Bits>(cell); });
    std::fill(packed + packed_row_bytes(width, Bits), packed + line_length, std::uint8_t{0xFF});
}

// Each call for rows from a source asks for this many bytes of luminance or
// more, so that a narrow picture is not read a row at a time.
constexpr std::size_t kSourceBytes = std::size_t{64} << 10;

// Line `row` of a luminance picture as the array file holds it: the values
// under Rule packed at Bits bits a pixel, in lines of `line_length` bytes.
// `rows_of(first, count, scratch)` gives the cells of rows first..first +
// count, or null; asked for several rows at a time, up to the end of the
// lines formatted together.
template <cell_rule Rule, unsigned Bits, typename RowsOf>
auto packed_rows_of(const RowsOf& rows_of, std::uint32_t width, std::size_t line_length)
{
    const std::size_t rows_per_call =
        std::max<std::size_t>(1, kSourceBytes / std::max<std::uint32_t>(width, 1));
    using cells_pointer = decltype(rows_of(0u, 0u, std::declval<std::vector<std::uint8_t>&>()));
    return [=, &rows_of](std::size_t row, line_scratch& scratch) -> const std::uint8_t* {
        scratch.packed.resize(line_length);
        // A row without pixels has no bytes of its own and nothing to read.
        if (width == 0) {
            std::fill(scratch.packed.begin(), scratch.packed.end(), std::uint8_t{0xFF});
            return scratch.packed.data();
        }
        if (scratch.held == nullptr || row < scratch.cached || row >= scratch.cached_end) {
            scratch.cached = row;
            scratch.cached_end = std::min(scratch.end, row + rows_per_call);
            scratch.held = rows_of(static_cast<std::uint32_t>(row),
                                   static_cast<std::uint32_t>(scratch.cached_end - row), scratch.source);
            if (scratch.held == nullptr) return nullptr;
        }
        const auto cells = static_cast<cells_pointer>(scratch.held) + (row - scratch.cached) * width;
        pack_levels<Rule, Bits>(cells, width, line_length, scratch.packed.data());
        return scratch.packed.data();
    };
}

// The lines of the rows under Rule at the format's bits a pixel.
template <cell_rule Rule, typename RowOf>
bool put_rule_lines(text_writer& out, const RowOf& row_of, std::uint16_t height, std::uint16_t width,
                    const panel_format& format, std::size_t most_makers)
{
    const std::size_t length = line_bytes(format, width);
    const unsigned flip = invert_mask(format);
    switch (format.bits_per_pixel) {
        case 1:
            return put_lines(out, packed_rows_of<Rule, 1>(row_of, width, length), height, length, flip,
                             most_makers);
        case 4:
            return put_lines(out, packed_rows_of<Rule, 4>(row_of, width, length), height, length, flip,
                             most_makers);
        default:
            return put_lines(out, packed_rows_of<Rule, 2>(row_of, width, length), height, length, flip,
                             most_makers);
    }
}

// The rule of the levels that dither mode none makes of luminance: the
// menu's thresholds for -l 2, 3, 4, luminance / 16 for sixteen.
template <typename RowOf>
bool put_levels_of(text_writer& out, const RowOf& row_of, std::uint16_t height, std::uint16_t width,
                   unsigned level_count, const panel_format& format, std::size_t most_makers)
{
    switch (level_count) {
        case 2:
            return put_rule_lines<cell_rule::choice0>(out, row_of, height, width, format, most_makers);
        case 3:
            return put_rule_lines<cell_rule::choice1>(out, row_of, height, width, format, most_makers);
        case kSixteenLevels:
            return put_rule_lines<cell_rule::sixteenth>(out, row_of, height, width, format, most_makers);
        default:
            return put_rule_lines<cell_rule::choice2>(out, row_of, height, width, format, most_makers);
    }
}

// The rows of luminance cells held whole in memory.
template <typename Cell>
auto rows_in(std::span<const Cell> luminance, std::uint16_t width)
{
    return [=](std::uint32_t first, std::uint32_t, std::vector<std::uint8_t>&) {
        return luminance.data() + std::size_t{first} * width;
    };
}

template <typename Cell>
void put_levels_of_cells(text_writer& out, std::span<const Cell> luminance, std::uint16_t height,
                         std::uint16_t width, unsigned choice)
{
    put_head(out, height, width);
    put_levels_of(out, rows_in(luminance, width), height, width, choice + 2, panel_format{}, kTextMakers);
}

}  // namespace

void put_image_array(text_writer& out, std::span<const std::uint16_t> cells, std::uint16_t height,
                     std::uint16_t width)
{
    put_head(out, height, width);
    put_lines(out, lines_of(cells.data(), packed_row_bytes(width, kLevelBits)), height,
              packed_row_bytes(width, kLevelBits), 0xFFu);
}

void put_image_array_lines(text_writer& out, std::span<const std::uint8_t> bytes, std::uint16_t height,
                           std::uint16_t width, std::size_t lines)
{
    put_head(out, height, width);
    const std::size_t line_length = lines == 0 ? 0 : bytes.size() / lines;
    put_lines(out, lines_of(bytes.data(), line_length), lines, line_length, 0u);
}

void put_image_array_of_luminance(text_writer& out, std::span<const std::uint16_t> luminance,
                                  std::uint16_t height, std::uint16_t width, unsigned choice)
{
    put_levels_of_cells(out, luminance, height, width, choice);
}

void put_image_array_of_luminance(text_writer& out, std::span<const std::uint8_t> luminance,
                                  std::uint16_t height, std::uint16_t width, unsigned choice)
{
    put_levels_of_cells(out, luminance, height, width, choice);
}

bool put_image_array_of_levels(text_writer& out, std::span<const std::uint16_t> levels, std::uint16_t height,
                               std::uint16_t width, bool invert,
                               const std::function<bool(std::uint32_t end)>& wait_for_rows)
{
    panel_format format;
    format.invert = invert;
    return put_image_array_of_levels(out, levels, height, width, format, wait_for_rows);
}

bool put_image_array_of_levels(text_writer& out, std::span<const std::uint16_t> levels, std::uint16_t height,
                               std::uint16_t width, const panel_format& format,
                               const std::function<bool(std::uint32_t end)>& wait_for_rows)
{
    put_head(out, height, width);
    const auto rows_when_done = [&](std::uint32_t first, std::uint32_t count,
                                    std::vector<std::uint8_t>&) -> const std::uint16_t* {
        if (wait_for_rows && !wait_for_rows(first + count)) return nullptr;
        return levels.data() + std::size_t{first} * width;
    };
    return put_rule_lines<cell_rule::levels_given>(out, rows_when_done, height, width, format, kTextMakers);
}

bool put_image_array_of_rows(text_writer& out, std::uint16_t height, std::uint16_t width, unsigned choice,
                             const luminance_rows_source& rows_of)
{
    return put_image_array_of_rows(out, height, width, choice + 2, panel_format{}, rows_of);
}

bool put_image_array_of_rows(text_writer& out, std::uint16_t height, std::uint16_t width,
                             unsigned level_count, const panel_format& format,
                             const luminance_rows_source& rows_of)
{
    put_head(out, height, width);
    return put_levels_of(out, rows_of, height, width, level_count, format, kReadingMakers);
}

bool write_announced_file(std::ostream& console, const std::string& file_name,
                          const std::function<bool(std::FILE*)>& write)
{
    std::optional<pending_output> output = open_text_file(console, file_name);
    if (!output) return false;
    // On the screen while the file is written, not only when the line ends.
    console << image_texts::output_started << std::flush;
    if (!close_text_file(console, *output, write(output->file))) return false;
    console << image_texts::output_done;
    return true;
}

namespace {

// Opens `file_name`, announces the output, writes it with `put` and reports
// how it went, as the menu's dialogue does.
template <typename Put>
void write_array_file(std::ostream& console, const std::string& file_name, const Put& put)
{
    write_announced_file(console, file_name, [&](std::FILE* file) {
        text_writer out(file);
        put(out);
        return out.finish();
    });
}

}  // namespace

void write_image_array(std::ostream& console, std::span<const std::uint16_t> cells, std::uint16_t height,
                       std::uint16_t width, const std::string& file_name)
{
    write_array_file(console, file_name,
                     [&](text_writer& out) { put_image_array(out, cells, height, width); });
}

void write_image_array_of_luminance(std::ostream& console, std::span<const std::uint8_t> luminance,
                                    std::uint16_t height, std::uint16_t width, unsigned choice,
                                    const std::string& file_name)
{
    write_array_file(console, file_name, [&](text_writer& out) {
        put_image_array_of_luminance(out, luminance, height, width, choice);
    });
}
