#include "image/write_image_array.h"

#include "console/number_text.h"
#include "image/image_texts.h"
#include "image/pack_2bpp.h"

#include <algorithm>
#include <cstring>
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

template <typename Cell>
void put_lines(text_writer& out, const Cell* cell, std::size_t lines, std::size_t line_length, unsigned flip)
{
    for (std::size_t line = 0; line < lines; ++line) {
        for (std::size_t done = 0; done < line_length; done += kChunkBytes) {
            const std::size_t count = std::min(kChunkBytes, line_length - done);
            out.put_direct(count * kNumberTextSlot, [&](char* at) { return put_hex(at, cell, count, flip); });
            cell += count;
        }
        out.put(image_texts::row_end);
    }
    out.put(image_texts::file_tail);
}

}  // namespace

void put_image_array(text_writer& out, std::span<const std::uint16_t> cells, std::uint16_t height,
                     std::uint16_t width)
{
    put_head(out, height, width);
    put_lines(out, cells.data(), height, packed_row_length(width), 0xFFu);
}

void put_image_array_lines(text_writer& out, std::span<const std::uint8_t> bytes, std::uint16_t height,
                           std::uint16_t width, std::size_t lines)
{
    put_head(out, height, width);
    put_lines(out, bytes.data(), lines, lines == 0 ? 0 : bytes.size() / lines, 0u);
}

void write_image_array(std::ostream& console, std::span<const std::uint16_t> cells, std::uint16_t height,
                       std::uint16_t width, const std::string& file_name)
{
    std::FILE* file = open_text_file(console, file_name);
    if (file == nullptr) return;
    console << image_texts::output_started;
    text_writer out(file);
    put_image_array(out, cells, height, width);
    if (close_text_file(console, file, file_name, out.finish())) console << image_texts::output_done;
}
