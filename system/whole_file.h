#pragma once

// A file read whole into memory, with a limit, for the readers that need
// every byte at once.

#include "system/file_error.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

/// An input read whole, or why not.
struct whole_input {
    enum class outcome { read, unreadable, too_large };
    outcome result = outcome::read;
    std::vector<std::uint8_t> bytes;
    file_error error = file_error::none;  // why it is unreadable
};

/// Reads all of `stream` when it is given (open in binary), else of the file
/// at `path`, at most `limit` bytes; only regular files, so a FIFO or a
/// device cannot hold the program.
whole_input read_whole_file(const std::string& path, std::FILE* stream, std::size_t limit);
