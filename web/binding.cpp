// The page's way into s1dpack: one call runs s1dpack with a command line, as
// if typed in the current folder of Emscripten's in-memory file system, where
// the page has put the input files and finds the outputs afterwards.

#include "cli/options/options.h"
#include "cli/plan.h"
#include "cli/s1dpack.h"

#include <emscripten/bind.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace {

/// What one run of s1dpack gives back: its exit status and what it wrote on
/// standard output and standard error.
struct run_result {
    int status = 0;
    std::string out;
    std::string err;
};

// Arguments arrive as one string, one argument a line: no file name the page
// makes holds a line break, and JavaScript strings cross the boundary as
// they are.
std::vector<std::string> split_lines(const std::string& joined)
{
    std::vector<std::string> args;
    if (joined.empty()) return args;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type end = joined.find('\n', start);
        args.push_back(joined.substr(start, end - start));
        if (end == std::string::npos) return args;
        start = end + 1;
    }
}

std::string read_back(std::FILE* file)
{
    std::string text;
    std::rewind(file);
    char block[4096];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
    return text;
}

/// Runs s1dpack with `joined`, the arguments after the program name, one a
/// line. Standard input is empty.
run_result run_joined(const std::string& joined)
{
    const std::vector<std::string> args = split_lines(joined);
    std::FILE* in = std::fopen("/dev/null", "rb");
    std::FILE* out = std::tmpfile();
    std::ostringstream err;
    run_result result;
    if (in == nullptr || out == nullptr) {
        result.status = 1;
    } else {
        result.status = run_s1dpack(args, {in, out, err});
        result.out = read_back(out);
    }
    if (in != nullptr) std::fclose(in);
    if (out != nullptr) std::fclose(out);
    result.err = err.str();
    return result;
}

/// The C name s1dpack gives the data of the command line `joined` (one
/// argument a line), the page's hint for its empty name field: worked out
/// by s1dpack's own rule, which names it from the input file. "" where the
/// command line says nothing valid.
std::string c_name_of(const std::string& joined)
{
    const std::vector<std::string> args = split_lines(joined);
    const parsed_command_line parsed = parse_command_line(args);
    std::vector<planned_output> plans;
    if (!parsed.run) return "";
    const auto refused = std::visit([&](const auto& opts) { return plan_outputs(opts, plans); }, *parsed.run);
    if (refused || plans.empty()) return "";
    return plans.front().name;
}

}  // namespace

EMSCRIPTEN_BINDINGS(s1dpack)
{
    emscripten::value_object<run_result>("run_result")
        .field("status", &run_result::status)
        .field("out", &run_result::out)
        .field("err", &run_result::err);
    emscripten::function("run_s1dpack", &run_joined);
    emscripten::function("c_name_of", &c_name_of);
}
