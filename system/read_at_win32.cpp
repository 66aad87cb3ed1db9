#include "system/read_at.h"

#include <io.h>
#include <windows.h>

#include <algorithm>

std::size_t read_at(std::FILE* file, std::uint64_t offset, std::span<std::uint8_t> to)
{
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    std::size_t done = 0;
    while (done < to.size()) {
        // One ReadFile moves at most a DWORD's worth; the offset goes in the
        // OVERLAPPED block, which a handle opened for plain reading honours
        // as the place to read from.
        const auto want = static_cast<DWORD>(std::min<std::size_t>(to.size() - done, 1u << 30));
        const std::uint64_t at = offset + done;
        OVERLAPPED place{};
        place.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
        place.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD got = 0;
        if (!ReadFile(handle, to.data() + done, want, &got, &place) || got == 0) break;
        done += got;
    }
    return done;
}
