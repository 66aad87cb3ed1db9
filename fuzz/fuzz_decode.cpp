// The decoders of s1dpack decode on any text. The first byte chooses what
// the rest is read as (bits 0..1: image text, font text, C source, bin;
// bit 2: not inverted; bit 3: planes), the second the bin size or the font
// cell; a C source is the text after its header, the two split at the first
// NUL byte. Besides memory errors, a finding is any result that breaks what
// the decoders promise:
// - a refusal carries no pixels and a text; an accepted picture lies within
//   the size limit and holds ceil(width / 4) bytes a row;
// - the text read in pieces of any size gives what it gives read whole, and
//   so does telling its kind.

#include "decode/decode_output.h"
#include "image/picture/picture.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_decode: %s\n", what);
    std::abort();
}

// A reader that hands on `text` in pieces of 1 to 13 bytes, their sizes
// taken from the text itself.
text_reader pieces_of(std::string_view text)
{
    return [text, at = std::size_t{0}](char* into, std::size_t size) mutable {
        if (at == text.size()) return std::size_t{0};
        const std::size_t piece =
            std::min({size, text.size() - at, std::size_t{1} + static_cast<unsigned char>(text[at]) % 13u});
        text.substr(at, piece).copy(into, piece);
        at += piece;
        return piece;
    };
}

decoded_levels decoded(unsigned selector, unsigned size, std::string_view text, bool in_pieces)
{
    const panel_format layout{.planes = (selector & 8u) != 0, .invert = (selector & 4u) == 0};
    const auto read = [&](std::string_view part) { return in_pieces ? pieces_of(part) : reader_of(part); };
    switch (selector & 3u) {
        case 0:
            return read_image_text(read(text), layout);
        case 1:
            return read_font_text(read(text), {1 + size % 32, 4 + size / 32 % 8 * 4});
        case 2: {
            const std::size_t split = std::min(text.find('\0'), text.size());
            const std::string_view header = text.substr(0, split);
            const std::string_view source = text.substr(std::min(split + 1, text.size()));
            return read_c_source(read(source), read(header), layout);
        }
        default:
            return read_bin(read(text), 1 + size % 16, 1 + size / 16, layout);
    }
}

void check_shape(const decoded_levels& picture)
{
    if (picture.error != decode_error::none) {
        if (!picture.packed.empty() || picture.width != 0 || picture.height != 0)
            fail("refused picture with pixels");
        if (decode_error_text(picture.error).empty()) fail("refusal without a text");
        return;
    }
    if (!within_size_limit(picture.width, picture.height)) fail("picture over the size limit");
    if (picture.packed.size() != (std::size_t{picture.width} + 3) / 4 * picture.height) fail("packed size");
}

void check_same(const decoded_levels& whole, const decoded_levels& pieces)
{
    if (whole.error != pieces.error || whole.line != pieces.line || whole.in_header != pieces.in_header)
        fail("read in pieces, the verdict differs");
    if (whole.width != pieces.width || whole.height != pieces.height ||
        whole.level_count != pieces.level_count || whole.packed != pieces.packed)
        fail("read in pieces, the picture differs");
}

void check_kind(std::string_view text)
{
    output_kind_scan scan;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t piece =
            std::min(text.size() - at, std::size_t{1} + static_cast<unsigned char>(text[at]) % 7u);
        scan.add(text.substr(at, piece));
        at += piece;
    }
    if (scan.kind() != output_kind_of(text)) fail("the kind differs read in pieces");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
    const decoded_levels whole = decoded(data[0], data[1], text, false);
    check_shape(whole);
    check_same(whole, decoded(data[0], data[1], text, true));
    check_kind(text);
    return 0;
}
