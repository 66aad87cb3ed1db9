// The kind of an output told from its text, and each kind read whole.

#include "decode/decode_output.h"

#include "c_text/c_fields.h"

#include <algorithm>
#include <string>

namespace {

// Every C output of s1dpack names its storage macro (c_text/), in its text.
constexpr std::string_view kCMark = c_fields::storage;

// On an error only the error, its line and the header flag are passed on; the sizes and levels
// keep their defaults.
decoded_output unpacked(const decoded_levels& picture)
{
    decoded_output out;
    out.error = picture.error;
    out.line = picture.line;
    out.in_header = picture.in_header;
    if (picture.error != decode_error::none) return out;
    out.width = picture.width;
    out.height = picture.height;
    out.level_count = picture.level_count;
    out.levels = unpacked_levels(picture);
    return out;
}

}  // namespace

output_kind output_kind_of(std::string_view bytes)
{
    output_kind_scan scan;
    scan.add(bytes);
    return scan.kind();
}

// Takes a text in pieces of any length and keeps just its first characters after leading blanks,
// its last few characters and whether the C mark was seen.
void output_kind_scan::add(std::string_view piece)
{
    const std::size_t head_size = std::max(font_text_mark().size(), image_text_mark().size());
    for (const char c : piece) {
        if (head.size() == head_size) break;
        // Blanks are dropped only until the head has begun; later ones are part of the text
        // compared with the marks.
        if (!head.empty() || (c != ' ' && c != '\t' && c != '\r' && c != '\n')) head += c;
    }
    // The mark may lie across two pieces: the end of the last one is kept.
    const std::size_t keep = kCMark.size() - 1;
    if (!c_mark) {
        // A mark split over two pieces has at least one character in each, so one less than its
        // length from either side is enough.
        const std::string joint = window + std::string(piece.substr(0, keep));
        c_mark = joint.find(kCMark) != std::string::npos || piece.find(kCMark) != std::string_view::npos;
    }
    // Appended before trimming, so that a mark spread over many tiny pieces still builds up.
    window += piece.substr(piece.size() - std::min(piece.size(), keep));
    window.erase(0, window.size() - std::min(window.size(), keep));
}

bool output_kind_scan::decided() const
{
    // Waits for a full head even when the C mark was seen, because kind() lets a text mark at the
    // start win over it.
    const std::size_t head_size = std::max(font_text_mark().size(), image_text_mark().size());
    return head.size() == head_size && (c_mark || kind() != output_kind::unknown);
}

output_kind output_kind_scan::kind() const
{
    // substr clips to what is there, so a head shorter than a mark does not match it.
    const std::string_view text = head;
    if (text.substr(0, font_text_mark().size()) == font_text_mark()) return output_kind::font_text;
    if (text.substr(0, image_text_mark().size()) == image_text_mark()) return output_kind::image_text;
    return c_mark ? output_kind::c_source : output_kind::unknown;
}

decoded_output decode_image_text(std::string_view text, panel_format layout)
{
    return unpacked(read_image_text(reader_of(text), layout));
}

decoded_output decode_font_text(std::string_view text, std::uint32_t glyph_width, std::uint32_t glyph_height)
{
    return unpacked(read_font_text(reader_of(text), {glyph_width, glyph_height}));
}

decoded_output decode_c_source(std::string_view source, std::string_view header, panel_format layout)
{
    return unpacked(read_c_source(reader_of(source), reader_of(header), layout));
}

decoded_output decode_bin(std::span<const std::uint8_t> bytes, std::uint32_t width, std::uint32_t height,
                          panel_format layout, compression scheme)
{
    // Views the bytes as characters without copying them, so the binary goes through the same
    // reader as the texts.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return unpacked(read_bin(reader_of(text), width, height, layout, scheme));
}
