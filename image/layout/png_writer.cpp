/*
 * Encodes a gray picture to PNG through stb, which hands its output to a callback that gathers it
 * in a vector.
 */
#include "image/layout/png_writer.h"

#include <climits>

#include <stb/stb_image_write.h>

namespace {

void append_bytes(void* context, void* data, int size)
{
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* start = static_cast<const std::uint8_t*>(data);
    // Appending keeps the file's bytes in order however many calls deliver them.
    bytes->insert(bytes->end(), start, start + size);
}

}  // namespace

std::vector<std::uint8_t> png_of(const gray_picture& picture)
{
    // stb takes the sizes as int; a gray picture's row stride is its width.
    if (picture.width == 0 || picture.height == 0 || picture.width > INT_MAX || picture.height > INT_MAX) {
        return {};
    }
    std::vector<std::uint8_t> bytes;
    const int width = static_cast<int>(picture.width);
    const int height = static_cast<int>(picture.height);
    // One channel, and rows `width` bytes apart; 0 means failure, and whatever was gathered is
    // dropped.
    if (stbi_write_png_to_func(append_bytes, &bytes, width, height, 1, picture.gray.data(), width) == 0) {
        return {};
    }
    return bytes;
}
