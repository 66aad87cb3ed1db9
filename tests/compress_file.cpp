// Not a test: compresses standard input to standard output with the scheme
// named as the argument, for scripts/compression_table.py to measure.
//
//     compress_file lz|lzb|rle|auto|none < bytes > stream
//
// (auto: the stream of the scheme it chose, without the byte naming it.)

#include "compress/compression.h"

#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    const auto scheme = argc == 2 ? compression_from_name(argv[1]) : std::nullopt;
    if (!scheme) {
        std::fputs("usage: compress_file lz|lzb|rle|auto|none < bytes > stream\n", stderr);
        return 2;
    }
    std::vector<std::uint8_t> data;
    std::uint8_t buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, stdin)) != 0;) {
        data.insert(data.end(), buffer, buffer + got);
    }
    const std::vector<std::uint8_t> stream = compress_bytes(*scheme, data);
    if (std::fwrite(stream.data(), 1, stream.size(), stdout) != stream.size() || std::fflush(stdout) != 0)
        return 1;
    return 0;
}
