#include "controller/screen_source.h"

#include "c_text/c_fields.h"
#include "c_text/c_source_text.h"
#include "c_text/crc16_text.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

// "U+0041 A": the code point, and the character where it is printable
// ASCII that cannot end a comment.
std::string code_point_note(std::uint32_t point)
{
    constexpr std::string_view digits = "0123456789ABCDEF";
    std::string hex;
    for (std::uint32_t rest = point; rest != 0 || hex.size() < 4; rest /= 16)
        hex.insert(hex.begin(), digits[rest % 16]);
    std::string note = "U+" + hex;
    if (point > 0x20 && point < 0x7F && point != '*' && point != '/' && point != '\\') {
        note += ' ';
        note += static_cast<char>(point);
    }
    return note;
}

// One "#define" of the header with its note, the notes lined up.
struct define_line {
    std::string macro;
    std::uint64_t value = 0;
    std::string_view note;
};

std::string array_name(const std::string& name, std::size_t layer)
{
    return name + std::string(c_fields::layer_array) + std::to_string(layer + 1);
}

// NAME_LAYER1_COMPRESSION and the like: a field of layer 1.
std::string layer_macro(const std::string& name, std::size_t layer, std::string_view field)
{
    return c_fields::macro_of(macro_prefix(array_name(name, layer)), field);
}

// NAME_LAYER1_COMPRESSED_BYTES: the size of layer 1's stream.
std::string stream_bytes_macro(const std::string& name, std::size_t layer)
{
    return layer_macro(name, layer, c_fields::compressed_bytes);
}

// By S1DPACK_COMPRESSION_* number.
constexpr std::string_view scheme_macro_names[] = {"S1DPACK_COMPRESSION_NONE", "S1DPACK_COMPRESSION_LZ",
                                                   "S1DPACK_COMPRESSION_RLE", "S1DPACK_COMPRESSION_LZB"};

std::vector<define_line> defines_of(const std::string& name, const screen_data& screen)
{
    const std::string prefix = macro_prefix(name);
    const screen_request& request = screen.request;
    const screen_layout& layout = screen.layout;
    const auto macro = [&](std::string_view field) { return c_fields::macro_of(prefix, field); };
    std::vector<define_line> lines = {
        {macro(c_fields::width), request.width, "pixels"},
        {macro(c_fields::height), request.height, "lines"},
        {macro(c_fields::bpp), request.bits_per_pixel, ""},
        {macro(c_fields::ap), layout.stride, "bytes from one row of a layer to the next"},
        {macro(c_fields::layers), layout.layers.size(), ""},
    };
    for (std::size_t i = 0; i < layout.layers.size(); ++i)
        lines.push_back(
            {macro(c_fields::sad[i]), layout.layers[i].start, i == 0 ? "where each layer starts" : ""});
    const std::uint32_t layer_bytes = layout.stride * request.height;
    lines.push_back({macro(c_fields::layer_bytes), layer_bytes, "bytes of one graphics layer: AP x HEIGHT"});
    if (layout.text1) {
        lines.push_back({macro(c_fields::layer1_bytes), layout.layers.front().bytes,
                         "the text layer: AP x its text rows"});
        lines.push_back({macro(c_fields::sag), layout.cgram_start, "where the CGRAM starts"});
        lines.push_back({macro(c_fields::cgram_bytes), layout.cgram_bytes, "the CGRAM's glyphs"});
    }
    lines.push_back({macro(c_fields::vram_bytes), layout.total_bytes, "display memory used, from address 0"});
    lines.push_back({macro(c_fields::init_bytes), layout.startup.size(), "the start-up list"});
    if (screen.scheme != compression::none && screen.scheme != compression::automatic) {
        lines.push_back({macro(c_fields::compression),
                         static_cast<std::uint64_t>(compression_number(screen.scheme)),
                         scheme_macro_names[compression_number(screen.scheme)]});
    }
    for (std::size_t i = 0; i < screen.streams.size(); ++i) {
        lines.push_back(
            {stream_bytes_macro(name, i), screen.streams[i].size(), i == 0 ? "each layer's stream" : ""});
        if (screen.scheme == compression::automatic) {
            const int number = compression_number(screen.stream_schemes[i]);
            lines.push_back({layer_macro(name, i, c_fields::compression), static_cast<std::uint64_t>(number),
                             scheme_macro_names[number]});
        }
    }
    return lines;
}

void put_defines(text_writer& out, const std::vector<define_line>& lines)
{
    std::size_t column = 0;
    for (const define_line& line : lines)
        column = std::max(column, line.macro.size() + std::to_string(line.value).size() + 11);
    for (const define_line& line : lines) {
        std::string text = "#define " + line.macro + " " + std::to_string(line.value) + "u";
        if (!line.note.empty()) {
            text.resize(column, ' ');
            text += "/* " + std::string(line.note) + " */";
        }
        out.put(text + "\n");
    }
}

// The declarator of layer `layer`'s array: its size the layer's bytes, or
// its stream's.
std::string layer_declarator(const screen_c_info& info, const screen_data& screen, std::size_t layer)
{
    const std::string array = array_name(info.name, layer);
    const std::string_view plain =
        layer == 0 && screen.layout.text1 ? c_fields::layer1_bytes : c_fields::layer_bytes;
    const std::string size = screen.scheme == compression::none
                                 ? c_fields::macro_of(macro_prefix(info.name), plain)
                                 : stream_bytes_macro(info.name, layer);
    return "const uint8_t " + array + "[" + size + "]";
}

std::string cgram_declarator(const screen_c_info& info)
{
    return "const uint8_t " + info.name + std::string(c_fields::cgram_array) + "[" +
           c_fields::macro_of(macro_prefix(info.name), c_fields::cgram_bytes) + "]";
}

std::string init_declarator(const screen_c_info& info)
{
    return "const uint8_t " + info.name + std::string(c_fields::init_array) + "[" +
           c_fields::macro_of(macro_prefix(info.name), c_fields::init_bytes) + "]";
}

std::string comment_of(const screen_c_info& info, const screen_data& screen)
{
    const screen_request& request = screen.request;
    const std::size_t count = screen.layout.layers.size();
    const std::size_t graphics = screen.layout.text1 ? count - 1 : count;
    std::string text = std::to_string(request.width) + " x " + std::to_string(request.height) + " pixels, " +
                       std::to_string(request.bits_per_pixel) + " bit a pixel, " +
                       (screen.layout.text1 ? "a text layer" : "") +
                       (screen.layout.text1 && graphics == 0
                            ? std::string()
                            : (screen.layout.text1 ? " and " : "") + std::to_string(graphics) +
                                  (graphics == 1 ? " graphics layer" : " graphics layers"));
    if (count > 1) text += std::string(" combined by ") + composition_name(request.mix);
    text += ", made by s1dpack.\n";
    for (std::size_t i = 0; i < info.made_from.size(); ++i)
        text += "Layer " + std::to_string(i + 1) + ": " + info.made_from[i] + "\n";
    text += "Send " + info.name + std::string(c_fields::init_array) +
            " to the controller first: each command, its parameter count,\n"
            "its parameters, and 0 at the end. Then write each layer from its SAD on.\n";
    if (screen.layout.text1) {
        text += "Layer 1 is text, one character code a byte; write " + info.name +
                std::string(c_fields::cgram_array) + " from SAG on: the glyph of\ncode c, " +
                std::to_string(screen.layout.cell_height) + " bytes from c x " +
                std::to_string(screen.layout.cell_height) + ", one byte a row, bit 7 leftmost.\n";
    }
    if (screen.scheme == compression::automatic) {
        text +=
            "Each layer one stream in the scheme that makes it smallest (LAYERn_COMPRESSION):\n"
            "decode it with the s1dpack_unpack_ of that scheme of s1dpack/unpack.h.\n";
    } else if (screen.scheme != compression::none) {
        text += "Each layer compressed on its own (" + std::string(compression_name(screen.scheme)) +
                "): decode with s1dpack_unpack_" + std::string(compression_name(screen.scheme)) +
                " of s1dpack/unpack.h.\n";
    }
    text.pop_back();
    return text;
}

// The CGRAM one glyph a line, each named by its code and character.
void put_cgram(text_writer& out, const screen_c_info& info, const screen_data& screen)
{
    const screen_layout& layout = screen.layout;
    out.put("\n" + cgram_declarator(info) + " " + std::string(c_fields::storage) + " = {\n");
    const std::span<const std::uint8_t> glyphs =
        std::span<const std::uint8_t>(screen.memory).subspan(layout.cgram_start, layout.cgram_bytes);
    for (std::size_t code = 0; code * layout.cell_height < glyphs.size(); ++code) {
        const std::uint32_t point = code < screen.text_characters.size() ? screen.text_characters[code] : 0;
        put_byte_line(out, glyphs.subspan(code * layout.cell_height, layout.cell_height), "  ",
                      " /* " + std::to_string(code) + ": " + code_point_note(point) + " */\n");
    }
    out.put("};\n");
}

}  // namespace

screen_data make_screen_data(const screen_request& request, const screen_layout& layout,
                             std::vector<std::uint8_t> memory, compression scheme)
{
    screen_data screen{request, layout, std::move(memory), scheme, {}, {}, {}};
    if (scheme == compression::none) return screen;
    const std::span<const std::uint8_t> all(screen.memory);
    for (const layer_place& place : layout.layers) {
        packed_stream packed = pack_stream(scheme, all.subspan(place.start, place.bytes));
        screen.streams.push_back(std::move(packed.bytes));
        screen.stream_schemes.push_back(packed.scheme);
    }
    return screen;
}

void put_screen_c_header(text_writer& out, const screen_c_info& info, const screen_data& screen)
{
    put_header_start(out, info.name, comment_of(info, screen));
    put_defines(out, defines_of(info.name, screen));
    out.put("\nextern " + init_declarator(info) + ";\n");
    for (std::size_t i = 0; i < screen.layout.layers.size(); ++i)
        out.put("extern " + layer_declarator(info, screen, i) + ";\n");
    if (screen.layout.text1) out.put("extern " + cgram_declarator(info) + ";\n");
    for (std::size_t i = 0; i < screen.layout.layers.size(); ++i)
        put_crc16_declaration(out, array_name(info.name, i));
    put_header_end(out, info.name);
}

void put_screen_c_source(text_writer& out, const screen_c_info& info, const screen_data& screen)
{
    put_source_start(out, comment_of(info, screen), info.header_file_name);
    out.put(init_declarator(info) + " " + std::string(c_fields::storage) + " = {\n");
    for (const startup_byte& byte : screen.layout.startup) {
        const std::uint8_t value = byte.value;
        put_byte_line(out, std::span<const std::uint8_t>(&value, 1), "  ", " /* " + byte.comment + " */\n");
    }
    out.put("};\n");
    const std::span<const std::uint8_t> memory(screen.memory);
    for (std::size_t i = 0; i < screen.layout.layers.size(); ++i) {
        out.put("\n");
        if (screen.scheme != compression::none) {
            put_stream_definition(out, array_name(info.name, i), screen.streams[i]);
            continue;
        }
        const layer_place& place = screen.layout.layers[i];
        out.put(layer_declarator(info, screen, i) + " " + std::string(c_fields::storage) + " = {\n");
        for (std::uint32_t at = 0; at < place.bytes; at += screen.layout.stride)
            put_byte_line(out, memory.subspan(place.start + at, screen.layout.stride));
        out.put("};\n");
    }
    if (screen.layout.text1) put_cgram(out, info, screen);
    out.put("\n");
    for (std::size_t i = 0; i < screen.layout.layers.size(); ++i) {
        const layer_place& place = screen.layout.layers[i];
        put_crc16_definition(out, array_name(info.name, i),
                             crc16_of(memory.subspan(place.start, place.bytes)));
    }
}

std::vector<std::uint8_t> screen_memory_file(const screen_data& screen)
{
    if (screen.scheme != compression::automatic) return compress_bytes(screen.scheme, screen.memory);
    packed_stream packed = pack_stream(screen.scheme, screen.memory);
    packed.bytes.insert(packed.bytes.begin(), static_cast<std::uint8_t>(compression_number(packed.scheme)));
    return packed.bytes;
}
