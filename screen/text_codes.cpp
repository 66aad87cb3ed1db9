#include "screen/text_codes.h"

#include "controller/commands.h"
#include "screen/screen_texts.h"

#include <map>
#include <optional>

namespace {

constexpr std::uint32_t kSpace = 0x20;

// The code point at the start of `text`, taken off it; nullopt where the
// bytes are no UTF-8: a stray continuation byte, a sequence cut short, a
// longer form than needed, a surrogate or beyond U+10FFFF (RFC 3629).
std::optional<std::uint32_t> take_code_point(std::string_view& text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead < 0x80             ? 1
                               : (lead & 0xE0) == 0xC0 ? 2
                               : (lead & 0xF0) == 0xE0 ? 3
                               : (lead & 0xF8) == 0xF0 ? 4
                                                       : 0;
    if (length == 0 || text.size() < length) return std::nullopt;
    std::uint32_t value = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        value = value << 6 | (next & 0x3Fu);
    }
    constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    text.remove_prefix(length);
    return value;
}

struct text_lines {
    std::vector<std::vector<std::uint32_t>> lines;
    std::uint32_t bad_line = 0;  // the first line that is no UTF-8, or 0
};

text_lines lines_of(std::string_view text)
{
    text_lines out;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::vector<std::uint32_t> points;
        while (!line.empty()) {
            const std::optional<std::uint32_t> point = take_code_point(line);
            if (!point) {
                out.bad_line = static_cast<std::uint32_t>(out.lines.size() + 1);
                return out;
            }
            points.push_back(*point);
        }
        out.lines.push_back(std::move(points));
    }
    return out;
}

}  // namespace

text_codes text_layer_codes(std::string_view text, const text_grid& grid, std::uint32_t cell_height)
{
    text_codes result;
    const text_lines read = lines_of(text);
    if (read.bad_line != 0) {
        result.error = text_error::bad_utf8;
        result.line = read.bad_line;
        return result;
    }
    for (std::size_t i = 0; i < read.lines.size(); ++i) {
        const auto line = static_cast<std::uint32_t>(i + 1);
        if (line > grid.whole_rows) {
            result.error = text_error::too_many_lines;
            result.line = line;
            return result;
        }
        if (read.lines[i].size() > grid.whole_columns) {
            result.error = text_error::line_too_long;
            result.line = line;
            result.count = static_cast<std::uint32_t>(read.lines[i].size());
            return result;
        }
    }
    // Each cell's code point, the empty ones a space.
    std::vector<std::uint32_t> cells;
    cells.reserve(static_cast<std::size_t>(grid.columns) * grid.rows);
    for (std::uint32_t r = 0; r < grid.rows; ++r) {
        for (std::uint32_t c = 0; c < grid.columns; ++c) {
            const bool written = r < read.lines.size() && c < read.lines[r].size();
            cells.push_back(written ? read.lines[r][c] : kSpace);
        }
    }
    std::vector<std::uint32_t> distinct;  // in the order first met
    std::map<std::uint32_t, std::uint32_t> index_of;
    for (const std::uint32_t point : cells) {
        if (index_of.try_emplace(point, static_cast<std::uint32_t>(distinct.size())).second)
            distinct.push_back(point);
    }
    const bool has_space = index_of.count(kSpace) != 0;
    const std::size_t besides_space = distinct.size() - (has_space ? 1 : 0);
    result.mixed = cell_height == 8 && besides_space <= s1d::kMixedCgramCodes;
    if (!result.mixed && distinct.size() > s1d::kCharacterCodes) {
        result.error = text_error::too_many_characters;
        result.count = static_cast<std::uint32_t>(distinct.size());
        return result;
    }
    // The space is the ROM's blank code beside other characters (mixed).
    const bool space_from_rom = result.mixed && besides_space > 0;
    std::map<std::uint32_t, std::uint8_t> code_of;
    for (const std::uint32_t point : distinct) {
        if (space_from_rom && point == kSpace) {
            code_of[point] = s1d::kBlankRomCode;
            continue;
        }
        const auto glyph = static_cast<unsigned>(result.characters.size());
        code_of[point] = result.mixed ? s1d::mixed_cgram_code(glyph) : static_cast<std::uint8_t>(glyph);
        result.characters.push_back(point);
    }
    result.codes.reserve(cells.size());
    for (const std::uint32_t point : cells) result.codes.push_back(code_of[point]);
    return result;
}

std::string text_error_text(const text_codes& result, const text_grid& grid)
{
    namespace t = screen_texts;
    const std::string line = std::string(t::line_head) + std::to_string(result.line) + std::string(t::colon);
    switch (result.error) {
        case text_error::none:
            return {};
        case text_error::bad_utf8:
            return line + std::string(t::text_bad_utf8);
        case text_error::line_too_long:
            return line + std::to_string(result.count) + std::string(t::text_line_middle) +
                   std::to_string(grid.whole_columns) + std::string(t::text_line_tail);
        case text_error::too_many_lines:
            return line + std::string(t::text_lines_head) + std::to_string(grid.whole_rows) +
                   std::string(t::text_lines_tail);
        case text_error::too_many_characters:
            break;
    }
    return std::to_string(result.count) + std::string(t::text_characters_tail);
}
