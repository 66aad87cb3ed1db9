#include "image/write_image_array.h"

#include "console/number_text.h"
#include "image/image_texts.h"
#include "image/pack_2bpp.h"
#include "image/parallel_rows.h"
#include "image/quantise_levels.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <ostream>
#include <vector>
#include <string_view>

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

// Rows formatted into a buffer of their own, kept from batch to batch so its
// pages are faulted in once; `scratch` holds a row that is made on the way.
struct formatted_rows {
    std::vector<char> text;
    std::size_t size = 0;
    std::vector<std::uint8_t> scratch;
};

// `line(index, scratch)` gives the bytes of a line, line_length of them.
template <typename LineOf>
void format_rows(formatted_rows& rows, const LineOf& line_of, std::size_t first, std::size_t end,
                 std::size_t line_length, unsigned flip)
{
    // Every value may copy a whole slot; its text is at most that long.
    const std::size_t most = (end - first) * (line_length * kNumberTextSlot + image_texts::row_end.size());
    if (rows.text.size() < most + kNumberTextSlot) rows.text.resize(most + kNumberTextSlot);
    char* const start = rows.text.data();
    char* at = start;
    for (std::size_t line = first; line < end; ++line) {
        at = put_hex(at, line_of(line, rows.scratch), line_length, flip);
        std::memcpy(at, image_texts::row_end.data(), image_texts::row_end.size());
        at += image_texts::row_end.size();
    }
    rows.size = static_cast<std::size_t>(at - start);
}

// Lines are formatted by all cores at once, in batches of about this much
// text, and written in their order; the text is the same however the lines
// are split.
constexpr std::size_t kBatchText = std::size_t{4} << 20;

template <typename LineOf>
void put_lines(text_writer& out, const LineOf& line_of, std::size_t lines, std::size_t line_length,
               unsigned flip)
{
    const std::size_t line_text = line_length * kNumberTextSlot + image_texts::row_end.size();
    const std::size_t lines_per_batch = std::max<std::size_t>(1, kBatchText / line_text);
    // One buffer per range start: the ranges of every batch start at the
    // same offsets, so each buffer is reused by the same share of rows.
    std::vector<formatted_rows> parts(std::min(lines_per_batch, lines));
    for (std::size_t first = 0; first < lines; first += lines_per_batch) {
        const auto count = static_cast<std::uint32_t>(std::min(lines_per_batch, lines - first));
        for (formatted_rows& part : parts) part.size = 0;
        for_row_ranges(count, line_length, [&](std::uint32_t from, std::uint32_t end) {
            format_rows(parts[from], line_of, first + from, first + end, line_length, flip);
        });
        for (const formatted_rows& part : parts) {
            if (part.size > 0) out.put({part.text.data(), part.size});
        }
    }
    out.put(image_texts::file_tail);
}

template <typename Cell>
auto lines_of(const Cell* cells, std::size_t line_length)
{
    return [=](std::size_t line, std::vector<std::uint8_t>&) { return cells + line * line_length; };
}

// Row `row` of a luminance picture as the menu's file holds it: the levels
// under Choice packed four to a byte, as quantise_levels and pack_2bpp make
// them. With the choice fixed at compile time the levels are a shift or a
// compare.
template <unsigned Choice>
auto packed_rows_of(const std::uint16_t* luminance, std::uint32_t width)
{
    return [=](std::size_t row, std::vector<std::uint8_t>& scratch) {
        const std::uint16_t* in = luminance + row * width;
        const std::uint32_t whole = width / 4;
        scratch.resize(packed_row_length(width));
        for (std::uint32_t b = 0; b < whole; ++b, in += 4) {
            scratch[b] = static_cast<std::uint8_t>(level_of(in[0], Choice) << 6 | level_of(in[1], Choice) << 4 |
                                                   level_of(in[2], Choice) << 2 | level_of(in[3], Choice));
        }
        if (width % 4 != 0) {
            unsigned tail = 0;
            for (std::uint32_t i = 0; i < 4; ++i) tail = tail << 2 | (i < width % 4 ? level_of(in[i], Choice) : 3u);
            scratch[whole] = static_cast<std::uint8_t>(tail);
        }
        return static_cast<const std::uint8_t*>(scratch.data());
    };
}

template <unsigned Choice>
void put_levels_of(text_writer& out, std::span<const std::uint16_t> luminance, std::uint16_t height,
                   std::uint16_t width)
{
    put_lines(out, packed_rows_of<Choice>(luminance.data(), width), height, packed_row_length(width), 0xFFu);
}

}  // namespace

void put_image_array(text_writer& out, std::span<const std::uint16_t> cells, std::uint16_t height,
                     std::uint16_t width)
{
    put_head(out, height, width);
    put_lines(out, lines_of(cells.data(), packed_row_length(width)), height, packed_row_length(width), 0xFFu);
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
    put_head(out, height, width);
    switch (choice) {
        case 0:
            put_levels_of<0>(out, luminance, height, width);
            break;
        case 1:
            put_levels_of<1>(out, luminance, height, width);
            break;
        default:
            put_levels_of<2>(out, luminance, height, width);
            break;
    }
}

namespace {

// Opens `file_name`, announces the output, writes it with `put` and reports
// how it went, as the menu's dialogue does.
template <typename Put>
void write_array_file(std::ostream& console, const std::string& file_name, const Put& put)
{
    std::optional<pending_output> output = open_text_file(console, file_name);
    if (!output) return;
    // On the screen while the file is written, not only when the line ends.
    console << image_texts::output_started << std::flush;
    text_writer out(output->file);
    put(out);
    if (close_text_file(console, *output, out.finish())) console << image_texts::output_done;
}

}  // namespace

void write_image_array(std::ostream& console, std::span<const std::uint16_t> cells, std::uint16_t height,
                       std::uint16_t width, const std::string& file_name)
{
    write_array_file(console, file_name, [&](text_writer& out) { put_image_array(out, cells, height, width); });
}

void write_image_array_of_luminance(std::ostream& console, std::span<const std::uint16_t> luminance,
                                    std::uint16_t height, std::uint16_t width, unsigned choice,
                                    const std::string& file_name)
{
    write_array_file(console, file_name, [&](text_writer& out) {
        put_image_array_of_luminance(out, luminance, height, width, choice);
    });
}
