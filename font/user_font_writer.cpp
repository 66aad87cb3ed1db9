#include "font/user_font_writer.h"

#include "c_text/c_fields.h"
#include "c_text/crc16_text.h"
#include "c_text/number_text.h"
#include "font/font_texts.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

std::string upper(std::string_view name)
{
    std::string out(name);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::string number(std::int64_t value)
{
    return std::to_string(value);
}

// "0x0f, 0x3c": two hex digits each, so that rows of bytes line up.
// Bytes a line of a compressed stream.
constexpr std::size_t kStreamLine = 16;

void put_hex_bytes(text_writer& out, std::span<const std::uint8_t> bytes)
{
    constexpr std::string_view digits = "0123456789abcdef";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char text[] = {',', ' ', '0', 'x', digits[bytes[i] >> 4], digits[bytes[i] & 0xF]};
        out.put(std::string_view(text, sizeof text).substr(i == 0 ? 2 : 0));
    }
}

// A comment naming the character: its code point, and the character itself
// when it is printable ASCII that cannot end the comment.
std::string character_note(std::uint32_t code_point)
{
    constexpr std::string_view digits = "0123456789ABCDEF";
    std::string hex;
    for (std::uint32_t rest = code_point; rest != 0 || hex.size() < 4; rest /= 16) {
        hex.insert(hex.begin(), digits[rest % 16]);
    }
    std::string note = "/* U+" + hex;
    if (code_point > 0x20 && code_point < 0x7F && code_point != '*' && code_point != '/' &&
        code_point != '\\') {
        note += ' ';
        note += static_cast<char>(code_point);
    }
    return note + " */ ";
}

struct char_range {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
};

char_range range_of(std::span<const std::uint32_t> code_points)
{
    if (code_points.empty()) return {};
    const auto [low, high] = std::minmax_element(code_points.begin(), code_points.end());
    return {*low, *high};
}

// A C array needs at least one element.
std::size_t array_size(std::size_t count)
{
    return std::max<std::size_t>(count, 1);
}

constexpr std::string_view kLayoutNote =
    " *\n"
    " * Glyph bytes, 2 bits a pixel (0 background .. 3 ink): vertical strips\n"
    " * of 8 columns, left strip first; in each strip the rows top first, two\n"
    " * bytes a row, the first for the strip's columns 0..3, the second for\n"
    " * 4..7, the leftmost pixel in bits 7..6. Columns beyond the glyph's width\n"
    " * in its last strip are 0.\n";

constexpr std::string_view kOneBitLayoutNote =
    " *\n"
    " * Glyph bytes, 1 bit a pixel (0 background, 1 ink): vertical strips of\n"
    " * 8 columns, left strip first; in each strip the rows top first, one\n"
    " * byte a row, the leftmost pixel in bit 7. Columns beyond the glyph's\n"
    " * width in its last strip are 0.\n";

constexpr std::string_view kFourBitLayoutNote =
    " *\n"
    " * Glyph bytes, 4 bits a pixel (0 background .. 15 ink): vertical strips\n"
    " * of 8 columns, left strip first; in each strip the rows top first, four\n"
    " * bytes a row, two pixels a byte, the leftmost in bits 7..4. Columns\n"
    " * beyond the glyph's width in its last strip are 0.\n";

constexpr std::string_view kOrderNote =
    " *\n"
    " * The glyphs are in the order of the character list. The char map holds\n"
    " * { code point, glyph index } pairs sorted by code point, for a binary\n"
    " * search; when the list was FIRST_CHAR to LAST_CHAR in order, glyph i\n"
    " * is simply the character FIRST_CHAR + i.\n";

std::string_view layout_note(unsigned bits_per_pixel)
{
    return bits_per_pixel == 1 ? kOneBitLayoutNote : bits_per_pixel == 4 ? kFourBitLayoutNote : kLayoutNote;
}

// The header's opening: its comment (`about`, then the layout), the include
// guard, the storage macro and the start of the C linkage block.
void put_head(text_writer& out, std::string_view name, std::string_view about, unsigned bits_per_pixel,
              std::string_view order_note = kOrderNote)
{
    const std::string guard = upper(name) + "_H";
    out.put("/* ");
    out.put(name);
    out.put(about);
    out.put(layout_note(bits_per_pixel));
    out.put(order_note);
    out.put(" */\n\n");
    out.put("#ifndef " + guard + "\n#define " + guard + "\n\n#include <stdint.h>\n\n");
    out.put(
        "/* Where the tables go: define it as an attribute or storage class\n"
        " * (e.g. a section for flash) before including this header. */\n"
        "#ifndef " +
        std::string(c_fields::storage) + "\n#define " + std::string(c_fields::storage) +
        "\n#endif\n\n#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n");
}

void put_tail(text_writer& out)
{
    out.put("\n#ifdef __cplusplus\n}\n#endif\n\n#endif\n");
}

void put_define(text_writer& out, std::string_view name, std::string_view macro, std::int64_t value)
{
    out.put("#define " + upper(name) + "_" + std::string(macro) + " " + number(value) + "\n");
}

// NAME_BPP at 1 or 4 bits a pixel; the 2-bit header is written as it
// always has been, without it.
void put_bpp(text_writer& out, std::string_view name, unsigned bits_per_pixel)
{
    if (bits_per_pixel != 2) put_define(out, name, c_fields::bpp, bits_per_pixel);
}

void put_char_macros(text_writer& out, std::string_view name, std::span<const std::uint32_t> code_points)
{
    const char_range range = range_of(code_points);
    put_define(out, name, c_fields::first_char, range.first);
    put_define(out, name, c_fields::last_char, range.last);
    put_define(out, name, c_fields::glyph_count, static_cast<std::int64_t>(code_points.size()));
}

// The table of { code point, glyph index + first } pairs: NAME_char_map,
// or the CGRAM font's NAME_char_codes.
constexpr std::string_view kCharMap = "_char_map";
constexpr std::string_view kCharCodes = "_char_codes";

void put_char_map_declaration(text_writer& out, std::string_view name, std::size_t count,
                              std::string_view table = kCharMap)
{
    out.put("extern const uint32_t " + std::string(name) + std::string(table) + "[" +
            number(static_cast<std::int64_t>(array_size(count))) + "][2];\n");
}

void put_char_map(text_writer& out, std::string_view name, std::span<const std::uint32_t> code_points,
                  std::string_view table = kCharMap, std::size_t first = 0,
                  std::span<const std::size_t> codes = {})
{
    std::vector<std::pair<std::uint32_t, std::size_t>> pairs;
    for (std::size_t i = 0; i < code_points.size(); ++i)
        pairs.emplace_back(code_points[i], i < codes.size() ? codes[i] : first + i);
    std::sort(pairs.begin(), pairs.end());
    out.put("\nconst uint32_t " + std::string(name) + std::string(table) + "[" +
            number(static_cast<std::int64_t>(array_size(pairs.size()))) + "][2] " +
            std::string(c_fields::storage) + " = {\n");
    for (const auto& [code_point, glyph] : pairs) {
        out.put("    {" + number(code_point) + ", " + number(static_cast<std::int64_t>(glyph)) + "},\n");
    }
    if (pairs.empty()) out.put("    {0, 0},\n");
    out.put("};\n");
}

}  // namespace

void put_cells_array(text_writer& out, const font_cells& cells)
{
    out.put(font_texts::file_head);
    for (std::size_t start = 0; start + cells.glyph_bytes <= cells.bytes.size() && cells.glyph_bytes != 0;
         start += cells.glyph_bytes) {
        for (const std::uint8_t byte : std::span(cells.bytes).subspan(start, cells.glyph_bytes)) {
            out.put(decimal_with_comma[byte]);
        }
        out.put("\n");
    }
    out.put(font_texts::file_tail);
}

namespace {

constexpr std::string_view kCellsAbout =
    ": a font for S1D13700 displays, made by s1dpack.\n"
    " *\n"
    " * Every glyph fills one cell of GLYPH_WIDTH x GLYPH_HEIGHT pixels,\n"
    " * GLYPH_BYTES bytes; the baseline lies below cell row ASCENT - 1.\n";

constexpr std::string_view kCgramAbout =
    ": characters for the character-generator RAM (CGRAM) of an\n"
    " * S1D13700, made by s1dpack.\n"
    " *\n"
    " * Glyph i is character code FIRST_CODE + i. The controller draws code c\n"
    " * of a text layer from the GLYPH_BYTES bytes at SAG + c x GLYPH_BYTES\n"
    " * (CGRAM ADR sets SAG; SYSTEM SET with M0 = 1, M2 = 0 for 8 rows, 1 for\n"
    " * 16): copy the glyphs to SAG + FIRST_CODE x GLYPH_BYTES. The baseline\n"
    " * lies below cell row ASCENT - 1.\n";

constexpr std::string_view kCgramBesideRomAbout =
    ": characters for the character-generator RAM (CGRAM) of an\n"
    " * S1D13700, made by s1dpack, beside its internal ROM.\n"
    " *\n"
    " * SYSTEM SET with M0 = 0 and M2 = 0 takes 64 codes from the CGRAM, 0x80 to\n"
    " * 0x9F and 0xE0 to 0xFF, the glyph of code c at SAG + c x 8 (HFS p.95-98):\n"
    " * glyphs 0 .. 31 are codes 0x80 .., to be copied to SAG + 0x400, glyphs 32 ..\n"
    " * codes 0xE0 .., to SAG + 0x700. The baseline lies below cell row ASCENT - 1.\n";

constexpr std::string_view kCodesBesideRomNote =
    " *\n"
    " * The glyphs are in the order of the character list. The char codes hold\n"
    " * { code point, character code } pairs sorted by code point, for a binary\n"
    " * search.\n";

constexpr std::string_view kCodesNote =
    " *\n"
    " * The glyphs are in the order of the character list. The char codes hold\n"
    " * { code point, character code } pairs sorted by code point, for a binary\n"
    " * search; the character code of glyph i is FIRST_CODE + i.\n";

// A font in cells, or with `first_code` the characters of a CGRAM.
void put_cells_header(text_writer& out, const font_cells& cells, std::string_view name, compression scheme,
                      std::optional<std::size_t> first_code, bool beside_rom = false)
{
    const std::string count = number(static_cast<std::int64_t>(array_size(cells.code_points.size())));
    put_head(out, name,
             beside_rom   ? kCgramBesideRomAbout
             : first_code ? kCgramAbout
                          : kCellsAbout,
             cells.bits_per_pixel,
             beside_rom   ? kCodesBesideRomNote
             : first_code ? kCodesNote
                          : kOrderNote);
    put_char_macros(out, name, cells.code_points);
    put_define(out, name, c_fields::glyph_width, cells.width);
    put_define(out, name, c_fields::glyph_height, cells.height);
    put_define(out, name, c_fields::glyph_bytes, static_cast<std::int64_t>(cells.glyph_bytes));
    put_define(out, name, c_fields::ascent, cells.ascent);
    put_bpp(out, name, cells.bits_per_pixel);
    if (first_code) put_define(out, name, c_fields::first_code, static_cast<std::int64_t>(*first_code));
    if (scheme != compression::none) {
        const packed_stream packed = pack_stream(scheme, cells.bytes);
        put_define(out, name, c_fields::compression, compression_number(packed.scheme));
        put_define(out, name, c_fields::bytes, static_cast<std::int64_t>(cells.bytes.size()));
        put_define(out, name, c_fields::compressed_bytes, static_cast<std::int64_t>(packed.bytes.size()));
        const std::string use = packed.scheme == compression::none
                                    ? std::string("not compressed: no scheme made it smaller")
                                    : "for s1dpack_unpack_" + std::string(compression_name(packed.scheme)) +
                                          " of s1dpack/unpack.h";
        out.put("\n/* All glyphs in one stream, " + use + ". */\nextern const uint8_t " + std::string(name) +
                "[" + c_fields::macro_of(upper(name), c_fields::compressed_bytes) + "];\n");
    } else {
        out.put("\nextern const uint8_t " + std::string(name) + "[" + count + "][" +
                c_fields::macro_of(upper(name), c_fields::glyph_bytes) + "];\n");
    }
    put_char_map_declaration(out, name, cells.code_points.size(), first_code ? kCharCodes : kCharMap);
    put_crc16_declaration(out, name);
    put_tail(out);
}

void put_cells_source(text_writer& out, const font_cells& cells, std::string_view name,
                      std::string_view header_file, compression scheme, std::optional<std::size_t> first_code,
                      std::span<const std::size_t> codes = {})
{
    const std::string_view table = first_code ? kCharCodes : kCharMap;
    const std::size_t count = cells.code_points.size();
    out.put("/* " + std::string(name) + ": the glyphs, made by s1dpack; see " + std::string(header_file) +
            ". */\n\n#include \"" + std::string(header_file) + "\"\n\n");
    if (scheme != compression::none) {
        const std::vector<std::uint8_t> stream = pack_stream(scheme, cells.bytes).bytes;
        out.put("const uint8_t " + std::string(name) + "[" +
                c_fields::macro_of(upper(name), c_fields::compressed_bytes) + "] " +
                std::string(c_fields::storage) + " = {\n");
        for (std::size_t at = 0; at < stream.size(); at += kStreamLine) {
            out.put("    ");
            put_hex_bytes(out, std::span(stream).subspan(at, std::min(kStreamLine, stream.size() - at)));
            out.put(",\n");
        }
        out.put("};\n");
        put_char_map(out, name, cells.code_points, table, first_code.value_or(0), codes);
        out.put("\n");
        put_crc16_definition(out, name, crc16_of(cells.bytes));
        return;
    }
    out.put("const uint8_t " + std::string(name) + "[" +
            number(static_cast<std::int64_t>(array_size(count))) + "][" +
            c_fields::macro_of(upper(name), c_fields::glyph_bytes) + "] " + std::string(c_fields::storage) +
            " = {\n");
    for (std::size_t i = 0; i < count; ++i) {
        out.put("    " + character_note(cells.code_points[i]) + "{");
        put_hex_bytes(out, std::span(cells.bytes).subspan(i * cells.glyph_bytes, cells.glyph_bytes));
        out.put("},\n");
    }
    if (count == 0) out.put("    {0},\n");
    out.put("};\n");
    put_char_map(out, name, cells.code_points, table, first_code.value_or(0), codes);
    out.put("\n");
    put_crc16_definition(out, name, crc16_of(cells.bytes));
}

}  // namespace

void put_cells_c_header(text_writer& out, const font_cells& cells, std::string_view name, compression scheme)
{
    put_cells_header(out, cells, name, scheme, std::nullopt);
}

void put_cells_c_source(text_writer& out, const font_cells& cells, std::string_view name,
                        std::string_view header_file, compression scheme)
{
    put_cells_source(out, cells, name, header_file, scheme, std::nullopt);
}

void put_cgram_c_header(text_writer& out, const font_cells& cells, std::string_view name,
                        std::size_t first_code, compression scheme, std::span<const std::size_t> codes)
{
    put_cells_header(out, cells, name, scheme, codes.empty() ? first_code : codes.front(), !codes.empty());
}

void put_cgram_c_source(text_writer& out, const font_cells& cells, std::string_view name,
                        std::string_view header_file, std::size_t first_code, compression scheme,
                        std::span<const std::size_t> codes)
{
    put_cells_source(out, cells, name, header_file, scheme, codes.empty() ? first_code : codes.front(),
                     codes);
}

void put_proportional_c_header(text_writer& out, const proportional_font& font, std::string_view name)
{
    std::vector<std::uint32_t> code_points;
    for (const glyph_metrics& g : font.glyphs) code_points.push_back(g.code_point);
    const std::string n(name);
    put_head(out, name,
             ": a proportional font for S1D13700 displays, made by s1dpack.\n"
             " *\n"
             " * Each glyph is stored at its own size; " +
                 n +
                 "_glyphs[i] says where glyph i lies in\n"
                 " * " +
                 n +
                 " and how it is placed. Coordinates are pixels from the pen\n"
                 " * position on the baseline, x to the right, y up: the glyph's bottom\n"
                 " * left pixel is x_offset to the right of the pen and its bottom row\n"
                 " * y_offset above the baseline (negative: below). A line is LINE_HEIGHT\n"
                 " * rows, ASCENT of them above the baseline.\n",
             font.bits_per_pixel);
    put_char_macros(out, name, code_points);
    put_define(out, name, c_fields::line_height, font.box.height);
    put_define(out, name, c_fields::ascent, font.box.y_offset + font.box.height);
    put_define(out, name, c_fields::data_bytes, static_cast<std::int64_t>(font.bytes.size()));
    put_bpp(out, name, font.bits_per_pixel);
    out.put("\nstruct " + n +
            "_glyph {\n"
            "    uint16_t width;       /* pixels */\n"
            "    uint16_t height;      /* rows */\n"
            "    int16_t x_offset;     /* left edge, right of the pen position */\n"
            "    int16_t y_offset;     /* bottom row, above the baseline */\n"
            "    int16_t advance;      /* pen movement to the next glyph */\n"
            "    uint32_t byte_offset; /* first byte in " +
            n +
            " */\n"
            "};\n\n");
    out.put("extern const struct " + n + "_glyph " + n + "_glyphs[" +
            number(static_cast<std::int64_t>(array_size(code_points.size()))) + "];\n");
    out.put("extern const uint8_t " + n + "[" +
            number(static_cast<std::int64_t>(array_size(font.bytes.size()))) + "];\n");
    put_char_map_declaration(out, name, code_points.size());
    put_tail(out);
}

void put_proportional_c_source(text_writer& out, const proportional_font& font, std::string_view name,
                               std::string_view header_file)
{
    const std::string n(name);
    out.put("/* " + n + ": the glyphs, made by s1dpack; see " + std::string(header_file) +
            ". */\n\n#include \"" + std::string(header_file) + "\"\n\n");
    out.put("const struct " + n + "_glyph " + n + "_glyphs[" +
            number(static_cast<std::int64_t>(array_size(font.glyphs.size()))) + "] " +
            std::string(c_fields::storage) + " = {\n");
    std::vector<std::uint32_t> code_points;
    for (const glyph_metrics& g : font.glyphs) {
        code_points.push_back(g.code_point);
        out.put("    " + character_note(g.code_point) + "{" + number(g.width) + ", " + number(g.height) +
                ", " + number(g.x_offset) + ", " + number(g.y_offset) + ", " + number(g.advance) + ", " +
                number(g.byte_offset) + "},\n");
    }
    if (font.glyphs.empty()) out.put("    {0, 0, 0, 0, 0, 0},\n");
    out.put("};\n\nconst uint8_t " + n + "[" +
            number(static_cast<std::int64_t>(array_size(font.bytes.size()))) + "] " +
            std::string(c_fields::storage) + " = {\n");
    for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
        const std::size_t start = font.glyphs[i].byte_offset;
        const std::size_t end =
            i + 1 < font.glyphs.size() ? font.glyphs[i + 1].byte_offset : font.bytes.size();
        if (start == end) continue;
        out.put("    " + character_note(font.glyphs[i].code_point));
        put_hex_bytes(out, std::span(font.bytes).subspan(start, end - start));
        out.put(",\n");
    }
    if (font.bytes.empty()) out.put("    0\n");
    out.put("};\n");
    put_char_map(out, name, code_points);
}
