// make_bmp WIDTH HEIGHT FILE: writes a test picture for scripts/bench.sh.

#include "bench/bench_picture.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// A dimension the loader accepts: 1..65535, digits only.
bool parse_dimension(const char* text, std::uint32_t& value)
{
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text, &end, 10);
    if (end == text || *end != '\0' || parsed == 0 || parsed > 65535) return false;
    value = static_cast<std::uint32_t>(parsed);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (argc != 4 || !parse_dimension(argv[1], width) || !parse_dimension(argv[2], height)) {
        std::fprintf(stderr, "usage: make_bmp WIDTH HEIGHT FILE  (1..65535 pixels each)\n");
        return 2;
    }
    // The header stores the file size in 32 bits.
    if ((std::uint64_t{width} * 3 + 3) / 4 * 4 * height + 54 > UINT32_MAX) {
        std::fprintf(stderr, "make_bmp: %u x %u pixels do not fit a BMP file\n", width, height);
        return 2;
    }
    const std::vector<std::uint8_t> bytes = bench_picture_bmp(width, height);
    std::FILE* file = std::fopen(argv[3], "wb");
    if (file == nullptr) {
        std::perror(argv[3]);
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written) {
        std::perror(argv[3]);
        return 1;
    }
    return 0;
}
