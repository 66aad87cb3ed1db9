#include "c_text/c_source_text.h"

#include "c_text/c_fields.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

void put_comment(text_writer& out, std::string_view comment)
{
    out.put("/*\n");
    while (!comment.empty()) {
        const std::size_t end = std::min(comment.find('\n'), comment.size());
        const std::string_view line = comment.substr(0, end);
        out.put(line.empty() ? " *\n" : " * ");
        if (!line.empty()) {
            out.put(line);
            out.put("\n");
        }
        comment.remove_prefix(std::min(end + 1, comment.size()));
    }
    out.put(" */\n");
}

}  // namespace

std::string guard_of(std::string_view name)
{
    return "S1DPACK_" + macro_prefix(name) + "_H";
}

std::string macro_prefix(std::string_view name)
{
    std::string upper(name);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

void put_header_start(text_writer& out, std::string_view name, std::string_view comment)
{
    const std::string guard = guard_of(name);
    put_comment(out, comment);
    out.put("#ifndef " + guard + "\n#define " + guard + "\n\n#include <stdint.h>\n\n");
    const std::string storage(c_fields::storage);
    out.put("/* Placement of the arrays: define " + storage +
            " before including this\n"
            " * header (PROGMEM on AVR, a section attribute elsewhere); empty by default. */\n"
            "#ifndef " +
            storage + "\n#define " + storage + "\n#endif\n\n");
    out.put("#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n");
}

void put_header_end(text_writer& out, std::string_view name)
{
    out.put("\n#ifdef __cplusplus\n}\n#endif\n\n#endif /* " + guard_of(name) + " */\n");
}

void put_define(text_writer& out, std::string_view prefix, std::string_view field, std::uint64_t value)
{
    out.put("#define ");
    out.put(prefix);
    out.put("_");
    out.put(field);
    out.put(" ");
    out.put(std::to_string(value));
    out.put("\n");
}

void put_source_start(text_writer& out, std::string_view comment, std::string_view header_file_name)
{
    put_comment(out, comment);
    out.put("\n#include \"");
    out.put(header_file_name);
    out.put("\"\n\n");
}

namespace {

// "0x" and two digits, a comma and a blank: six characters a byte, the last
// without its blank.
constexpr std::size_t kByteText = 6;

char* put_byte_texts(char* at, std::span<const std::uint8_t> bytes, bool line_ends_here)
{
    constexpr std::string_view digits = "0123456789abcdef";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t b = bytes[i];
        *at++ = '0';
        *at++ = 'x';
        *at++ = digits[b >> 4];
        *at++ = digits[b & 15];
        *at++ = ',';
        if (!line_ends_here || i + 1 < bytes.size()) *at++ = ' ';
    }
    return at;
}

char* put_chars(char* at, std::string_view text)
{
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

}  // namespace

void put_byte_line(text_writer& out, std::span<const std::uint8_t> bytes, std::string_view open,
                   std::string_view close)
{
    // In pieces, so that a line of any length fits the writer's buffer.
    constexpr std::size_t kChunk = 1024;
    out.put(open);
    for (std::size_t done = 0; done < bytes.size(); done += kChunk) {
        const std::size_t count = std::min(kChunk, bytes.size() - done);
        const bool last = done + count == bytes.size();
        out.put_direct(count * kByteText,
                       [&](char* at) { return put_byte_texts(at, bytes.subspan(done, count), last); });
    }
    out.put(close);
}

std::size_t byte_line_length(std::size_t count, std::string_view open, std::string_view close)
{
    return open.size() + count * kByteText - (count > 0 ? 1 : 0) + close.size();
}

char* format_byte_line(char* at, std::span<const std::uint8_t> bytes, std::string_view open,
                       std::string_view close)
{
    at = put_chars(at, open);
    at = put_byte_texts(at, bytes, true);
    return put_chars(at, close);
}

void put_compression_defines(text_writer& out, std::string_view prefix, unsigned scheme_number,
                             std::uint64_t decoded_bytes, std::uint64_t compressed_bytes)
{
    put_define(out, prefix, "COMPRESSION", scheme_number);
    put_define(out, prefix, "BYTES", decoded_bytes);
    put_define(out, prefix, "COMPRESSED_BYTES", compressed_bytes);
}

void put_stream_declarator(text_writer& out, std::string_view name)
{
    out.put("const uint8_t ");
    out.put(name);
    out.put("[");
    out.put(macro_prefix(name));
    out.put("_COMPRESSED_BYTES]");
}

void put_stream_definition(text_writer& out, std::string_view name, std::span<const std::uint8_t> stream)
{
    constexpr std::size_t kLine = 16;
    put_stream_declarator(out, name);
    out.put(" ");
    out.put(c_fields::storage);
    out.put(" = {\n");
    for (std::size_t at = 0; at < stream.size(); at += kLine) {
        put_byte_line(out, stream.subspan(at, std::min(kLine, stream.size() - at)));
    }
    out.put("};\n");
}

namespace {

bool is_identifier_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The identifier at the start of `text`.
std::string_view leading_identifier(std::string_view text)
{
    std::size_t end = 0;
    while (end < text.size() && is_identifier_char(text[end])) ++end;
    return text.substr(0, end);
}

// The last identifier of a declaration's text before its first '[' or ';'.
std::string_view declared_name(std::string_view declaration)
{
    declaration = declaration.substr(0, std::min(declaration.find_first_of("[;"), declaration.size()));
    while (!declaration.empty() && !is_identifier_char(declaration.back())) declaration.remove_suffix(1);
    std::size_t start = declaration.size();
    while (start > 0 && is_identifier_char(declaration[start - 1])) --start;
    return declaration.substr(start);
}

}  // namespace

std::vector<std::string> header_identifiers(std::string_view header)
{
    constexpr std::string_view define = "#define ";
    constexpr std::string_view external = "extern ";
    constexpr std::string_view tag = "struct ";
    std::vector<std::string> names;
    // The conditionals open around the line: whether each is an #ifndef
    // within the include guard's, whose macros are shared.
    std::vector<bool> shared;
    bool guarded = false;
    while (!header.empty()) {
        const std::size_t end = std::min(header.find('\n'), header.size());
        const std::string_view line = header.substr(0, end);
        header.remove_prefix(std::min(end + 1, header.size()));
        if (line.starts_with("#if")) {
            shared.push_back(guarded && line.starts_with("#ifndef "));
            guarded = true;
        } else if (line.starts_with("#endif") && !shared.empty()) {
            shared.pop_back();
        } else if (line.starts_with(define)) {
            const std::string_view name = leading_identifier(line.substr(define.size()));
            const bool in_shared = std::find(shared.begin(), shared.end(), true) != shared.end();
            if (name != c_fields::storage && !in_shared) names.emplace_back(name);
        } else if (line.starts_with(external) && !line.starts_with("extern \"C\"")) {
            names.emplace_back(declared_name(line.substr(external.size())));
        } else if (line.starts_with(tag) && line.ends_with("{")) {
            names.push_back(std::string(tag) + std::string(leading_identifier(line.substr(tag.size()))));
        }
    }
    return names;
}
