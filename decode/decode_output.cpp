#include "decode/decode_output.h"

#include "image/image_texts.h"
#include "image/picture.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

// The font array's glyphs: 91 of 16 x 24 pixels, 96 bytes each. Written out
// here rather than taken from font/, which is a sibling of image/, not below.
// A font sheet is drawn for at most this many glyphs of at most this side.
constexpr std::size_t kMaxFontGlyphs = 65536;
constexpr std::uint32_t kMaxGlyphSide = 1024;

// The font picture: a grid of glyphs 16 to a row, 1 pixel apart, the gaps in
// a level no glyph pixel has.
constexpr std::uint32_t kFontGridColumns = 16;
constexpr std::uint32_t kFontGridGap = 1;
constexpr std::uint16_t kFontGridGapLevel = 2;

// --- bytes to levels -------------------------------------------------------

std::size_t row_bytes_of(std::uint32_t width, decode_layout layout)
{
    return layout.planes ? (std::size_t{width} + 7) / 8 : (std::size_t{width} + 3) / 4;
}

// Rows of bytes in the file: each plane has a row per picture row.
std::size_t byte_rows_of(std::uint32_t height, decode_layout layout)
{
    return layout.planes ? 2 * std::size_t{height} : height;
}

std::vector<std::uint16_t> levels_of(std::span<const std::uint8_t> bytes, std::uint32_t width,
                                     std::uint32_t height, decode_layout layout)
{
    const std::size_t row_bytes = row_bytes_of(width, layout);
    const std::size_t plane_size = row_bytes * height;
    std::vector<std::uint16_t> levels(std::size_t{width} * height);
    std::uint16_t* level = levels.data();
    for (std::uint32_t row = 0; row < height; ++row) {
        const std::uint8_t* packed = bytes.data() + row * row_bytes;
        for (std::uint32_t x = 0; x < width; ++x) {
            unsigned value = 0;
            if (layout.planes) {
                const unsigned shift = 7 - x % 8;  // first pixel in bit 7
                value = (unsigned{packed[x / 8]} >> shift & 1u) << 1 |
                        (unsigned{packed[plane_size + x / 8]} >> shift & 1u);
            } else {
                value = unsigned{packed[x / 4]} >> (6 - 2 * (x % 4)) & 3u;  // first pixel in bits 7..6
            }
            *level++ = static_cast<std::uint16_t>(layout.invert ? 3 - value : value);
        }
    }
    return levels;
}

decoded_output failure(decode_error error, std::size_t line, bool in_header = false)
{
    decoded_output picture;
    picture.error = error;
    picture.line = line;
    picture.in_header = in_header;
    return picture;
}

// --- numbers ---------------------------------------------------------------

std::string_view trimmed(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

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

// A line of values, each followed by a comma (the last one may go without),
// appended to `out`. The number of values, or bad_number.
std::optional<std::size_t> values_of_line(std::string_view line, byte_parser parse,
                                          std::vector<std::uint8_t>& out)
{
    std::size_t count = 0;
    line = trimmed(line);
    while (!line.empty()) {
        const std::size_t comma = line.find(',');
        const std::optional<std::uint8_t> value = parse(trimmed(line.substr(0, comma)));
        if (!value) return std::nullopt;
        out.push_back(*value);
        ++count;
        if (comma == std::string_view::npos) break;
        line = trimmed(line.substr(comma + 1));
    }
    return count;
}

// --- lines -----------------------------------------------------------------

// Lines of a text with LF or CR LF ends, numbered from 1. A last line
// without a line end counts as a line.
struct line_reader {
    std::string_view text;
    std::size_t number = 0;  // of the line last read

    std::optional<std::string_view> next()
    {
        if (text.empty()) return std::nullopt;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++number;
        return line;
    }
};

// Reads the next line and checks it against `expected`, blanks around ignored.
// The error, if any.
std::optional<decoded_output> expect_line(line_reader& lines, std::string_view expected)
{
    const auto line = lines.next();
    if (!line) return failure(decode_error::truncated, lines.number + 1);
    if (trimmed(*line) != expected) return failure(decode_error::unexpected_text, lines.number);
    return std::nullopt;
}

// "N, /* note */" as the header lines of the image text hold it.
std::optional<std::uint32_t> header_number(std::string_view line, std::string_view note)
{
    line = trimmed(line);
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos || trimmed(line.substr(comma + 1)) != note) return std::nullopt;
    return decimal(line.substr(0, comma), 0xFFFFFFFFu);
}

// Everything after the closing line may only be blank.
std::optional<decoded_output> expect_end(line_reader& lines)
{
    while (const auto line = lines.next()) {
        if (!trimmed(*line).empty()) return failure(decode_error::unexpected_text, lines.number);
    }
    return std::nullopt;
}

// `rows` lines of exactly `per_row` values each, then the closing "};".
std::optional<decoded_output> read_rows(line_reader& lines, std::size_t rows, std::size_t per_row,
                                        byte_parser parse, std::vector<std::uint8_t>& bytes)
{
    bytes.reserve(rows * per_row);
    for (std::size_t row = 0; row < rows; ++row) {
        const auto line = lines.next();
        if (!line) return failure(decode_error::truncated, lines.number + 1);
        if (trimmed(*line) == "};") return failure(decode_error::truncated, lines.number);
        const auto count = values_of_line(*line, parse, bytes);
        if (!count) return failure(decode_error::bad_number, lines.number);
        if (*count != per_row) return failure(decode_error::wrong_count, lines.number);
    }
    const auto closing = lines.next();
    if (!closing) return failure(decode_error::truncated, lines.number + 1);
    if (trimmed(*closing) != "};") {
        std::vector<std::uint8_t> ignored;
        const bool more_values = values_of_line(*closing, parse, ignored).has_value();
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
    std::string_view text;
    std::size_t line;
    bool directive = false;  // a whole "#..." line, up to its end or a comment
};

bool word_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The tokens of `text`, or the line of an unterminated comment.
struct c_tokens {
    std::vector<c_token> tokens;
    std::size_t unterminated_comment_line = 0;
    std::size_t last_line = 1;
};

c_tokens tokens_of(std::string_view text)
{
    c_tokens result;
    std::size_t line = 1;
    std::size_t i = 0;
    bool line_start = true;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
            line_start = true;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
        } else if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (text.compare(i, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", i + 2);
            if (end == std::string_view::npos) {
                result.unterminated_comment_line = line;
                break;
            }
            line +=
                static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(i),
                                                    text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
            i = end + 2;
        } else if (c == '#' && line_start) {
            // The directive's text up to the line end or a comment.
            std::size_t end = i;
            while (end < text.size() && text[end] != '\n' && text.compare(end, 2, "//") != 0 &&
                   text.compare(end, 2, "/*") != 0) {
                ++end;
            }
            result.tokens.push_back({text.substr(i, end - i), line, true});
            i = end;
            line_start = false;
        } else {
            std::size_t end = i + 1;
            if (word_char(c)) {
                while (end < text.size() && word_char(text[end])) ++end;
            }
            result.tokens.push_back({text.substr(i, end - i), line, false});
            i = end;
            line_start = false;
        }
    }
    result.last_line = line;
    return result;
}

bool identifier(std::string_view s)
{
    return !s.empty() && word_char(s[0]) && !(s[0] >= '0' && s[0] <= '9');
}

std::string upper(std::string_view s)
{
    std::string u(s);
    for (char& c : u) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return u;
}

// --- the C header ----------------------------------------------------------

struct c_macro {
    std::string name;
    std::string_view value;
    std::size_t line;
};

// "#define NAME VALUE" lines; others, and defines without a value, are left out.
std::vector<c_macro> macros_of(const c_tokens& tokens)
{
    std::vector<c_macro> macros;
    for (const c_token& token : tokens.tokens) {
        if (!token.directive) continue;
        std::string_view rest = trimmed(token.text.substr(1));
        if (rest.substr(0, 6) != "define" || rest.size() == 6 || word_char(rest[6])) continue;
        rest = trimmed(rest.substr(6));
        std::size_t name_end = 0;
        while (name_end < rest.size() && word_char(rest[name_end])) ++name_end;
        const std::string_view value = trimmed(rest.substr(name_end));
        if (name_end == 0 || value.empty() || value[0] == '(') continue;
        macros.push_back({std::string(rest.substr(0, name_end)), value, token.line});
    }
    return macros;
}

const c_macro* find_macro(const std::vector<c_macro>& macros, const std::string& name)
{
    for (const c_macro& m : macros) {
        if (m.name == name) return &m;
    }
    return nullptr;
}

// The picture's sizes as the header defines them.
struct c_sizes {
    std::string prefix;  // NAME in upper case
    std::uint32_t width = 0, height = 0, row_bytes = 0, level_count = 0;
    compression scheme = compression::none;
    std::uint32_t decoded_bytes = 0, compressed_bytes = 0;  // compressed
};

// NAME_COMPRESSION with NAME_BYTES and NAME_COMPRESSED_BYTES, if the header
// has them.
std::optional<decoded_output> compression_of(const std::vector<c_macro>& macros, c_sizes& sizes)
{
    const c_macro* scheme = find_macro(macros, sizes.prefix + "_COMPRESSION");
    if (scheme == nullptr) return std::nullopt;
    const auto number = decimal(scheme->value, 0xFFu);
    std::optional<compression> found;
    for (compression c : {compression::none, compression::lz, compression::rle}) {
        if (number && static_cast<std::uint32_t>(compression_number(c)) == *number) found = c;
    }
    if (!found) return failure(decode_error::bad_number, scheme->line, true);
    sizes.scheme = *found;
    std::uint32_t* targets[] = {&sizes.decoded_bytes, &sizes.compressed_bytes};
    const char* suffixes[] = {"_BYTES", "_COMPRESSED_BYTES"};
    for (std::size_t k = 0; k < 2; ++k) {
        const c_macro* m = find_macro(macros, sizes.prefix + suffixes[k]);
        if (m == nullptr) return failure(decode_error::missing_size, 0, true);
        const auto value = decimal(m->value, 0xFFFFFFFFu);
        if (!value) return failure(decode_error::bad_number, m->line, true);
        *targets[k] = *value;
    }
    return std::nullopt;
}

std::optional<decoded_output> sizes_of(std::string_view header, decode_layout layout, c_sizes& sizes)
{
    const c_tokens tokens = tokens_of(header);
    if (tokens.unterminated_comment_line != 0) {
        return failure(decode_error::truncated, tokens.unterminated_comment_line, true);
    }
    const std::vector<c_macro> macros = macros_of(tokens);
    const std::string row_suffix = layout.planes ? "_PLANE_BYTES" : "_ROW_BYTES";
    for (const c_macro& m : macros) {
        const std::string_view name = m.name;
        if (name.size() <= 6 || name.substr(name.size() - 6) != "_WIDTH") continue;
        const std::string prefix(name.substr(0, name.size() - 6));
        const c_macro* height = find_macro(macros, prefix + "_HEIGHT");
        const c_macro* row_bytes = find_macro(macros, prefix + row_suffix);
        if (height == nullptr || row_bytes == nullptr) continue;
        std::uint32_t* targets[] = {&sizes.width, &sizes.height, &sizes.row_bytes};
        const c_macro* sources[] = {&m, height, row_bytes};
        for (std::size_t k = 0; k < 3; ++k) {
            const auto value = decimal(sources[k]->value, 0xFFFFFFFFu);
            if (!value) return failure(decode_error::bad_number, sources[k]->line, true);
            *targets[k] = *value;
        }
        if (const c_macro* levels = find_macro(macros, prefix + "_LEVELS")) {
            const auto value = decimal(levels->value, 4);
            if (!value || *value < 2) return failure(decode_error::bad_number, levels->line, true);
            sizes.level_count = *value;
        }
        if (sizes.row_bytes != row_bytes_of(sizes.width, layout)) {
            return failure(decode_error::wrong_count, row_bytes->line, true);
        }
        sizes.prefix = prefix;
        return compression_of(macros, sizes);
    }
    return failure(decode_error::missing_size, 0, true);
}

// --- the C source ----------------------------------------------------------

struct c_array {
    std::string_view name;
    std::vector<std::uint8_t> bytes;
    std::size_t closing_line = 0;
    std::size_t surplus_line = 0;  // of the first value beyond the expected count
};

// Every "uint8_t NAME[...] ... = { values }" definition of the source; an
// error if a definition's values are not hex bytes or it is cut short.
std::optional<decoded_output> arrays_of(const c_tokens& tokens, std::size_t expected_count,
                                        std::vector<c_array>& arrays)
{
    const std::vector<c_token>& t = tokens.tokens;
    const auto cut_short = [&] { return failure(decode_error::truncated, tokens.last_line); };
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].directive || t[i].text != "uint8_t") continue;
        if (i + 2 >= t.size() || !identifier(t[i + 1].text) || t[i + 2].text != "[") continue;
        // Past the dimensions and storage macro to "= {"; a declaration
        // without an initialiser ends at ";".
        std::size_t j = i + 2;
        while (j < t.size() && t[j].text != "=" && t[j].text != ";") ++j;
        if (j >= t.size()) return cut_short();
        if (t[j].text == ";") continue;
        if (j + 1 >= t.size()) return cut_short();
        if (t[j + 1].text != "{") return failure(decode_error::unexpected_text, t[j + 1].line);
        c_array array{t[i + 1].text, {}, 0, 0};
        j += 2;
        while (true) {
            if (j >= t.size()) return cut_short();
            if (t[j].text == "}") break;
            const auto value = hex_byte(t[j].text);
            if (!value) {
                const bool number = t[j].text[0] >= '0' && t[j].text[0] <= '9';
                return failure(number ? decode_error::bad_number : decode_error::unexpected_text, t[j].line);
            }
            if (array.bytes.size() == expected_count) array.surplus_line = t[j].line;
            array.bytes.push_back(*value);
            ++j;
            if (j >= t.size()) return cut_short();
            if (t[j].text == ",") {
                ++j;
            } else if (t[j].text != "}") {
                return failure(decode_error::unexpected_text, t[j].line);
            }
        }
        array.closing_line = t[j].line;
        if (j + 1 >= t.size()) return cut_short();
        if (t[j + 1].text != ";") return failure(decode_error::unexpected_text, t[j + 1].line);
        arrays.push_back(std::move(array));
        i = j + 1;
    }
    return std::nullopt;
}

}  // namespace

output_kind output_kind_of(std::string_view bytes)
{
    const std::string_view start = bytes.substr(0, bytes.find_first_not_of(" \t\r\n"));
    const std::string_view text = bytes.substr(start.size());
    if (text.substr(0, 15) == "This is a line.") return output_kind::font_text;
    if (text.substr(0, 10) == "Bild-Array") return output_kind::image_text;
    if (bytes.find("S1DPACK_STORAGE") != std::string_view::npos) return output_kind::c_source;
    return output_kind::unknown;
}

decoded_output decode_image_text(std::string_view text, decode_layout layout)
{
    line_reader lines{text};
    for (const std::string_view fixed : {"", "", "Bild-Array [] = {"}) {
        if (auto error = expect_line(lines, fixed)) return *error;
    }
    std::uint32_t size[2] = {};  // height, width
    const std::string_view notes[2] = {"/* height BMP file */", "/* width BMP file */"};
    for (std::size_t k = 0; k < 2; ++k) {
        const auto line = lines.next();
        if (!line) return failure(decode_error::truncated, lines.number + 1);
        const auto value = header_number(*line, notes[k]);
        if (!value) return failure(decode_error::unexpected_text, lines.number);
        if (*value > kMaxDimension) return failure(decode_error::size_unsupported, lines.number);
        size[k] = *value;
    }
    const std::uint32_t height = size[0];
    const std::uint32_t width = size[1];
    if (!within_size_limit(width, height)) return failure(decode_error::size_unsupported, lines.number);
    for (const std::string_view fixed : {"", "/* eigentliche Image-Daten */", ""}) {
        if (auto error = expect_line(lines, fixed)) return *error;
    }
    std::vector<std::uint8_t> bytes;
    if (auto error =
            read_rows(lines, byte_rows_of(height, layout), row_bytes_of(width, layout), hex_byte, bytes)) {
        return *error;
    }
    decoded_output picture;
    picture.width = width;
    picture.height = height;
    picture.levels = levels_of(bytes, width, height, layout);
    return picture;
}

decoded_output decode_font_text(std::string_view text, std::uint32_t glyph_width, std::uint32_t glyph_height)
{
    line_reader lines{text};
    for (const std::string_view fixed :
         {"This is a line.", "This is another line.", "", "", "Array [] = {"}) {
        if (auto error = expect_line(lines, fixed)) return *error;
    }
    if (glyph_width == 0 || glyph_height == 0 || glyph_width > kMaxGlyphSide || glyph_height > kMaxGlyphSide)
        return failure(decode_error::size_unsupported, 0);
    // Each glyph line: vertical strips of 8 columns, left strip first, each
    // its rows top first at two bytes a row; 4 pixels a byte, the first in
    // bits 7..6, ink the value 3. The built-in font: two strips of 24 rows.
    const std::size_t strips = (glyph_width + 7) / 8;
    const std::size_t strip_bytes = std::size_t{glyph_height} * 2;
    const std::size_t line_bytes = strips * strip_bytes;
    std::vector<std::uint8_t> bytes;
    std::size_t glyph_count = 0;
    for (;;) {
        const auto line = lines.next();
        if (!line) return failure(decode_error::truncated, lines.number + 1);
        if (trimmed(*line) == "};") break;
        const auto count = values_of_line(*line, decimal_byte, bytes);
        if (!count) return failure(decode_error::bad_number, lines.number);
        if (*count != line_bytes) return failure(decode_error::wrong_count, lines.number);
        if (++glyph_count > kMaxFontGlyphs) return failure(decode_error::size_unsupported, lines.number);
    }
    if (glyph_count == 0) return failure(decode_error::missing_data, lines.number);
    if (auto error = expect_end(lines)) return *error;

    const std::uint32_t cell_width = glyph_width + kFontGridGap;
    const std::uint32_t cell_height = glyph_height + kFontGridGap;
    const auto grid_rows =
        static_cast<std::uint32_t>((glyph_count + kFontGridColumns - 1) / kFontGridColumns);
    decoded_output picture;
    picture.width = kFontGridColumns * cell_width - kFontGridGap;
    picture.height = grid_rows * cell_height - kFontGridGap;
    if (!within_size_limit(picture.width, picture.height)) return failure(decode_error::size_unsupported, 0);
    picture.levels.assign(std::size_t{picture.width} * picture.height, kFontGridGapLevel);
    for (std::size_t glyph = 0; glyph < glyph_count; ++glyph) {
        const std::uint8_t* glyph_bytes = bytes.data() + glyph * line_bytes;
        const std::size_t left = glyph % kFontGridColumns * cell_width;
        const std::size_t top = glyph / kFontGridColumns * cell_height;
        for (std::size_t row = 0; row < glyph_height; ++row) {
            for (std::size_t column = 0; column < glyph_width; ++column) {
                const std::size_t strip = column / 8;
                const std::size_t byte = strip * strip_bytes + row * 2 + column % 8 / 4;
                const unsigned value = unsigned{glyph_bytes[byte]} >> (6 - 2 * (column % 4)) & 3u;
                picture.levels[(top + row) * picture.width + left + column] =
                    static_cast<std::uint16_t>(3 - value);
            }
        }
    }
    return picture;
}

decoded_output decode_c_source(std::string_view source, std::string_view header, decode_layout layout)
{
    c_sizes sizes;
    if (auto error = sizes_of(header, layout, sizes)) return *error;
    if (!within_size_limit(sizes.width, sizes.height))
        return failure(decode_error::size_unsupported, 0, true);
    const std::size_t plane_size = std::size_t{sizes.height} * sizes.row_bytes;

    const c_tokens tokens = tokens_of(source);
    if (tokens.unterminated_comment_line != 0) {
        return failure(decode_error::truncated, tokens.unterminated_comment_line);
    }
    const bool compressed = sizes.scheme != compression::none;
    std::vector<c_array> arrays;
    if (auto error = arrays_of(tokens, compressed ? sizes.compressed_bytes : plane_size, arrays))
        return *error;

    const std::vector<std::string> names =
        layout.planes && !compressed
            ? std::vector<std::string>{sizes.prefix + "_PLANE1", sizes.prefix + "_PLANE0"}
            : std::vector<std::string>{sizes.prefix};
    const std::size_t array_size = compressed ? sizes.compressed_bytes : plane_size;
    std::vector<std::uint8_t> bytes;
    for (const std::string& name : names) {
        const auto found = std::find_if(arrays.begin(), arrays.end(),
                                        [&](const c_array& a) { return upper(a.name) == name; });
        if (found == arrays.end()) return failure(decode_error::missing_data, 0);
        if (found->bytes.size() != array_size) {
            // Too many: the line of the first one too many; too few: the brace.
            return failure(decode_error::wrong_count,
                           found->bytes.size() > array_size ? found->surplus_line : found->closing_line);
        }
        bytes.insert(bytes.end(), found->bytes.begin(), found->bytes.end());
    }
    if (compressed) {
        if (sizes.decoded_bytes != plane_size * (layout.planes ? 2 : 1)) {
            return failure(decode_error::wrong_count, 0, true);
        }
        auto decoded = decompress_bytes(sizes.scheme, bytes, sizes.decoded_bytes);
        if (!decoded) return failure(decode_error::damaged_stream, 0);
        bytes = std::move(*decoded);
    }
    decoded_output picture;
    picture.width = sizes.width;
    picture.height = sizes.height;
    picture.level_count = sizes.level_count;
    picture.levels = levels_of(bytes, sizes.width, sizes.height, layout);
    return picture;
}

decoded_output decode_bin(std::span<const std::uint8_t> bytes, std::uint32_t width, std::uint32_t height,
                          decode_layout layout, compression scheme)
{
    if (!within_size_limit(width, height)) return failure(decode_error::size_unsupported, 0);
    const std::size_t size = byte_rows_of(height, layout) * row_bytes_of(width, layout);
    std::optional<std::vector<std::uint8_t>> decoded;
    if (scheme != compression::none) {
        decoded = decompress_bytes(scheme, bytes, size);
        if (!decoded) return failure(decode_error::damaged_stream, 0);
        bytes = *decoded;
    }
    if (bytes.size() != size) return failure(decode_error::wrong_size, 0);
    decoded_output picture;
    picture.width = width;
    picture.height = height;
    picture.levels = levels_of(bytes, width, height, layout);
    return picture;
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
    }
    return {};
}
