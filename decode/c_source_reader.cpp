// A C pair read by what its header says it is.

#include "decode/c_source_reader.h"

#include "c_text/c_fields.h"
#include "compress/compression.h"
#include "decode/c_arrays.h"
#include "decode/c_header.h"
#include "decode/c_tokens.h"
#include "decode/font_sheet.h"
#include "decode/screen_reader.h"
#include "decode/text_lines.h"
#include "decode/written_bytes.h"
#include "font/font_cells.h"
#include "font/font_glyphs.h"
#include "image/picture/picture.h"
#include "image/steps/dither.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// What the header says of a picture's or a font's sizes.
struct c_sizes {
    // Stays at picture unless font_sizes finds a font. read_c_source dispatches on it, and it
    // decides which of the sizes below mean anything: ascent and data_bytes are filled for a
    // proportional font only, the stride and level_count for a picture only.
    enum class kind { picture, cell_font, proportional_font } what = kind::picture;
    std::string prefix;  // NAME in upper case
    std::uint32_t width = 0, height = 0, level_count = 0;
    std::uint32_t glyph_count = 0, ascent = 0, data_bytes = 0;
    // NAME_BPP (a header without it is of 2 bits); for a picture also
    // planes (NAME_PLANE_BYTES instead of NAME_ROW_BYTES) and the stride,
    // the bytes of either. Whether set bits are dark the header leaves to
    // --layout, copied into `format` with the sizes.
    panel_format format;
    bool stream = false;  // the bytes as one stream (NAME_COMPRESSION given), in `scheme`
    compression scheme = compression::none;
    // What the stream must unpack to and how long its array is. Both stay 0 unless `stream` is
    // set, and decoded_bytes is only compared with the size worked out from the dimensions.
    std::uint32_t decoded_bytes = 0, compressed_bytes = 0;  // compressed
};

// NAME_BPP of the header, if it has one: 1, 2 or 4.
std::optional<decoded_levels> bpp_of(const c_macros& macros, const std::string& prefix, c_sizes& sizes)
{
    // A missing macro is no error: bits_per_pixel keeps the default that `format` was made with.
    const c_macro* bpp = macros.find(c_fields::macro_of(prefix, c_fields::bpp));
    if (bpp == nullptr) return std::nullopt;
    // The bound of 4 alone would let 3 through, so the value also has to pass
    // valid_bits_per_pixel.
    const auto value = decimal(bpp->value, 4);
    if (!value || !valid_bits_per_pixel(*value)) return failure(decode_error::bad_number, bpp->line, true);
    sizes.format.bits_per_pixel = *value;
    return std::nullopt;
}

// NAME_COMPRESSION with NAME_BYTES and NAME_COMPRESSED_BYTES, if the header
// has them.
std::optional<decoded_levels> compression_sizes(const c_macros& macros, c_sizes& sizes)
{
    // number_of gives the macro even when its value does not parse, which keeps two cases apart:
    // no macro means plain data and is accepted, while a macro with an unreadable or unknown
    // number is an error at its line.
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
    // `size` comes from the dimensions, so a header whose byte count disagrees with its own width
    // and height is refused before any unpacking starts.
    if (sizes.decoded_bytes != size) return failure(decode_error::wrong_count, 0, true);
    auto decoded = decompress_bytes(sizes.scheme, bytes, size);
    // Not marked as a header error, unlike the mismatch above: the fault lies in the source's
    // data, so read_c_source still looks for a comment left open there and reports that instead.
    if (!decoded) return failure(decode_error::damaged_stream, 0);
    bytes = std::move(*decoded);
    return std::nullopt;
}

// NAME_ROW_BYTES of packed rows, or NAME_PLANE_BYTES of planes: the header
// says which layout it is, so --layout is no more than which to look for
// first.
std::optional<decoded_levels> picture_sizes(const c_macros& macros, panel_format layout, c_sizes& sizes)
{
    // Candidates are tried in the header's order, and the first with a height and a row or plane
    // size is taken. From then on a bad number ends the search with an error instead of moving on
    // to the next name.
    for (const std::string& name : macros.widths) {
        // The 6 is the length of "_WIDTH". A font's FOO_GLYPH_WIDTH gets here too, as prefix
        // FOO_GLYPH, and is normally passed over below for want of FOO_GLYPH_ROW_BYTES or
        // FOO_GLYPH_PLANE_BYTES.
        const std::string prefix = name.substr(0, name.size() - 6);
        const c_macro* height = macros.find(c_fields::macro_of(prefix, c_fields::height));
        const c_macro* row_bytes = nullptr;
        // Both values are worked out before the body writes to layout.planes, so the two layouts
        // are each looked up once. After a hit layout.planes names the layout that was found,
        // which is what gets copied into `format`.
        for (const bool planes : {layout.planes, !layout.planes}) {
            row_bytes =
                macros.find(c_fields::macro_of(prefix, planes ? c_fields::plane_bytes : c_fields::row_bytes));
            layout.planes = planes;
            if (row_bytes != nullptr) break;
        }
        if (height == nullptr || row_bytes == nullptr) continue;
        sizes.format.planes = layout.planes;
        sizes.format.invert = layout.invert;
        std::uint32_t* targets[] = {&sizes.width, &sizes.height, &sizes.format.stride};
        const c_macro* sources[] = {macros.find(name), height, row_bytes};
        for (std::size_t k = 0; k < 3; ++k) {
            const auto value = decimal(sources[k]->value, 0xFFFFFFFFu);
            if (!value) return failure(decode_error::bad_number, sources[k]->line, true);
            *targets[k] = *value;
        }
        // Has to come before the level count and stride checks, as both depend on the bits per
        // pixel.
        if (auto error = bpp_of(macros, prefix, sizes)) return error;
        if (const c_macro* levels = macros.find(c_fields::macro_of(prefix, c_fields::levels))) {
            const auto value = decimal(levels->value, kSixteenLevels);
            // Besides the overall maximum, the count has to suit the depth just read. Without the
            // macro level_count stays 0.
            if (!value || !level_count_fits(*value, sizes.format.bits_per_pixel))
                return failure(decode_error::bad_number, levels->line, true);
            sizes.level_count = *value;
        }
        // A row takes its own bytes or more: the stride.
        if (sizes.format.stride < picture_row_bytes(sizes.format, sizes.width) ||
            sizes.format.stride > kMaxStride) {
            return failure(decode_error::wrong_count, row_bytes->line, true);
        }
        sizes.prefix = prefix;
        return std::nullopt;
    }
    // read_c_source takes missing_size as the sign to try the header as a font. It is returned
    // only when no candidate was complete, and by then nothing has been written to `sizes`.
    return failure(decode_error::missing_size, 0, true);
}

// The numbers a font's header must give, in its order; an error names the
// first that is no number.
std::optional<decoded_levels> numbers_of(
    const c_macros& macros, const std::string& prefix,
    std::initializer_list<std::pair<std::string_view, std::uint32_t*>> wanted)
{
    // Each wanted macro must already be known to exist: the error path reads n.macro->line, and
    // n.macro is null for an absent name. font_sizes looks the names up before it calls this.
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
    // Goes through the names in sorted order, not the header's, and settles on the first complete
    // font. True means a font was found, with `error` telling whether its numbers are good; false
    // leaves the caller's own error standing.
    for (const auto& [name, macro] : macros.by_name) {
        std::string prefix;
        if (c_fields::is_macro_of(name, c_fields::glyph_width)) {
            // The 12 is the length of "_GLYPH_WIDTH", and further down that of "_LINE_HEIGHT".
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
            // The sides are checked before strip_bytes is called: the casts to signed 32 bits
            // below run only while there is no error, hence only on allowed sides.
            if (!error && (!glyph_side_allowed(sizes.width) || !glyph_side_allowed(sizes.height)))
                error = failure(decode_error::size_unsupported, 0, true);
            if (!error) error = bpp_of(macros, prefix, sizes);
            if (!error && glyph_bytes != strip_bytes(static_cast<std::int32_t>(sizes.width),
                                                     static_cast<std::int32_t>(sizes.height),
                                                     sizes.format.bits_per_pixel))
                error = failure(decode_error::wrong_count,
                                macros.find(c_fields::macro_of(prefix, c_fields::glyph_bytes))->line, true);
        } else if (c_fields::is_macro_of(name, c_fields::line_height)) {
            prefix = name.substr(0, name.size() - 12);
            // The glyph count is required here, since a proportional font has no fallback to
            // FIRST_CHAR and LAST_CHAR as a cell font does.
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
            // Tested before the subtraction, which is unsigned and would wrap. Both ends count: 32
            // to 126 gives 126 - 32 + 1 = 95 glyphs.
            if (!error && last < first)
                error = failure(decode_error::bad_number,
                                macros.find(c_fields::macro_of(prefix, c_fields::last_char))->line, true);
            if (!error) sizes.glyph_count = last - first + 1;
        } else {
            error = failure(decode_error::missing_size, 0, true);
        }
        // Only the upper limit is enforced here. A count of 0 passes and is refused by the two
        // font readers as missing data.
        if (!error && sizes.glyph_count > kMaxFontGlyphs)
            error = failure(decode_error::size_unsupported, 0, true);
        return true;
    }
    return false;
}

// Builds the list of arrays the header promises, has picture_arrays_of fill it from the tokens,
// checks the counts and hands one joined buffer to picture_of. A stream is a single array that is
// unpacked first.
decoded_levels c_picture(token_window& t, const c_sizes& sizes)
{
    if (!within_size_limit(sizes.width, sizes.height))
        return failure(decode_error::size_unsupported, 0, true);
    const panel_format& layout = sizes.format;
    // Counts the stride, not the bare row width, so padding at the row ends belongs to the array.
    // With a height of 16 and a stride of 4 a plane is 64 bytes.
    const std::size_t plane_size = std::size_t{sizes.height} * sizes.format.stride;
    std::vector<wanted_array> wanted;
    if (sizes.stream) {
        // One stream, of both planes with planes.
        wanted.push_back(wanted_of(sizes.prefix, sizes.compressed_bytes));
        if (auto error = picture_arrays_of(t, wanted)) return *error;
        if (auto error = check_count(wanted[0])) return *error;
        std::vector<std::uint8_t> bytes = std::move(wanted[0].bytes);
        if (auto error = decompressed(sizes, plane_size * plane_count(layout), bytes)) return *error;
        decoded_levels picture = picture_of(std::move(bytes), sizes.width, sizes.height, layout);
        picture.level_count = sizes.level_count;
        return picture;
    }
    // With 2 bits per pixel the names are NAME_PLANE1, then NAME_PLANE0. The order of this list is
    // also the order in which the planes are joined below.
    if (layout.planes) {
        // The highest bit's plane first, as the writer lays them out.
        for (unsigned plane = layout.bits_per_pixel; plane-- > 0;)
            wanted.push_back(wanted_of(sizes.prefix + "_PLANE" + std::to_string(plane), plane_size));
    } else {
        wanted.push_back(wanted_of(sizes.prefix, plane_size));
    }
    if (auto error = picture_arrays_of(t, wanted)) return *error;
    // All counts are checked before the planes are joined, because a short plane would shift every
    // plane after it.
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
    // Refuses an oversized sheet before the glyph bytes are multiplied by the glyph count and
    // before any of the source is read.
    if (!sheet_fits(sizes.glyph_count, sizes.width, sizes.height))
        return failure(decode_error::size_unsupported, 0, true);
    const std::size_t glyph_bytes =
        strip_bytes(static_cast<std::int32_t>(sizes.width), static_cast<std::int32_t>(sizes.height),
                    sizes.format.bits_per_pixel);
    const bool compressed = sizes.stream;
    wanted_array glyphs =
        wanted_of(sizes.prefix, compressed ? sizes.compressed_bytes : glyph_bytes * sizes.glyph_count);
    // font_arrays_of serves both kinds of font and takes a metrics table in either case. A cell
    // font needs none, so neither its count nor its values are looked at here.
    wanted_array metrics = wanted_of(sizes.prefix + "_GLYPHS", 0);
    std::vector<std::int64_t> unused;
    if (auto error = font_arrays_of(t, sizes.prefix, glyphs, metrics, unused)) return *error;
    if (auto error = check_count(glyphs)) return *error;
    if (compressed) {
        // Replaces glyphs.bytes with the unpacked bytes, so cell_sheet gets the same layout from a
        // plain and a compressed font.
        if (auto error = decompressed(sizes, glyph_bytes * sizes.glyph_count, glyphs.bytes)) return *error;
    }
    return cell_sheet(glyphs.bytes, sizes.glyph_count, sizes.width, sizes.height,
                      sizes.format.bits_per_pixel);
}

// One glyph of a proportional font, as its metrics table gives it.
struct placed_glyph {
    // The fields stand in the table's column order, six values to a glyph. They are signed because
    // offsets may be negative; y_offset runs upwards from the baseline to the glyph's bottom edge.
    std::int64_t width, height, x_offset, y_offset, advance, byte_offset;
};

// Reads the whole metrics table first to find a cell width that holds every glyph, then draws each
// glyph into its own cell of the sheet.
decoded_levels c_proportional_font(token_window& t, const c_sizes& sizes)
{
    if (sizes.glyph_count == 0) return failure(decode_error::missing_data, 0, true);
    if (!glyph_side_allowed(sizes.height) || sizes.ascent > sizes.height)
        return failure(decode_error::size_unsupported, 0, true);
    // The cell width is not known until the metrics are read, so this tries the narrowest one, 1.
    // A glyph count that cannot fit even then is refused early; the real width is tested again
    // below.
    if (!sheet_fits(sizes.glyph_count, 1, sizes.height))
        return failure(decode_error::size_unsupported, 0, true);
    // A font without bytes still has one in its array, as C needs.
    wanted_array glyphs = wanted_of(sizes.prefix, std::max<std::size_t>(sizes.data_bytes, 1));
    wanted_array metrics = wanted_of(sizes.prefix + "_GLYPHS", std::size_t{6} * sizes.glyph_count);
    std::vector<std::int64_t> values;
    if (auto error = font_arrays_of(t, sizes.prefix, glyphs, metrics, values)) return *error;
    // Must pass before the loop below, which reads six values for each glyph the header counts.
    if (auto error = check_count(metrics)) return *error;
    if (auto error = check_count(glyphs)) return *error;

    // Cells as wide as the widest glyph with its offset and advance.
    std::vector<placed_glyph> placed;
    // Starting at 0 and 1 keeps the pen position inside the cell and the width at least 1. A glyph
    // with x_offset -1, width 5 and advance 6 gives left -1 and right 6, so a cell of 7, and is
    // drawn from column 0.
    std::int64_t left = 0, right = 1;
    for (std::size_t i = 0; i < sizes.glyph_count; ++i) {
        const std::int64_t* v = values.data() + 6 * i;
        const placed_glyph g{v[0], v[1], v[2], v[3], v[4], v[5]};
        // The order matters: signs and side limits are tested first, so the casts and strip_bytes
        // see only small values that are not negative. The end is held against data_bytes, not the
        // array's length, which is 1 for a font without data. Glyphs of width or height 0 are
        // allowed.
        const bool in_data =
            g.width >= 0 && g.height >= 0 && g.byte_offset >= 0 && g.width <= kMaxGlyphSide &&
            g.height <= kMaxGlyphSide &&
            static_cast<std::uint64_t>(g.byte_offset) + strip_bytes(static_cast<std::int32_t>(g.width),
                                                                    static_cast<std::int32_t>(g.height),
                                                                    sizes.format.bits_per_pixel) <=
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
    decoded_levels sheet = empty_sheet(sizes.glyph_count, width, sizes.height, sizes.format.bits_per_pixel);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const placed_glyph& g = placed[i];
        // % and * group from the left, so this is the glyph's column times the cell width plus the
        // gap. The row below is found the same way from the quotient.
        const std::size_t cell_left = i % kFontGridColumns * (width + kFontGridGap);
        const std::size_t cell_top = i / kFontGridColumns * (sizes.height + kFontGridGap);
        // Blanks the whole cell first, since a glyph usually covers only part of it.
        for (std::uint32_t y = 0; y < sizes.height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x)
                set_level(sheet, cell_left + x, cell_top + y, blank_level(sheet.bits));
        }
        // Subtracting `left` makes the column count from the cell's edge. The top row is the
        // ascent less y_offset and height: ascent 12, y_offset -2 and height 9 give 12 + 2 - 9 =
        // 5, so the glyph fills rows 5 to 13, two of them below the baseline.
        draw_glyph(sheet, i, width, sizes.height, glyphs.bytes.data() + g.byte_offset,
                   static_cast<std::uint32_t>(g.width), static_cast<std::uint32_t>(g.height),
                   g.x_offset - left, std::int64_t{sizes.ascent} - g.y_offset - g.height,
                   sizes.format.bits_per_pixel);
    }
    return sheet;
}

}  // namespace

// The header is judged completely before a token of the source is read. A screen is looked for
// first, then a picture, then a font, and the sizes found decide which arrays the source must
// hold.
decoded_levels read_c_source(const text_reader& source, const text_reader& header, panel_format layout)
{
    c_macros macros;
    if (auto error = macros_of(header, macros)) return *error;
    if (const std::optional<std::string> prefix = screen_prefix(macros)) {
        screen_sizes screen;
        if (auto error = screen_sizes_of(macros, *prefix, screen)) return *error;
        c_scanner scanner(source);
        token_window tokens{scanner};
        decoded_levels picture = c_screen(tokens, screen);
        // A failed read may stop halfway, so the rest is scanned for a comment left open. If there
        // is one, it replaces the first error. Lines count from 1, so 0 means none was found.
        if (picture.error != decode_error::none) scanner.skip_rest();
        if (scanner.unterminated_comment_line != 0)
            return failure(decode_error::truncated, scanner.unterminated_comment_line);
        return picture;
    }
    c_sizes sizes;
    std::optional<decoded_levels> header_error = picture_sizes(macros, layout, sizes);
    // Only a header without a complete picture is tried as a font; a picture with a bad number
    // keeps its error. When a font is found its result replaces missing_size, and an empty one
    // clears it.
    if (header_error && header_error->error == decode_error::missing_size) {
        std::optional<decoded_levels> font_error;
        if (font_sizes(macros, sizes, font_error)) header_error = font_error;
    }
    // Needs sizes.prefix, so it runs after the sizes are known. A proportional font is left out
    // and is read as plain bytes whatever compression macros its header has.
    if (!header_error && sizes.what != c_sizes::kind::proportional_font) {
        header_error = compression_sizes(macros, sizes);
    }
    if (header_error) return *header_error;

    c_scanner scanner(source);
    token_window tokens{scanner};
    decoded_levels picture;
    switch (sizes.what) {
        case c_sizes::kind::picture:
            picture = c_picture(tokens, sizes);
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
