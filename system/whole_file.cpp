#include "system/whole_file.h"

#include "system/large_pages.h"

#include <array>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace {

// Why `path` is no file to read: not there, a directory, a device.
file_error unreadable_kind(const std::filesystem::file_status& status, const std::error_code& error)
{
    if (status.type() == std::filesystem::file_type::not_found) return file_error::file_missing;
    if (status.type() == std::filesystem::file_type::directory) return file_error::is_directory;
    if (error) return file_error_of(error);
    return file_error::not_regular;
}

}  // namespace

whole_input read_whole_file(const std::string& path, std::FILE* stream, std::size_t limit)
{
    whole_input input;
    std::FILE* file = stream;
    if (file == nullptr) {
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::status(path, error);
        if (!std::filesystem::is_regular_file(status))
            return {whole_input::outcome::unreadable, {}, unreadable_kind(status, error)};
        file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) return {whole_input::outcome::unreadable, {}, file_error_of_errno(errno)};
        // Room for the whole file at once: growing by doubling would free
        // blocks that the allocator keeps, and a large picture's pixels
        // would come on top of them.
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        if (!error && size <= limit) {
            input.bytes.reserve(static_cast<std::size_t>(size));
            prefer_large_pages(input.bytes.data(), input.bytes.capacity());
        }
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
