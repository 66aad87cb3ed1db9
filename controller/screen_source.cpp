/*
 * Writes a planned screen as a C header and source: size and address macros, the command lists,
 * the layers' bytes and their CRCs. make_screen_data joins the request, layout and memory image
 * and compresses each layer if a scheme is chosen; put_screen_c_header and put_screen_c_source
 * then print from that one object. Both take their array declarators and opening comment from the
 * same helpers, so the declarations match the definitions. Large uncompressed layers are split
 * into parts, and parts_of is where the macros, declarators and comment learn of it.
 * screen_memory_file gives the same memory as plain bytes instead of C text.
 */
#include "controller/screen_source.h"

#include "c_text/c_fields.h"
#include "c_text/c_source_text.h"
#include "c_text/crc16_text.h"
#include "controller/commands.h"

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
    // Digits are put in front, lowest first, until the number is used up and there are at least
    // four: 0x41 gives 0041, and 0 gives 0000.
    for (std::uint32_t rest = point; rest != 0 || hex.size() < 4; rest /= 16)
        hex.insert(hex.begin(), digits[rest % 16]);
    std::string note = "U+" + hex;
    // The note is printed inside a C comment, where '*' or '/' could join a neighbour into a
    // comment mark. Those, the backslash and the space are shown by number only.
    if (point > 0x20 && point < 0x7F && point != '*' && point != '/' && point != '\\') {
        note += ' ';
        note += static_cast<char>(point);
    }
    return note;
}

// Layers count from 0 in the code and from 1 in the generated names. The macros of a single
// layer's array are built from this name as well, so a change here renames both.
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
// A plain layer larger than this is split: avr-gcc refuses objects over
// 32767 bytes (its size_t halves are signed), and parts of 16 KiB keep the
// firmware's address arithmetic a shift.
constexpr std::uint32_t kLargestArray = 32767;
constexpr std::uint32_t kPartBytes = 16384;

// Compressed layers stay in one array whatever their size. A plain layer of 38400 bytes (320 x 240
// at four bits) gives (38400 + 16383) / 16384 = 3 parts: two of 16384 bytes and one of 5632.
std::uint32_t parts_of(const screen_data& screen, std::size_t layer)
{
    const std::uint32_t bytes = screen.layout.layers[layer].bytes;
    if (screen.scheme != compression::none || bytes <= kLargestArray) return 1;
    return (bytes + kPartBytes - 1) / kPartBytes;
}

// Decides both whether the part-size macro is defined and whether the opening comment explains
// parts, so the two appear together.
bool any_split(const screen_data& screen)
{
    for (std::size_t i = 0; i < screen.layout.layers.size(); ++i) {
        if (parts_of(screen, i) > 1) return true;
    }
    return false;
}

// The prefix here is the screen's own and the layer number comes from the field; parts_macro below
// takes its prefix from the layer's array name instead.
std::string layer_bytes_macro(const std::string& name, std::size_t layer)
{
    return c_fields::macro_of(macro_prefix(name), c_fields::layer_bytes_field(layer));
}

std::string parts_macro(const std::string& name, std::size_t layer)
{
    return c_fields::macro_of(macro_prefix(array_name(name, layer)), c_fields::parts);
}

std::string part_name(const std::string& name, std::size_t layer, std::uint32_t part)
{
    return array_name(name, layer) + std::string(c_fields::part_array) + std::to_string(part + 1);
}

// Collects the header's macros in print order, as name, value and note. In a run of similar macros
// mostly the first has a note, and an empty note prints no comment.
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
    // The table of SAD names is indexed by layer, so it needs an entry for each layer a layout can
    // have.
    for (std::size_t i = 0; i < layout.layers.size(); ++i)
        lines.push_back(
            {macro(c_fields::sad[i]), layout.layers[i].start, i == 0 ? "where each layer starts" : ""});
    for (std::size_t i = 0; i < layout.layers.size(); ++i) {
        const bool text = i == 0 && layout.text1;
        // The graphics note goes to the first graphics layer, which is index 1 when layer 0 is
        // text and index 0 otherwise.
        lines.push_back({layer_bytes_macro(name, i), layout.layers[i].bytes,
                         text                            ? "the text layer: AP x its text rows"
                         : i == (layout.text1 ? 1u : 0u) ? "a graphics layer: AP x HEIGHT"
                                                         : ""});
    }
    if (any_split(screen)) {
        lines.push_back(
            {macro(c_fields::layer_part_bytes), kPartBytes, "a layer over 32767 bytes: its parts"});
        for (std::size_t i = 0; i < layout.layers.size(); ++i) {
            // Only split layers get a PARTS macro, so a screen may have one for layer 1 and none
            // for layer 2.
            if (parts_of(screen, i) > 1) lines.push_back({parts_macro(name, i), parts_of(screen, i), ""});
        }
    }
    if (layout.text1) {
        lines.push_back({macro(c_fields::cgram_address), layout.cgram_start,
                         "where " + name + std::string(c_fields::cgram_array) +
                             (layout.mixed_cgram ? " goes: code 0x80's glyph, SAG + 0x400"
                                                 : " goes: SAG, code 0's glyph")});
        lines.push_back({macro(c_fields::cgram_bytes), layout.cgram_bytes, "the CGRAM's glyphs"});
    }
    lines.push_back({macro(c_fields::vram_bytes), layout.total_bytes, "display memory used, from address 0"});
    lines.push_back({macro(c_fields::init_bytes), layout.startup.size(), "the start-up list, display off"});
    lines.push_back(
        {macro(c_fields::display_on_bytes), layout.display_on.size(), "then this list: display on"});
    // One fixed scheme is the same for all layers and gets a single macro. With the automatic
    // choice the layers may differ, so each gets its own in the loop below.
    if (screen.scheme != compression::none && screen.scheme != compression::automatic) {
        lines.push_back({macro(c_fields::compression),
                         static_cast<std::uint64_t>(compression_number(screen.scheme)),
                         std::string(scheme_macro_names[compression_number(screen.scheme)])});
    }
    // Without compression `streams` is empty and this loop adds nothing.
    for (std::size_t i = 0; i < screen.streams.size(); ++i) {
        lines.push_back(
            {stream_bytes_macro(name, i), screen.streams[i].size(), i == 0 ? "each layer's stream" : ""});
        if (screen.scheme == compression::automatic) {
            // stream_schemes runs parallel to streams, as make_screen_data fills both in one loop.
            // The number also indexes scheme_macro_names, so a new scheme needs a name at its
            // number there.
            const int number = compression_number(screen.stream_schemes[i]);
            lines.push_back({layer_macro(name, i, c_fields::compression), static_cast<std::uint64_t>(number),
                             std::string(scheme_macro_names[number])});
        }
    }
    return lines;
}

}  // namespace

// Takes two passes, one to find the widest line and one to print, so that the notes stand in one
// column.
void put_define_lines(text_writer& out, const std::vector<define_line>& lines)
{
    std::size_t column = 0;
    // The 11 is "#define " (8), the blank before the value, the "u" and at least one blank before
    // the note. Lines without a note count towards the width too.
    for (const define_line& line : lines)
        column = std::max(column, line.macro.size() + std::to_string(line.value).size() + 11);
    for (const define_line& line : lines) {
        std::string text = "#define " + line.macro + " " + std::to_string(line.value) + "u";
        if (!line.note.empty()) {
            // Only ever pads: the column is at least one more than the length of each line.
            text.resize(column, ' ');
            text += "/* " + line.note + " */";
        }
        out.put(text + "\n");
    }
}

namespace {

// The declarators of layer `layer`'s arrays: one of the layer's bytes or of
// its stream's, or its parts, each of LAYER_PART_BYTES but the last.
std::vector<std::string> layer_declarators(const screen_c_info& info, const screen_data& screen,
                                           std::size_t layer)
{
    const std::string array = array_name(info.name, layer);
    // The array is sized by the stream's bytes, not the layer's; LAYERn_BYTES is then the size
    // after decoding.
    if (screen.scheme != compression::none)
        return {"const uint8_t " + array + "[" + stream_bytes_macro(info.name, layer) + "]"};
    const std::uint32_t parts = parts_of(screen, layer);
    if (parts == 1) return {"const uint8_t " + array + "[" + layer_bytes_macro(info.name, layer) + "]"};
    const std::string part_bytes = c_fields::macro_of(macro_prefix(info.name), c_fields::layer_part_bytes);
    std::vector<std::string> declarators;
    for (std::uint32_t p = 0; p < parts; ++p) {
        // The last part gets what the others leave, as an expression: the third of three is the
        // layer's bytes - 2u * the part size, so 38400 - 32768 = 5632.
        const std::string size = p + 1 < parts ? part_bytes
                                               : layer_bytes_macro(info.name, layer) + " - " +
                                                     std::to_string(p) + "u * " + part_bytes;
        declarators.push_back("const uint8_t " + part_name(info.name, layer, p) + "[" + size + "]");
    }
    return declarators;
}

// Used for the extern line and for the definition, so the two cannot differ in type or size.
std::string cgram_declarator(const screen_c_info& info)
{
    return "const uint8_t " + info.name + std::string(c_fields::cgram_array) + "[" +
           c_fields::macro_of(macro_prefix(info.name), c_fields::cgram_bytes) + "]";
}

// `array` is the name's suffix and `bytes` the field of the macro giving its size; the caller must
// pair the two.
std::string list_declarator(const screen_c_info& info, std::string_view array, std::string_view bytes)
{
    return "const uint8_t " + info.name + std::string(array) + "[" +
           c_fields::macro_of(macro_prefix(info.name), bytes) + "]";
}

// Builds the comment that opens both the header and the source, telling the firmware writer in
// which order to send the lists and write the memory. The paragraphs on parts, text and
// compression appear only if the screen uses them.
std::string comment_of(const screen_c_info& info, const screen_data& screen)
{
    const screen_request& request = screen.request;
    const std::size_t count = screen.layout.layers.size();
    const std::size_t graphics = screen.layout.text1 ? count - 1 : count;
    // A screen of text alone drops the graphics phrase, so it does not read "and 0 graphics
    // layers".
    std::string text = std::to_string(request.width) + " x " + std::to_string(request.height) + " pixels, " +
                       std::to_string(request.bits_per_pixel) + " bit a pixel, " +
                       (screen.layout.text1 ? "a text layer" : "") +
                       (screen.layout.text1 && graphics == 0
                            ? std::string()
                            : (screen.layout.text1 ? " and " : "") + std::to_string(graphics) +
                                  (graphics == 1 ? " graphics layer" : " graphics layers"));
    // A single layer is not combined with anything, so its mix is not mentioned.
    if (count > 1) text += std::string(" combined by ") + composition_name(request.mix);
    text += ", made by s1dpack.\n";
    for (std::size_t i = 0; i < info.made_from.size(); ++i)
        text += "Layer " + std::to_string(i + 1) + ": " + info.made_from[i] + "\n";
    const std::string init = info.name + std::string(c_fields::init_array);
    const std::string on = info.name + std::string(c_fields::display_on_array);
    const std::string prefix = macro_prefix(info.name);
    text += "After reset (RESET# low >= 1 ms, then >= 3 ms) send " + init +
            ": each command, its\n"
            "parameter count, its parameters, and 0 at the end; it ends with the display\n"
            "off. Then write each layer from its SAD on (" +
            prefix + "_LAYERn_BYTES each)";
    text += screen.layout.text1 ? " and the CGRAM,\n" : ",\n";
    text += "then send " + on + " in the same form.\n";
    // Tested with the same function as the LAYER_PART_BYTES macro, so the comment never names a
    // macro the header lacks.
    if (any_split(screen)) {
        text += "A layer over 32767 bytes comes in parts of " + prefix +
                "_LAYER_PART_BYTES (the last shorter),\npart p + 1 written from SAD + p x " + prefix +
                "_LAYER_PART_BYTES.\n";
    }
    if (screen.layout.text1) {
        const std::string cell = std::to_string(screen.layout.cell_height);
        text += "Layer 1 is text, one character code a byte; write " + info.name +
                std::string(c_fields::cgram_array) + " at " + prefix + "_CGRAM_ADDRESS:\n";
        text += screen.layout.mixed_cgram
                    ? "the glyphs of codes 0x80.. beside the ROM (M0 = 0), " + cell +
                          " bytes each, one byte a row,\nbit 7 leftmost; 0xA0..0xDF are the ROM's, left "
                          "zero.\n"
                    : "the glyph of code c (M0 = 1, SAG 0), " + cell + " bytes from c x " + cell +
                          ", one byte a row,\nbit 7 leftmost.\n";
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
    // Every path above ends in a newline; the last one is taken off before the text is handed on.
    text.pop_back();
    return text;
}

// Prints the low 8 bits as two digits, so 0x80 gives "0x80"; enough for a character code.
std::string hex_code(std::uint32_t code)
{
    constexpr std::string_view digits = "0123456789ABCDEF";
    return std::string("0x") + digits[(code >> 4) & 0xF] + digits[code & 0xF];
}

// The CGRAM one glyph a line, each named by its code and character.
void put_cgram(text_writer& out, const screen_c_info& info, const screen_data& screen)
{
    const screen_layout& layout = screen.layout;
    out.put("\n" + cgram_declarator(info) + " " + std::string(c_fields::storage) + " = {\n");
    const std::span<const std::uint8_t> glyphs =
        std::span<const std::uint8_t>(screen.memory).subspan(layout.cgram_start, layout.cgram_bytes);
    // Counts characters, not slots: it moves on only for slots whose glyph is read from the CGRAM,
    // so text_characters must have no entries for the ROM's codes.
    std::size_t next_character = 0;
    // Relies on cgram_bytes being a whole number of glyphs; otherwise the last subspan would reach
    // past the end.
    for (std::uint32_t slot = 0; slot * layout.cell_height < glyphs.size(); ++slot) {
        const std::uint32_t code = cgram_code_of_slot(layout, slot);
        const bool rom = layout.mixed_cgram && !s1d::is_mixed_cgram_code(static_cast<std::uint8_t>(code));
        std::string note = rom ? "the ROM's, not read" : "";
        if (!rom) {
            // A glyph beyond the known characters is noted as U+0000.
            const std::uint32_t point =
                next_character < screen.text_characters.size() ? screen.text_characters[next_character] : 0;
            ++next_character;
            note = code_point_note(point);
        }
        const std::string label = layout.mixed_cgram ? hex_code(code) : std::to_string(code);
        put_byte_line(out, glyphs.subspan(std::size_t{slot} * layout.cell_height, layout.cell_height), "  ",
                      " /* " + label + ": " + note + " */\n");
    }
    out.put("};\n");
}

}  // namespace

// `declarator` is the whole C declaration up to the storage macro. Each byte gets a line of its
// own with its comment, which is put between comment marks as it stands and so must not contain a
// closing one.
void put_startup_list(text_writer& out, const std::string& declarator, std::span<const startup_byte> list)
{
    out.put(declarator + " " + std::string(c_fields::storage) + " = {\n");
    for (const startup_byte& byte : list) {
        const std::uint8_t value = byte.value;
        put_byte_line(out, std::span<const std::uint8_t>(&value, 1), "  ", " /* " + byte.comment + " */\n");
    }
    out.put("};\n");
}

// Takes over `memory`, which must cover all places of the layout. Nothing here fills
// text_characters, which put_cgram uses for its notes.
screen_data make_screen_data(const screen_request& request, const screen_layout& layout,
                             std::vector<std::uint8_t> memory, compression scheme)
{
    screen_data screen{request, layout, std::move(memory), scheme, {}, {}, {}};
    if (scheme == compression::none) return screen;
    // Views the copy held in `screen`, because the parameter has already been moved from at this
    // point.
    const std::span<const std::uint8_t> all(screen.memory);
    // Each layer becomes a stream of its own, gaps between rows included. The CGRAM is not a layer
    // and so stays uncompressed, and put_cgram prints it from the memory.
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
    // The macros come before the extern lines, whose array sizes are written with them.
    put_define_lines(out, defines_of(info.name, screen));
    out.put("\nextern " + list_declarator(info, c_fields::init_array, c_fields::init_bytes) + ";\n");
    out.put("extern " + list_declarator(info, c_fields::display_on_array, c_fields::display_on_bytes) +
            ";\n");
    for (std::size_t i = 0; i < screen.layout.layers.size(); ++i) {
        // A split layer gives one extern line for each part, any other layer just one.
        for (const std::string& declarator : layer_declarators(info, screen, i))
            out.put("extern " + declarator + ";\n");
    }
    if (screen.layout.text1) out.put("extern " + cgram_declarator(info) + ";\n");
    // One CRC for each layer, even if its bytes are split into parts or compressed.
    for (std::size_t i = 0; i < screen.layout.layers.size(); ++i)
        put_crc16_declaration(out, array_name(info.name, i));
    put_header_end(out, info.name);
}

// Defines what the header declares, in the same order: the two lists, the layers, the CGRAM if
// there is one, then the CRCs.
void put_screen_c_source(text_writer& out, const screen_c_info& info, const screen_data& screen)
{
    put_source_start(out, comment_of(info, screen), info.header_file_name);
    put_startup_list(out, list_declarator(info, c_fields::init_array, c_fields::init_bytes),
                     screen.layout.startup);
    out.put("\n");
    put_startup_list(out, list_declarator(info, c_fields::display_on_array, c_fields::display_on_bytes),
                     screen.layout.display_on);
    const std::span<const std::uint8_t> memory(screen.memory);
    const std::uint32_t stride = screen.layout.stride;
    for (std::size_t i = 0; i < screen.layout.layers.size(); ++i) {
        // A compressed layer is printed as its stream; the rows of the layer cannot be told apart
        // in it, so the line breaks by stride below do not apply.
        if (screen.scheme != compression::none) {
            out.put("\n");
            put_stream_definition(out, array_name(info.name, i), screen.streams[i]);
            continue;
        }
        const layer_place& place = screen.layout.layers[i];
        const std::vector<std::string> declarators = layer_declarators(info, screen, i);
        // An unsplit layer is treated as one part of its full size, so the loop below serves both
        // cases.
        const std::uint32_t part_bytes = declarators.size() == 1 ? place.bytes : kPartBytes;
        for (std::size_t p = 0; p < declarators.size(); ++p) {
            out.put("\n" + declarators[p] + " " + std::string(c_fields::storage) + " = {\n");
            const std::uint32_t first = static_cast<std::uint32_t>(p) * part_bytes;
            // The last part ends with the layer, not at a full part size.
            const std::uint32_t end = std::min(place.bytes, first + part_bytes);
            // One row of AP bytes a line; a part may begin or end inside one.
            for (std::uint32_t at = first; at < end;) {
                // Line ends fall on multiples of the stride from the layer's start, not the
                // part's. With a stride of 160, part 1 ends 64 bytes into row 102, and part 2
                // opens with that row's other 96 bytes.
                const std::uint32_t line_end = std::min(end, (at / stride + 1) * stride);
                put_byte_line(out, memory.subspan(place.start + at, line_end - at));
                at = line_end;
            }
            out.put("};\n");
        }
    }
    if (screen.layout.text1) put_cgram(out, info, screen);
    out.put("\n");
    for (std::size_t i = 0; i < screen.layout.layers.size(); ++i) {
        const layer_place& place = screen.layout.layers[i];
        // Taken over the layer's uncompressed bytes in the display memory, gaps included, so it
        // checks the result of decoding and does not change with the scheme or the split.
        put_crc16_definition(out, array_name(info.name, i),
                             crc16_of(memory.subspan(place.start, place.bytes)));
    }
}

// Packs the whole display memory as one stream, any CGRAM included, unlike the C output with its
// stream for each layer.
std::vector<std::uint8_t> screen_memory_file(const screen_data& screen)
{
    if (screen.scheme != compression::automatic) return compress_bytes(screen.scheme, screen.memory);
    packed_stream packed = pack_stream(screen.scheme, screen.memory);
    // With the automatic choice a reader cannot know the scheme beforehand, so its number goes in
    // front as one extra byte. Files of a fixed scheme have no such byte.
    packed.bytes.insert(packed.bytes.begin(), static_cast<std::uint8_t>(compression_number(packed.scheme)));
    return packed.bytes;
}
