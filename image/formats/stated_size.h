#pragma once

// A picture's size as its file's header states it, read before the picture
// is, so that a size that cannot be taken is refused before anything is
// decoded: a BMP's (any header), a PNG's IHDR, a GIF's logical screen.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

/// The width and height the header of the file at `path` states; nullopt
/// when it is no regular file or the header says nothing usable, and the
/// reader then decides.
std::optional<std::pair<std::uint32_t, std::uint32_t>> stated_size(const std::string& path);
