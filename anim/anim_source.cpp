/*
 * Writes an animation as a C header and a C source. The header carries the numbers as macros, the
 * extern declarations and an initializer for the driver's struct; the source carries the arrays.
 * Both take their array declarations from declarators and their opening comment from comment_of,
 * so the two files agree. The order of declarators' list matters, as put_anim_c_source picks from
 * it by index. anim_pair_reader.cpp reads the result back by these names, so a change to a name or
 * to the initializer's first field must be made there too.
 */
#include "anim/anim_source.h"

#include "anim/anim_fields.h"
#include "c_text/c_fields.h"
#include "c_text/c_source_text.h"
#include "screen/screen_source.h"

#include <algorithm>
#include <numeric>

namespace {

// Indexed by compression_number, so the order must follow those numbers, and a new scheme needs an
// entry here.
constexpr std::string_view scheme_macro_names[] = {"S1DPACK_COMPRESSION_NONE", "S1DPACK_COMPRESSION_LZ",
                                                   "S1DPACK_COMPRESSION_RLE", "S1DPACK_COMPRESSION_LZB"};

// The sum starts as a std::size_t so that std::accumulate adds in that type and not in int.
std::size_t frames_bytes(const anim_data& data)
{
    return std::accumulate(data.frames.begin(), data.frames.end(), std::size_t{0},
                           [](std::size_t sum, const anim_stream& s) { return sum + s.bytes.size(); });
}

bool streamed(const anim_data& data)
{
    return data.mode == anim_mode::stream;
}

// Macros are built from `prefix` and arrays from `name`; the two are kept apart because
// macro_prefix may change the name's spelling.
struct names {
    std::string name;
    std::string prefix;
    std::string macro(std::string_view field) const { return c_fields::macro_of(prefix, field); }
    std::string array(std::string_view suffix) const { return name + std::string(suffix); }
};

std::vector<define_line> defines_of(const names& n, const anim_data& data)
{
    namespace f = anim_fields;
    const screen_layout& layout = data.layout;
    const int scheme = compression_number(data.scheme);
    std::vector<define_line> lines = {
        {n.macro(c_fields::width), data.request.width, "pixels"},
        {n.macro(c_fields::height), data.request.height, "lines"},
        {n.macro(c_fields::bpp), data.request.bits_per_pixel, ""},
        {n.macro(c_fields::ap), layout.stride, "bytes from one row to the next"},
        {n.macro(f::frame_count), data.frames.size(), ""},
        {n.macro(f::mode), static_cast<std::uint64_t>(data.mode),
         streamed(data) ? "S1DPACK_ANIM_STREAM" : "S1DPACK_ANIM_FLIP"},
        {n.macro(f::pages), data.pages, "pages of the display memory"},
        {n.macro(f::page_bytes), data.page_bytes, "AP x HEIGHT: page p starts at p x this"},
        {n.macro(f::sl1), data.sl1, "SCROLL's line counts"},
        {n.macro(f::sl2), data.sl2, ""},
        {n.macro(c_fields::compression), static_cast<std::uint64_t>(scheme),
         std::string(scheme_macro_names[scheme])},
        {n.macro(c_fields::vram_bytes), std::uint64_t{data.pages} * data.page_bytes,
         "display memory used, from address 0"},
        {n.macro(c_fields::init_bytes), layout.startup.size(), "the start-up list, display off"},
        {n.macro(c_fields::display_on_bytes), layout.display_on.size(), "then this list: display on"},
        {n.macro(f::frames_bytes), std::max<std::size_t>(frames_bytes(data), 1), "every frame's stream"},
    };
    // Present in flip mode too, 0 there, so that the names a pair defines
    // do not depend on the mode `auto` chooses.
    const char* const none = streamed(data) ? "" : "flip: none";
    // The true length, 0 for an empty key. The array's own size is a separate macro, at least 1,
    // since C has no array of size 0: an empty key gives 0 here and 1 there. The prime stream
    // below follows the same rule.
    lines.push_back({n.macro(f::key_bytes), data.key.bytes.size(), streamed(data) ? "frame 0 whole" : none});
    lines.push_back({n.macro(f::key_raw_bytes), data.key.raw_bytes, streamed(data) ? "decoded" : none});
    lines.push_back({n.macro(f::key_array_bytes), std::max<std::size_t>(data.key.bytes.size(), 1),
                     "the array, at least 1"});
    lines.push_back({n.macro(f::prime_bytes), data.prime.bytes.size(),
                     streamed(data) ? "frame 0 into the last, for page 1" : none});
    lines.push_back({n.macro(f::prime_raw_bytes), data.prime.raw_bytes, streamed(data) ? "decoded" : none});
    lines.push_back({n.macro(f::prime_array_bytes), std::max<std::size_t>(data.prime.bytes.size(), 1),
                     "the array, at least 1"});
    return lines;
}

// The size is written as a macro's name, not as a number, so the extern declaration and the
// definition both depend on the one define.
std::string u8_declarator(const names& n, std::string_view array, std::string_view size_field)
{
    return "const uint8_t " + n.array(array) + "[" + n.macro(size_field) + "]";
}

// `extra` is appended inside the brackets; the frame starts use " + 1" for the entry that closes
// the last frame.
std::string u32_declarator(const names& n, std::string_view array, std::string_view extra = "")
{
    return "const uint32_t " + n.array(array) + "[" + n.macro(anim_fields::frame_count) + std::string(extra) +
           "]";
}

std::vector<std::string> declarators(const names& n)
{
    namespace f = anim_fields;
    // put_anim_c_source uses positions 0 to 7 of this list. Insert or move an entry only together
    // with the indexes there, or arrays get each other's declarations.
    std::vector<std::string> list = {
        u8_declarator(n, c_fields::init_array, c_fields::init_bytes),
        u8_declarator(n, c_fields::display_on_array, c_fields::display_on_bytes),
        u32_declarator(n, f::delays_array),
        u8_declarator(n, f::frames_array, f::frames_bytes),
        u32_declarator(n, f::frame_starts_array, " + 1"),
        u32_declarator(n, f::frame_raw_bytes_array),
    };
    list.push_back(u8_declarator(n, f::key_array, f::key_array_bytes));
    list.push_back(u8_declarator(n, f::prime_array, f::prime_array_bytes));
    return list;
}

std::string anim_init(const names& n, const anim_data& data)
{
    namespace f = anim_fields;
    // C fills the struct by position, so this order must be that of the driver's s1d13700_anim.
    // Without compression the unpack function is 0, so such a header does not mention
    // s1d13700_unpack_anim at all. The last two are the frame and page shown.
    const std::vector<std::string> fields = {
        n.array(c_fields::init_array),
        n.array(c_fields::display_on_array),
        n.macro(f::mode),
        n.macro(f::frame_count),
        n.macro(f::pages),
        n.macro(f::page_bytes),
        n.macro(f::sl1),
        n.macro(f::sl2),
        n.macro(c_fields::compression),
        n.array(f::delays_array),
        n.array(f::frames_array),
        n.array(f::frame_starts_array),
        n.array(f::frame_raw_bytes_array),
        n.array(f::key_array),
        n.macro(f::key_bytes),
        n.array(f::prime_array),
        n.macro(f::prime_bytes),
        n.macro(f::prime_raw_bytes),
        data.scheme == compression::none ? "0" : "s1d13700_unpack_anim",
        "0u",
        "0u",
    };
    std::string text = "#define " + n.macro(f::anim_init) + " \\\n    {";
    // The four blanks and the brace already written take five columns.
    std::size_t column = 5;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::string item = fields[i] + (i + 1 < fields.size() ? ", " : "}");
        // Breaks before an item that would pass column 100. The backslash keeps the next line in
        // the macro, and its five blanks set the column back to 5.
        if (column + item.size() > 100) {
            text += "\\\n     ";
            column = 5;
        }
        text += item;
        column += item.size();
    }
    return text + "\n";
}

// Goes into both files. It describes the stream format for whoever reads the C code; the pair
// reader drops comments, so nothing here may be the sole place of a value.
std::string comment_of(const anim_c_info& info, const anim_data& data)
{
    const std::string count = std::to_string(data.frames.size());
    std::string text = "An animation of " + count + (data.frames.size() == 1 ? " frame, " : " frames, ") +
                       std::to_string(data.request.width) + " x " + std::to_string(data.request.height) +
                       " pixels, " + std::to_string(data.request.bits_per_pixel) +
                       " bit a pixel, made by s1dpack.\n";
    for (const std::string& input : info.made_from) text += "From: " + input + "\n";
    // The distance between a frame and the one it is built on is the number of pages, because the
    // page about to be written still holds that older frame. With 2 pages, frame 5 is made from
    // frame 3, while frame 4 is on show.
    if (streamed(data)) {
        text += "Stream: frame 0 whole (" + info.name +
                "_key), each frame k as the runs that turn the\n"
                "frame " +
                std::to_string(data.pages) + (data.pages == 1 ? " frame" : " frames") +
                " before it into it: u16 offset, u16 count, count bytes (little-endian),\n"
                "written to the page not shown, then shown by one SCROLL.\n";
    } else {
        text += "Flip: frame k whole in page k; showing it is one SCROLL of SAD1 = k x PAGE_BYTES.\n";
    }
    if (data.scheme != compression::none)
        text += "Each stream compressed on its own (" + std::string(compression_name(data.scheme)) +
                "): s1dpack/unpack.h.\n";
    text += "Play it with s1d13700_anim_start and s1d13700_show_frame (" + macro_prefix(info.name) +
            "_ANIM_INIT).";
    return text;
}

// Takes 64-bit values so that one function serves delays, starts and raw sizes.
void put_u32_table(text_writer& out, const std::string& declarator, const std::vector<std::uint64_t>& values)
{
    out.put("\n" + declarator + " " + std::string(c_fields::storage) + " = {\n");
    std::string line = " ";
    for (const std::uint64_t value : values) {
        const std::string item = " " + std::to_string(value) + "u,";
        // Starts a new line before an item that would pass 100 characters. Every item, the last
        // too, ends in a comma, which C allows and the pair reader skips.
        if (line.size() + item.size() > 100) {
            out.put(line + "\n");
            line = " ";
        }
        line += item;
    }
    out.put(line + "\n};\n");
}

void put_bytes(text_writer& out, std::span<const std::uint8_t> bytes)
{
    constexpr std::size_t kLine = 16;
    // The last line takes what is left: 40 bytes give lines of 16, 16 and 8. An empty span writes
    // nothing.
    for (std::size_t at = 0; at < bytes.size(); at += kLine)
        put_byte_line(out, bytes.subspan(at, std::min(kLine, bytes.size() - at)));
}

void put_stream_array(text_writer& out, const std::string& declarator, std::span<const std::uint8_t> bytes)
{
    out.put("\n" + declarator + " " + std::string(c_fields::storage) + " = {\n");
    // The filler matches the array size macro, which is 1 when the stream is empty; the byte count
    // macro stays 0, so the filler is never taken for data.
    if (bytes.empty()) out.put("  0x00, /* no bytes: C has no empty array */\n");
    put_bytes(out, bytes);
    out.put("};\n");
}

}  // namespace

void put_anim_c_header(text_writer& out, const anim_c_info& info, const anim_data& data)
{
    const names n{info.name, macro_prefix(info.name)};
    put_header_start(out, info.name, comment_of(info, data));
    // Guarded by #ifndef so that the headers of several animations can be included in one C file.
    out.put(
        "#ifndef S1DPACK_ANIM_FLIP\n#define S1DPACK_ANIM_FLIP 0u\n#define S1DPACK_ANIM_STREAM "
        "1u\n#endif\n\n");
    put_define_lines(out, defines_of(n, data));
    out.put("\n");
    // The same declarators as in the source, so a changed size or type reaches both files.
    for (const std::string& declarator : declarators(n)) out.put("extern " + declarator + ";\n");
    out.put("\n/* The driver's s1d13700_anim, the frame and page shown 0. */\n");
    out.put(anim_init(n, data));
    put_header_end(out, info.name);
}

void put_anim_c_source(text_writer& out, const anim_c_info& info, const anim_data& data)
{
    const names n{info.name, macro_prefix(info.name)};
    const std::vector<std::string> declared = declarators(n);
    put_source_start(out, comment_of(info, data), info.header_file_name);
    put_startup_list(out, declared[0], data.layout.startup);
    out.put("\n");
    put_startup_list(out, declared[1], data.layout.display_on);
    // The iterator pair widens the 32-bit delays to the 64-bit values the table takes.
    put_u32_table(out, declared[2], {data.delays_ms.begin(), data.delays_ms.end()});
    out.put("\n" + declared[3] + " " + std::string(c_fields::storage) + " = {\n");
    // Begins with 0 and gains one running total per frame, so it ends with one entry more than
    // there are frames. Streams of 10 and 15 bytes give 0, 10, 25.
    std::vector<std::uint64_t> starts = {0};
    std::vector<std::uint64_t> raw;
    for (std::size_t k = 0; k < data.frames.size(); ++k) {
        const anim_stream& frame = data.frames[k];
        out.put("  /* frame " + std::to_string(k) + ": " + std::to_string(frame.bytes.size()) +
                " bytes */\n");
        put_bytes(out, frame.bytes);
        starts.push_back(starts.back() + frame.bytes.size());
        raw.push_back(frame.raw_bytes);
    }
    // Happens only when all the streams are empty. The frames size macro is then 1 to match, while
    // the starts stay 0, so no frame includes the filler.
    if (starts.back() == 0) out.put("  0x00, /* no bytes: C has no empty array */\n");
    out.put("};\n");
    put_u32_table(out, declared[4], starts);
    put_u32_table(out, declared[5], raw);
    // Written in flip mode as well, since the header declares both arrays and its initializer
    // names them in either mode.
    put_stream_array(out, declared[6], data.key.bytes);
    put_stream_array(out, declared[7], data.prime.bytes);
}
