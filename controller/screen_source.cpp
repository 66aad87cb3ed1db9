/*
 * Turns a planned screen into a C header and source, or into the bare display memory.
 * make_screen_data bundles the request, the layout, the memory and, with a compression scheme, one
 * stream a layer; the writers then only read that bundle. The same declarator helpers serve header
 * and source, and they build their array sizes from macros that defines_of emits, so names and
 * sizes agree between the two files. Streams are matched to layers by index, which is why the
 * bundle should come from make_screen_data.
 */
#include "controller/screen_source.h"

#include "c_text/c_fields.h"
#include "c_text/c_source_text.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

// One "#define" of the header with its note, the notes lined up.
struct define_line {
    std::string macro;
    std::uint64_t value = 0;
    // A view, not a copy: the notes passed in are string literals, which outlive the list. Empty
    // means the line gets no comment.
    std::string_view note;
};

// Layers are counted from 0 in the code and from 1 in the C names, so layer 0 of NAME becomes
// NAME_layer1.
std::string array_name(const std::string& name, std::size_t layer)
{
    return name + std::string(c_fields::layer_array) + std::to_string(layer + 1);
}

// NAME_LAYER1_COMPRESSED_BYTES: the size of layer 1's stream.
std::string stream_bytes_macro(const std::string& name, std::size_t layer)
{
    return c_fields::macro_of(macro_prefix(array_name(name, layer)), c_fields::compressed_bytes);
}

// Collects the macros in the order they are printed. The init, layer and stream sizes must stay in
// this list, since the array declarations name those macros as their bounds.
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
    // Only the first start address carries the note, which speaks for the whole group; the stream
    // sizes below do the same.
    for (std::size_t i = 0; i < layout.layers.size(); ++i)
        lines.push_back(
            {macro(c_fields::sad[i]), layout.layers[i].start, i == 0 ? "where each layer starts" : ""});
    const std::uint32_t layer_bytes = layout.layers.empty() ? 0 : layout.layers.front().bytes;
    lines.push_back({macro(c_fields::layer_bytes), layer_bytes, "bytes of one graphics layer: AP x HEIGHT"});
    lines.push_back({macro(c_fields::vram_bytes), layout.total_bytes, "display memory used, from address 0"});
    lines.push_back({macro(c_fields::init_bytes), layout.startup.size(), "the start-up list"});
    // Without compression neither the scheme number nor the stream sizes are defined, and
    // layer_declarator then uses the common layer size instead.
    if (screen.scheme != compression::none) {
        lines.push_back(
            {macro(c_fields::compression), static_cast<std::uint64_t>(compression_number(screen.scheme)),
             screen.scheme == compression::lz ? "S1DPACK_COMPRESSION_LZ" : "S1DPACK_COMPRESSION_RLE"});
        for (std::size_t i = 0; i < screen.streams.size(); ++i) {
            lines.push_back(
                {stream_bytes_macro(name, i), screen.streams[i].size(), i == 0 ? "each layer's stream" : ""});
        }
    }
    return lines;
}

// Two passes: the first finds the column where all notes begin, the second writes the lines.
void put_defines(text_writer& out, const std::vector<define_line>& lines)
{
    // The 11 is "#define " (8), the blank before the value, the "u" after it and one blank before
    // the note. X_BPP with value 1 makes a text of 16 characters and asks for column 17, so even
    // the longest line keeps a gap.
    std::size_t column = 0;
    for (const define_line& line : lines)
        column = std::max(column, line.macro.size() + std::to_string(line.value).size() + 11);
    for (const define_line& line : lines) {
        std::string text = "#define " + line.macro + " " + std::to_string(line.value) + "u";
        // Lines without a note are not padded, so they end without trailing blanks, though their
        // length still counts for the column.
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
    const std::string size = screen.scheme == compression::none
                                 ? c_fields::macro_of(macro_prefix(info.name), c_fields::layer_bytes)
                                 : stream_bytes_macro(info.name, layer);
    return "const uint8_t " + array + "[" + size + "]";
}

// Gives the declaration without storage words or semicolon: the header puts extern before it, the
// source adds the storage and the initializer.
std::string init_declarator(const screen_c_info& info)
{
    return "const uint8_t " + info.name + std::string(c_fields::init_array) + "[" +
           c_fields::macro_of(macro_prefix(info.name), c_fields::init_bytes) + "]";
}

// Builds the opening comment shared by header and source: size and depth, origin of each layer,
// how to send the data and, if compressed, which function unpacks it.
std::string comment_of(const screen_c_info& info, const screen_data& screen)
{
    const screen_request& request = screen.request;
    const std::size_t count = screen.layout.layers.size();
    std::string text = std::to_string(request.width) + " x " + std::to_string(request.height) + " pixels, " +
                       std::to_string(request.bits_per_pixel) + " bit a pixel, " + std::to_string(count) +
                       (count == 1 ? " graphics layer" : " graphics layers");
    if (count > 1) text += std::string(" combined by ") + composition_name(request.mix);
    text += ", made by s1dpack.\n";
    for (std::size_t i = 0; i < info.made_from.size(); ++i)
        text += "Layer " + std::to_string(i + 1) + ": " + info.made_from[i] + "\n";
    text += "Send " + info.name + std::string(c_fields::init_array) +
            " to the controller first: each command, its parameter count,\n"
            "its parameters, and 0 at the end. Then write each layer from its SAD on.\n";
    if (screen.scheme != compression::none) {
        text += "Each layer compressed on its own (" + std::string(compression_name(screen.scheme)) +
                "): decode with s1dpack_unpack_" + std::string(compression_name(screen.scheme)) +
                " of s1dpack/unpack.h.\n";
    }
    // Every path above ends the text with a line break; this drops the last one.
    text.pop_back();
    return text;
}

}  // namespace

// The layout's places must lie inside `memory`, since each layer is cut out of it by start and
// length without a check here.
screen_data make_screen_data(const screen_request& request, const screen_layout& layout,
                             std::vector<std::uint8_t> memory, compression scheme)
{
    // The memory is moved into the bundle, so the span below is taken from screen.memory; the
    // parameter no longer holds the bytes.
    screen_data screen{request, layout, std::move(memory), scheme, {}};
    // Streams stay empty without compression, so readers must test the scheme before they index
    // them.
    if (scheme == compression::none) return screen;
    const std::span<const std::uint8_t> all(screen.memory);
    for (const layer_place& place : layout.layers)
        screen.streams.push_back(compress_bytes(scheme, all.subspan(place.start, place.bytes)));
    return screen;
}

void put_screen_c_header(text_writer& out, const screen_c_info& info, const screen_data& screen)
{
    put_header_start(out, info.name, comment_of(info, screen));
    // The defines go before the extern declarations, because the array bounds are written with
    // these macros.
    put_defines(out, defines_of(info.name, screen));
    out.put("\nextern " + init_declarator(info) + ";\n");
    for (std::size_t i = 0; i < screen.layout.layers.size(); ++i)
        out.put("extern " + layer_declarator(info, screen, i) + ";\n");
    put_header_end(out, info.name);
}

void put_screen_c_source(text_writer& out, const screen_c_info& info, const screen_data& screen)
{
    put_source_start(out, comment_of(info, screen), info.header_file_name);
    out.put(init_declarator(info) + " " + std::string(c_fields::storage) + " = {\n");
    for (const startup_byte& byte : screen.layout.startup) {
        const std::uint8_t value = byte.value;
        // One byte a line leaves room for the comment that explains its fields; the one-element
        // span fits the byte to put_byte_line.
        put_byte_line(out, std::span<const std::uint8_t>(&value, 1), "  ", " /* " + byte.comment + " */\n");
    }
    out.put("};\n");
    const std::span<const std::uint8_t> memory(screen.memory);
    for (std::size_t i = 0; i < screen.layout.layers.size(); ++i) {
        out.put("\n");
        // A compressed layer is written from its stream and skips the row loop, as its bytes no
        // longer follow the rows of the screen.
        if (screen.scheme != compression::none) {
            put_stream_definition(out, array_name(info.name, i), screen.streams[i]);
            continue;
        }
        const layer_place& place = screen.layout.layers[i];
        out.put(layer_declarator(info, screen, i) + " " + std::string(c_fields::storage) + " = {\n");
        // Steps one stride at a time, gap bytes included: 9600 bytes at a stride of 40 give 240
        // lines. The stride must be above 0 and divide the layer's bytes, as each step takes a
        // full row from the memory.
        for (std::uint32_t at = 0; at < place.bytes; at += screen.layout.stride)
            put_byte_line(out, memory.subspan(place.start + at, screen.layout.stride));
        out.put("};\n");
    }
}

std::vector<std::uint8_t> screen_memory_file(const screen_data& screen)
{
    // Compresses the whole memory in one go, so the result differs from the layer streams of the C
    // source, which each start afresh.
    return compress_bytes(screen.scheme, screen.memory);
}
