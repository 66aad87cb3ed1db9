/*
 * Reads only the head of a file and tries BMP, then PNG, then GIF on it; the size is passed on as
 * stated, zero or huge included for a PNG.
 */
#include "image/formats/stated_size.h"

#include "image/formats/bmp_header.h"
#include "image/formats/gif_reader.h"
#include "image/formats/png_header.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

std::optional<std::pair<std::uint32_t, std::uint32_t>> stated_size(const std::string& path)
{
    // Where either format states the size; a shorter file holds no picture.
    constexpr std::size_t kHeadBytes = std::max({kBmpSizeBytes, kPngSizeBytes, kGifSizeBytes});
    std::vector<std::uint8_t> head(kHeadBytes);
    std::error_code error;
    // With `error` a missing path gives false instead of throwing; a directory or pipe is never
    // opened.
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return std::nullopt;
    // Cut to the bytes really read, so a failed read also ends at the length check.
    head.resize(std::fread(head.data(), 1, head.size(), file));
    std::fclose(file);
    if (head.size() < kHeadBytes) return std::nullopt;
    if (has_bmp_signature(head)) {
        const std::optional<bmp_size> size = peek_bmp_size(head);
        if (!size || !size->valid) return std::nullopt;
        return std::pair{size->width, size->height};
    }
    if (const std::optional<png_size> size = peek_png_size(head)) return std::pair{size->width, size->height};
    if (const std::optional<gif_size> size = peek_gif_size(head)) return std::pair{size->width, size->height};
    return std::nullopt;
}
