#pragma once

// How s1dpack writes what it makes and says what went wrong.

#include "cli/s1dpack.h"
#include "console/output_file.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// "-": standard input or output.
inline constexpr std::string_view kStdio = "-";

bool is_stdio(const std::string& path);

/// The name a message gives an input: "(Standardeingabe)" for "-".
std::string shown_name(const std::string& input);

/// "s1dpack: FILE: text" on standard error.
void report(std::ostream& err, const std::string& file, std::string_view text);

/// One file a conversion makes: its path ("-" for standard output), text or
/// binary, and what writes its content.
struct made_file {
    std::string path;
    bool text = true;
    std::function<bool(std::FILE*)> write;
};

/// A text file whose content `put` writes.
made_file text_file(std::string path, std::function<void(text_writer&)> put);

/// A binary file holding `bytes` (kept alive by the caller until written).
made_file binary_file(std::string path, std::span<const std::uint8_t> bytes);

/// Writes the files of one conversion: standard output directly, the others
/// as one set that replaces its targets whole. Reports a failure; true when
/// everything was written.
bool write_made(const std::vector<made_file>& files, const cli_streams& streams);
