#pragma once

// Shared pieces of the tests: a scratch working directory, a scripted
// dialogue, and a BMP builder whose header fields can be set one by one.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

/// The line end that text-mode output writes on this platform.
#ifdef _WIN32
inline constexpr std::string_view kEol = "\r\n";
#else
inline constexpr std::string_view kEol = "\n";
#endif

/// `text` with every "\n" written as the platform's line end.
std::string with_platform_eol(std::string_view text);

/// Runs each test in a fresh, empty working directory, removed afterwards.
class in_scratch_dir : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path scratch_;
    std::filesystem::path previous_;
};

/// Runs the whole dialogue on scripted input; returns everything printed.
std::string run_dialogue(std::string_view input);

/// The bytes of a file, or "<missing>" when it cannot be read.
std::string file_bytes(const std::filesystem::path& path);

/// The names of the files in the working directory, sorted.
std::vector<std::string> files_here();

void write_file(const std::filesystem::path& path, std::string_view bytes);

#ifndef _WIN32
/// Runs `body` with the size of files this process writes limited to
/// `bytes`, so that writes beyond it fail as they would on a full disk.
void with_file_size_limit(std::uint64_t bytes, const std::function<void()>& body);
#endif

/// One pixel as the picture shows it.
struct rgb {
    std::uint8_t r, g, b;
};

/// A 24-bit BMP file. The fields default to a well-formed picture of the
/// given pixels; a test breaks one at a time.
struct bmp_fields {
    std::vector<std::vector<rgb>> rows{};    // top row first
    bool top_down = false;                   // store rows top first, height negative
    std::uint32_t gap = 0;                   // bytes between the header and the pixels
    std::optional<std::int64_t> width{};     // default: from the rows
    std::optional<std::int64_t> height{};    // default: from the rows (negated for top_down)
    std::optional<std::int64_t> off_bits{};  // default: 54 + gap
    std::uint16_t bit_count = 24;
    std::uint32_t compression = 0;
    std::size_t cut_to = SIZE_MAX;  // truncate the file to this many bytes
    bool last_row_fill = true;      // write the fill bytes after the last row
};

std::string make_bmp(const bmp_fields& fields);

/// `width` x `height` pixels all of one colour.
std::vector<std::vector<rgb>> plain_rows(int width, int height, rgb colour);
