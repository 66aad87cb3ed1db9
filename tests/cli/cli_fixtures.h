#pragma once

// What the tests of s1dpack share: a run of s1dpack in this process, the
// worked example and the menu's file for a picture.

#include "cli/s1dpack.h"
#include "tests/test_support.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using s1dpack = in_scratch_dir;

struct run_result {
    int status;
    std::string out;
    std::string err;
};

// Runs s1dpack in this process with `stdin_bytes` as its standard input.
// Standard output is a text-mode file, as a console or pipe is: on Windows
// its line ends become CR LF.
inline run_result run(const std::vector<std::string>& args, const std::string& stdin_bytes = "")
{
    write_file("stdin.bin", stdin_bytes);
    std::FILE* in = std::fopen("stdin.bin", "rb");
    std::FILE* out = std::fopen("stdout.txt", "w");
    std::ostringstream err;
    const int status = run_s1dpack(args, {in, out, err});
    std::fclose(in);
    std::fclose(out);
    run_result result{status, file_bytes("stdout.txt"), err.str()};
    std::filesystem::remove("stdin.bin");
    std::filesystem::remove("stdout.txt");
    return result;
}

// The line that every usage error ends with: the help of the command typed,
// or the program's.
inline std::string help_line(const std::string& command = "")
{
    return command.empty() ? "Hilfe: s1dpack --help\n" : "Hilfe: s1dpack " + command + " --help\n";
}

// "dir/name" with the platform's separator, as s1dpack names the files it
// makes in a directory.
inline std::string in_dir(const std::string& dir, const std::string& name)
{
    return (std::filesystem::path(dir) / name).string();
}

inline constexpr rgb white{255, 255, 255};
inline constexpr rgb black{0, 0, 0};

// Luminance 255 255 0 0 127 192 / 76 149 29 63 255 0.
inline const std::vector<std::vector<rgb>> worked_example = {
    {white, white, black, black, {128, 128, 128}, {192, 192, 192}},
    {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {64, 64, 64}, white, black},
};

// What the menu writes for `picture` and the gray-level choice.
inline std::string menu_file_for(const std::string& picture, int choice)
{
    write_file("menu.bmp", file_bytes(picture));
    run_dialogue("b\nmenu.bmp\n" + std::to_string(choice) + "\nc\n");
    return file_bytes("menu.c");
}

// A picture of every kind of pixel: gradients, so that dithering has work.
inline std::vector<std::vector<rgb>> ramp_rows(int width, int height)
{
    std::vector<std::vector<rgb>> rows = plain_rows(width, height, black);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = {
                static_cast<std::uint8_t>(x * 255 / std::max(width - 1, 1)),
                static_cast<std::uint8_t>(y * 255 / std::max(height - 1, 1)), 128};
        }
    }
    return rows;
}

// Width and height from a PNG's IHDR chunk, big-endian at bytes 16 and 20.
inline std::pair<unsigned, unsigned> png_size(const std::string& png)
{
    const auto at = [&](std::size_t i) {
        return unsigned{static_cast<unsigned char>(png[i])} << 24 |
               unsigned{static_cast<unsigned char>(png[i + 1])} << 16 |
               unsigned{static_cast<unsigned char>(png[i + 2])} << 8 |
               unsigned{static_cast<unsigned char>(png[i + 3])};
    };
    return png.size() < 24 ? std::pair{0u, 0u} : std::pair{at(16), at(20)};
}
