#include "system/file_space.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool reserve_file_space(std::FILE* file, std::uint64_t bytes)
{
    // KEEP_SIZE: the file grows only as it is written, so a reader or a
    // failed run never sees unwritten bytes.
    return fallocate(fileno(file), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes)) == 0;
}

bool release_unused_space(std::FILE* file)
{
    if (std::fflush(file) != 0) return false;
    const int descriptor = fileno(file);
    struct stat status {};
    // Cutting a file to its own size frees the blocks set aside past its end.
    return fstat(descriptor, &status) == 0 && ftruncate(descriptor, status.st_size) == 0;
}
