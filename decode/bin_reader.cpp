// Bin bytes, plain or compressed, read into the picture.

#include "decode/bin_reader.h"

#include "decode/written_bytes.h"
#include "image/layout/layouts.h"
#include "image/picture/picture.h"

#include <array>
#include <optional>
#include <vector>

decoded_levels read_bin(const text_reader& bytes, std::uint32_t width, std::uint32_t height,
                        panel_format layout, compression scheme)
{
    if (!within_size_limit(width, height)) return failure(decode_error::size_unsupported, 0);
    if (!stride_fits(layout, width)) return failure(decode_error::wrong_size, 0);
    const std::size_t size = byte_rows_of(height, layout) * row_bytes_of(width, layout);
    // One byte more than the picture takes tells a file too long; a stream
    // is at most one header byte in 128 longer than its bytes (rle's worst,
    // lz's is one in 262, lzb's one in 65 000), a few bytes of its first
    // token, and auto's leading byte.
    const std::size_t most = scheme == compression::none ? size : size + size / 64 + 16;
    std::vector<std::uint8_t> data;
    reserve_announced(data, most + 1);
    std::array<char, 64 * 1024> block{};
    while (data.size() <= most) {
        const std::size_t got = bytes(block.data(), std::min(block.size(), most + 1 - data.size()));
        if (got == 0) break;
        data.insert(data.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got));
    }
    if (scheme == compression::automatic) {
        // The first byte names the scheme of the stream after it.
        const std::optional<compression> named =
            data.empty() ? std::nullopt : compression_of_number(data.front());
        if (!named) return failure(decode_error::damaged_stream, 0);
        data.erase(data.begin());
        scheme = *named;
    }
    if (scheme != compression::none) {
        auto decoded = decompress_bytes(scheme, data, size);
        if (!decoded) return failure(decode_error::damaged_stream, 0);
        data = std::move(*decoded);
    }
    if (data.size() != size) return failure(decode_error::wrong_size, 0);
    return picture_of(std::move(data), width, height, layout);
}
