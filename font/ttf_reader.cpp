#include "font/ttf_reader.h"

#include "font/font_message.h"
#include "font/user_font_texts.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// --- reading the file ----------------------------------------------------------

struct bytes_view {
    std::span<const std::uint8_t> data;

    bool has(std::uint64_t offset, std::uint64_t length) const
    {
        return offset <= data.size() && length <= data.size() - offset;
    }
    // Callers check has() first; big-endian as every sfnt field.
    std::uint32_t u8(std::size_t at) const { return data[at]; }
    std::uint32_t u16(std::size_t at) const { return std::uint32_t{data[at]} << 8 | data[at + 1]; }
    std::int32_t s16(std::size_t at) const { return static_cast<std::int16_t>(u16(at)); }
    std::uint32_t u32(std::size_t at) const { return u16(at) << 16 | u16(at + 2); }
};

struct table {
    std::size_t offset = 0;
    std::size_t length = 0;
};

/// What the checks found out about the font, all in range of the file.
struct sfnt {
    bytes_view file;
    table head, hhea, hmtx, maxp, loca, glyf, cmap;
    std::uint32_t glyph_count = 0;
    bool long_loca = false;
    std::uint32_t long_metrics = 0;  // hhea's numberOfHMetrics
    std::int32_t ascent = 0;
    std::int32_t descent = 0;
    std::size_t char_map = 0;  // absolute offset of the chosen cmap subtable
    std::size_t char_map_end = 0;
    std::uint32_t char_map_format = 0;
};

constexpr std::uint32_t tag(const char (&name)[5])
{
    return std::uint32_t{static_cast<unsigned char>(name[0])} << 24 |
           std::uint32_t{static_cast<unsigned char>(name[1])} << 16 |
           std::uint32_t{static_cast<unsigned char>(name[2])} << 8 | static_cast<unsigned char>(name[3]);
}

// The first record with `name`, as stb_truetype takes it; nullopt when there
// is none. The directory itself is known to lie within the file.
std::optional<table> find_table(const bytes_view& f, std::uint32_t name)
{
    const std::uint32_t count = f.u16(4);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t record = 12 + 16 * i;
        if (f.u32(record) == name) return table{f.u32(record + 8), f.u32(record + 12)};
    }
    return std::nullopt;
}

ttf_error read_directory(sfnt& font)
{
    const bytes_view& f = font.file;
    if (!f.has(0, 12)) return ttf_error::malformed;
    const std::uint32_t version = f.u32(0);
    if (version == tag("OTTO") || version == tag("ttcf")) return ttf_error::unsupported;
    if (version != 0x00010000 && version != tag("true")) return ttf_error::malformed;
    if (!f.has(12, std::uint64_t{16} * f.u16(4))) return ttf_error::malformed;

    struct wanted_table {
        std::uint32_t name;
        table* into;
        std::size_t min_length;
    } const wanted[] = {
        {tag("head"), &font.head, 54}, {tag("hhea"), &font.hhea, 36}, {tag("hmtx"), &font.hmtx, 0},
        {tag("maxp"), &font.maxp, 6},  {tag("loca"), &font.loca, 0},  {tag("glyf"), &font.glyf, 0},
        {tag("cmap"), &font.cmap, 4},
    };
    if (!find_table(f, tag("glyf")) && find_table(f, tag("CFF "))) return ttf_error::unsupported;
    for (const wanted_table& w : wanted) {
        const std::optional<table> found = find_table(f, w.name);
        if (!found || !f.has(found->offset, found->length) || found->length < w.min_length) {
            return ttf_error::malformed;
        }
        *w.into = *found;
    }
    return ttf_error::none;
}

ttf_error read_metrics(sfnt& font)
{
    const bytes_view& f = font.file;
    const std::uint32_t loca_format = f.u16(font.head.offset + 50);
    if (loca_format > 1) return ttf_error::malformed;
    font.long_loca = loca_format == 1;
    font.glyph_count = f.u16(font.maxp.offset + 4);
    if (font.glyph_count == 0) return ttf_error::malformed;
    if (font.loca.length < (font.glyph_count + 1) * (font.long_loca ? 4u : 2u)) return ttf_error::malformed;

    font.ascent = f.s16(font.hhea.offset + 4);
    font.descent = f.s16(font.hhea.offset + 6);
    if (font.ascent - font.descent <= 0) return ttf_error::malformed;
    font.long_metrics = f.u16(font.hhea.offset + 34);
    if (font.long_metrics == 0 || font.long_metrics > font.glyph_count) return ttf_error::malformed;
    const std::size_t hmtx_needed =
        4 * std::size_t{font.long_metrics} + 2 * (font.glyph_count - font.long_metrics);
    if (font.hmtx.length < hmtx_needed) return ttf_error::malformed;
    return ttf_error::none;
}

// Picks the Unicode subtable: format 12 (all of Unicode) over format 4 (the
// basic plane). Unicode subtables are platform 0, or platform 3 with
// encoding 1 (basic plane) or 10 (all).
ttf_error read_char_map(sfnt& font)
{
    const bytes_view& f = font.file;
    const std::size_t cmap = font.cmap.offset;
    const std::size_t end = cmap + font.cmap.length;
    const std::uint32_t count = f.u16(cmap + 2);
    if (4 + 8 * std::uint64_t{count} > font.cmap.length) return ttf_error::malformed;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t record = cmap + 4 + 8 * i;
        const std::uint32_t platform = f.u16(record);
        const std::uint32_t encoding = f.u16(record + 2);
        if (!(platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))) continue;
        const std::uint64_t at = cmap + std::uint64_t{f.u32(record + 4)};
        if (at + 2 > end) return ttf_error::malformed;
        const auto start = static_cast<std::size_t>(at);
        const std::uint32_t format = f.u16(start);
        if (format == 4) {
            if (start + 14 > end) return ttf_error::malformed;
            const std::uint32_t segments_x2 = f.u16(start + 6);
            if (segments_x2 == 0 || segments_x2 % 2 != 0) return ttf_error::malformed;
            if (start + 16 + 4 * std::uint64_t{segments_x2} > end) return ttf_error::malformed;
        } else if (format == 12) {
            if (start + 16 > end) return ttf_error::malformed;
            if (start + 16 + 12 * std::uint64_t{f.u32(start + 12)} > end) return ttf_error::malformed;
        } else {
            continue;
        }
        if (font.char_map_format != 12) {
            font.char_map = start;
            font.char_map_format = format;
        }
    }
    font.char_map_end = end;
    return font.char_map_format != 0 ? ttf_error::none : ttf_error::unsupported;
}

/// The glyph for `code_point`, 0 for none (the "missing" glyph).
std::uint32_t glyph_index(const sfnt& font, std::uint32_t code_point)
{
    const bytes_view& f = font.file;
    const std::size_t map = font.char_map;
    if (font.char_map_format == 12) {
        // Groups of (first code, last code, first glyph), sorted.
        std::size_t low = 0, high = f.u32(map + 12);
        while (low < high) {
            const std::size_t mid = low + (high - low) / 2;
            const std::size_t group = map + 16 + 12 * mid;
            if (f.u32(group + 4) < code_point) {
                low = mid + 1;
            } else {
                high = mid;
            }
        }
        if (low == f.u32(map + 12)) return 0;
        const std::size_t group = map + 16 + 12 * low;
        if (code_point < f.u32(group)) return 0;
        const std::uint64_t glyph = std::uint64_t{f.u32(group + 8)} + (code_point - f.u32(group));
        return glyph <= 0xFFFF ? static_cast<std::uint32_t>(glyph) : 0;
    }
    // Format 4: segments by their last code, then first codes, deltas and
    // offsets into the glyph id array, each array segments long.
    if (code_point > 0xFFFF) return 0;
    const std::size_t segments = f.u16(map + 6) / 2;
    const std::size_t ends = map + 14;
    const std::size_t starts = ends + 2 * segments + 2;
    const std::size_t deltas = starts + 2 * segments;
    const std::size_t range_offsets = deltas + 2 * segments;
    std::size_t low = 0, high = segments;
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (f.u16(ends + 2 * mid) < code_point) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    if (low == segments || code_point < f.u16(starts + 2 * low)) return 0;
    const std::uint32_t delta = f.u16(deltas + 2 * low);
    const std::uint32_t range_offset = f.u16(range_offsets + 2 * low);
    if (range_offset == 0) return (code_point + delta) & 0xFFFF;
    const std::uint64_t at =
        range_offsets + 2 * low + range_offset + 2 * std::uint64_t{code_point - f.u16(starts + 2 * low)};
    if (at + 2 > font.char_map_end) return 0;
    const std::uint32_t glyph = f.u16(static_cast<std::size_t>(at));
    return glyph == 0 ? 0 : (glyph + delta) & 0xFFFF;
}

// --- checking a glyph before stb_truetype reads it ----------------------------------

// Limits on one glyph with all its components: how deep components nest (a
// glyph that contains itself would recurse without end), how many there
// are, how many points they hold together.
constexpr int kMaxComponentDepth = 8;
constexpr int kMaxComponents = 256;
constexpr std::uint32_t kMaxGlyphPoints = 1u << 17;

// Most points all glyphs of a font may have together, counting a component
// each time it is used: they bound the time that checking and rendering
// take, far beyond what a font of 65536 glyphs needs.
constexpr std::uint64_t kMaxFontPoints = std::uint64_t{1} << 24;

// stb_truetype stores coordinates in 16 bits and converts a component's
// transformed floats to them unchecked: every coordinate must stay below
// this in magnitude, with room for rounding.
constexpr double kMaxCoordinate = 32000;

struct glyph_check {
    const sfnt& font;
    int components = 0;
    std::uint32_t points = 0;
};

// The glyph's bytes within glyf, or nullopt when loca points outside.
std::optional<table> glyph_bytes(const sfnt& font, std::uint32_t glyph)
{
    const bytes_view& f = font.file;
    std::size_t first = 0, last = 0;
    if (font.long_loca) {
        first = f.u32(font.loca.offset + 4 * glyph);
        last = f.u32(font.loca.offset + 4 * glyph + 4);
    } else {
        first = 2 * std::size_t{f.u16(font.loca.offset + 2 * glyph)};
        last = 2 * std::size_t{f.u16(font.loca.offset + 2 * glyph + 2)};
    }
    if (first > last || last > font.glyf.length) return std::nullopt;
    return table{font.glyf.offset + first, last - first};
}

// The largest coordinate magnitude of a simple glyph's points, as
// stb_truetype will hold them; nullopt when the glyph reads past its bytes.
std::optional<double> check_simple(glyph_check& check, const table& g, std::int32_t contours)
{
    const bytes_view& f = check.font.file;
    const std::size_t end = g.offset + g.length;
    std::size_t at = g.offset + 10;
    if (at + 2 * static_cast<std::size_t>(contours) + 2 > end) return std::nullopt;
    std::int64_t previous_end = -1;
    for (std::int32_t c = 0; c < contours; ++c) {
        const std::int64_t contour_end = f.u16(at + 2 * static_cast<std::size_t>(c));
        if (contour_end <= previous_end) return std::nullopt;
        previous_end = contour_end;
    }
    const auto points = static_cast<std::uint32_t>(previous_end + 1);
    const std::uint32_t last_contour_start =
        contours > 1 ? f.u16(at + 2 * static_cast<std::size_t>(contours - 2)) + 1 : 0;
    check.points += points;
    if (check.points > kMaxGlyphPoints) return std::nullopt;
    at += 2 * static_cast<std::size_t>(contours);
    at += 2 + f.u16(at);  // the instructions
    // Flags as stb_truetype reads them: a repeat count follows a flag with
    // bit 3, even after the last point.
    std::vector<std::uint8_t> flags(points);
    std::uint32_t repeat = 0;
    std::uint8_t flag = 0;
    for (std::uint32_t i = 0; i < points; ++i) {
        if (repeat == 0) {
            if (at >= end) return std::nullopt;
            flag = static_cast<std::uint8_t>(f.u8(at++));
            if ((flag & 8) != 0) {
                if (at >= end) return std::nullopt;
                repeat = f.u8(at++);
            }
        } else {
            --repeat;
        }
        flags[i] = flag;
    }
    // A last contour of one point off the curve makes stb_truetype look at
    // the point after it, beyond its array.
    if (last_contour_start + 1 == points && (flags[points - 1] & 1) == 0) return std::nullopt;

    double largest = 0;
    for (const int axis : {0, 1}) {
        const std::uint8_t short_bit = axis == 0 ? 2 : 4;
        const std::uint8_t same_bit = axis == 0 ? 16 : 32;
        std::int32_t value = 0;
        for (const std::uint8_t point_flag : flags) {
            if ((point_flag & short_bit) != 0) {
                if (at >= end) return std::nullopt;
                const auto step = static_cast<std::int32_t>(f.u8(at++));
                value += (point_flag & same_bit) != 0 ? step : -step;
            } else if ((point_flag & same_bit) == 0) {
                if (at + 2 > end) return std::nullopt;
                value += f.s16(at);
                at += 2;
            }
            value = static_cast<std::int16_t>(value);  // as stb_truetype keeps it
            largest = std::max(largest, std::abs(static_cast<double>(value)));
        }
    }
    return largest;
}

std::optional<double> check_glyph(glyph_check& check, std::uint32_t glyph, int depth);

// A composite glyph: components with their offsets and transforms.
std::optional<double> check_composite(glyph_check& check, const table& g, int depth)
{
    const bytes_view& f = check.font.file;
    const std::size_t end = g.offset + g.length;
    std::size_t at = g.offset + 10;
    double largest = 0;
    for (bool more = true; more;) {
        if (++check.components > kMaxComponents || at + 4 > end) return std::nullopt;
        const std::uint32_t flags = f.u16(at);
        const std::uint32_t component = f.u16(at + 2);
        at += 4;
        // Only offsets given as x, y values; stb_truetype does not place by
        // matching points.
        if ((flags & 2) == 0) return std::nullopt;
        const std::size_t argument_bytes = (flags & 1) != 0 ? 4 : 2;
        std::size_t transform_bytes = 0;
        if ((flags & 8) != 0) {
            transform_bytes = 2;
        } else if ((flags & 0x40) != 0) {
            transform_bytes = 4;
        } else if ((flags & 0x80) != 0) {
            transform_bytes = 8;
        }
        if (at + argument_bytes + transform_bytes > end) return std::nullopt;
        double dx = 0, dy = 0;
        if (argument_bytes == 4) {
            dx = f.s16(at), dy = f.s16(at + 2);
        } else {
            dx = static_cast<std::int8_t>(f.u8(at)), dy = static_cast<std::int8_t>(f.u8(at + 1));
        }
        at += argument_bytes;
        double m[4] = {1, 0, 0, 1};  // a, b, c, d of the 2.14 fixed point matrix
        for (std::size_t i = 0; i < transform_bytes / 2; ++i) m[i] = f.s16(at + 2 * i) / 16384.0;
        if (transform_bytes == 2) m[3] = m[0];
        if (transform_bytes == 4) m[3] = m[1], m[1] = 0;
        at += transform_bytes;
        more = (flags & 0x20) != 0;

        const std::optional<double> inner = check_glyph(check, component, depth + 1);
        if (!inner) return std::nullopt;
        // stb_truetype scales x by the length of (a, b), y by that of (c, d).
        const double scale_x = std::sqrt(m[0] * m[0] + m[1] * m[1]);
        const double scale_y = std::sqrt(m[2] * m[2] + m[3] * m[3]);
        const double bound_x = scale_x * ((std::abs(m[0]) + std::abs(m[2])) * *inner + std::abs(dx));
        const double bound_y = scale_y * ((std::abs(m[1]) + std::abs(m[3])) * *inner + std::abs(dy));
        const double bound = std::max(bound_x, bound_y) + 1;
        if (bound > kMaxCoordinate) return std::nullopt;
        largest = std::max(largest, bound);
    }
    return largest;
}

std::optional<double> check_glyph(glyph_check& check, std::uint32_t glyph, int depth)
{
    if (depth > kMaxComponentDepth || glyph >= check.font.glyph_count) return std::nullopt;
    const std::optional<table> g = glyph_bytes(check.font, glyph);
    if (!g) return std::nullopt;
    if (g->length == 0) return 0.0;  // an empty glyph, such as the space
    if (g->length < 10) return std::nullopt;
    const std::int32_t contours = check.font.file.s16(g->offset);
    if (contours > 0) return check_simple(check, *g, contours);
    if (contours < 0) return check_composite(check, *g, depth);
    return 0.0;
}

// --- rendering ------------------------------------------------------------------

std::int32_t rounded_ratio(std::int64_t units, std::int64_t pixels, std::int64_t units_per_line)
{
    const std::int64_t twice = 2 * units * pixels;
    const std::int64_t rounded = twice >= 0 ? (twice + units_per_line) / (2 * units_per_line)
                                            : -((-twice + units_per_line) / (2 * units_per_line));
    return static_cast<std::int32_t>(rounded);
}

std::uint32_t advance_units(const sfnt& font, std::uint32_t glyph)
{
    const std::uint32_t metric = std::min(glyph, font.long_metrics - 1);
    return font.file.u16(font.hmtx.offset + 4 * metric);
}

std::uint8_t level_of(unsigned coverage, int levels)
{
    if (levels == 2) return coverage >= 128 ? 3 : 0;
    const auto top = static_cast<unsigned>(levels == 16 ? 15 : 3);
    return static_cast<std::uint8_t>((coverage * top + 127) / 255);
}

// Drops the rows and columns without ink around the glyph: control points
// off the curve, and coverage too faint for level 1, leave them behind.
void trim_to_ink(glyph_bitmap& g)
{
    std::int32_t left = g.width, right = -1, top = g.height, bottom = -1;
    for (std::int32_t row = 0; row < g.height; ++row) {
        for (std::int32_t column = 0; column < g.width; ++column) {
            if (g.levels[static_cast<std::size_t>(row * g.width + column)] == 0) continue;
            left = std::min(left, column), right = std::max(right, column);
            top = std::min(top, row), bottom = std::max(bottom, row);
        }
    }
    if (right < 0) {
        g.width = g.height = g.x_offset = g.y_offset = 0;
        g.levels.clear();
        return;
    }
    const std::int32_t width = right - left + 1;
    const std::int32_t height = bottom - top + 1;
    std::vector<std::uint8_t> kept(static_cast<std::size_t>(width * height));
    for (std::int32_t row = 0; row < height; ++row) {
        const auto from = g.levels.begin() + (top + row) * g.width + left;
        std::copy(from, from + width, kept.begin() + row * width);
    }
    g.x_offset += left;
    g.y_offset += g.height - 1 - bottom;
    g.width = width, g.height = height;
    g.levels = std::move(kept);
}

struct renderer {
    const sfnt& font;
    stbtt_fontinfo info{};
    float scale = 0;
    std::int32_t pixel_height = 0;
    int levels = 4;
    std::uint64_t pixels_kept = 0;
};

// Draws `glyph` (checked) into `out`; false with `error` set when it is too large.
bool render_glyph(renderer& r, std::uint32_t glyph, glyph_bitmap& out, ttf_error& error)
{
    out.advance = rounded_ratio(advance_units(r.font, glyph), r.pixel_height, r.font.ascent - r.font.descent);
    stbtt_vertex* vertices = nullptr;
    const int count = stbtt_GetGlyphShape(&r.info, static_cast<int>(glyph), &vertices);
    if (count <= 0) {
        stbtt_FreeShape(&r.info, vertices);
        return true;
    }
    // The box of every point and control point, so that the whole outline
    // lies within the bitmap whatever the glyph's header claims.
    // Lines and moves leave their control point at 0, so it counts only for
    // curves (TrueType outlines have no cubic ones).
    int x0 = vertices[0].x, y0 = vertices[0].y, x1 = x0, y1 = y0;
    for (int i = 0; i < count; ++i) {
        const stbtt_vertex& v = vertices[i];
        x0 = std::min(x0, int{v.x}), x1 = std::max(x1, int{v.x});
        y0 = std::min(y0, int{v.y}), y1 = std::max(y1, int{v.y});
        if (v.type == STBTT_vcurve) {
            x0 = std::min(x0, int{v.cx}), x1 = std::max(x1, int{v.cx});
            y0 = std::min(y0, int{v.cy}), y1 = std::max(y1, int{v.cy});
        }
    }
    // As stb_truetype's own bitmap box: float products, then floor and ceil.
    const int left = static_cast<int>(std::floor(static_cast<float>(x0) * r.scale));
    const int top = static_cast<int>(std::floor(static_cast<float>(-y1) * r.scale));
    const int right = static_cast<int>(std::ceil(static_cast<float>(x1) * r.scale));
    const int bottom = static_cast<int>(std::ceil(static_cast<float>(-y0) * r.scale));
    const int width = right - left;
    const int height = bottom - top;
    r.pixels_kept += static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (width > kMaxGlyphSide || height > kMaxGlyphSide || std::abs(left) > kMaxGlyphOffset ||
        std::abs(bottom) > kMaxGlyphOffset || std::abs(out.advance) > kMaxGlyphOffset) {
        error = ttf_error::glyph_too_large;
    } else if (r.pixels_kept > kMaxFontPixels) {
        error = ttf_error::too_large;
    }
    if (error != ttf_error::none) {
        stbtt_FreeShape(&r.info, vertices);
        return false;
    }
    std::vector<unsigned char> coverage(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    if (width > 0 && height > 0) {
        stbtt__bitmap bitmap{width, height, width, coverage.data()};
        stbtt_Rasterize(&bitmap, 0.35f, vertices, count, r.scale, r.scale, 0, 0, left, top, 1, nullptr);
    }
    stbtt_FreeShape(&r.info, vertices);
    out.width = width, out.height = height;
    out.x_offset = left, out.y_offset = -bottom;
    out.levels.resize(coverage.size());
    for (std::size_t i = 0; i < coverage.size(); ++i) out.levels[i] = level_of(coverage[i], r.levels);
    trim_to_ink(out);
    return true;
}

// The line (ascent to descent, pen position to the widest advance) and
// every glyph.
font_box box_of(const renderer& r, const std::vector<glyph_bitmap>& glyphs)
{
    const std::int32_t ascent = rounded_ratio(r.font.ascent, r.pixel_height, r.font.ascent - r.font.descent);
    std::int32_t left = 0, right = 0, top = ascent, bottom = ascent - r.pixel_height;
    for (const glyph_bitmap& g : glyphs) {
        right = std::max(right, g.advance);
        if (g.width == 0 || g.height == 0) continue;
        left = std::min(left, g.x_offset), right = std::max(right, g.x_offset + g.width);
        bottom = std::min(bottom, g.y_offset), top = std::max(top, g.y_offset + g.height);
    }
    return {right - left, top - bottom, left, bottom};
}

ttf_font refused(ttf_error error, std::uint32_t code_point = 0)
{
    ttf_font font;
    font.error = error;
    font.code_point = code_point;
    return font;
}

}  // namespace

ttf_font read_ttf(std::span<const std::uint8_t> file, std::span<const std::uint32_t> wanted,
                  std::int32_t pixel_height, int levels)
{
    if (pixel_height < kMinPixelHeight || pixel_height > kMaxPixelHeight) return refused(ttf_error::bad_size);
    sfnt font;
    font.file.data = file;
    for (ttf_error (*step)(sfnt&) : {read_directory, read_metrics, read_char_map}) {
        if (const ttf_error error = step(font); error != ttf_error::none) return refused(error);
    }
    renderer r{font};
    r.pixel_height = pixel_height;
    r.levels = levels;
    if (stbtt_InitFont(&r.info, file.data(), 0) == 0) return refused(ttf_error::malformed);
    r.scale = stbtt_ScaleForPixelHeight(&r.info, static_cast<float>(pixel_height));

    ttf_font result;
    std::uint64_t points = 0;
    for (const std::uint32_t code_point : wanted) {
        glyph_bitmap& g = result.font.glyphs.emplace_back();
        g.code_point = code_point;
        const std::uint32_t glyph = glyph_index(font, code_point);
        if (glyph == 0) continue;
        glyph_check check{font};
        if (!check_glyph(check, glyph, 0)) return refused(ttf_error::glyph_malformed, code_point);
        points += check.points;
        if (points > kMaxFontPoints) return refused(ttf_error::too_complex, code_point);
        ttf_error error = ttf_error::none;
        if (!render_glyph(r, glyph, g, error)) return refused(error, code_point);
        g.present = true;
    }
    result.font.box = box_of(r, result.font.glyphs);
    return result;
}

std::string ttf_message(const ttf_font& font)
{
    namespace t = user_font_texts;
    switch (font.error) {
        case ttf_error::none:
            return {};
        case ttf_error::malformed:
            return std::string(t::ttf_malformed);
        case ttf_error::unsupported:
            return std::string(t::ttf_unsupported);
        case ttf_error::glyph_malformed:
            return with_value(t::ttf_glyph_malformed, code_point_name(font.code_point));
        case ttf_error::glyph_too_large:
            return with_value(t::ttf_glyph_too_large, code_point_name(font.code_point));
        case ttf_error::bad_size:
            return std::string(t::ttf_bad_size);
        case ttf_error::too_large:
            return std::string(t::font_too_large);
        case ttf_error::too_complex:
            return with_value(t::ttf_too_complex, code_point_name(font.code_point));
    }
    return {};
}
