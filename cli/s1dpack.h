#pragma once

// s1dpack: the conversions of the menu program for builds and scripts. No
// dialogue: every choice comes from the command line, every failure is a
// message on standard error and an exit status.

#include <cstdio>
#include <ostream>
#include <span>
#include <string>

/// Where s1dpack reads and writes: standard input (a picture given as "-"),
/// standard output (help, version, "-o -") and standard error (messages).
struct cli_streams {
    std::FILE* in;
    std::FILE* out;
    std::ostream& err;
};

/// Runs s1dpack with `args`, the arguments after the program name. Returns
/// the exit status: 0 all written, 1 an input failed, 2 a usage error.
int run_s1dpack(std::span<const std::string> args, const cli_streams& streams);
