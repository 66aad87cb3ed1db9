#include "system/whole_file.h"

#include <array>
#include <filesystem>
#include <system_error>

whole_input read_whole_file(const std::string& path, std::FILE* stream, std::size_t limit)
{
    whole_input input;
    std::FILE* file = stream;
    if (file == nullptr) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) return {whole_input::outcome::unreadable, {}};
        file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) return {whole_input::outcome::unreadable, {}};
        // Room for the whole file at once: growing by doubling would free
        // blocks that the allocator keeps, and a large picture's pixels
        // would come on top of them.
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        if (!error && size <= limit) input.bytes.reserve(static_cast<std::size_t>(size));
    }
    std::array<std::uint8_t, 64 * 1024> block;
    std::size_t got = 0;
    while (input.result == whole_input::outcome::read &&
           (got = std::fread(block.data(), 1, block.size(), file)) > 0) {
        if (input.bytes.size() + got > limit) {
            input = {whole_input::outcome::too_large, {}};
        } else {
            input.bytes.insert(input.bytes.end(), block.begin(),
                               block.begin() + static_cast<std::ptrdiff_t>(got));
        }
    }
    if (file != stream) std::fclose(file);
    return input;
}
