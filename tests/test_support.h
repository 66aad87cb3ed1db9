#pragma once

// Shared pieces of the tests: a scratch working directory, a scripted
// dialogue, files, and the BMP builder.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "system/output_file.h"
#include "tests/bmp_builder.h"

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

/// What `write` puts into a file (a temporary one, in binary), read back;
/// a failed write is a test failure.
std::string bytes_written_by(const std::function<bool(std::FILE*)>& write);

/// The text `put` writes through a text_writer, byte for byte.
std::string text_written_by(const std::function<void(text_writer&)>& put);

#ifndef _WIN32
/// Runs `body` with the size of files this process writes limited to
/// `bytes`, so that writes beyond it fail as they would on a full disk.
void with_file_size_limit(std::uint64_t bytes, const std::function<void()>& body);

/// Runs `body` in a child process whose file writes stop at `bytes`, and
/// expects it to return true there. The files it leaves are what the test
/// then looks at; the limit never reaches the test itself.
void expect_in_child_with_file_size_limit(std::uint64_t bytes, const std::function<bool()>& body);
#endif

/// A console that records every flush: what it held then, and whether the
/// file `watched` existed at that moment.
struct flush_recorder : std::stringbuf {
    explicit flush_recorder(std::string file) : watched(std::move(file)) {}
    int sync() override
    {
        flushes.emplace_back(str(), std::filesystem::exists(watched));
        return 0;
    }
    std::string watched;
    std::vector<std::pair<std::string, bool>> flushes;
};
