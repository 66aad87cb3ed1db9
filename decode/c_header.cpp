// The size macros of a C header.

#include "decode/c_header.h"

#include "c_text/c_fields.h"
#include "decode/c_tokens.h"
#include "decode/written_bytes.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Of the header only the macros that name a size are kept, the first of
// each name, and not more of them than any header has.
constexpr std::size_t kMaxMacros = 4096;

// The macros that say a size: those ending in these names. Every other one
// is left out, and so is the repetition of a name.
constexpr std::array<std::string_view, 20> kSizeMacroEnds = {
    c_fields::width,     c_fields::height,      c_fields::row_bytes,     c_fields::plane_bytes,
    c_fields::levels,    c_fields::glyph_bytes, c_fields::glyph_count,   c_fields::first_char,
    c_fields::last_char, c_fields::ascent,      c_fields::compression,   c_fields::bytes,
    c_fields::bpp,       c_fields::ap,          c_fields::layers,        c_fields::sad[0],
    c_fields::sad[1],    c_fields::sad[2],      c_fields::cgram_address, c_fields::parts};

// "#define NAME VALUE"; others, and defines without a value, are left out.
void add_macro(const c_token& token, c_macros& macros)
{
    if (token.cut) return;
    std::string_view rest = trimmed(token.text().substr(1));
    if (rest.substr(0, 6) != "define" || rest.size() == 6 || word_char(rest[6])) return;
    rest = trimmed(rest.substr(6));
    std::size_t name_end = 0;
    while (name_end < rest.size() && word_char(rest[name_end])) ++name_end;
    const std::string_view value = trimmed(rest.substr(name_end));
    if (name_end == 0 || value.empty() || value[0] == '(') return;
    const std::string_view name = rest.substr(0, name_end);
    if (std::none_of(kSizeMacroEnds.begin(), kSizeMacroEnds.end(),
                     [&](std::string_view field) { return c_fields::is_macro_of(name, field); }))
        return;
    if (macros.by_name.size() >= kMaxMacros || macros.find(std::string(name)) != nullptr) return;
    macros.by_name.emplace(std::string(name), c_macro{std::string(value), token.line});
    if (c_fields::is_macro_of(name, c_fields::width)) macros.widths.emplace_back(name);
}

}  // namespace

std::optional<decoded_levels> macros_of(const text_reader& header, c_macros& macros)
{
    c_scanner scanner(header);
    c_token token;
    while (scanner.next(token)) {
        if (token.directive) add_macro(token, macros);
    }
    if (scanner.unterminated_comment_line != 0) {
        return failure(decode_error::truncated, scanner.unterminated_comment_line, true);
    }
    return std::nullopt;
}

macro_number number_of(const c_macros& macros, const std::string& name, std::uint32_t max)
{
    const c_macro* macro = macros.find(name);
    if (macro == nullptr) return {};
    return {decimal(macro->value, max), macro};
}
