#include "system/read_at.h"

#include <unistd.h>
#include <cerrno>

std::size_t read_at(std::FILE* file, std::uint64_t offset, std::span<std::uint8_t> to)
{
    const int descriptor = fileno(file);
    std::size_t done = 0;
    while (done < to.size()) {
        const ssize_t got =
            pread(descriptor, to.data() + done, to.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}
