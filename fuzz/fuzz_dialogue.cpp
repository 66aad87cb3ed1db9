// The whole dialogue with the fuzz input as what the user types. It runs in
// a scratch directory holding a few small pictures, so typed names can reach
// every outcome of the image export: a.bmp and b.bmp convert (widths 6 and
// 4, the tail byte and whole bytes), c.bmp has an odd width, d.bmp is cut
// short. The font export writes example.txt there, which can then be typed
// as a picture too.
//
// Typed paths must never reach files outside the scratch directory, so any
// input holding a path separator, a drive colon or ".." is skipped.

#include "app/menu.h"
#include "console/console_input.h"
#include "fuzz/scratch_dir.h"
#include "tests/bmp_builder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_dialogue: %s\n", what);
    std::abort();
}

// Bottom-up, every pixel a different colour, so each gray choice writes a
// different array.
std::string small_bmp(std::uint32_t width, std::uint32_t height)
{
    return make_bmp(width, height, [](std::uint32_t x, std::uint32_t y) {
        return rgb{static_cast<std::uint8_t>(y * 97 + x * 41), static_cast<std::uint8_t>(y * 31 + x * 89),
                   static_cast<std::uint8_t>(y * 13 + x * 59)};
    });
}

using seeded_files = std::vector<std::pair<std::string, std::string>>;

const seeded_files& seeded()
{
    static const seeded_files files = [] {
        seeded_files made{{"a.bmp", small_bmp(6, 2)}, {"b.bmp", small_bmp(4, 1)}, {"c.bmp", small_bmp(3, 1)}};
        made.emplace_back("d.bmp", made[0].second.substr(0, 40));
        return made;
    }();
    return files;
}

bool is_seeded(const std::string& name)
{
    for (const auto& file : seeded()) {
        if (file.first == name) return true;
    }
    return false;
}

std::string file_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) fail("cannot write a seeded picture");
}

// Anything libFuzzer resolves against the working directory (corpus
// directories, crash files, the dictionary) has to keep naming what it named
// in the directory the user started in, so those arguments are made absolute
// before the chdir, and crash files default to that directory.
void anchor_arguments(int* argc, char*** argv, const fs::path& start)
{
    static std::vector<std::string> args;
    static std::vector<char*> pointers;
    const std::string_view path_flags[] = {"-artifact_prefix=", "-exact_artifact_path=", "-dict="};
    bool has_artifact_prefix = false;
    for (int i = 0; i < *argc; ++i) {
        std::string arg = (*argv)[i];
        if (i > 0 && !arg.starts_with('-')) arg = (start / arg).string();
        for (const std::string_view flag : path_flags) {
            if (!arg.starts_with(flag)) continue;
            const std::string value = arg.substr(flag.size());
            // operator/ keeps the trailing "/" a prefix may need, and leaves
            // an absolute value as it is.
            if (!value.empty()) arg = std::string(flag) + (start / value).string();
            has_artifact_prefix = has_artifact_prefix || flag == path_flags[0];
        }
        args.push_back(std::move(arg));
    }
    if (!has_artifact_prefix) args.push_back("-artifact_prefix=" + (start / "").string());
    for (std::string& arg : args) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    *argc = static_cast<int>(args.size());
    *argv = pointers.data();
}

bool stays_in_scratch(std::string_view typed)
{
    return typed.find_first_of("/\\:") == std::string_view::npos &&
           typed.find("..") == std::string_view::npos;
}

// Runs stay independent: what one run wrote is gone before the next, and
// the pictures must be exactly as seeded, since the export only ever reads
// its input.
void restore_scratch()
{
    std::vector<fs::path> written;
    for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
        if (!is_seeded(entry.path().filename().string())) written.push_back(entry.path());
    }
    for (const fs::path& path : written) fs::remove_all(path);
    for (const auto& file : seeded()) {
        if (file_text(file.first) != file.second) fail("a picture the dialogue read has changed");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    anchor_arguments(argc, argv, fs::current_path());
    const fs::path scratch = make_scratch_dir();
    for (const auto& file : seeded()) write_file(scratch / file.first, file.second);
    if (chdir(scratch.c_str()) != 0) fail("cannot enter the scratch directory");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string typed(reinterpret_cast<const char*>(data), size);
    if (!stays_in_scratch(typed)) return -1;  // -1: never kept in the corpus

    std::istringstream source(typed);
    std::ostringstream console;
    console_input console_in(source, console);
    if (run_menu(console_in, console) != 0) fail("run_menu returned non-zero");
    restore_scratch();
    return 0;
}
