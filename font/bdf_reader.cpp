#include "font/bdf_reader.h"

#include "font/font_message.h"
#include "font/user_font_texts.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr std::uint32_t kLastCodePoint = 0x10FFFF;

// Numbers beyond this are saturated while reading; they then fail the size
// checks like any other absurd value, and the arithmetic cannot overflow.
constexpr std::int32_t kNumberCeiling = 1'000'000'000;

struct line_source {
    std::string_view text;
    std::size_t at = 0;
    std::uint32_t number = 0;

    /// The next line without its line end and trailing blanks; false at the end.
    bool next(std::string_view& line)
    {
        if (at >= text.size()) return false;
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
            line.remove_suffix(1);
        }
        return true;
    }
};

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view take_word(std::string_view& rest)
{
    std::size_t start = 0;
    while (start < rest.size() && is_blank(rest[start])) ++start;
    std::size_t end = start;
    while (end < rest.size() && !is_blank(rest[end])) ++end;
    const std::string_view word = rest.substr(start, end - start);
    rest.remove_prefix(end);
    return word;
}

std::optional<std::int32_t> parse_int(std::string_view word)
{
    bool negative = false;
    if (!word.empty() && (word[0] == '-' || word[0] == '+')) {
        negative = word[0] == '-';
        word.remove_prefix(1);
    }
    if (word.empty()) return std::nullopt;
    std::int32_t value = 0;
    for (const char c : word) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value >= kNumberCeiling / 10 ? kNumberCeiling : value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

// Reads at least `count` and at most N integers, all that `rest` holds.
template <std::size_t N>
bool parse_ints(std::string_view rest, std::array<std::int32_t, N>& out, std::size_t count)
{
    std::size_t n = 0;
    for (std::string_view word; !(word = take_word(rest)).empty();) {
        if (n == N) return false;
        const std::optional<std::int32_t> value = parse_int(word);
        if (!value) return false;
        out[n++] = *value;
    }
    return n >= count;
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

enum class check { ok, malformed, too_large };

// A box of four numbers: width, height, x and y offset.
check check_box(const std::array<std::int32_t, 4>& box)
{
    if (box[0] < 0 || box[1] < 0) return check::malformed;
    if (box[0] > kMaxGlyphSide || box[1] > kMaxGlyphSide) return check::too_large;
    if (std::abs(box[2]) > kMaxGlyphOffset || std::abs(box[3]) > kMaxGlyphOffset) return check::too_large;
    return check::ok;
}

struct reader {
    line_source lines;
    std::vector<std::pair<std::uint32_t, std::size_t>> wanted_at;  // sorted by code point
    bdf_font result;
    std::uint64_t pixels_kept = 0;
    std::optional<std::int32_t> font_advance;
    bool have_box = false;

    bool fail(bdf_error error)
    {
        result.error = error;
        result.line = error == bdf_error::malformed || error == bdf_error::too_large ? lines.number : 0;
        return false;
    }
    bool fail(check c) { return fail(c == check::too_large ? bdf_error::too_large : bdf_error::malformed); }

    glyph_bitmap* slot_for(std::int32_t encoding)
    {
        if (encoding < 0) return nullptr;
        const auto code = static_cast<std::uint32_t>(encoding);
        const auto it = std::lower_bound(wanted_at.begin(), wanted_at.end(), std::pair{code, std::size_t{0}});
        if (it == wanted_at.end() || it->first != code) return nullptr;
        glyph_bitmap& glyph = result.font.glyphs[it->second];
        return glyph.present ? nullptr : &glyph;
    }

    bool read_header()
    {
        std::string_view line;
        while (lines.next(line)) {
            std::string_view rest = line;
            const std::string_view keyword = take_word(rest);
            if (keyword.empty()) continue;
            if (keyword != "STARTFONT") return fail(bdf_error::not_bdf);
            return true;
        }
        return fail(bdf_error::not_bdf);
    }

    bool skip_properties()
    {
        std::string_view line;
        while (lines.next(line)) {
            std::string_view rest = line;
            if (take_word(rest) == "ENDPROPERTIES") return true;
        }
        return fail(bdf_error::truncated);
    }

    bool read_font_box(std::string_view rest)
    {
        std::array<std::int32_t, 4> box{};
        if (!parse_ints(rest, box, 4)) return fail(bdf_error::malformed);
        if (const check c = check_box(box); c != check::ok) return fail(c);
        result.font.box = {box[0], box[1], box[2], box[3]};
        have_box = true;
        return true;
    }

    bool read_bitmap_rows(glyph_bitmap& glyph, glyph_bitmap* keep)
    {
        const auto width = static_cast<std::size_t>(glyph.width);
        const std::size_t digits = (width + 7) / 8 * 2;
        if (keep != nullptr) keep->levels.assign(width * static_cast<std::size_t>(glyph.height), 0);
        std::string_view line;
        for (std::size_t row = 0; row < static_cast<std::size_t>(glyph.height); ++row) {
            if (!lines.next(line)) return fail(bdf_error::truncated);
            if (line.size() < digits) return fail(bdf_error::malformed);
            if (!std::all_of(line.begin(), line.end(), [](char c) { return hex_value(c) >= 0; })) {
                return fail(bdf_error::malformed);
            }
            if (keep == nullptr) continue;
            for (std::size_t x = 0; x < width; ++x) {
                const int nibble = hex_value(line[x / 4]);
                // The leftmost pixel of each hex digit is its bit 3.
                if ((nibble >> (3 - x % 4) & 1) != 0) keep->levels[row * width + x] = 3;
            }
        }
        return true;
    }

    bool read_glyph()
    {
        if (!have_box) return fail(bdf_error::malformed);
        glyph_bitmap glyph;
        std::optional<std::int32_t> encoding;
        std::optional<std::int32_t> advance = font_advance;
        bool have_bbx = false;
        std::string_view line;
        while (lines.next(line)) {
            std::string_view rest = line;
            const std::string_view keyword = take_word(rest);
            if (keyword == "ENCODING") {
                std::array<std::int32_t, 2> values{};
                if (!parse_ints(rest, values, 1)) return fail(bdf_error::malformed);
                if (values[0] < -1 || values[0] > static_cast<std::int32_t>(kLastCodePoint)) {
                    return fail(bdf_error::malformed);
                }
                encoding = values[0];
            } else if (keyword == "DWIDTH") {
                std::array<std::int32_t, 2> values{};
                if (!parse_ints(rest, values, 2)) return fail(bdf_error::malformed);
                if (std::abs(values[0]) > kMaxGlyphOffset) return fail(bdf_error::too_large);
                advance = values[0];
            } else if (keyword == "BBX") {
                std::array<std::int32_t, 4> box{};
                if (!parse_ints(rest, box, 4)) return fail(bdf_error::malformed);
                if (const check c = check_box(box); c != check::ok) return fail(c);
                glyph.width = box[0], glyph.height = box[1], glyph.x_offset = box[2], glyph.y_offset = box[3];
                have_bbx = true;
            } else if (keyword == "BITMAP") {
                if (!encoding || !have_bbx) return fail(bdf_error::malformed);
                glyph_bitmap* const keep = slot_for(*encoding);
                if (keep != nullptr) {
                    pixels_kept +=
                        static_cast<std::uint64_t>(glyph.width) * static_cast<std::uint64_t>(glyph.height);
                    if (pixels_kept > kMaxFontPixels) return fail(bdf_error::too_large);
                }
                if (!read_bitmap_rows(glyph, keep)) return false;
                if (!lines.next(line)) return fail(bdf_error::truncated);
                if (line != "ENDCHAR") return fail(bdf_error::malformed);
                if (keep != nullptr) {
                    keep->present = true;
                    keep->width = glyph.width, keep->height = glyph.height;
                    keep->x_offset = glyph.x_offset, keep->y_offset = glyph.y_offset;
                    keep->advance = advance.value_or(result.font.box.width);
                }
                return true;
            } else if (keyword == "STARTCHAR" || keyword == "ENDCHAR" || keyword == "ENDFONT") {
                return fail(bdf_error::malformed);
            }
        }
        return fail(bdf_error::truncated);
    }

    bool read_body()
    {
        std::string_view line;
        while (lines.next(line)) {
            std::string_view rest = line;
            const std::string_view keyword = take_word(rest);
            if (keyword == "FONTBOUNDINGBOX") {
                if (!read_font_box(rest)) return false;
            } else if (keyword == "DWIDTH") {
                std::array<std::int32_t, 2> values{};
                if (!parse_ints(rest, values, 2)) return fail(bdf_error::malformed);
                if (std::abs(values[0]) > kMaxGlyphOffset) return fail(bdf_error::too_large);
                font_advance = values[0];
            } else if (keyword == "STARTPROPERTIES") {
                if (!skip_properties()) return false;
            } else if (keyword == "STARTCHAR") {
                if (!read_glyph()) return false;
            } else if (keyword == "ENDFONT") {
                return have_box || fail(bdf_error::malformed);
            } else if (keyword == "BITMAP" || keyword == "ENDCHAR" || keyword == "STARTFONT") {
                return fail(bdf_error::malformed);
            }
        }
        return fail(bdf_error::truncated);
    }
};

}  // namespace

bdf_font read_bdf(std::span<const std::uint8_t> file, std::span<const std::uint32_t> wanted)
{
    reader r;
    r.lines.text = {reinterpret_cast<const char*>(file.data()), file.size()};
    r.result.font.glyphs.resize(wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        r.result.font.glyphs[i].code_point = wanted[i];
        r.wanted_at.emplace_back(wanted[i], i);
    }
    std::sort(r.wanted_at.begin(), r.wanted_at.end());
    if (!r.read_header() || !r.read_body()) {
        bdf_font refused;
        refused.error = r.result.error;
        refused.line = r.result.line;
        return refused;
    }
    return std::move(r.result);
}

std::string bdf_message(const bdf_font& font)
{
    namespace t = user_font_texts;
    switch (font.error) {
        case bdf_error::none:
            return {};
        case bdf_error::malformed:
            return with_value(t::bdf_malformed, std::to_string(font.line));
        case bdf_error::not_bdf:
            return std::string(t::bdf_not_bdf);
        case bdf_error::truncated:
            return std::string(t::bdf_truncated);
        case bdf_error::too_large:
            return with_value(t::bdf_too_large, std::to_string(font.line));
    }
    return {};
}
