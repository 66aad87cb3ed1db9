#include "decode/decode_output.h"

#include "c_text/c_fields.h"
#include "controller/commands.h"
#include "controller/software_controller.h"
#include "font/font_cells.h"
#include "font/font_glyphs.h"
#include "font/font_texts.h"
#include "image/layout/layouts.h"
#include "image/layout/pack.h"
#include "image/picture/image_texts.h"
#include "image/picture/picture.h"
#include "image/steps/dither.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace {

// A font sheet is drawn for at most this many glyphs.
constexpr std::size_t kMaxFontGlyphs = 65536;

// The font picture: a grid of glyphs 16 to a row, 1 pixel apart, the gaps in
// a level no glyph pixel has.
constexpr std::uint32_t kFontGridColumns = 16;
constexpr std::uint32_t kFontGridGap = 1;
constexpr std::uint8_t kFontGridGapLevel = 2;

// C text is kept a token at a time; a longer token is never one the
// decoder looks for (a byte, a keyword, a name of the header), so only its
// start is kept. Of the header only the macros that name a size are kept,
// the first of each name, and not more of them than any header has.
constexpr std::size_t kMaxTokenChars = 4096;
constexpr std::size_t kMaxMacros = 4096;

// Every C output of s1dpack names its storage macro (c_text/), in its text.
constexpr std::string_view kCMark = c_fields::storage;

// --- the writers' fixed texts, line by line -------------------------------

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// The whole lines of `text` (those ended by "\n"), blanks around them taken
// off: the lines a writer puts out with this text, as the decoder compares
// them.
std::vector<std::string_view> whole_lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
        lines.push_back(trimmed(text.substr(0, end)));
        text.remove_prefix(end + 1);
    }
    return lines;
}

// The note after a size in the image file's head, as its writer puts it.
std::string_view size_note_of(std::string_view note_text)
{
    const std::string_view line = note_text.substr(0, note_text.find('\n'));
    return trimmed(line.substr(line.find(',') + 1));
}

// What the image array file's first line of text starts with, and the font
// array file's first line.
std::string_view image_text_mark()
{
    for (const std::string_view line : whole_lines_of(image_texts::file_head)) {
        if (!line.empty()) return line.substr(0, line.find(' '));
    }
    return {};
}

std::string_view font_text_mark()
{
    return font_texts::file_head.substr(0, font_texts::file_head.find('\n'));
}

// The line that closes the array, as its writer puts it.
std::string_view closing_line_of(std::string_view file_tail)
{
    return trimmed(file_tail.substr(0, file_tail.find('\n')));
}

// --- text as it comes --------------------------------------------------------

// A block of the text at a time, with a look at the next two characters.
struct char_stream {
    const text_reader& read;
    std::array<char, 64 * 1024> block{};
    std::size_t at = 0;
    std::size_t end = 0;
    bool done = false;

    explicit char_stream(const text_reader& reader) : read(reader) {}

    // Characters at `at`, at least `count` of them unless the text ends first.
    bool fill(std::size_t count)
    {
        while (end - at < count && !done) {
            if (at > 0) {
                std::memmove(block.data(), block.data() + at, end - at);
                end -= at;
                at = 0;
            }
            const std::size_t got = read(block.data() + end, block.size() - end);
            if (got == 0) done = true;
            end += got;
        }
        return end - at >= count;
    }

    // The character `ahead` places on, or -1 past the end.
    int peek(std::size_t ahead = 0)
    {
        if (at + ahead < end || fill(ahead + 1)) return static_cast<unsigned char>(block[at + ahead]);
        return -1;
    }

    int get()
    {
        const int c = peek();
        if (c >= 0) ++at;
        return c;
    }
};

// --- numbers -------------------------------------------------------------

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A byte as "0" or "0x" with one or two hex digits ("%#x" writes 0xf, 0x80, 0).
std::optional<std::uint8_t> hex_byte(std::string_view s)
{
    if (s == "0") return std::uint8_t{0};
    if (s.size() < 3 || s.size() > 4 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return std::nullopt;
    unsigned value = 0;
    for (const char c : s.substr(2)) {
        const int digit = hex_digit(c);
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return static_cast<std::uint8_t>(value);
}

// Plain decimal without leading zeros, at most `max`.
std::optional<std::uint32_t> decimal(std::string_view s, std::uint32_t max)
{
    if (s.empty() || s.size() > 10 || (s[0] == '0' && s.size() > 1)) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > max) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::optional<std::uint8_t> decimal_byte(std::string_view s)
{
    const auto value = decimal(s, 255);
    if (!value) return std::nullopt;
    return static_cast<std::uint8_t>(*value);
}

using byte_parser = std::optional<std::uint8_t> (*)(std::string_view);

// --- the picture ---------------------------------------------------------

// The picture's rows as it keeps them: its levels at `bits` bits a pixel.
std::size_t packed_bytes_of(std::uint32_t width, unsigned bits)
{
    return packed_row_bytes(width, bits);
}

panel_format format_of(decode_layout layout)
{
    return {layout.bits_per_pixel, layout.planes, layout.invert, layout.stride};
}

// The bytes of a line of the output: a row, or a plane row, with its stride.
std::size_t row_bytes_of(std::uint32_t width, decode_layout layout)
{
    return line_bytes(format_of(layout), width);
}

// Rows of bytes in the file: each plane has a row per picture row.
std::size_t byte_rows_of(std::uint32_t height, decode_layout layout)
{
    return line_count(format_of(layout), height);
}

// Bits a pixel of the levels kept: four for sixteen levels, else two (the
// two levels of one bit are 0 and 3).
unsigned kept_bits_of(unsigned bits_per_pixel)
{
    return bits_per_pixel == 4 ? 4 : kLevelBits;
}

decoded_levels failure(decode_error error, std::size_t line, bool in_header = false)
{
    decoded_levels picture;
    picture.error = error;
    picture.line = line;
    picture.in_header = in_header;
    return picture;
}

void set_level(decoded_levels& picture, std::size_t x, std::size_t y, unsigned level)
{
    const unsigned bits = picture.bits;
    const std::size_t per_byte = 8 / bits;
    std::uint8_t& byte = picture.packed[y * packed_bytes_of(picture.width, bits) + x / per_byte];
    const unsigned shift = 8 - bits * (1 + static_cast<unsigned>(x % per_byte));
    const unsigned mask = largest_value(bits);
    byte = static_cast<std::uint8_t>((byte & ~(mask << shift)) | (level & mask) << shift);
}

// The value (not inverted) of pixel x of a line of codes, at `bits` bits a
// pixel.
unsigned code_at(const std::uint8_t* line, std::size_t x, unsigned bits)
{
    const std::size_t per_byte = 8 / bits;
    const unsigned shift = 8 - bits * (1 + static_cast<unsigned>(x % per_byte));
    return unsigned{line[x / per_byte]} >> shift & largest_value(bits);
}

// The picture of the bytes as written: packed rows, or the planes, highest
// bit first, each row `line_bytes` long (its stride).
decoded_levels picture_of(std::vector<std::uint8_t> bytes, std::uint32_t width, std::uint32_t height,
                          decode_layout layout)
{
    decoded_levels picture;
    picture.width = width;
    picture.height = height;
    const unsigned bits = layout.bits_per_pixel;
    picture.bits = kept_bits_of(bits);
    const std::size_t line_length = row_bytes_of(width, layout);
    if (!layout.planes && bits != 1 && layout.stride == 0) {
        // Already the kept levels' layout; a level is the largest value
        // minus the code when inverted.
        if (layout.invert) {
            for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(~byte);
        }
        picture.packed = std::move(bytes);
        return picture;
    }
    const unsigned planes = plane_count(format_of(layout));
    const unsigned code_bits = layout.planes ? 1 : bits;
    const std::size_t plane_size = line_length * height;
    picture.packed.assign(packed_bytes_of(width, picture.bits) * height, 0);
    for (std::uint32_t row = 0; row < height; ++row) {
        const std::uint8_t* line = bytes.data() + std::size_t{row} * line_length;
        for (std::uint32_t x = 0; x < width; ++x) {
            unsigned value = 0;
            for (unsigned plane = 0; plane < planes; ++plane)
                value = value << code_bits | code_at(line + plane * plane_size, x, code_bits);
            if (layout.invert) value = largest_value(bits) - value;
            set_level(picture, x, row, level_of_value(value, bits));
        }
    }
    return picture;
}

unsigned level_at(const decoded_levels& picture, std::size_t x, std::size_t y)
{
    return code_at(picture.packed.data() + y * packed_bytes_of(picture.width, picture.bits), x, picture.bits);
}

// --- font sheets -----------------------------------------------------------

// Glyph bytes in the strip layout of font_cells.h at `bits` bits a pixel:
// the value of pixel (column, row); ink is the largest.
unsigned glyph_value(const std::uint8_t* glyph, std::uint32_t glyph_height, std::size_t column,
                     std::size_t row, unsigned bits)
{
    const std::size_t strip_size = std::size_t{glyph_height} * bits;
    return code_at(glyph + column / 8 * strip_size + row * bits, column % 8, bits);
}

// The sheet's level of a glyph pixel of `value` at `bits` bits a pixel: ink
// dark, the background bright.
unsigned sheet_level_of(unsigned value, unsigned bits)
{
    return level_of_value(largest_value(bits) - value, bits);
}

// The levels of the gap and the blank around a glyph, kept at `kept_bits`:
// the same grays (170 and 255) at two bits and at four.
unsigned gap_level(unsigned kept_bits)
{
    return kept_bits == 4 ? shade_of_level(kFontGridGapLevel) / 17 : kFontGridGapLevel;
}

unsigned blank_level(unsigned kept_bits)
{
    return largest_value(kept_bits);
}

struct sheet_size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

sheet_size sheet_of(std::size_t glyph_count, std::uint32_t cell_width, std::uint32_t cell_height)
{
    const std::uint64_t rows = (glyph_count + kFontGridColumns - 1) / kFontGridColumns;
    const std::uint64_t width = std::uint64_t{kFontGridColumns} * (cell_width + kFontGridGap) - kFontGridGap;
    const std::uint64_t height = rows * (cell_height + kFontGridGap) - kFontGridGap;
    if (!within_size_limit(width, height)) return {};
    return {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

bool sheet_fits(std::size_t glyph_count, std::uint32_t cell_width, std::uint32_t cell_height)
{
    return glyph_count <= kMaxFontGlyphs && sheet_of(glyph_count, cell_width, cell_height).width != 0;
}

// The sheet's picture in the gap level, for the glyphs to be drawn on.
decoded_levels empty_sheet(std::size_t glyph_count, std::uint32_t cell_width, std::uint32_t cell_height,
                           unsigned bits_per_pixel)
{
    const sheet_size size = sheet_of(glyph_count, cell_width, cell_height);
    decoded_levels sheet;
    sheet.width = size.width;
    sheet.height = size.height;
    sheet.bits = kept_bits_of(bits_per_pixel);
    // Every pixel of a byte in the gap's level.
    const unsigned gap = gap_level(sheet.bits);
    const auto gap_byte = static_cast<std::uint8_t>(sheet.bits == 4 ? gap * 0x11u : gap * 0x55u);
    sheet.packed.assign(packed_bytes_of(size.width, sheet.bits) * size.height, gap_byte);
    return sheet;
}

// Draws glyph `index` of glyph_width x glyph_height at (left, top) of its cell.
void draw_glyph(decoded_levels& sheet, std::size_t index, std::uint32_t cell_width, std::uint32_t cell_height,
                const std::uint8_t* glyph, std::uint32_t glyph_width, std::uint32_t glyph_height,
                std::int64_t left, std::int64_t top, unsigned bits_per_pixel)
{
    const std::size_t cell_left = index % kFontGridColumns * (cell_width + kFontGridGap);
    const std::size_t cell_top = index / kFontGridColumns * (cell_height + kFontGridGap);
    for (std::uint32_t row = 0; row < glyph_height; ++row) {
        const std::int64_t y = top + row;
        if (y < 0 || y >= cell_height) continue;  // a glyph reaching out of its line
        for (std::uint32_t column = 0; column < glyph_width; ++column) {
            const std::int64_t x = left + column;
            if (x < 0 || x >= cell_width) continue;
            set_level(sheet, cell_left + static_cast<std::size_t>(x), cell_top + static_cast<std::size_t>(y),
                      sheet_level_of(glyph_value(glyph, glyph_height, column, row, bits_per_pixel),
                                     bits_per_pixel));
        }
    }
}

// Glyphs of one cell size, glyph_bytes each, one after the other.
decoded_levels cell_sheet(const std::vector<std::uint8_t>& bytes, std::size_t glyph_count,
                          std::uint32_t glyph_width, std::uint32_t glyph_height, unsigned bits_per_pixel)
{
    decoded_levels sheet = empty_sheet(glyph_count, glyph_width, glyph_height, bits_per_pixel);
    const std::size_t glyph_bytes = strip_bytes(static_cast<std::int32_t>(glyph_width),
                                                static_cast<std::int32_t>(glyph_height), bits_per_pixel);
    for (std::size_t glyph = 0; glyph < glyph_count; ++glyph) {
        draw_glyph(sheet, glyph, glyph_width, glyph_height, bytes.data() + glyph * glyph_bytes, glyph_width,
                   glyph_height, 0, 0, bits_per_pixel);
    }
    return sheet;
}

bool glyph_side_allowed(std::uint64_t side)
{
    return side >= 1 && side <= static_cast<std::uint64_t>(kMaxGlyphSide);
}

// --- lines of the array texts ------------------------------------------------

// Lines of a text with LF or CR LF ends, numbered from 1. A last line
// without a line end counts as a line. Blanks around a line are no part of
// it; a line is read whole only as far as `limit` characters, beyond which
// it is no line the decoder looks for.
struct line_stream {
    char_stream chars;
    std::size_t number = 0;  // of the line last begun

    explicit line_stream(const text_reader& reader) : chars(reader) {}

    // True when another line begins here (and counts it).
    bool begin_line()
    {
        if (chars.peek() < 0) return false;
        ++number;
        return true;
    }

    // The rest of the line, trimmed; nullopt when it is longer than `limit`.
    std::optional<std::string> rest_of_line(std::size_t limit)
    {
        std::string text;
        std::string pending;  // blanks not yet known to lie inside the line
        bool too_long = false;
        for (int c = chars.get(); c >= 0 && c != '\n'; c = chars.get()) {
            const char ch = static_cast<char>(c);
            if (blank(ch)) {
                if (!text.empty() && pending.size() <= limit) pending += ch;
                continue;
            }
            if (text.size() + pending.size() + 1 > limit) {
                too_long = true;
                continue;
            }
            text += pending;
            pending.clear();
            text += ch;
        }
        if (too_long) return std::nullopt;
        return text;
    }

    // Skips the rest of the line; false when it holds more than blanks.
    bool blank_rest()
    {
        bool only_blanks = true;
        for (int c = chars.get(); c >= 0 && c != '\n'; c = chars.get()) {
            if (!blank(static_cast<char>(c))) only_blanks = false;
        }
        return only_blanks;
    }
};

// A line of values, each followed by a comma (the last one may go without);
// `take` gets each. Or the closing line, or a value that `parse` refuses.
struct value_line {
    enum class kind { values, closing, bad } what = kind::values;
    std::size_t count = 0;
};

template <typename Take>
value_line read_value_line(line_stream& lines, std::string_view closing, byte_parser parse, Take take)
{
    value_line result;
    std::array<char, 8> field{};
    std::size_t length = 0;
    bool broken = false;   // blanks inside, or longer than any value
    bool pending = false;  // blanks after the field's text
    bool any_comma = false;
    const auto field_value = [&]() -> std::optional<std::uint8_t> {
        if (broken) return std::nullopt;
        return parse(std::string_view(field.data(), length));
    };
    for (int c = lines.chars.get();; c = lines.chars.get()) {
        if (c < 0 || c == '\n') {
            if (length == 0 && !broken) return result;
            const std::string_view text(field.data(), length);
            if (!any_comma && !broken && text == closing) return {value_line::kind::closing, 0};
            const auto value = field_value();
            if (!value) return {value_line::kind::bad, 0};
            take(*value);
            ++result.count;
            return result;
        }
        const char ch = static_cast<char>(c);
        if (ch == ',') {
            const auto value = field_value();
            if (!value) return {value_line::kind::bad, 0};
            take(*value);
            ++result.count;
            any_comma = true;
            length = 0;
            broken = pending = false;
        } else if (blank(ch)) {
            if (length > 0 || broken) pending = true;
        } else if (pending || length == field.size()) {
            broken = true;
        } else {
            field[length++] = ch;
        }
    }
}

// The next line must be `expected`.
std::optional<decoded_levels> expect_line(line_stream& lines, std::string_view expected)
{
    if (!lines.begin_line()) return failure(decode_error::truncated, lines.number + 1);
    const auto line = lines.rest_of_line(expected.size());
    if (!line || *line != expected) return failure(decode_error::unexpected_text, lines.number);
    return std::nullopt;
}

std::optional<decoded_levels> expect_lines(line_stream& lines, const std::vector<std::string_view>& expected)
{
    for (const std::string_view line : expected) {
        if (auto error = expect_line(lines, line)) return error;
    }
    return std::nullopt;
}

// "N, /* note */" as the header lines of the image text hold it.
std::optional<std::uint32_t> header_number(std::string_view line, std::string_view note)
{
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos || trimmed(line.substr(comma + 1)) != note) return std::nullopt;
    return decimal(line.substr(0, comma), 0xFFFFFFFFu);
}

// Everything after the closing line may only be blank.
std::optional<decoded_levels> expect_end(line_stream& lines)
{
    while (lines.begin_line()) {
        if (!lines.blank_rest()) return failure(decode_error::unexpected_text, lines.number);
    }
    return std::nullopt;
}

// Room set aside for the bytes a text announces, up to this much: beyond
// it the bytes must be there first, so that a short file announcing a large
// picture (a wide stride makes it up to 4 GiB) never makes a large
// allocation, while a real one still grows in few steps.
constexpr std::size_t kMostReservedBytes = std::size_t{16} << 20;

void reserve_announced(std::vector<std::uint8_t>& bytes, std::size_t announced)
{
    bytes.reserve(std::min(announced, kMostReservedBytes));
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

// --- C tokens --------------------------------------------------------------

// A token of C text: an identifier, a number (anything from a digit up to the
// next character that cannot be part of one), or a single other character.
// Comments and blanks are skipped; a preprocessor line is kept whole, so that
// the source's #include and the header's #define are told apart from code.
struct c_token {
    std::array<char, kMaxTokenChars> kept{};  // the start of the token, `length` characters
    std::size_t length = 0;
    std::size_t line = 0;
    bool directive = false;  // a whole "#..." line, up to its end or a comment
    bool cut = false;        // longer than the text kept

    std::string_view text() const { return {kept.data(), length}; }
};

bool word_char(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool identifier(const c_token& t)
{
    return !t.directive && !t.text().empty() && word_char(t.text()[0]) &&
           !(t.text()[0] >= '0' && t.text()[0] <= '9');
}

struct c_scanner {
    char_stream chars;
    std::size_t line = 1;
    bool line_start = true;
    std::size_t unterminated_comment_line = 0;

    explicit c_scanner(const text_reader& reader) : chars(reader) {}

    void keep(c_token& token, int c)
    {
        if (token.length < kMaxTokenChars) {
            token.kept[token.length++] = static_cast<char>(c);
        } else {
            token.cut = true;
        }
    }

    // The next token; false at the end of the text or of a comment left open.
    bool next(c_token& token)
    {
        for (;;) {
            const int c = chars.peek();
            if (c < 0 || unterminated_comment_line != 0) return false;
            if (c == '\n') {
                ++line;
                chars.get();
                line_start = true;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                chars.get();
            } else if (c == '/' && chars.peek(1) == '/') {
                while (chars.peek() >= 0 && chars.peek() != '\n') chars.get();
            } else if (c == '/' && chars.peek(1) == '*') {
                skip_comment();
            } else {
                token.length = 0;
                token.line = line;
                token.cut = false;
                token.directive = c == '#' && line_start;
                line_start = false;
                if (token.directive) {
                    // The directive's text up to the line end or a comment.
                    for (int d = chars.peek();
                         d >= 0 && d != '\n' && !(d == '/' && (chars.peek(1) == '/' || chars.peek(1) == '*'));
                         d = chars.peek()) {
                        keep(token, chars.get());
                    }
                } else {
                    keep(token, chars.get());
                    if (word_char(c)) {
                        while (word_char(chars.peek())) keep(token, chars.get());
                    }
                }
                return true;
            }
        }
    }

    void skip_comment()
    {
        const std::size_t start = line;
        chars.get();
        chars.get();
        for (;;) {
            const int c = chars.get();
            if (c < 0) {
                unterminated_comment_line = start;
                return;
            }
            if (c == '\n') ++line;
            if (c == '*' && chars.peek() == '/') {
                chars.get();
                return;
            }
        }
    }

    // Reads to the end, so that a comment left open anywhere is found.
    void skip_rest()
    {
        c_token ignored;
        while (next(ignored)) {
        }
    }
};

// The next few tokens, looked at before they are taken.
struct token_window {
    c_scanner& scanner;
    std::array<c_token, 3> tokens{};
    std::size_t first = 0;
    std::size_t count = 0;

    const c_token* peek(std::size_t ahead)
    {
        while (count <= ahead) {
            c_token& slot = tokens[(first + count) % tokens.size()];
            if (!scanner.next(slot)) return nullptr;
            ++count;
        }
        return &tokens[(first + ahead) % tokens.size()];
    }

    void pop()
    {
        if (count == 0 && peek(0) == nullptr) return;
        first = (first + 1) % tokens.size();
        --count;
    }

    bool is(std::size_t ahead, std::string_view text)
    {
        const c_token* t = peek(ahead);
        return t != nullptr && !t->directive && !t->cut && t->text() == text;
    }
};

std::string upper(std::string_view name)
{
    std::string out(name);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// --- the C header ----------------------------------------------------------

struct c_macro {
    std::string value;
    std::size_t line = 0;
};

// The macros that say a size: those ending in these names. Every other one
// is left out, and so is the repetition of a name.
constexpr std::array<std::string_view, 20> kSizeMacroEnds = {
    c_fields::width,     c_fields::height,      c_fields::row_bytes,     c_fields::plane_bytes,
    c_fields::levels,    c_fields::glyph_bytes, c_fields::glyph_count,   c_fields::first_char,
    c_fields::last_char, c_fields::ascent,      c_fields::compression,   c_fields::bytes,
    c_fields::bpp,       c_fields::ap,          c_fields::layers,        c_fields::sad[0],
    c_fields::sad[1],    c_fields::sad[2],      c_fields::cgram_address, c_fields::parts};

struct c_macros {
    std::map<std::string, c_macro, std::less<>> by_name;
    std::vector<std::string> widths;  // names ending in _WIDTH, in the header's order

    const c_macro* find(const std::string& name) const
    {
        const auto found = by_name.find(name);
        return found == by_name.end() ? nullptr : &found->second;
    }
};

// "#define NAME VALUE"; others, and defines without a value, are left out.
void add_macro(const c_token& token, c_macros& macros)
{
    if (token.cut) return;
    std::string_view rest = trimmed(token.text().substr(1));
    if (rest.substr(0, 6) != "define" || rest.size() == 6 || word_char(rest[6])) return;
    rest = trimmed(rest.substr(6));
    std::size_t name_end = 0;
    while (name_end < rest.size() && word_char(rest[name_end])) ++name_end;
    const std::string_view value = trimmed(rest.substr(name_end));
    if (name_end == 0 || value.empty() || value[0] == '(') return;
    const std::string_view name = rest.substr(0, name_end);
    if (std::none_of(kSizeMacroEnds.begin(), kSizeMacroEnds.end(),
                     [&](std::string_view field) { return c_fields::is_macro_of(name, field); }))
        return;
    if (macros.by_name.size() >= kMaxMacros || macros.find(std::string(name)) != nullptr) return;
    macros.by_name.emplace(std::string(name), c_macro{std::string(value), token.line});
    if (c_fields::is_macro_of(name, c_fields::width)) macros.widths.emplace_back(name);
}

std::optional<decoded_levels> macros_of(const text_reader& header, c_macros& macros)
{
    c_scanner scanner(header);
    c_token token;
    while (scanner.next(token)) {
        if (token.directive) add_macro(token, macros);
    }
    if (scanner.unterminated_comment_line != 0) {
        return failure(decode_error::truncated, scanner.unterminated_comment_line, true);
    }
    return std::nullopt;
}

// The value of macro `name`, a decimal up to `max`.
struct macro_number {
    std::optional<std::uint32_t> value;
    const c_macro* macro = nullptr;
};

macro_number number_of(const c_macros& macros, const std::string& name, std::uint32_t max = 0xFFFFFFFFu)
{
    const c_macro* macro = macros.find(name);
    if (macro == nullptr) return {};
    return {decimal(macro->value, max), macro};
}

// What the header says of a picture's or a font's sizes.
struct c_sizes {
    enum class kind { picture, cell_font, proportional_font } what = kind::picture;
    std::string prefix;  // NAME in upper case
    std::uint32_t width = 0, height = 0, row_bytes = 0, level_count = 0;
    std::uint32_t glyph_count = 0, ascent = 0, data_bytes = 0;
    unsigned bits_per_pixel = 2;  // NAME_BPP; a header without it is of 2 bits
    bool stream = false;          // the bytes as one stream (NAME_COMPRESSION given), in `scheme`
    bool planes = false;          // NAME_PLANE_BYTES instead of NAME_ROW_BYTES
    compression scheme = compression::none;
    std::uint32_t decoded_bytes = 0, compressed_bytes = 0;  // compressed
};

// NAME_BPP of the header, if it has one: 1, 2 or 4.
std::optional<decoded_levels> bpp_of(const c_macros& macros, const std::string& prefix, c_sizes& sizes)
{
    const c_macro* bpp = macros.find(c_fields::macro_of(prefix, c_fields::bpp));
    if (bpp == nullptr) return std::nullopt;
    const auto value = decimal(bpp->value, 4);
    if (!value || !valid_bits_per_pixel(*value)) return failure(decode_error::bad_number, bpp->line, true);
    sizes.bits_per_pixel = *value;
    return std::nullopt;
}

// NAME_COMPRESSION with NAME_BYTES and NAME_COMPRESSED_BYTES, if the header
// has them.
std::optional<decoded_levels> compression_sizes(const c_macros& macros, c_sizes& sizes)
{
    const macro_number scheme =
        number_of(macros, c_fields::macro_of(sizes.prefix, c_fields::compression), 0xFF);
    if (scheme.macro == nullptr) return std::nullopt;
    const std::optional<compression> found =
        scheme.value ? compression_of_number(static_cast<int>(*scheme.value)) : std::nullopt;
    if (!found) return failure(decode_error::bad_number, scheme.macro->line, true);
    sizes.stream = true;
    sizes.scheme = *found;
    std::uint32_t* targets[] = {&sizes.decoded_bytes, &sizes.compressed_bytes};
    const std::string_view suffixes[] = {c_fields::bytes, c_fields::compressed_bytes};
    for (std::size_t k = 0; k < 2; ++k) {
        const macro_number n = number_of(macros, c_fields::macro_of(sizes.prefix, suffixes[k]));
        if (n.macro == nullptr) return failure(decode_error::missing_size, 0, true);
        if (!n.value) return failure(decode_error::bad_number, n.macro->line, true);
        *targets[k] = *n.value;
    }
    return std::nullopt;
}

// The compressed array of a source decoded into the `size` bytes it must
// give, its header's NAME_BYTES.
std::optional<decoded_levels> decompressed(const c_sizes& sizes, std::size_t size,
                                           std::vector<std::uint8_t>& bytes)
{
    if (sizes.decoded_bytes != size) return failure(decode_error::wrong_count, 0, true);
    auto decoded = decompress_bytes(sizes.scheme, bytes, size);
    if (!decoded) return failure(decode_error::damaged_stream, 0);
    bytes = std::move(*decoded);
    return std::nullopt;
}

// NAME_ROW_BYTES of packed rows, or NAME_PLANE_BYTES of planes: the header
// says which layout it is, so --layout is no more than which to look for
// first.
std::optional<decoded_levels> picture_sizes(const c_macros& macros, decode_layout layout, c_sizes& sizes)
{
    for (const std::string& name : macros.widths) {
        const std::string prefix = name.substr(0, name.size() - 6);
        const c_macro* height = macros.find(c_fields::macro_of(prefix, c_fields::height));
        const c_macro* row_bytes = nullptr;
        for (const bool planes : {layout.planes, !layout.planes}) {
            row_bytes =
                macros.find(c_fields::macro_of(prefix, planes ? c_fields::plane_bytes : c_fields::row_bytes));
            layout.planes = planes;
            if (row_bytes != nullptr) break;
        }
        if (height == nullptr || row_bytes == nullptr) continue;
        sizes.planes = layout.planes;
        std::uint32_t* targets[] = {&sizes.width, &sizes.height, &sizes.row_bytes};
        const c_macro* sources[] = {macros.find(name), height, row_bytes};
        for (std::size_t k = 0; k < 3; ++k) {
            const auto value = decimal(sources[k]->value, 0xFFFFFFFFu);
            if (!value) return failure(decode_error::bad_number, sources[k]->line, true);
            *targets[k] = *value;
        }
        if (auto error = bpp_of(macros, prefix, sizes)) return error;
        if (const c_macro* levels = macros.find(c_fields::macro_of(prefix, c_fields::levels))) {
            const auto value = decimal(levels->value, kSixteenLevels);
            if (!value || !level_count_fits(*value, sizes.bits_per_pixel))
                return failure(decode_error::bad_number, levels->line, true);
            sizes.level_count = *value;
        }
        // A row takes its own bytes or more: the stride.
        decode_layout own = layout;
        own.bits_per_pixel = sizes.bits_per_pixel;
        if (sizes.row_bytes < picture_row_bytes(format_of(own), sizes.width) ||
            sizes.row_bytes > kMaxStride) {
            return failure(decode_error::wrong_count, row_bytes->line, true);
        }
        sizes.prefix = prefix;
        return std::nullopt;
    }
    return failure(decode_error::missing_size, 0, true);
}

// The numbers a font's header must give, in its order; an error names the
// first that is no number.
std::optional<decoded_levels> numbers_of(
    const c_macros& macros, const std::string& prefix,
    std::initializer_list<std::pair<std::string_view, std::uint32_t*>> wanted)
{
    for (const auto& [field, target] : wanted) {
        const macro_number n = number_of(macros, c_fields::macro_of(prefix, field));
        if (!n.value) return failure(decode_error::bad_number, n.macro->line, true);
        *target = *n.value;
    }
    return std::nullopt;
}

// A font's header: NAME_GLYPH_WIDTH, _GLYPH_HEIGHT and _GLYPH_BYTES (cells),
// or NAME_LINE_HEIGHT, _ASCENT and _DATA_BYTES (proportional); the glyph
// count from NAME_GLYPH_COUNT, or else FIRST_CHAR to LAST_CHAR.
bool font_sizes(const c_macros& macros, c_sizes& sizes, std::optional<decoded_levels>& error)
{
    for (const auto& [name, macro] : macros.by_name) {
        std::string prefix;
        if (c_fields::is_macro_of(name, c_fields::glyph_width)) {
            prefix = name.substr(0, name.size() - 12);
            if (!macros.find(c_fields::macro_of(prefix, c_fields::glyph_height)) ||
                !macros.find(c_fields::macro_of(prefix, c_fields::glyph_bytes)))
                continue;
            sizes.what = c_sizes::kind::cell_font;
            std::uint32_t glyph_bytes = 0;
            error = numbers_of(macros, prefix,
                               {{c_fields::glyph_width, &sizes.width},
                                {c_fields::glyph_height, &sizes.height},
                                {c_fields::glyph_bytes, &glyph_bytes}});
            if (!error && (!glyph_side_allowed(sizes.width) || !glyph_side_allowed(sizes.height)))
                error = failure(decode_error::size_unsupported, 0, true);
            if (!error) error = bpp_of(macros, prefix, sizes);
            if (!error &&
                glyph_bytes != strip_bytes(static_cast<std::int32_t>(sizes.width),
                                           static_cast<std::int32_t>(sizes.height), sizes.bits_per_pixel))
                error = failure(decode_error::wrong_count,
                                macros.find(c_fields::macro_of(prefix, c_fields::glyph_bytes))->line, true);
        } else if (c_fields::is_macro_of(name, c_fields::line_height)) {
            prefix = name.substr(0, name.size() - 12);
            if (!macros.find(c_fields::macro_of(prefix, c_fields::ascent)) ||
                !macros.find(c_fields::macro_of(prefix, c_fields::data_bytes)) ||
                !macros.find(c_fields::macro_of(prefix, c_fields::glyph_count)))
                continue;
            sizes.what = c_sizes::kind::proportional_font;
            error = numbers_of(macros, prefix,
                               {{c_fields::line_height, &sizes.height},
                                {c_fields::ascent, &sizes.ascent},
                                {c_fields::data_bytes, &sizes.data_bytes}});
            if (!error) error = bpp_of(macros, prefix, sizes);
        } else {
            continue;
        }
        sizes.prefix = prefix;
        if (error) return true;
        if (macros.find(c_fields::macro_of(prefix, c_fields::glyph_count)) ||
            sizes.what == c_sizes::kind::proportional_font) {
            error = numbers_of(macros, prefix, {{c_fields::glyph_count, &sizes.glyph_count}});
        } else if (macros.find(c_fields::macro_of(prefix, c_fields::first_char)) &&
                   macros.find(c_fields::macro_of(prefix, c_fields::last_char))) {
            std::uint32_t first = 0, last = 0;
            error =
                numbers_of(macros, prefix, {{c_fields::first_char, &first}, {c_fields::last_char, &last}});
            if (!error && last < first)
                error = failure(decode_error::bad_number,
                                macros.find(c_fields::macro_of(prefix, c_fields::last_char))->line, true);
            if (!error) sizes.glyph_count = last - first + 1;
        } else {
            error = failure(decode_error::missing_size, 0, true);
        }
        if (!error && sizes.glyph_count > kMaxFontGlyphs)
            error = failure(decode_error::size_unsupported, 0, true);
        return true;
    }
    return false;
}

// --- the C source ----------------------------------------------------------

// An array of the source that the picture is read from: the first
// definition of its name. Its values go to `bytes`, as many as expected.
struct wanted_array {
    std::string name;  // in upper case
    std::size_t expected = 0;
    bool found = false;
    std::vector<std::uint8_t> bytes;
    std::size_t count = 0;
    std::size_t closing_line = 0;
    std::size_t surplus_line = 0;  // of the first value beyond the expected count
};

wanted_array wanted_of(std::string name, std::size_t expected)
{
    wanted_array array;
    array.name = std::move(name);
    array.expected = expected;
    return array;
}

wanted_array* wanted_named(std::vector<wanted_array>& wanted, std::string_view name)
{
    const std::string key = upper(name);
    for (wanted_array& w : wanted) {
        if (!w.found && w.name == key) return &w;
    }
    return nullptr;
}

// Every "uint8_t NAME[...] ... = { values }" definition of the source; an
// error if a definition's values are not hex bytes or it is cut short.
std::optional<decoded_levels> picture_arrays_of(token_window& t, std::vector<wanted_array>& wanted)
{
    const auto cut_short = [&] { return failure(decode_error::truncated, t.scanner.line); };
    const auto unexpected = [&](const c_token& token) {
        const bool number = !token.directive && token.text()[0] >= '0' && token.text()[0] <= '9';
        return failure(number ? decode_error::bad_number : decode_error::unexpected_text, token.line);
    };
    while (t.peek(0) != nullptr) {
        if (!t.is(0, "uint8_t") || t.peek(2) == nullptr || !identifier(*t.peek(1)) || !t.is(2, "[")) {
            t.pop();
            continue;
        }
        wanted_array* into = t.peek(1)->cut ? nullptr : wanted_named(wanted, t.peek(1)->text());
        t.pop();
        t.pop();
        // Past the dimensions and storage macro to "= {"; a declaration
        // without an initialiser ends at ";".
        while (t.peek(0) != nullptr && !t.is(0, "=") && !t.is(0, ";")) t.pop();
        if (t.peek(0) == nullptr) return cut_short();
        if (t.is(0, ";")) continue;
        t.pop();
        if (t.peek(0) == nullptr) return cut_short();
        if (!t.is(0, "{")) return failure(decode_error::unexpected_text, t.peek(0)->line);
        t.pop();
        if (into != nullptr) reserve_announced(into->bytes, into->expected);
        std::size_t count = 0;
        while (true) {
            const c_token* token = t.peek(0);
            if (token == nullptr) return cut_short();
            if (t.is(0, "}")) break;
            const auto value = token->directive || token->cut ? std::nullopt : hex_byte(token->text());
            if (!value) return unexpected(*token);
            if (into != nullptr) {
                if (count == into->expected) into->surplus_line = token->line;
                if (count < into->expected) into->bytes.push_back(*value);
            }
            ++count;
            t.pop();
            if (t.peek(0) == nullptr) return cut_short();
            if (t.is(0, ",")) {
                t.pop();
            } else if (!t.is(0, "}")) {
                return failure(decode_error::unexpected_text, t.peek(0)->line);
            }
        }
        const std::size_t closing = t.peek(0)->line;
        t.pop();
        if (t.peek(0) == nullptr) return cut_short();
        if (!t.is(0, ";")) return failure(decode_error::unexpected_text, t.peek(0)->line);
        if (into != nullptr) {
            into->found = true;
            into->count = count;
            into->closing_line = closing;
        }
    }
    return std::nullopt;
}

// A value of a font's arrays: a hex byte in the glyph bytes, a decimal, with
// a sign where it may be negative, in the metrics table.
std::optional<std::int64_t> font_value(token_window& t, bool metrics)
{
    bool negative = false;
    if (metrics && t.is(0, "-")) {
        negative = true;
        t.pop();
    }
    const c_token* token = t.peek(0);
    if (token == nullptr || token->directive || token->cut) return std::nullopt;
    std::optional<std::int64_t> value;
    if (metrics) {
        if (const auto n = decimal(token->text(), 0xFFFFFFFFu)) value = negative ? -std::int64_t{*n} : *n;
    } else if (const auto byte = hex_byte(token->text())) {
        value = *byte;
    }
    return value;
}

// The initialiser of a font's array, its braces nested as the writers nest
// them; its values go to `into` (when wanted), as many as expected. At the
// token after the opening brace.
std::optional<decoded_levels> font_initialiser(token_window& t, bool metrics, wanted_array* into,
                                               std::vector<std::int64_t>& values)
{
    const auto cut_short = [&] { return failure(decode_error::truncated, t.scanner.line); };
    std::size_t depth = 1;
    std::size_t count = 0;
    bool after_value = false;  // a value or a closed brace, which a comma or "}" must follow
    while (depth > 0) {
        const c_token* token = t.peek(0);
        if (token == nullptr) return cut_short();
        const std::size_t line = token->line;
        if (t.is(0, "}")) {
            --depth;
            after_value = true;
            if (depth == 0 && into != nullptr) into->closing_line = line;
        } else if (t.is(0, ",") && after_value) {
            after_value = false;
        } else if (t.is(0, "{") && !after_value) {
            ++depth;
        } else if (!after_value) {
            const auto value = font_value(t, metrics);
            if (!value) {
                const c_token* bad = t.peek(0);
                if (bad == nullptr) return cut_short();
                const bool number = !bad->directive && bad->text()[0] >= '0' && bad->text()[0] <= '9';
                return failure(number ? decode_error::bad_number : decode_error::unexpected_text, bad->line);
            }
            if (into != nullptr) {
                if (count == into->expected) into->surplus_line = line;
                if (count < into->expected) {
                    if (metrics) {
                        values.push_back(*value);
                    } else {
                        into->bytes.push_back(static_cast<std::uint8_t>(*value));
                    }
                }
            }
            ++count;
            after_value = true;
        } else {
            return failure(decode_error::unexpected_text, line);
        }
        t.pop();
    }
    if (t.peek(0) == nullptr) return cut_short();
    if (!t.is(0, ";")) return failure(decode_error::unexpected_text, t.peek(0)->line);
    if (into != nullptr) {
        into->found = true;
        into->count = count;
    }
    return std::nullopt;
}

// The font's arrays: "uint8_t NAME[...] = {...};" for the glyph bytes and
// "struct NAME_glyph NAME_glyphs[...] = {...};" for the metrics.
std::optional<decoded_levels> font_arrays_of(token_window& t, const std::string& prefix, wanted_array& glyphs,
                                             wanted_array& metrics, std::vector<std::int64_t>& metric_values)
{
    const std::string metrics_type = prefix + "_GLYPH";
    while (t.peek(0) != nullptr) {
        const c_token* type = t.peek(0);
        const bool bytes_type = t.is(0, "uint8_t");
        const bool metrics_array = !type->directive && !type->cut && upper(type->text()) == metrics_type;
        if ((!bytes_type && !metrics_array) || t.peek(2) == nullptr || !identifier(*t.peek(1)) ||
            !t.is(2, "[")) {
            t.pop();
            continue;
        }
        const std::string name = t.peek(1)->cut ? std::string() : upper(t.peek(1)->text());
        wanted_array* into = nullptr;
        if (bytes_type && !glyphs.found && name == glyphs.name) into = &glyphs;
        if (metrics_array && !metrics.found && name == metrics.name) into = &metrics;
        t.pop();
        t.pop();
        while (t.peek(0) != nullptr && !t.is(0, "=") && !t.is(0, ";")) t.pop();
        if (t.peek(0) == nullptr) return failure(decode_error::truncated, t.scanner.line);
        if (t.is(0, ";")) continue;
        t.pop();
        if (t.peek(0) == nullptr) return failure(decode_error::truncated, t.scanner.line);
        if (!t.is(0, "{")) return failure(decode_error::unexpected_text, t.peek(0)->line);
        t.pop();
        if (into == &glyphs) reserve_announced(glyphs.bytes, glyphs.expected);
        if (auto error = font_initialiser(t, metrics_array, into, metric_values)) return error;
    }
    return std::nullopt;
}

// An array holding exactly its expected count; the error names the line of
// the first value too many, or the closing brace of too few.
std::optional<decoded_levels> check_count(const wanted_array& array)
{
    if (!array.found) return failure(decode_error::missing_data, 0);
    if (array.count != array.expected) {
        return failure(decode_error::wrong_count,
                       array.count > array.expected ? array.surplus_line : array.closing_line);
    }
    return std::nullopt;
}

decoded_levels c_picture(token_window& t, const c_sizes& sizes, decode_layout layout)
{
    if (!within_size_limit(sizes.width, sizes.height))
        return failure(decode_error::size_unsupported, 0, true);
    layout.bits_per_pixel = sizes.bits_per_pixel;
    layout.planes = sizes.planes;
    layout.stride = sizes.row_bytes;
    const std::size_t plane_size = std::size_t{sizes.height} * sizes.row_bytes;
    std::vector<wanted_array> wanted;
    if (sizes.stream) {
        // One stream, of both planes with planes.
        wanted.push_back(wanted_of(sizes.prefix, sizes.compressed_bytes));
        if (auto error = picture_arrays_of(t, wanted)) return *error;
        if (auto error = check_count(wanted[0])) return *error;
        std::vector<std::uint8_t> bytes = std::move(wanted[0].bytes);
        if (auto error = decompressed(sizes, plane_size * plane_count(format_of(layout)), bytes))
            return *error;
        decoded_levels picture = picture_of(std::move(bytes), sizes.width, sizes.height, layout);
        picture.level_count = sizes.level_count;
        return picture;
    }
    if (layout.planes) {
        // The highest bit's plane first, as the writer lays them out.
        for (unsigned plane = layout.bits_per_pixel; plane-- > 0;)
            wanted.push_back(wanted_of(sizes.prefix + "_PLANE" + std::to_string(plane), plane_size));
    } else {
        wanted.push_back(wanted_of(sizes.prefix, plane_size));
    }
    if (auto error = picture_arrays_of(t, wanted)) return *error;
    for (const wanted_array& array : wanted) {
        if (auto error = check_count(array)) return *error;
    }
    std::vector<std::uint8_t> bytes = std::move(wanted[0].bytes);
    for (std::size_t plane = 1; plane < wanted.size(); ++plane) {
        bytes.insert(bytes.end(), wanted[plane].bytes.begin(), wanted[plane].bytes.end());
        wanted[plane].bytes = {};
    }
    decoded_levels picture = picture_of(std::move(bytes), sizes.width, sizes.height, layout);
    picture.level_count = sizes.level_count;
    return picture;
}

decoded_levels c_cell_font(token_window& t, const c_sizes& sizes)
{
    if (sizes.glyph_count == 0) return failure(decode_error::missing_data, 0, true);
    if (!sheet_fits(sizes.glyph_count, sizes.width, sizes.height))
        return failure(decode_error::size_unsupported, 0, true);
    const std::size_t glyph_bytes =
        strip_bytes(static_cast<std::int32_t>(sizes.width), static_cast<std::int32_t>(sizes.height),
                    sizes.bits_per_pixel);
    const bool compressed = sizes.stream;
    wanted_array glyphs =
        wanted_of(sizes.prefix, compressed ? sizes.compressed_bytes : glyph_bytes * sizes.glyph_count);
    wanted_array metrics = wanted_of(sizes.prefix + "_GLYPHS", 0);
    std::vector<std::int64_t> unused;
    if (auto error = font_arrays_of(t, sizes.prefix, glyphs, metrics, unused)) return *error;
    if (auto error = check_count(glyphs)) return *error;
    if (compressed) {
        if (auto error = decompressed(sizes, glyph_bytes * sizes.glyph_count, glyphs.bytes)) return *error;
    }
    return cell_sheet(glyphs.bytes, sizes.glyph_count, sizes.width, sizes.height, sizes.bits_per_pixel);
}

// One glyph of a proportional font, as its metrics table gives it.
struct placed_glyph {
    std::int64_t width, height, x_offset, y_offset, advance, byte_offset;
};

decoded_levels c_proportional_font(token_window& t, const c_sizes& sizes)
{
    if (sizes.glyph_count == 0) return failure(decode_error::missing_data, 0, true);
    if (!glyph_side_allowed(sizes.height) || sizes.ascent > sizes.height)
        return failure(decode_error::size_unsupported, 0, true);
    if (!sheet_fits(sizes.glyph_count, 1, sizes.height))
        return failure(decode_error::size_unsupported, 0, true);
    // A font without bytes still has one in its array, as C needs.
    wanted_array glyphs = wanted_of(sizes.prefix, std::max<std::size_t>(sizes.data_bytes, 1));
    wanted_array metrics = wanted_of(sizes.prefix + "_GLYPHS", std::size_t{6} * sizes.glyph_count);
    std::vector<std::int64_t> values;
    if (auto error = font_arrays_of(t, sizes.prefix, glyphs, metrics, values)) return *error;
    if (auto error = check_count(metrics)) return *error;
    if (auto error = check_count(glyphs)) return *error;

    // Cells as wide as the widest glyph with its offset and advance.
    std::vector<placed_glyph> placed;
    std::int64_t left = 0, right = 1;
    for (std::size_t i = 0; i < sizes.glyph_count; ++i) {
        const std::int64_t* v = values.data() + 6 * i;
        const placed_glyph g{v[0], v[1], v[2], v[3], v[4], v[5]};
        const bool in_data = g.width >= 0 && g.height >= 0 && g.byte_offset >= 0 &&
                             g.width <= kMaxGlyphSide && g.height <= kMaxGlyphSide &&
                             static_cast<std::uint64_t>(g.byte_offset) +
                                     strip_bytes(static_cast<std::int32_t>(g.width),
                                                 static_cast<std::int32_t>(g.height), sizes.bits_per_pixel) <=
                                 sizes.data_bytes;
        if (!in_data) return failure(decode_error::bad_number, metrics.closing_line);
        left = std::min(left, g.x_offset);
        right = std::max({right, g.x_offset + g.width, g.advance});
        placed.push_back(g);
    }
    const std::int64_t cell_width = right - left;
    if (!glyph_side_allowed(static_cast<std::uint64_t>(cell_width)) ||
        !sheet_fits(sizes.glyph_count, static_cast<std::uint32_t>(cell_width), sizes.height))
        return failure(decode_error::size_unsupported, 0);
    const auto width = static_cast<std::uint32_t>(cell_width);
    decoded_levels sheet = empty_sheet(sizes.glyph_count, width, sizes.height, sizes.bits_per_pixel);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const placed_glyph& g = placed[i];
        const std::size_t cell_left = i % kFontGridColumns * (width + kFontGridGap);
        const std::size_t cell_top = i / kFontGridColumns * (sizes.height + kFontGridGap);
        for (std::uint32_t y = 0; y < sizes.height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x)
                set_level(sheet, cell_left + x, cell_top + y, blank_level(sheet.bits));
        }
        draw_glyph(sheet, i, width, sizes.height, glyphs.bytes.data() + g.byte_offset,
                   static_cast<std::uint32_t>(g.width), static_cast<std::uint32_t>(g.height),
                   g.x_offset - left, std::int64_t{sizes.ascent} - g.y_offset - g.height,
                   sizes.bits_per_pixel);
    }
    return sheet;
}

// --- a screen of layers (controller/screen_source.h) ------------------------

// The screen's header: NAME_LAYERS beside NAME_AP. Its numbers are
// unsigned constants ("240u").
struct screen_sizes {
    std::string prefix;
    std::uint32_t width = 0, height = 0, bits_per_pixel = 1, layers = 0, init_bytes = 0;
    std::uint32_t display_on_bytes = 0;  // 0: an older pair, whose start-up list turns the display on
    std::array<std::uint32_t, 3> sad{};
    bool streams = false;                  // each layer one stream (a COMPRESSION given)
    std::array<compression, 3> schemes{};  // each layer's
    std::array<std::uint32_t, 3> layer_bytes{};
    std::array<std::uint32_t, 3> parts{};  // 1, or a plain layer's parts
    std::uint32_t part_bytes = 0;
    std::array<std::uint32_t, 3> stream_bytes{};
    // A text layer 1 (NAME_CGRAM_ADDRESS given): the CGRAM written there.
    bool text1 = false;
    std::uint32_t cgram_address = 0, cgram_bytes = 0;
};

// A start-up list is a few dozen bytes; a header announcing more is no
// screen's.
constexpr std::uint32_t kMaxStartupBytes = 4096;

std::optional<std::string> screen_prefix(const c_macros& macros)
{
    for (const auto& [name, macro] : macros.by_name) {
        if (!c_fields::is_macro_of(name, c_fields::layers)) continue;
        const std::string prefix = name.substr(0, name.size() - c_fields::layers.size() - 1);
        if (macros.find(c_fields::macro_of(prefix, c_fields::ap)) != nullptr) return prefix;
    }
    return std::nullopt;
}

// Macro `name` as "123u", at most `max`.
std::optional<decoded_levels> screen_number(const c_macros& macros, const std::string& name,
                                            std::uint32_t max, std::uint32_t& value)
{
    const c_macro* macro = macros.find(name);
    if (macro == nullptr) return failure(decode_error::missing_size, 0, true);
    std::string_view text = macro->value;
    if (!text.empty() && (text.back() == 'u' || text.back() == 'U')) text.remove_suffix(1);
    const std::optional<std::uint32_t> number = decimal(text, max);
    if (!number) return failure(decode_error::bad_number, macro->line, true);
    value = *number;
    return std::nullopt;
}

std::string layer_macro_prefix(const screen_sizes& sizes, std::uint32_t layer)
{
    return sizes.prefix + upper(c_fields::layer_array) + std::to_string(layer + 1);
}

// Each layer's bytes: a graphics layer's AP x HEIGHT, a text layer's any;
// and a plain layer's parts, where it has them.
std::optional<decoded_levels> layer_sizes_of(const c_macros& macros, std::uint32_t ap, screen_sizes& sizes)
{
    const auto macro = [&](std::string_view field) { return c_fields::macro_of(sizes.prefix, field); };
    for (std::uint32_t i = 0; i < sizes.layers; ++i) {
        if (auto error = screen_number(macros, macro(c_fields::sad[i]), s1d::kAddressSpace, sizes.sad[i]))
            return error;
        if (auto error = screen_number(macros, macro(c_fields::layer_bytes_field(i)), s1d::kAddressSpace,
                                       sizes.layer_bytes[i]))
            return error;
        const bool text = i == 0 && sizes.text1;
        if ((!text && sizes.layer_bytes[i] != std::uint64_t{ap} * sizes.height) ||
            sizes.sad[i] + sizes.layer_bytes[i] > s1d::kAddressSpace)
            return failure(decode_error::wrong_count, 0, true);
        sizes.parts[i] = 1;
        const std::string parts = c_fields::macro_of(layer_macro_prefix(sizes, i), c_fields::parts);
        if (macros.find(parts) == nullptr) continue;
        if (auto error = screen_number(macros, parts, s1d::kAddressSpace, sizes.parts[i])) return error;
        if (auto error = screen_number(macros, macro(c_fields::layer_part_bytes), s1d::kAddressSpace,
                                       sizes.part_bytes))
            return error;
        // Every part but the last full, the last not empty.
        const std::uint64_t before_last = std::uint64_t{sizes.parts[i] - 1} * sizes.part_bytes;
        if (sizes.parts[i] == 0 || sizes.part_bytes == 0 || before_last >= sizes.layer_bytes[i])
            return failure(decode_error::wrong_count, 0, true);
    }
    return std::nullopt;
}

std::optional<decoded_levels> screen_sizes_of(const c_macros& macros, const std::string& prefix,
                                              screen_sizes& sizes)
{
    sizes.prefix = prefix;
    const auto macro = [&](std::string_view field) { return c_fields::macro_of(prefix, field); };
    std::uint32_t ap = 0;
    const std::pair<std::string_view, std::uint32_t*> fields[] = {
        {c_fields::width, &sizes.width},        {c_fields::height, &sizes.height},
        {c_fields::bpp, &sizes.bits_per_pixel}, {c_fields::ap, &ap},
        {c_fields::layers, &sizes.layers},      {c_fields::init_bytes, &sizes.init_bytes}};
    for (const auto& [field, target] : fields) {
        if (auto error = screen_number(macros, macro(field), s1d::kAddressSpace, *target)) return error;
    }
    if (macros.find(macro(c_fields::display_on_bytes)) != nullptr) {
        if (auto error = screen_number(macros, macro(c_fields::display_on_bytes), kMaxStartupBytes,
                                       sizes.display_on_bytes))
            return error;
    }
    if (sizes.layers < 1 || sizes.layers > sizes.sad.size() || sizes.init_bytes > kMaxStartupBytes)
        return failure(decode_error::wrong_count, 0, true);
    if (!within_size_limit(sizes.width, sizes.height))
        return failure(decode_error::size_unsupported, 0, true);
    sizes.text1 = macros.find(macro(c_fields::cgram_address)) != nullptr;
    if (sizes.text1) {
        const std::pair<std::string_view, std::uint32_t*> text_fields[] = {
            {c_fields::cgram_address, &sizes.cgram_address}, {c_fields::cgram_bytes, &sizes.cgram_bytes}};
        for (const auto& [field, target] : text_fields) {
            if (auto error = screen_number(macros, macro(field), s1d::kAddressSpace, *target)) return error;
        }
        if (sizes.cgram_address + sizes.cgram_bytes > s1d::kAddressSpace)
            return failure(decode_error::wrong_count, 0, true);
    }
    if (auto error = layer_sizes_of(macros, ap, sizes)) return error;
    // NAME_COMPRESSION for every layer, or (auto's) NAME_LAYERn_COMPRESSION for each.
    const c_macro* scheme = macros.find(macro(c_fields::compression));
    for (std::uint32_t i = 0; i < sizes.layers; ++i) {
        const std::string own = c_fields::macro_of(
            prefix + upper(c_fields::layer_array) + std::to_string(i + 1), c_fields::compression);
        const c_macro* found = macros.find(own);
        const std::string& named_by = found != nullptr ? own : macro(c_fields::compression);
        if (found == nullptr) found = scheme;
        if (found == nullptr) continue;
        std::uint32_t number = 0;
        if (auto error = screen_number(macros, named_by, 0xFF, number)) return error;
        const std::optional<compression> named = compression_of_number(static_cast<int>(number));
        if (!named) return failure(decode_error::bad_number, found->line, true);
        sizes.schemes[i] = *named;
        sizes.streams = true;
    }
    if (!sizes.streams) return std::nullopt;
    for (std::uint32_t i = 0; i < sizes.layers; ++i) {
        const std::string stream =
            c_fields::macro_of(layer_macro_prefix(sizes, i), c_fields::compressed_bytes);
        if (auto error = screen_number(macros, stream, 0xFFFFFFFFu, sizes.stream_bytes[i])) return error;
    }
    return std::nullopt;
}

// Sends the start-up list to `controller` as a firmware's driver does:
// each command, the parameters its count gives; false when the list does
// not end in its 0 byte or the controller refuses it.
bool run_startup(software_controller& controller, std::span<const std::uint8_t> list)
{
    const auto send = [&](bool command, std::uint8_t byte) {
        return write_bus(controller, command, byte).error == bus_error::none;
    };
    std::size_t at = 0;
    while (at < list.size() && list[at] != 0) {
        if (at + 1 >= list.size() || list.size() - at - 2 < list[at + 1]) return false;
        if (!send(true, list[at])) return false;
        for (std::size_t k = 0; k < list[at + 1]; ++k) {
            if (!send(false, list[at + 2 + k])) return false;
        }
        at += 2 + std::size_t{list[at + 1]};
    }
    return at + 1 == list.size() && finish_bus_log(controller).error == bus_error::none;
}

// What the panel shows of the screen's layers between its two lists, the
// width and height of its header.
decoded_levels shown_screen(const screen_sizes& sizes, std::span<const std::uint8_t> list,
                            const std::vector<std::vector<std::uint8_t>>& layers,
                            std::span<const std::uint8_t> cgram, std::span<const std::uint8_t> display_on)
{
    software_controller controller = make_controller(s1d::kAddressSpace);
    if (!run_startup(controller, list)) return failure(decode_error::bad_startup, 0);
    for (std::size_t i = 0; i < layers.size(); ++i)
        std::copy(layers[i].begin(), layers[i].end(), controller.memory.data() + sizes.sad[i]);
    std::copy(cgram.begin(), cgram.end(), controller.memory.data() + sizes.cgram_address);
    if (sizes.display_on_bytes != 0 && !run_startup(controller, display_on))
        return failure(decode_error::bad_startup, 0);
    const screen_result shown = screen_of(controller);
    if (shown.error != screen_error::none || shown.screen.width < sizes.width ||
        shown.screen.height != sizes.height)
        return failure(decode_error::screen_unshown, 0);
    decoded_levels picture;
    picture.width = sizes.width;
    picture.height = sizes.height;
    picture.bits = shown.screen.level_count == kSixteenLevels ? 4 : kLevelBits;
    picture.packed.assign(packed_bytes_of(picture.width, picture.bits) * picture.height, 0);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < picture.width; ++x)
            set_level(picture, x, y, shown.screen.levels[std::size_t{y} * shown.screen.width + x]);
    }
    return picture;
}

decoded_levels c_screen(token_window& t, const screen_sizes& sizes)
{
    const bool compressed = sizes.streams;
    std::vector<wanted_array> wanted;
    wanted.push_back(wanted_of(sizes.prefix + upper(c_fields::init_array), sizes.init_bytes));
    if (sizes.display_on_bytes != 0)
        wanted.push_back(wanted_of(sizes.prefix + upper(c_fields::display_on_array), sizes.display_on_bytes));
    const std::size_t first_layer = wanted.size();
    for (std::uint32_t i = 0; i < sizes.layers; ++i) {
        const std::string array = layer_macro_prefix(sizes, i);
        if (compressed) {
            wanted.push_back(wanted_of(array, sizes.stream_bytes[i]));
            continue;
        }
        if (sizes.parts[i] == 1) {
            wanted.push_back(wanted_of(array, sizes.layer_bytes[i]));
            continue;
        }
        for (std::uint32_t p = 0; p < sizes.parts[i]; ++p) {
            const std::uint32_t start = p * sizes.part_bytes;
            wanted.push_back(wanted_of(array + upper(c_fields::part_array) + std::to_string(p + 1),
                                       std::min(sizes.part_bytes, sizes.layer_bytes[i] - start)));
        }
    }
    if (sizes.text1)
        wanted.push_back(wanted_of(sizes.prefix + upper(c_fields::cgram_array), sizes.cgram_bytes));
    if (auto error = picture_arrays_of(t, wanted)) return *error;
    for (const wanted_array& array : wanted) {
        if (auto error = check_count(array)) return *error;
    }
    std::vector<std::vector<std::uint8_t>> layers;
    std::size_t next = first_layer;
    for (std::uint32_t i = 0; i < sizes.layers; ++i) {
        if (!compressed) {
            std::vector<std::uint8_t> bytes;
            for (std::uint32_t p = 0; p < sizes.parts[i]; ++p, ++next)
                bytes.insert(bytes.end(), wanted[next].bytes.begin(), wanted[next].bytes.end());
            layers.push_back(std::move(bytes));
            continue;
        }
        auto decoded = decompress_bytes(sizes.schemes[i], wanted[next++].bytes, sizes.layer_bytes[i]);
        if (!decoded) return failure(decode_error::damaged_stream, 0);
        layers.push_back(std::move(*decoded));
    }
    const std::span<const std::uint8_t> cgram =
        sizes.text1 ? std::span<const std::uint8_t>(wanted.back().bytes) : std::span<const std::uint8_t>{};
    const std::span<const std::uint8_t> display_on = sizes.display_on_bytes != 0
                                                         ? std::span<const std::uint8_t>(wanted[1].bytes)
                                                         : std::span<const std::uint8_t>{};
    return shown_screen(sizes, wanted[0].bytes, layers, cgram, display_on);
}

}  // namespace

text_reader reader_of(std::string_view text)
{
    return [text](char* into, std::size_t size) mutable {
        const std::size_t got = std::min(size, text.size());
        std::copy_n(text.data(), got, into);
        text.remove_prefix(got);
        return got;
    };
}

output_kind output_kind_of(std::string_view bytes)
{
    output_kind_scan scan;
    scan.add(bytes);
    return scan.kind();
}

void output_kind_scan::add(std::string_view piece)
{
    const std::size_t head_size = std::max(font_text_mark().size(), image_text_mark().size());
    for (const char c : piece) {
        if (head.size() == head_size) break;
        if (!head.empty() || (c != ' ' && c != '\t' && c != '\r' && c != '\n')) head += c;
    }
    // The mark may lie across two pieces: the end of the last one is kept.
    const std::size_t keep = kCMark.size() - 1;
    if (!c_mark) {
        const std::string joint = window + std::string(piece.substr(0, keep));
        c_mark = joint.find(kCMark) != std::string::npos || piece.find(kCMark) != std::string_view::npos;
    }
    window += piece.substr(piece.size() - std::min(piece.size(), keep));
    window.erase(0, window.size() - std::min(window.size(), keep));
}

bool output_kind_scan::decided() const
{
    const std::size_t head_size = std::max(font_text_mark().size(), image_text_mark().size());
    return head.size() == head_size && (c_mark || kind() != output_kind::unknown);
}

output_kind output_kind_scan::kind() const
{
    const std::string_view text = head;
    if (text.substr(0, font_text_mark().size()) == font_text_mark()) return output_kind::font_text;
    if (text.substr(0, image_text_mark().size()) == image_text_mark()) return output_kind::image_text;
    return c_mark ? output_kind::c_source : output_kind::unknown;
}

decoded_levels read_image_text(const text_reader& text, decode_layout layout)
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
    if (!stride_fits(format_of(layout), width)) return failure(decode_error::wrong_count, lines.number);
    if (auto error = expect_lines(lines, data_head)) return *error;
    std::vector<std::uint8_t> bytes;
    if (auto error =
            read_rows(lines, byte_rows_of(height, layout), row_bytes_of(width, layout), hex_byte, bytes)) {
        return *error;
    }
    return picture_of(std::move(bytes), width, height, layout);
}

decoded_levels read_font_text(const text_reader& text, font_cell cell)
{
    line_stream lines(text);
    if (auto error = expect_lines(lines, whole_lines_of(font_texts::file_head))) return *error;
    if (!glyph_side_allowed(cell.width) || !glyph_side_allowed(cell.height))
        return failure(decode_error::size_unsupported, 0);
    // Each glyph line: the strip layout of font_cells.h. The built-in font:
    // two strips of 24 rows.
    const std::size_t line_bytes = strip_bytes(static_cast<std::int32_t>(cell.width),
                                               static_cast<std::int32_t>(cell.height), cell.bits_per_pixel);
    const std::string_view closing_text = closing_line_of(font_texts::file_tail);
    std::vector<std::uint8_t> bytes;
    std::size_t glyph_count = 0;
    for (;;) {
        if (!lines.begin_line()) return failure(decode_error::truncated, lines.number + 1);
        const std::size_t line_end = bytes.size() + line_bytes;
        const value_line line = read_value_line(lines, closing_text, decimal_byte, [&](std::uint8_t value) {
            if (bytes.size() < line_end) bytes.push_back(value);
        });
        if (line.what == value_line::kind::closing) break;
        if (line.what == value_line::kind::bad) return failure(decode_error::bad_number, lines.number);
        if (line.count != line_bytes) return failure(decode_error::wrong_count, lines.number);
        // Refused at the first glyph that the sheet has no room for, before
        // the glyphs' bytes grow any further.
        if (!sheet_fits(++glyph_count, cell.width, cell.height))
            return failure(decode_error::size_unsupported, lines.number);
    }
    if (glyph_count == 0) return failure(decode_error::missing_data, lines.number);
    if (auto error = expect_end(lines)) return *error;
    return cell_sheet(bytes, glyph_count, cell.width, cell.height, cell.bits_per_pixel);
}

decoded_levels read_c_source(const text_reader& source, const text_reader& header, decode_layout layout)
{
    c_macros macros;
    if (auto error = macros_of(header, macros)) return *error;
    if (const std::optional<std::string> prefix = screen_prefix(macros)) {
        screen_sizes screen;
        if (auto error = screen_sizes_of(macros, *prefix, screen)) return *error;
        c_scanner scanner(source);
        token_window tokens{scanner};
        decoded_levels picture = c_screen(tokens, screen);
        if (picture.error != decode_error::none) scanner.skip_rest();
        if (scanner.unterminated_comment_line != 0)
            return failure(decode_error::truncated, scanner.unterminated_comment_line);
        return picture;
    }
    c_sizes sizes;
    std::optional<decoded_levels> header_error = picture_sizes(macros, layout, sizes);
    if (header_error && header_error->error == decode_error::missing_size) {
        std::optional<decoded_levels> font_error;
        if (font_sizes(macros, sizes, font_error)) header_error = font_error;
    }
    if (!header_error && sizes.what != c_sizes::kind::proportional_font) {
        header_error = compression_sizes(macros, sizes);
    }
    if (header_error) return *header_error;

    c_scanner scanner(source);
    token_window tokens{scanner};
    decoded_levels picture;
    switch (sizes.what) {
        case c_sizes::kind::picture:
            picture = c_picture(tokens, sizes, layout);
            break;
        case c_sizes::kind::cell_font:
            picture = c_cell_font(tokens, sizes);
            break;
        case c_sizes::kind::proportional_font:
            picture = c_proportional_font(tokens, sizes);
            break;
    }
    // A comment left open anywhere cuts the source short, whatever came
    // before it in the source; what the header refuses is refused first.
    if (picture.in_header) return picture;
    if (picture.error != decode_error::none) scanner.skip_rest();
    if (scanner.unterminated_comment_line != 0)
        return failure(decode_error::truncated, scanner.unterminated_comment_line);
    return picture;
}

decoded_levels read_bin(const text_reader& bytes, std::uint32_t width, std::uint32_t height,
                        decode_layout layout, compression scheme)
{
    if (!within_size_limit(width, height)) return failure(decode_error::size_unsupported, 0);
    if (!stride_fits(format_of(layout), width)) return failure(decode_error::wrong_size, 0);
    const std::size_t size = byte_rows_of(height, layout) * row_bytes_of(width, layout);
    // One byte more than the picture takes tells a file too long; a stream
    // is at most one header byte in 128 longer than its bytes (rle's worst,
    // lz's is one in 262, lzb's one in 65 000), a few bytes of its first
    // token, and auto's leading byte.
    const std::size_t most = scheme == compression::none ? size : size + size / 64 + 16;
    std::vector<std::uint8_t> data;
    reserve_announced(data, most + 1);
    std::array<char, 64 * 1024> block{};
    while (data.size() <= most) {
        const std::size_t got = bytes(block.data(), std::min(block.size(), most + 1 - data.size()));
        if (got == 0) break;
        data.insert(data.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got));
    }
    if (scheme == compression::automatic) {
        // The first byte names the scheme of the stream after it.
        const std::optional<compression> named =
            data.empty() ? std::nullopt : compression_of_number(data.front());
        if (!named) return failure(decode_error::damaged_stream, 0);
        data.erase(data.begin());
        scheme = *named;
    }
    if (scheme != compression::none) {
        auto decoded = decompress_bytes(scheme, data, size);
        if (!decoded) return failure(decode_error::damaged_stream, 0);
        data = std::move(*decoded);
    }
    if (data.size() != size) return failure(decode_error::wrong_size, 0);
    return picture_of(std::move(data), width, height, layout);
}

std::vector<std::uint16_t> unpacked_levels(const decoded_levels& picture)
{
    std::vector<std::uint16_t> levels;
    if (picture.error != decode_error::none) return levels;
    levels.reserve(std::size_t{picture.width} * picture.height);
    for (std::size_t y = 0; y < picture.height; ++y) {
        for (std::size_t x = 0; x < picture.width; ++x) {
            levels.push_back(static_cast<std::uint16_t>(level_at(picture, x, y)));
        }
    }
    return levels;
}

gray_picture preview_of_levels(const decoded_levels& picture, unsigned scale)
{
    gray_picture preview{picture.width * scale, picture.height * scale, {}};
    const std::size_t out_width = preview.width;
    const unsigned levels = picture.bits == 4 ? kSixteenLevels : 4;
    preview.gray.resize(out_width * preview.height);
    std::uint8_t* out = preview.gray.data();
    for (std::size_t row = 0; row < picture.height; ++row) {
        // One enlarged row, then its copies below it.
        std::uint8_t* first = out;
        for (std::size_t x = 0; x < picture.width; ++x) {
            out = std::fill_n(
                out, scale, static_cast<std::uint8_t>(shade_of_level_in(level_at(picture, x, row), levels)));
        }
        for (unsigned copy = 1; copy < scale; ++copy) out = std::copy_n(first, out_width, out);
    }
    return preview;
}

// --- the whole texts -------------------------------------------------------

namespace {

decoded_output unpacked(const decoded_levels& picture)
{
    decoded_output out;
    out.error = picture.error;
    out.line = picture.line;
    out.in_header = picture.in_header;
    if (picture.error != decode_error::none) return out;
    out.width = picture.width;
    out.height = picture.height;
    out.level_count = picture.level_count;
    out.levels = unpacked_levels(picture);
    return out;
}

}  // namespace

decoded_output decode_image_text(std::string_view text, decode_layout layout)
{
    return unpacked(read_image_text(reader_of(text), layout));
}

decoded_output decode_font_text(std::string_view text, std::uint32_t glyph_width, std::uint32_t glyph_height)
{
    return unpacked(read_font_text(reader_of(text), {glyph_width, glyph_height}));
}

decoded_output decode_c_source(std::string_view source, std::string_view header, decode_layout layout)
{
    return unpacked(read_c_source(reader_of(source), reader_of(header), layout));
}

decoded_output decode_bin(std::span<const std::uint8_t> bytes, std::uint32_t width, std::uint32_t height,
                          decode_layout layout, compression scheme)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return unpacked(read_bin(reader_of(text), width, height, layout, scheme));
}

std::string_view decode_error_text(decode_error error)
{
    switch (error) {
        case decode_error::none:
            return {};
        case decode_error::unexpected_text:
            return image_texts::decode_unexpected_text;
        case decode_error::bad_number:
            return image_texts::decode_bad_number;
        case decode_error::wrong_count:
            return image_texts::decode_wrong_count;
        case decode_error::truncated:
            return image_texts::decode_truncated;
        case decode_error::missing_size:
            return image_texts::decode_missing_size;
        case decode_error::missing_data:
            return image_texts::decode_missing_data;
        case decode_error::size_unsupported:
            return image_texts::decode_size_unsupported;
        case decode_error::wrong_size:
            return image_texts::decode_wrong_size;
        case decode_error::damaged_stream:
            return image_texts::decode_damaged_stream;
        case decode_error::bad_startup:
            return image_texts::decode_bad_startup;
        case decode_error::screen_unshown:
            return image_texts::decode_screen_unshown;
    }
    return {};
}
