// The menu's image array text, read line by line.

#include "decode/image_text_reader.h"

#include "decode/text_lines.h"
#include "decode/written_bytes.h"
#include "image/picture/image_texts.h"
#include "image/picture/picture.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// The note after a size in the image file's head, as its writer puts it.
std::string_view size_note_of(std::string_view note_text)
{
    const std::string_view line = note_text.substr(0, note_text.find('\n'));
    return trimmed(line.substr(line.find(',') + 1));
}

// "N, /* note */" as the header lines of the image text hold it.
std::optional<std::uint32_t> header_number(std::string_view line, std::string_view note)
{
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos || trimmed(line.substr(comma + 1)) != note) return std::nullopt;
    return decimal(line.substr(0, comma), 0xFFFFFFFFu);
}

// `rows` lines of exactly `per_row` values each, then the closing line.
std::optional<decoded_levels> read_rows(line_stream& lines, std::size_t rows, std::size_t per_row,
                                        byte_parser parse, std::vector<std::uint8_t>& bytes)
{
    const std::string_view closing_text = closing_line_of(image_texts::file_tail);
    reserve_announced(bytes, rows * per_row);
    for (std::size_t row = 0; row < rows; ++row) {
        if (!lines.begin_line()) return failure(decode_error::truncated, lines.number + 1);
        const std::size_t row_end = bytes.size() + per_row;
        const value_line line = read_value_line(lines, closing_text, parse, [&](std::uint8_t value) {
            if (bytes.size() < row_end) bytes.push_back(value);
        });
        if (line.what == value_line::kind::closing) return failure(decode_error::truncated, lines.number);
        if (line.what == value_line::kind::bad) return failure(decode_error::bad_number, lines.number);
        if (line.count != per_row) return failure(decode_error::wrong_count, lines.number);
    }
    if (!lines.begin_line()) return failure(decode_error::truncated, lines.number + 1);
    const value_line closing = read_value_line(lines, closing_text, parse, [](std::uint8_t) {});
    if (closing.what != value_line::kind::closing) {
        const bool more_values = closing.what == value_line::kind::values;
        return failure(more_values ? decode_error::wrong_count : decode_error::unexpected_text, lines.number);
    }
    return expect_end(lines);
}

}  // namespace

std::string_view image_text_mark()
{
    for (const std::string_view line : whole_lines_of(image_texts::file_head)) {
        if (!line.empty()) return line.substr(0, line.find(' '));
    }
    return {};
}

decoded_levels read_image_text(const text_reader& text, panel_format layout)
{
    // The file's head, line by line: the fixed lines, the height's and the
    // width's, then the fixed lines before the rows.
    const std::vector<std::string_view> head = whole_lines_of(image_texts::file_head);
    const std::vector<std::string_view> data_head = whole_lines_of(image_texts::data_head);
    line_stream lines(text);
    if (auto error = expect_lines(lines, head)) return *error;
    std::uint32_t size[2] = {};  // height, width
    const std::string_view notes[2] = {size_note_of(image_texts::height_note),
                                       size_note_of(image_texts::width_note)};
    for (std::size_t k = 0; k < 2; ++k) {
        if (!lines.begin_line()) return failure(decode_error::truncated, lines.number + 1);
        const auto line = lines.rest_of_line(notes[k].size() + kMaxTokenChars);
        const auto value = line ? header_number(*line, notes[k]) : std::nullopt;
        if (!value) return failure(decode_error::unexpected_text, lines.number);
        if (*value > kMaxDimension) return failure(decode_error::size_unsupported, lines.number);
        size[k] = *value;
    }
    const std::uint32_t height = size[0];
    const std::uint32_t width = size[1];
    if (!within_size_limit(width, height)) return failure(decode_error::size_unsupported, lines.number);
    // A stride that cannot hold the row was not the one the text was written with.
    if (!stride_fits(layout, width)) return failure(decode_error::wrong_count, lines.number);
    if (auto error = expect_lines(lines, data_head)) return *error;
    std::vector<std::uint8_t> bytes;
    if (auto error =
            read_rows(lines, byte_rows_of(height, layout), row_bytes_of(width, layout), hex_byte, bytes)) {
        return *error;
    }
    return picture_of(std::move(bytes), width, height, layout);
}
