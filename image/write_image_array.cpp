#include "image/write_image_array.h"

#include "image/image_texts.h"
#include "console/number_text.h"
#include "image/pack_2bpp.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <ostream>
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

// Packed bytes formatted per call: a row of the widest picture would not fit
// the writer's buffer at once.
constexpr std::size_t kChunkBytes = 1024;
static_assert(kChunkBytes * kNumberTextSlot <= text_writer::capacity());

// Each text starts a slot of kNumberTextSlot readable bytes: copying the whole
// slot is one fixed-size copy, after which the end moves on by the text's
// length. So `at` needs kNumberTextSlot bytes of room per cell.
char* put_inverted_hex(char* at, const std::uint16_t* cells, std::size_t count)
{
    for (std::size_t c = 0; c < count; ++c) {
        const std::string_view text = hex_with_comma[~cells[c] & 0xFFu];
        std::memcpy(at, text.data(), kNumberTextSlot);
        at += text.size();
    }
    return at;
}

}  // namespace

void put_image_array(text_writer& out, std::span<const std::uint16_t> cells, std::uint16_t height,
                     std::uint16_t width)
{
    char digits[8];
    out.put(image_texts::file_head);
    out.put(decimal_of(height, digits));
    out.put(image_texts::height_note);
    out.put(decimal_of(width, digits));
    out.put(image_texts::width_note);
    out.put(image_texts::data_head);

    const std::size_t row_length = packed_row_length(width);
    const std::uint16_t* cell = cells.data();
    for (std::uint32_t row = 0; row < height; ++row) {
        for (std::size_t done = 0; done < row_length; done += kChunkBytes) {
            const std::size_t count = std::min(kChunkBytes, row_length - done);
            out.put_direct(count * kNumberTextSlot,
                           [&](char* at) { return put_inverted_hex(at, cell, count); });
            cell += count;
        }
        out.put(image_texts::row_end);
    }
    out.put(image_texts::file_tail);
}

void write_image_array(std::ostream& console, std::span<const std::uint16_t> cells, std::uint16_t height,
                       std::uint16_t width, const std::string& file_name)
{
    std::optional<pending_output> output = open_text_file(console, file_name);
    if (!output) return;
    // On the screen while the file is written, not only when the line ends.
    console << image_texts::output_started << std::flush;
    text_writer out(output->file);
    put_image_array(out, cells, height, width);
    if (close_text_file(console, *output, out.finish())) console << image_texts::output_done;
}
