#pragma once

// s1dpack run in this process on scripted standard input, for the tests of
// cli/.

#include "cli/s1dpack.h"
#include "tests/test_support.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

struct cli_run {
    int status;
    std::string out;
    std::string err;
};

/// Runs s1dpack with `stdin_bytes` as its standard input. Standard output
/// is a text-mode file, as a console or pipe is: on Windows its line ends
/// become CR LF.
inline cli_run run_cli(const std::vector<std::string>& args, const std::string& stdin_bytes = "")
{
    write_file("stdin.bin", stdin_bytes);
    std::FILE* in = std::fopen("stdin.bin", "rb");
    std::FILE* out = std::fopen("stdout.txt", "w");
    std::ostringstream err;
    const int status = run_s1dpack(args, {in, out, err});
    std::fclose(in);
    std::fclose(out);
    cli_run result{status, file_bytes("stdout.txt"), err.str()};
    std::filesystem::remove("stdin.bin");
    std::filesystem::remove("stdout.txt");
    return result;
}

/// The line that every usage error ends with.
inline const std::string kHelpLine = "Hilfe: s1dpack --help\n";
