#include "image/write_image_array.h"

#include "app/texts.h"
#include "console/number_text.h"
#include "console/output_file.h"
#include "image/pack_2bpp.h"

#include <algorithm>
#include <array>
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

// Each byte's text sits in a slot of fixed size, so it is copied whole, one
// fixed-size copy instead of a variable one, and the end then moves on by the
// text's length.
constexpr std::size_t kTextSlot = 8;  // the longest text: "0xff, "

// Packed bytes formatted per call: a row of the widest picture would not fit
// the writer's buffer at once.
constexpr std::size_t kChunkBytes = 1024;
static_assert(kChunkBytes * kTextSlot <= text_writer::capacity());

// The text written for each packed byte, indexed by the byte itself (the
// inversion done here, once), with text and length side by side: one lookup
// per byte instead of two dependent ones.
struct byte_text {
    std::array<char, kTextSlot> chars;
    std::size_t length;
};

constexpr std::array<byte_text, 256> inverted_hex = [] {
    std::array<byte_text, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b) {
        const std::string_view text = hex_with_comma[255 - b];
        if (text.size() > kTextSlot) throw "a byte's text outgrows its slot";  // stops the compile
        for (std::size_t i = 0; i < text.size(); ++i) table[b].chars[i] = text[i];
        table[b].length = text.size();
    }
    return table;
}();

// Whole slots are copied, so `at` needs kTextSlot bytes per cell of room,
// not just the text's length.
char* put_inverted_hex(char* at, const std::uint16_t* cells, std::size_t count)
{
    for (std::size_t c = 0; c < count; ++c) {
        const byte_text& text = inverted_hex[cells[c] & 0xFF];
        std::memcpy(at, text.chars.data(), kTextSlot);
        at += text.length;
    }
    return at;
}

}  // namespace

void write_image_array(std::ostream& console, std::span<const std::uint16_t> cells, std::uint16_t height,
                       std::uint16_t width, const std::string& file_name)
{
    std::FILE* file = open_text_file(console, file_name);
    if (file == nullptr) return;
    console << texts::output_started;

    text_writer out(file);
    char digits[8];
    out.put(texts::image_file_head);
    out.put(decimal_of(height, digits));
    out.put(texts::image_height_note);
    out.put(decimal_of(width, digits));
    out.put(texts::image_width_note);
    out.put(texts::image_data_head);

    const std::size_t row_length = packed_row_length(width);
    const std::uint16_t* cell = cells.data();
    for (std::uint32_t row = 0; row < height; ++row) {
        for (std::size_t done = 0; done < row_length; done += kChunkBytes) {
            const std::size_t count = std::min(kChunkBytes, row_length - done);
            out.put_direct(count * kTextSlot, [&](char* at) { return put_inverted_hex(at, cell, count); });
            cell += count;
        }
        out.put(texts::image_row_end);
    }
    out.put(texts::image_file_tail);

    if (close_text_file(console, file, file_name, out.finish())) console << texts::output_done;
}
