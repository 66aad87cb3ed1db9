/*
 * Reads the C header and source of an animation back into anim_data. Both texts first lose their
 * comments and are then cut into words, so line breaks and spacing do not matter. The header gives
 * the macro prefix, the array name and the numbers; the source gives the arrays. data_of joins
 * them and checks each value before it is narrowed or used as an index. A pair that lacks a field
 * or breaks a limit gives no data and one common failure text.
 */
#include "anim/anim_pair_reader.h"

#include "anim/anim_fields.h"
#include "anim/anim_texts.h"
#include "c_text/c_fields.h"
#include "c_text/c_source_text.h"
#include "controller/commands.h"
#include "image/formats/decoded_animation.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <vector>

namespace {

// `text` with every comment a blank.
std::string without_comments(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (text.compare(at, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", at + 2);
            at = end == std::string_view::npos ? text.size() : end + 2;
            out += ' ';
        } else if (text.compare(at, 2, "//") == 0) {
            while (at < text.size() && text[at] != '\n') ++at;
        } else {
            out += text[at++];
        }
    }
    return out;
}

bool word_char(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The words of `text`, each an identifier or a number.
std::vector<std::string_view> words_of(std::string_view text)
{
    // The words are views into `text`, which must outlive them. Every character that is neither
    // space nor part of a word becomes a word of its own, so "x[2]" gives x, [, 2 and ].
    std::vector<std::string_view> words;
    for (std::size_t at = 0; at < text.size();) {
        if (std::isspace(static_cast<unsigned char>(text[at])) != 0) {
            ++at;
            continue;
        }
        if (!word_char(text[at])) {
            words.push_back(text.substr(at, 1));
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && word_char(text[end])) ++end;
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

// A number of C: decimal or 0x hexadecimal, an optional u.
std::optional<std::uint64_t> number_of(std::string_view word)
{
    // The suffix goes first, so 0x1Fu is read as 1F in base 16, which is 31. A lone "u" is left
    // empty and refused below.
    if (!word.empty() && (word.back() == 'u' || word.back() == 'U')) word.remove_suffix(1);
    int base = 10;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        base = 16;
        word.remove_prefix(2);
    }
    // At most ten digits are taken, which keeps the sum below 2 to the power 40 even in
    // hexadecimal, so the 64-bit value cannot overflow.
    if (word.empty() || word.size() > 10) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : word) {
        // A letter counts as a digit only in base 16; everything else becomes -1 and makes the
        // whole word no number.
        const int digit = std::isdigit(static_cast<unsigned char>(c)) != 0 ? c - '0'
                          : base == 16 && std::isxdigit(static_cast<unsigned char>(c)) != 0
                              ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                              : -1;
        if (digit < 0 || digit >= base) return std::nullopt;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    return value;
}

// The header's "#define NAME 123u" lines.
std::map<std::string, std::uint64_t, std::less<>> defines_of(std::string_view header)
{
    std::map<std::string, std::uint64_t, std::less<>> defines;
    const std::vector<std::string_view> words = words_of(header);
    for (std::size_t i = 0; i + 3 < words.size(); ++i) {
        if (words[i] != "#" || words[i + 1] != "define") continue;
        // A macro whose next word is no number, such as the initializer macro with its backslash,
        // is passed over. If a name is defined twice, emplace keeps the first value.
        if (const std::optional<std::uint64_t> value = number_of(words[i + 3]))
            defines.emplace(std::string(words[i + 2]), *value);
    }
    return defines;
}

// The values of array `name`'s initializer in the source; nullopt when it
// has none.
std::optional<std::vector<std::uint64_t>> array_of(const std::vector<std::string_view>& words,
                                                   const std::string& name)
{
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        // The whole word must match, so a longer name that merely begins with `name` is not taken
        // for it.
        if (words[i] != name || words[i + 1] != "[") continue;
        std::size_t at = i + 2;
        while (at < words.size() && words[at] != "=" && words[at] != ";") ++at;
        // The loop above passes over the size and whatever else stands before the equals sign. A
        // declaration ends at its semicolon without values, and the search goes on to the next
        // place the name occurs.
        if (at + 1 >= words.size() || words[at] != "=" || words[at + 1] != "{") continue;
        std::vector<std::uint64_t> values;
        for (at += 2; at < words.size() && words[at] != "}"; ++at) {
            if (words[at] == ",") continue;
            const std::optional<std::uint64_t> value = number_of(words[at]);
            // One word that is no number, a minus sign included, spoils the whole array; a
            // shortened list would shift the later values.
            if (!value) return std::nullopt;
            values.push_back(*value);
        }
        // The text ended before the closing brace, so the list may be cut off and is refused.
        if (at == words.size()) return std::nullopt;
        return values;
    }
    return std::nullopt;
}

// The NAME of NAME_ANIM_INIT's first array, NAME_init.
std::optional<std::string> pair_name(std::string_view header, std::string& prefix)
{
    // Two names come out of one macro: `prefix`, which starts the pair's macros, and the returned
    // name, which starts its arrays. The prefix is written even when the array name is then not
    // found.
    const std::vector<std::string_view> words = words_of(header);
    const std::string tail = "_" + std::string(anim_fields::anim_init);
    for (std::size_t i = 0; i + 4 < words.size(); ++i) {
        if (words[i] != "#" || words[i + 1] != "define") continue;
        const std::string_view macro = words[i + 2];
        if (macro.size() <= tail.size() || !macro.ends_with(tail)) continue;
        prefix = std::string(macro.substr(0, macro.size() - tail.size()));
        // Skips the line continuation and the opening brace to reach the first field. This relies
        // on anim_init in anim_source.cpp putting the start-up array first.
        std::size_t at = i + 3;
        while (at < words.size() && (words[at] == "\\" || words[at] == "{")) ++at;
        const std::string init(c_fields::init_array);
        if (at < words.size() && words[at].ends_with(init))
            return std::string(words[at].substr(0, words[at].size() - init.size()));
        return std::nullopt;
    }
    return std::nullopt;
}

// Takes the count from the header, not the array's length: an empty stream is written as one
// filler byte with a count of 0, and must come back empty.
std::vector<std::uint8_t> bytes_of(const std::vector<std::uint64_t>& values, std::uint64_t count)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < count && i < values.size(); ++i)
        bytes.push_back(static_cast<std::uint8_t>(values[i]));
    return bytes;
}

struct pair_texts {
    std::map<std::string, std::uint64_t, std::less<>> defines;
    // Views into the cleaned source text, which must live as long as these are used.
    std::vector<std::string_view> words;
    std::string prefix;
    std::string name;

    std::optional<std::uint64_t> number(std::string_view field) const
    {
        const auto found = defines.find(c_fields::macro_of(prefix, field));
        return found == defines.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<std::vector<std::uint64_t>> array(std::string_view suffix) const
    {
        return array_of(words, name + std::string(suffix));
    }
};

// Checked before the casts to uint8_t, which would silently turn 256 into 0.
bool bytes_only(const std::vector<std::uint64_t>& values)
{
    return std::all_of(values.begin(), values.end(), [](std::uint64_t v) { return v <= 0xFF; });
}

// Works in three steps: all numbers must be present and within limits, then all arrays must be
// present with lengths that suit those numbers, and only then is the data filled.
std::optional<anim_data> data_of(const pair_texts& pair)
{
    namespace f = anim_fields;
    const auto width = pair.number(c_fields::width), height = pair.number(c_fields::height);
    const auto bpp = pair.number(c_fields::bpp), count = pair.number(f::frame_count);
    const auto mode = pair.number(f::mode), pages = pair.number(f::pages);
    const auto page_bytes = pair.number(f::page_bytes), scheme = pair.number(c_fields::compression);
    const auto sl1 = pair.number(f::sl1), sl2 = pair.number(f::sl2), used = pair.number(c_fields::vram_bytes);
    const auto key_bytes = pair.number(f::key_bytes), prime_bytes = pair.number(f::prime_bytes);
    const auto prime_raw = pair.number(f::prime_raw_bytes);
    if (!width || !height || !bpp || !count || !mode || !pages || !page_bytes || !scheme || !sl1 || !sl2 ||
        !used || !key_bytes || !prime_bytes || !prime_raw)
        return std::nullopt;
    const std::optional<compression> named = compression_of_number(static_cast<int>(*scheme));
    // Modes 0 and 1 are the values of S1DPACK_ANIM_FLIP and S1DPACK_ANIM_STREAM in the written
    // header.
    if (*count == 0 || *count > kMaxFrames || *mode > 1 || !named || *width == 0 || *width > 0xFFFF ||
        *height == 0 || *height > s1d::kMaxScrollLines || (*bpp != 1 && *bpp != 2 && *bpp != 4) ||
        *used > s1d::kAddressSpace || *pages == 0 || *pages * *page_bytes > s1d::kAddressSpace ||
        *sl1 > 0xFF || *sl2 > 0xFF)
        return std::nullopt;
    const auto init = pair.array(c_fields::init_array), on = pair.array(c_fields::display_on_array);
    const auto delays = pair.array(f::delays_array), frames = pair.array(f::frames_array);
    const auto starts = pair.array(f::frame_starts_array), raw = pair.array(f::frame_raw_bytes_array);
    const auto key = pair.array(f::key_array), prime = pair.array(f::prime_array);
    // `starts` has one entry more than there are frames, the end of the last one. The key and
    // prime arrays may be longer than their counts because of the filler byte, but not shorter.
    if (!init || !on || !delays || !frames || !starts || !raw || !key || !prime || !bytes_only(*init) ||
        !bytes_only(*on) || !bytes_only(*frames) || !bytes_only(*key) || !bytes_only(*prime) ||
        delays->size() != *count || starts->size() != *count + 1 || raw->size() != *count ||
        key->size() < *key_bytes || prime->size() < *prime_bytes)
        return std::nullopt;
    anim_data data;
    data.request.width = static_cast<std::uint32_t>(*width);
    data.request.height = static_cast<std::uint32_t>(*height);
    data.request.bits_per_pixel = static_cast<unsigned>(*bpp);
    data.request.memory_bytes = std::max(s1d::kDisplayMemoryBytes, static_cast<std::uint32_t>(*used));
    data.mode = *mode == 0 ? anim_mode::flip : anim_mode::stream;
    data.pages = static_cast<unsigned>(*pages);
    data.page_bytes = static_cast<std::uint32_t>(*page_bytes);
    data.sl1 = static_cast<std::uint8_t>(*sl1);
    data.sl2 = static_cast<std::uint8_t>(*sl2);
    data.scheme = *named;
    // The array holds bare bytes, so each entry's second member is left empty.
    for (const std::uint64_t value : *init)
        data.layout.startup.push_back({static_cast<std::uint8_t>(value), {}});
    for (const std::uint64_t value : *on)
        data.layout.display_on.push_back({static_cast<std::uint8_t>(value), {}});
    for (std::size_t k = 0; k < *count; ++k) {
        // Frame k is the bytes from its start up to the next frame's start: with starts 0, 10, 25,
        // frame 1 is the 15 bytes from 10 on. Requiring start <= end <= size keeps both iterators
        // below inside the array.
        const std::uint64_t start = (*starts)[k], end = (*starts)[k + 1];
        if ((*delays)[k] > kMaxDelayMs || end < start || end > frames->size() || (*raw)[k] > 0xFFFFFFFFu)
            return std::nullopt;
        data.delays_ms.push_back(static_cast<std::uint32_t>((*delays)[k]));
        anim_stream stream;
        stream.bytes.assign(frames->begin() + static_cast<std::ptrdiff_t>(start),
                            frames->begin() + static_cast<std::ptrdiff_t>(end));
        stream.raw_bytes = static_cast<std::uint32_t>((*raw)[k]);
        data.frames.push_back(std::move(stream));
    }
    // The key is frame 0 whole, so it decodes to exactly one page and the header's raw size for it
    // is not read. In flip mode the key stays at its default.
    if (data.mode == anim_mode::stream) data.key = {bytes_of(*key, *key_bytes), data.page_bytes};
    data.prime = {bytes_of(*prime, *prime_bytes), static_cast<std::uint32_t>(*prime_raw)};
    return data;
}

}  // namespace

// The macro alone is not enough: its first field must also be a start-up array, or no name is
// found.
bool is_anim_header(std::string_view header)
{
    std::string prefix;
    return pair_name(without_comments(header), prefix).has_value();
}

anim_pair_result read_anim_pair(std::string_view source, std::string_view header)
{
    anim_pair_result result;
    pair_texts pair;
    // Both cleaned texts are kept in locals because the words are views into them. The returned
    // data owns copies, so it may outlive them.
    const std::string clean_header = without_comments(header);
    const std::optional<std::string> name = pair_name(clean_header, pair.prefix);
    const std::string clean_source = without_comments(source);
    pair.defines = defines_of(clean_header);
    pair.words = words_of(clean_source);
    if (name) {
        pair.name = *name;
        result.data = data_of(pair);
    }
    if (!result.data) result.failure = std::string(anim_texts::damaged);
    return result;
}
