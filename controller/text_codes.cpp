#include "controller/text_codes.h"

#include "controller/commands.h"
#include "controller/controller_texts.h"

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

text_codes text_layer_codes(std::string_view text, const text_grid& grid)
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
    std::map<std::uint32_t, std::uint32_t> code_of;
    result.codes.reserve(static_cast<std::size_t>(grid.columns) * grid.rows);
    for (std::uint32_t r = 0; r < grid.rows; ++r) {
        for (std::uint32_t c = 0; c < grid.columns; ++c) {
            const bool written = r < read.lines.size() && c < read.lines[r].size();
            const std::uint32_t point = written ? read.lines[r][c] : kSpace;
            const auto [at, added] = code_of.try_emplace(point, static_cast<std::uint32_t>(code_of.size()));
            if (added) result.characters.push_back(point);
            result.codes.push_back(static_cast<std::uint8_t>(at->second));
        }
    }
    if (result.characters.size() > s1d::kCharacterCodes) {
        result.error = text_error::too_many_characters;
        result.count = static_cast<std::uint32_t>(result.characters.size());
        result.characters.clear();
        result.codes.clear();
    }
    return result;
}

std::string text_error_text(const text_codes& result, const text_grid& grid)
{
    namespace t = controller_texts;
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
