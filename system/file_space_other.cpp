#include "system/file_space.h"

// Systems without a way to set room aside that leaves the size alone: the
// file finds its room as it is written, as every file does.

bool reserve_file_space(std::FILE*, std::uint64_t)
{
    return false;
}

bool release_unused_space(std::FILE*)
{
    return true;
}
